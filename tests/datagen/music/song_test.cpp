// The song text: what it refuses, and how blocks lay tracks out into patterns.
#include <gtest/gtest.h>

#include <string>

#include "music/song.h"

namespace {

// Instruments without sound: enough to arrange, quick to make.
bool FakeInstrument(const std::string& recipe, xm::Instrument* out, std::string* error)
{
    if (recipe == "missing") {
        *error = "unknown instrument recipe \"missing\"";
        return false;
    }
    *out = xm::Instrument{};
    out->name = recipe;
    xm::Sample s;
    s.data = {0, 1000, 0, -1000};
    s.volume = recipe == "quiet" ? 40 : 64;
    out->samples.push_back(s);
    return true;
}

const char* kHeader =
    "title Test song\n"
    "speed 6\n"
    "channels drum bass echo ctl zz\n"
    "syncchannel zz\n"
    "tempochannel ctl\n"
    "instrument 01 kick\n"
    "instrument 02 quiet\n";

// A one-column track T of two rows: a note, then nothing.
const char* kTrack = "track T 2\n    C-4 01 .. ...\n    --- .. .. ...\n";

bool Arrange(const std::string& body, music::ArrangedSong* out, std::string* error)
{
    music::Song song;
    return music::ParseSong(std::string(kHeader) + kTrack + body, &song, error) &&
           music::ArrangeSong(song, FakeInstrument, out, error);
}

struct BadSong {
    const char* name;
    const char* body;
    const char* message;  // part of the error
};

void PrintTo(const BadSong& c, std::ostream* os) { *os << c.name; }

class SongRefuses : public ::testing::TestWithParam<BadSong> {};

TEST_P(SongRefuses, WithAMessage)
{
    music::ArrangedSong out;
    std::string error;
    EXPECT_FALSE(Arrange(GetParam().body, &out, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SongRefuses,
    ::testing::Values(
        BadSong{"BadNote", "track X 1\n    H-4 01 .. ...\n", "bad note"},
        BadSong{"VolumeAbove64", "track X 1\n    C-4 01 65 ...\n", "bad volume"},
        BadSong{"TooFewRows", "track X 3\n    C-4 01 .. ...\nblock B 4\n", "has 1 rows, not 3"},
        BadSong{"ColumnsChange", "track X 2\n    C-4 01 .. ...\n    C-4 01 .. ... | --- .. .. ...\n", "columns"},
        BadSong{"PositionJump", "track X 1\n    C-4 01 .. B00\n", "position jumps"},
        BadSong{"PatternBreak", "track X 1\n    C-4 01 .. D00\n", "pattern breaks"},
        BadSong{"PatternLoop", "track X 1\n    C-4 01 .. E62\n", "pattern loops"},
        BadSong{"PatternDelay", "track X 1\n    C-4 01 .. EE1\n", "pattern delays"},
        BadSong{"SyncInATrack", "track X 1\n    --- .. .. Z01\n", "sync effects"},
        BadSong{"TempoInATrack", "track X 1\n    --- .. .. F80\n", "tempo lines only"},
        BadSong{"TrackTwice", "track T 1\n    --- .. .. ...\n", "defined twice"},
        BadSong{"UnknownTrack", "block B 4\n    tempo 0:125\n    drum NOPE\norder B\n", "unknown track"},
        BadSong{"UnknownChannel", "block B 4\n    tempo 0:125\n    snare T\norder B\n", "unknown channel"},
        BadSong{"NotesOnTheSyncChannel", "block B 4\n    tempo 0:125\n    zz T\norder B\n", "notes on the sync channel"},
        BadSong{"TrackPastTheBlock", "block B 2\n    tempo 0:125\n    drum T T\norder B\n", "runs past the end"},
        BadSong{"CellsMeet", "block B 4\n    tempo 0:125\n    drum T T\n    drum T delay 2\norder B\n", "two cells meet"},
        BadSong{"EchoMeetsTheNextBlock",
                "block A 2\n    tempo 0:125\n    drum T\n    drum T+12 delay 2\nblock B 2\n    drum T\norder A B\n",
                "two cells meet"},
        BadSong{"SyncRowNotANumber", "block B 4\n    tempo 0:125\n    sync T\norder B\n", "sync rows are numbers"},
        BadSong{"SyncPastTheBlock", "block B 4\n    tempo 0:125\n    sync 4\norder B\n", "sync past its end"},
        BadSong{"TransposedOffTheKeyboard", "block B 4\n    tempo 0:125\n    drum T+96\norder B\n", "off the keyboard"},
        BadSong{"FirstBlockWithoutTempo", "block B 4\n    drum T\norder B\n", "set the tempo on row 0"},
        BadSong{"OrderOfAMissingBlock", "block B 4\n    tempo 0:125\norder B C\n", "which is no block"},
        BadSong{"PanOutOfRange", "block B 4\n    tempo 0:125\n    drum T pan 40,256\norder B\n", "pan is 0"},
        BadSong{"PanListWithAHole", "block B 4\n    tempo 0:125\n    drum T pan 40,,200\norder B\n", "pan is 0"},
        BadSong{"GainAbove100", "block B 4\n    tempo 0:125\n    gain 120\norder B\n", "gain is a percentage"},
        BadSong{"UnknownRecipe", "instrument 03 missing\nblock B 4\n    tempo 0:125\norder B\n", "unknown instrument recipe"},
        BadSong{"UndeclaredInstrument", "track U 1\n    C-4 07 .. ...\nblock B 4\n    tempo 0:125\n    drum U\norder B\n",
                "not declared"}),
    [](const ::testing::TestParamInfo<BadSong>& info) { return std::string(info.param.name); });

TEST(SongArrange, LaysTracksOutIntoPatterns)
{
    const std::string body =
        "track KICK 4\n"
        "    C-4 01 .. ...\n"
        "    --- .. .. ...\n"
        "    --- .. 32 ...\n"
        "    === .. .. ...\n"
        "track DUO 2\n"
        "    A-3 02 .. ... | C#4 02 40 A01\n"
        "    --- .. .. ... | --- .. .. ...\n"
        "block ONE 8      # two bars of four rows\n"
        "    tempo 0:150 4:129\n"
        "    sync 0 6\n"
        "    drum KICK KICK+2\n"
        "    bass DUO*2 vol 50 pan 32\n"
        "    echo KICK delay 6 vol 50 inst 02\n"
        "block TWO 4\n"
        "    sync 1\n"
        "block THREE 4\n"
        "    drum KICK\n"
        "order ONE TWO THREE*2\n";
    music::ArrangedSong out;
    std::string error;
    ASSERT_TRUE(Arrange(body, &out, &error)) << error;
    const xm::Module& m = out.module;
    EXPECT_EQ(m.name, "Test song");
    EXPECT_EQ(m.channels, 5);
    EXPECT_EQ(m.tempo, 150);
    ASSERT_EQ(m.instruments.size(), 2u);
    EXPECT_EQ(m.instruments[1].name, "quiet");

    // ONE, TWO (into which ONE's echo runs on), THREE twice: the same
    // pattern, stored once.
    ASSERT_EQ(m.orders.size(), 4u);
    EXPECT_EQ(m.orders[2], m.orders[3]);
    EXPECT_EQ(m.patterns.size(), 3u);
    const xm::Pattern& one = m.patterns[m.orders[0]];
    const xm::Pattern& two = m.patterns[m.orders[1]];
    ASSERT_EQ(one.Rows(), 8);
    ASSERT_EQ(two.Rows(), 4);

    // drum: KICK, then KICK two semitones up; its key off and volume-only cell kept.
    EXPECT_EQ(one.At(0, 0).note, xm::Note(0, 4));
    EXPECT_EQ(one.At(0, 0).instrument, 1);
    EXPECT_EQ(one.At(2, 0).volume, xm::VolumeColumn(32));
    EXPECT_EQ(one.At(3, 0).note, xm::kKeyOff);
    EXPECT_EQ(one.At(4, 0).note, xm::Note(2, 4));

    // bass: DUO twice over two columns; volumes halved (an empty one from the
    // instrument's default, 40 for "quiet"), panning set where the effect is free.
    for (int row : {0, 2}) {
        EXPECT_EQ(one.At(row, 1).note, xm::Note(9, 3));
        EXPECT_EQ(one.At(row, 1).volume, xm::VolumeColumn(20));
        EXPECT_EQ(one.At(row, 1).effect, xm::kPanning);
        EXPECT_EQ(one.At(row, 1).param, 32);
        EXPECT_EQ(one.At(row, 2).note, xm::Note(1, 4));
        EXPECT_EQ(one.At(row, 2).volume, xm::VolumeColumn(20));
        EXPECT_EQ(one.At(row, 2).effect, xm::kVolumeSlide);  // its own effect stays
        EXPECT_EQ(one.At(row, 2).param, 0x01);
    }

    // echo (the channel right of bass): KICK six rows late on instrument 2 at
    // half volume; rows 6-7 in ONE, the rest spills into TWO.
    EXPECT_EQ(one.At(6, 2).note, xm::Note(0, 4));
    EXPECT_EQ(one.At(6, 2).instrument, 2);
    EXPECT_EQ(one.At(6, 2).volume, xm::VolumeColumn(20));
    EXPECT_EQ(two.At(0, 2).volume, xm::VolumeColumn(16));
    EXPECT_EQ(two.At(1, 2).note, xm::kKeyOff);

    // Tempo and sync on their channels; sync numbered in playing order.
    EXPECT_EQ(one.At(0, 3).effect, xm::kSetSpeed);
    EXPECT_EQ(one.At(0, 3).param, 150);
    EXPECT_EQ(one.At(4, 3).param, 129);
    ASSERT_EQ(out.syncs.size(), 3u);
    const int orders[] = {0, 0, 1};
    const int rows[] = {0, 6, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.syncs[std::size_t(i)].number, i + 1);
        EXPECT_EQ(out.syncs[std::size_t(i)].order, orders[i]);
        EXPECT_EQ(out.syncs[std::size_t(i)].row, rows[i]);
    }
    EXPECT_EQ(one.At(0, 4).effect, xm::kSync);

    // Times: a tick is 110,250 / BPM frames cut down (735 at 150, 854 at 129),
    // six ticks a row; TWO keeps the tempo that ONE left.
    const double fast = 6 * 735 / 44100.0, slow = 6 * 854 / 44100.0;
    const double oneLength = 4 * fast + 4 * slow;
    ASSERT_EQ(out.blocks.size(), 4u);
    EXPECT_NEAR(out.blocks[1].seconds, oneLength, 1e-9);
    EXPECT_EQ(out.blocks[1].tempo, 129);
    EXPECT_NEAR(out.blocks[2].seconds, oneLength + 4 * slow, 1e-9);
    EXPECT_NEAR(out.syncs[1].seconds, 4 * fast + 2 * slow, 1e-9);
    EXPECT_NEAR(out.syncs[2].seconds, oneLength + slow, 1e-9);
    EXPECT_NEAR(out.seconds, oneLength + 12 * slow, 1e-9);
}

TEST(SongArrange, SpreadsAChordAcrossTheStereoAndScalesABlock)
{
    // A three-column chord panned left, centre, right; a two-column one takes
    // the first two pannings. The block's gain scales every volume, the
    // placement's own vol on top.
    const std::string body =
        "track CHORD 1\n"
        "    A-3 01 .. ... | C-4 01 40 ... | E-4 02 .. ...\n"
        "track TWO 1\n"
        "    A-3 01 .. ... | C-4 01 .. ...\n"
        "block B 2\n"
        "    tempo 0:125\n"
        "    gain 50\n"
        "    drum CHORD pan 30,128,220\n"
        "    drum TWO pan 10,250 vol 50 delay 1\n"
        "order B\n";
    music::ArrangedSong out;
    std::string error;
    ASSERT_TRUE(Arrange(body, &out, &error)) << error;
    const xm::Pattern& p = out.module.patterns[out.module.orders[0]];
    const int pans[] = {30, 128, 220};
    const int volumes[] = {32, 20, 20};  // 64, 40 and the 40 of "quiet", halved
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p.At(0, c).effect, xm::kPanning) << c;
        EXPECT_EQ(p.At(0, c).param, pans[c]) << c;
        EXPECT_EQ(p.At(0, c).volume, xm::VolumeColumn(volumes[c])) << c;
    }
    EXPECT_EQ(p.At(1, 0).param, 10);
    EXPECT_EQ(p.At(1, 1).param, 250);
    EXPECT_EQ(p.At(1, 0).volume, xm::VolumeColumn(16));  // 64 at 50 % of 50 %
}

}  // namespace
