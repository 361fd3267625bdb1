// The music player over the sound layer's manual output and a real archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "fmod3/testing.h"
#include "sound_fixtures.h"
#include "sound_test_support.h"
#include "zel_archive.h"
#include "zel_music.h"

namespace {

using sound_test::ZxxRecorder;

// One archive member: its name and its raw bytes, which may be empty.
struct Member {
    std::string name;
    std::vector<uint8_t> data;
};

// An archive of raw members in the reader's layout (header, offset table,
// records, data), written by hand so that members may also be empty.
std::vector<uint8_t> ArchiveBytes(const std::vector<Member>& members)
{
    std::vector<uint8_t> b;
    // Appends v as four little-endian bytes, so 1 becomes 01 00 00 00.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    // Overwrites four bytes already written at position at, for offsets that are only known once
    // later parts have been appended.
    auto patch = [&b](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    // The header: a fixed first word, the word 1, then the member count.
    u32(0x3070711E);
    u32(1);
    u32(uint32_t(members.size()));
    // The offset table starts right after the 12-byte header, so with two members it spans bytes
    // 12 to 19 and the first record begins at 20; each zero placeholder is patched below with its
    // record's start.
    const std::size_t table = b.size();
    for (std::size_t i = 0; i < members.size(); ++i) u32(0);
    std::vector<std::size_t> dataFields;
    for (std::size_t i = 0; i < members.size(); ++i) {
        patch(table + 4 * i, uint32_t(b.size()));
        // Each record holds the name length counting its terminating zero, the name and that zero,
        // then four words: the raw marker, the size, a zero and the data offset.
        u32(uint32_t(members[i].name.size() + 1));
        b.insert(b.end(), members[i].name.begin(), members[i].name.end());
        b.push_back(0);
        u32(0);  // raw
        u32(uint32_t(members[i].data.size()));
        u32(0);
        // The data offset can't be written yet because all data follow all records, so its
        // position is kept for the second pass.
        dataFields.push_back(b.size());
        u32(0);
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Data are laid out in member order; an empty member gets the same offset as whatever
        // follows it, or the end of the file.
        patch(dataFields[i], uint32_t(b.size()));
        b.insert(b.end(), members[i].data.begin(), members[i].data.end());
    }
    return b;
}

// The process id keeps concurrent test processes from sharing files.
std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "music_test_" + std::to_string(getpid()) + "_" + name;
}

// The ASSERTs here return only from WriteFile, not from the calling test, which then carries on.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // fwrite of one zero-sized item returns 0, so an empty file is made by fopen alone.
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), bytes.size(), 1, f), 1u);
    }
    std::fclose(f);
}

// A small module with a note on row 0 and sync effects with parameters 1 and 2 on rows 0 and 3,
// the two events the module test expects.
std::vector<uint8_t> Xm()
{
    auto m = sound_fixtures::MakeModule({8});
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    sound_fixtures::SetEffect(m, 0, 0, 1, xm::kSync, 1);
    sound_fixtures::SetEffect(m, 0, 3, 1, xm::kSync, 2);
    return xm::Write(m);
}

// The module's header without its patterns and instruments.
std::vector<uint8_t> CutXm()
{
    // Only the first 100 bytes are kept, so the bytes still begin like a module but can't be
    // opened as one.
    std::vector<uint8_t> b = Xm();
    b.resize(100);
    return b;
}

std::vector<uint8_t> XmWithMpegSync()
{
    // A module whose sample data carry MPEG bytes, for the case that must still load as a module.
    auto m = sound_fixtures::MakeModule({4});
    xm::Sample s;
    s.sixteenBit = false;
    for (uint8_t b : sound_fixtures::MakeMpeg(64)) s.data.push_back(int16_t(b << 8));
    m.instruments[0].samples.push_back(s);
    return xm::Write(m);
}

// A fixed seed makes the same bytes every run; each byte is the top 8 bits of the next state, so
// the first is (99 * 1664525 + 1013904223) >> 24 = 1178692198 >> 24 = 70.
std::vector<uint8_t> Garbage()
{
    std::vector<uint8_t> b(3000);
    uint32_t seed = 99;
    for (auto& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    return b;
}

// The player over an archive file on disk and the manual sound output.
class MusicTest : public ::testing::Test {
protected:
    // Manual output means sound is mixed only when Render is called, so frame counts in the tests
    // are exact.
    void SetUp() override
    {
        ZxxRecorder::Get().Clear();
        fmod3_testing::SetManualOutput(true);
        path_ = TempPath("data.bin");
        WriteFile(path_, ArchiveBytes({{"wave.wav", sound_fixtures::MakeWave(4410)},
                                       {"vorbis.ogg", sound_fixtures::MakeVorbis(0.3)},
                                       {"mpeg.mp3", sound_fixtures::MakeMpeg(30)},
                                       {"marble_orchestra.oxm", Xm()},
                                       {"sync_inside.oxm", XmWithMpegSync()},
                                       {"garbage.bin", Garbage()},
                                       {"cut.oxm", CutXm()},
                                       {"empty.bin", {}}}));
        // Every test needs the archive, so failing to open it ends the test here.
        ASSERT_TRUE(archive_.Open(path_.c_str()));
    }
    // The player is closed before the archive because its Data may point into the archive's member
    // bytes; the checks then catch any stream or module left open.
    void TearDown() override
    {
        music_.Close();
        archive_.Close();
        std::remove(path_.c_str());
        fmod3_testing::SetManualOutput(false);
        EXPECT_EQ(fmod3_testing::OpenStreams(), 0);
        EXPECT_EQ(fmod3_testing::OpenModules(), 0);
    }
    std::string path_;
    zel_cArchive archive_;
    zel_cMusic music_;
};

// Fails means the bytes were found and the sound started but nothing opened; FailsBeforeInit means
// there were no bytes, so the sound was never started.
enum class Kind { Stream, Module, Fails, FailsBeforeInit };

struct LoadCase {
    std::string name;
    const char* member;
    Kind kind;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class MusicLoad : public MusicTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MusicLoad, DecidesStreamThenModuleByTheBytes)
{
    const LoadCase& c = GetParam();
    const bool loaded = music_.Load(c.member, &archive_);
    EXPECT_EQ(loaded, c.kind == Kind::Stream || c.kind == Kind::Module);
    EXPECT_EQ(music_.Stream != nullptr, c.kind == Kind::Stream);
    EXPECT_EQ(music_.Song != nullptr, c.kind == Kind::Module);
    // Loading never starts playback, whatever the bytes.
    EXPECT_EQ(music_.Channel, -1);
    EXPECT_FALSE(music_.OwnsData);
    if (c.kind == Kind::FailsBeforeInit) {
        EXPECT_EQ(music_.Data, nullptr);
        EXPECT_FALSE(music_.SoundInitialized);
        EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
    } else {
        // The archive's own bytes, kept even when they open as nothing.
        EXPECT_EQ(music_.Data, archive_.GetMemberData(c.member));
        EXPECT_TRUE(music_.SoundInitialized);
    }
    // Play starts what loaded; after a failure it finds nothing to start.
    music_.Play();
    // After Play a stream is on channel 0 and a module on channel 1; a failed load leaves -1.
    EXPECT_EQ(music_.Channel, c.kind == Kind::Stream ? 0 : c.kind == Kind::Module ? 1 : -1);
    // Closing twice must be harmless, and afterwards both the data and the sound are gone.
    music_.Close();
    music_.Close();
    EXPECT_EQ(music_.Data, nullptr);
    EXPECT_FALSE(music_.SoundInitialized);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
}

// The generator uses each case's name as the test name suffix, so names must stay valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Members, MusicLoad,
                         ::testing::Values(LoadCase{"Wave", "wave.wav", Kind::Stream},
                                           LoadCase{"Vorbis", "vorbis.ogg", Kind::Stream},
                                           LoadCase{"Mpeg", "mpeg.mp3", Kind::Stream},
                                           LoadCase{"Xm", "marble_orchestra.oxm", Kind::Module},
                                           LoadCase{"XmHoldingMpegSync", "sync_inside.oxm", Kind::Module},
                                           LoadCase{"RandomBytes", "garbage.bin", Kind::Fails},
                                           LoadCase{"CutModule", "cut.oxm", Kind::Fails},
                                           LoadCase{"EmptyMember", "empty.bin", Kind::FailsBeforeInit},
                                           LoadCase{"MissingMember", "missing.xm", Kind::FailsBeforeInit}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(MusicTest, NullNameFailsAfterFreeingTheEarlierMusic)
{
    ASSERT_TRUE(music_.Load("marble_orchestra.oxm", &archive_));
    EXPECT_EQ(fmod3_testing::OpenModules(), 1);
    // A null name still frees the module loaded before, so the open module count drops from 1 to
    // 0.
    EXPECT_FALSE(music_.Load(nullptr, &archive_));
    EXPECT_EQ(music_.Song, nullptr);
    EXPECT_EQ(music_.Data, nullptr);
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
}

TEST_F(MusicTest, LooseFileIsOwnedAndReleasedByTheNextLoad)
{
    const std::string wave = TempPath("loose.wav");
    WriteFile(wave, sound_fixtures::MakeWave(1000));
    // With no archive the player reads the file itself and owns the bytes.
    ASSERT_TRUE(music_.Load(wave.c_str(), nullptr));
    EXPECT_NE(music_.Stream, nullptr);
    EXPECT_TRUE(music_.OwnsData);
    std::remove(wave.c_str());

    // The archive's bytes replace the player's own; no Free releases them.
    ASSERT_TRUE(music_.Load("wave.wav", &archive_));
    EXPECT_FALSE(music_.OwnsData);
    unsigned char* member = archive_.GetMemberData("wave.wav");
    EXPECT_EQ(music_.Data, member);
    music_.Free();
    // Free must not release or change bytes the archive owns.
    EXPECT_EQ(archive_.GetEntry("wave.wav")->Data, member) << "the archive still holds its bytes";
}

TEST_F(MusicTest, LooseFileMissingOrEmptyFailsWithoutSound)
{
    // A missing file and an empty one both fail before the sound starts.
    EXPECT_FALSE(music_.Load(TempPath("no_such_file").c_str(), nullptr));
    const std::string empty = TempPath("empty.xm");
    WriteFile(empty, {});
    EXPECT_FALSE(music_.Load(empty.c_str(), nullptr));
    std::remove(empty.c_str());
    EXPECT_EQ(music_.Data, nullptr);
    EXPECT_FALSE(music_.SoundInitialized);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
}

TEST_F(MusicTest, PlayStartsAStreamOnceAndItSounds)
{
    music_.Play();
    // Play with nothing loaded leaves the channel unset.
    EXPECT_EQ(music_.Channel, -1) << "nothing loaded";
    ASSERT_TRUE(music_.Load("wave.wav", &archive_));
    // At 44100 Hz, 50 ms is 2205 frames, so rendered frame i must match wave frame 2205 + i.
    music_.SetTime(50);
    music_.Play();
    const int channel = music_.Channel;
    EXPECT_GE(channel, 0);
    const std::vector<float> out = fmod3_testing::Render(100);
    for (int i = 0; i < 100; i += 7)
        ASSERT_NEAR(out[std::size_t(i) * 2], sound_fixtures::WaveValue(2205 + i, 0), 1e-3) << "seeked to 50 ms";
    // A second Play keeps the running stream and its channel rather than starting again.
    music_.Play();
    EXPECT_EQ(music_.Channel, channel);
    // Played to its end: the end callback runs and the player stays started.
    const std::vector<float> rest = fmod3_testing::Render(8000);
    EXPECT_EQ(rest.back(), 0.0f);
    EXPECT_EQ(music_.Channel, channel);
}

TEST_F(MusicTest, ModulePlaysWithTheShowsZxxCallback)
{
    ASSERT_TRUE(music_.Load("marble_orchestra.oxm", &archive_));
    music_.SetTime(1000);  // a module is not seeked
    FMUSIC_SetZxxCallback(music_.Song, &ZxxRecorder::Callback);
    // Rendering before Play must not advance the module or fire its callbacks.
    fmod3_testing::Render(2000);
    EXPECT_EQ(ZxxRecorder::Get().Count(), 0u) << "nothing before Play";
    music_.Play();
    EXPECT_EQ(music_.Channel, 1);
    // 882 frames is one tick here, so eight ticks cover the first rows.
    fmod3_testing::Render(882 * 8);
    const auto events = ZxxRecorder::Get().Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].parameter, 1);
    // Row 0 from the start (not from 1000 ms), within one tick of Play.
    EXPECT_GT(events[0].frame, 2000);
    EXPECT_LE(events[0].frame, 2000 + 882);
    EXPECT_EQ(events[1].parameter, 2);
    music_.Play();
    EXPECT_EQ(music_.Channel, 1);
    music_.Close();
    // Close shut the output down; with manual output back on, rendering yields nothing and no
    // further callback runs.
    fmod3_testing::SetManualOutput(true);
    EXPECT_TRUE(fmod3_testing::Render(882 * 8).empty());
    EXPECT_EQ(ZxxRecorder::Get().Count(), 2u);
}

TEST_F(MusicTest, ModuleThatFailsToStartIsNotTriedAgain)
{
    ASSERT_TRUE(music_.Load("marble_orchestra.oxm", &archive_));
    // Closing the sound layer directly also drops the loaded module, so the next Play finds
    // nothing to start.
    FSOUND_Close();  // the output goes behind the player's back, and the module with it
    music_.Play();
    EXPECT_EQ(music_.Channel, 0);
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    // After the output is back, Play still does not retry, and the channel stays 0.
    music_.Play();
    EXPECT_EQ(music_.Channel, 0);
}

TEST_F(MusicTest, LoadAfterCloseStartsTheSoundAgain)
{
    music_.Close();
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
    ASSERT_TRUE(music_.Load("vorbis.ogg", &archive_));
    // Load starts the sound again after Close, here as the manual output that is still selected.
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Manual);
    music_.Close();
    ASSERT_TRUE(music_.Load("mpeg.mp3", &archive_));
    EXPECT_TRUE(music_.SoundInitialized);
}

TEST_F(MusicTest, CloseShutsTheSoundDownEvenWithoutMusic)
{
    // Close must shut the output down even if it was started outside the player and no music is
    // loaded, and do so every round.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
        music_.Close();
        EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None) << "round " << round;
    }
}

TEST_F(MusicTest, DestructorClosesEverything)
{
    {
        // The player's destructor must close its stream and the output, as Close does.
        zel_cMusic player;
        ASSERT_TRUE(player.Load("wave.wav", &archive_));
        player.Play();
        EXPECT_EQ(fmod3_testing::OpenStreams(), 1);
    }
    EXPECT_EQ(fmod3_testing::OpenStreams(), 0);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
}

// The stream callback's dispatch of sync records.
int g_calls = 0;
void CountCall() { ++g_calls; }

struct CallbackCase {
    std::string name;
    std::vector<uint8_t> data;  // empty: a null data pointer (the stream's end)
    int length;
    int expectedCalls;
};

void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

// Each case's data start with a little-endian record index, and length says how many bytes are
// valid.
class StreamCallback : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(StreamCallback, ReturnsOneAndCallsOnlyAValidRecord)
{
    zel_cMusic player;
    // Four records: 0 owned with a function, 1 owned without one, 2 null, 3 a borrowed pointer to
    // record 0.
    auto* withFunction = new zel_sSyncCallback;
    withFunction->Function = &CountCall;
    auto* withoutFunction = new zel_sSyncCallback;
    ASSERT_TRUE(player.SyncCallbacks.Add(withFunction, true));        // index 0
    ASSERT_TRUE(player.SyncCallbacks.Add(withoutFunction, true));     // index 1
    ASSERT_TRUE(player.SyncCallbacks.Add(nullptr, false));            // index 2
    ASSERT_TRUE(player.SyncCallbacks.Add(withFunction, false));       // index 3, borrowed
    g_calls = 0;
    const CallbackCase& c = GetParam();
    std::vector<uint8_t> data = c.data;
    void* pointer = data.empty() ? nullptr : data.data();
    // The callback is static and gets the player as its user data; it returns 1 in every case.
    EXPECT_EQ(zel_cMusic::OnStreamCallback(nullptr, pointer, c.length, &player), 1);
    EXPECT_EQ(g_calls, c.expectedCalls);
}

// The fourth byte of HugeIndex makes the index 0x80000000, far beyond the 4 records; a length of 2
// cannot hold a whole index, so nothing is called.
INSTANTIATE_TEST_SUITE_P(
    Records, StreamCallback,
    ::testing::Values(CallbackCase{"EndOfStream", {}, 0, 0}, CallbackCase{"IndexZero", {0, 0, 0, 0}, 4, 1},
                      CallbackCase{"BorrowedRecord", {3, 0, 0, 0, 'x', 0}, 6, 1},
                      CallbackCase{"RecordWithoutFunction", {1, 0, 0, 0}, 4, 0},
                      CallbackCase{"NullRecord", {2, 0, 0, 0}, 4, 0},
                      CallbackCase{"IndexEqualToCount", {4, 0, 0, 0}, 4, 0},
                      CallbackCase{"HugeIndex", {0, 0, 0, 0x80}, 4, 0},
                      CallbackCase{"NameShorterThanAnIndex", {0, 0}, 2, 0}),
    [](const ::testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

}  // namespace
