// The show's song file itself: it arranges, it runs past the show's quit,
// and no looped sound is forgotten (a pad, lead or sub note left holding into
// chords it was not written for).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "music/instruments.h"
#include "music/song.h"

namespace {

void Arrange(music::Song* song, music::ArrangedSong* arranged)
{
    std::ifstream in(MO_SONG_FILE, std::ios::binary);
    ASSERT_TRUE(in) << MO_SONG_FILE;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(music::ParseSong(text.str(), song, &error)) << error;
    ASSERT_TRUE(music::ArrangeSong(*song, music::MakeInstrument, arranged, &error)) << error;
}

TEST(ShowSong, RunsPastTheQuitWithoutASyncAfterTheCredits)
{
    music::Song song;
    music::ArrangedSong arranged;
    ASSERT_NO_FATAL_FAILURE(Arrange(&song, &arranged));
    // Its last rows (silent) still play when the show quits at 227.0 s, so
    // that even a player that starts a module over at its end never does so
    // within the show.
    EXPECT_GT(arranged.seconds, 227.5);
    ASSERT_FALSE(arranged.syncs.empty());
    EXPECT_LT(arranged.syncs.back().seconds, 132.0);
}

TEST(ShowSong, NoLoopedNoteHoldsLongerThanTwoBars)
{
    music::Song song;
    music::ArrangedSong arranged;
    ASSERT_NO_FATAL_FAILURE(Arrange(&song, &arranged));
    const xm::Module& m = arranged.module;

    constexpr int kLimit = 32;  // rows: two bars
    struct Held {
        bool looped = false;
        int since = 0;
        int order = 0, row = 0;
    };
    std::vector<Held> held(std::size_t(m.channels));
    std::vector<int> instrument(std::size_t(m.channels), 0);
    int at = 0;
    auto close = [&](int channel) {
        Held& h = held[std::size_t(channel)];
        if (h.looped) {
            EXPECT_LE(at - h.since, kLimit) << "channel " << song.channels[std::size_t(channel)] << ": the note of order "
                                            << h.order << " (" << song.order[std::size_t(h.order)] << "), row " << h.row;
        }
        h.looped = false;
    };
    for (std::size_t o = 0; o < m.orders.size(); ++o) {
        const xm::Pattern& p = m.patterns[m.orders[o]];
        for (int r = 0; r < p.Rows(); ++r, ++at) {
            for (int c = 0; c < p.Channels(); ++c) {
                const xm::Cell& cell = p.At(r, c);
                if (cell.instrument != 0) instrument[std::size_t(c)] = cell.instrument;
                if (cell.note == 0) continue;
                close(c);
                if (cell.note == xm::kKeyOff || instrument[std::size_t(c)] == 0) continue;
                const xm::Instrument& ins = m.instruments[std::size_t(instrument[std::size_t(c)] - 1)];
                const xm::Sample& s = ins.samples[ins.noteSample[std::size_t(cell.note - 1)]];
                held[std::size_t(c)] = Held{s.loop != xm::Loop::None, at, int(o), r};
            }
        }
    }
    for (int c = 0; c < m.channels; ++c) close(c);
}

}  // namespace
