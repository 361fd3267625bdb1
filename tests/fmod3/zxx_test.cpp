// Zxx semantics of the sound layer: which rows fire, how often, and when.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sound_fixtures.h"
#include "sound_test_support.h"

namespace {

using sound_fixtures::MakeModule;
using sound_fixtures::SetEffect;
using sound_test::ManualSound;
using sound_test::ZxxRecorder;

// Keeps the written XM bytes next to the handle, so the buffer handed to the memory loader lives
// exactly as long as this struct.
struct LoadedSong {
    std::vector<uint8_t> bytes;
    FMUSIC_MODULE* module = nullptr;
};

// Serializes the module with xm::Write; an empty result fails the test and prints xm::Validate's
// report. EXPECT is used rather than ASSERT because ASSERT cannot return a value, so callers must
// ASSERT on the returned module themselves.
LoadedSong Load(const xm::Module& m)
{
    LoadedSong s;
    s.bytes = xm::Write(m);
    EXPECT_FALSE(s.bytes.empty()) << xm::Validate(m);
    // With FSOUND_LOADMEMORY the first argument is the data pointer and the length argument is the
    // byte count, not a file name.
    s.module = FMUSIC_LoadSongEx(reinterpret_cast<const char*>(s.bytes.data()), 0, int(s.bytes.size()),
                                 FSOUND_LOADMEMORY, nullptr, 0);
    EXPECT_NE(s.module, nullptr);
    return s;
}

// Reduces the recorder's events to their parameters, in the order they were recorded, for direct
// comparison with ZxxCase::expected.
std::vector<unsigned> Parameters()
{
    std::vector<unsigned> p;
    for (const auto& e : ZxxRecorder::Get().Events()) p.push_back(e.parameter);
    return p;
}

// One table row: name becomes the test name and the printed parameter, and build makes a fresh
// module for each run.
struct ZxxCase {
    std::string name;
    std::function<xm::Module()> build;
    std::vector<unsigned> expected;  // parameters in firing order
};

// Lets gtest print just the case name in failure messages instead of dumping the struct's bytes.
void PrintTo(const ZxxCase& c, std::ostream* os) { *os << c.name; }

std::vector<ZxxCase> Cases()
{
    return {
        {"OneZOnRowZero",
         [] {
             auto m = MakeModule({4});
             SetEffect(m, 0, 0, 1, xm::kSync, 0x42);
             return m;
         },
         {0x42}},
        {"TwoZOnOneRowGiveTwo",
         [] {
             auto m = MakeModule({4}, 3);
             // Two Z cells on the same row, on channels 0 and 2, fire once each; the expected
             // order 1, 2 follows the channel order.
             SetEffect(m, 0, 2, 0, xm::kSync, 1);
             SetEffect(m, 0, 2, 2, xm::kSync, 2);
             return m;
         },
         {1, 2}},
        {"ZeroParameterCounts",
         [] {
             auto m = MakeModule({4});
             // A parameter of 0 is still an event, so the recorder cannot treat zero as "nothing".
             SetEffect(m, 0, 1, 0, xm::kSync, 0);
             return m;
         },
         {0}},
        {"RowSkippedByPositionJump",
         [] {
             // Order 0 jumps to order 2 on row 1: order 1 and rows 2-3 never play.
             auto m = MakeModule({4, 4, 4});
             SetEffect(m, 0, 1, 0, xm::kPositionJump, 2);
             // This Z and the one on order 1 both carry 9, so any 9 in the output means a skipped
             // row fired.
             SetEffect(m, 0, 2, 1, xm::kSync, 9);
             SetEffect(m, 1, 0, 1, xm::kSync, 9);
             SetEffect(m, 2, 3, 1, xm::kSync, 3);
             return m;
         },
         {3}},
        {"RowsSkippedByPatternBreak",
         [] {
             // D02 on row 1 continues at row 2 of the next order.
             auto m = MakeModule({4, 4});
             // Rows 0 and 1 of the next pattern carry 9 and must be skipped; only row 2's 5 fires.
             SetEffect(m, 0, 1, 0, xm::kPatternBreak, 0x02);
             SetEffect(m, 1, 0, 1, xm::kSync, 9);
             SetEffect(m, 1, 1, 1, xm::kSync, 9);
             SetEffect(m, 1, 2, 1, xm::kSync, 5);
             return m;
         },
         {5}},
        {"RowInPatternLoopTakenTwice",
         [] {
             // E60 on row 0 marks the start, E61 on row 2 plays rows 0-2 once more.
             auto m = MakeModule({4});
             SetEffect(m, 0, 0, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternLoop, 0));
             // Trace: rows 0, 1, 2, then E61 returns to row 0 once, giving rows 0, 1, 2 again and
             // then row 3, so 7 fires twice and 8 once.
             SetEffect(m, 0, 1, 1, xm::kSync, 7);
             SetEffect(m, 0, 2, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternLoop, 1));
             SetEffect(m, 0, 3, 1, xm::kSync, 8);
             return m;
         },
         {7, 7, 8}},
        {"OneRowLoopTakenTwice",
         [] {
             // E61 on row 0 loops back to the channel's loop start, row 0 itself.
             auto m = MakeModule({4});
             SetEffect(m, 0, 0, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternLoop, 1));
             // The Z sits on the same row as the E61, so each replay of row 0 fires it again.
             SetEffect(m, 0, 0, 1, xm::kSync, 7);
             SetEffect(m, 0, 1, 1, xm::kSync, 8);
             return m;
         },
         {7, 7, 8}},
        {"OneRowLoopThriceAtSpeedSix",
         [] {
             auto m = MakeModule({4}, 2, 6);
             // E62 repeats row 0 twice more, so it plays three times and gives three 7s; rows 1
             // and 2 are empty, and row 3 gives 8.
             SetEffect(m, 0, 0, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternLoop, 2));
             SetEffect(m, 0, 0, 1, xm::kSync, 7);
             SetEffect(m, 0, 3, 1, xm::kSync, 8);
             return m;
         },
         {7, 7, 7, 8}},
        {"SpeedAndTempoChangesOnRowsHeldLong",
         [] {
             // Rows of changing length (speed 5, 3, 2 held four times, then
             // tempo 80) are still one row each.
             auto m = MakeModule({6}, 3, 5, 100);
             SetEffect(m, 0, 0, 1, xm::kSync, 1);
             SetEffect(m, 0, 1, 0, xm::kSetSpeed, 3);
             SetEffect(m, 0, 1, 1, xm::kSync, 2);
             SetEffect(m, 0, 2, 0, xm::kSetSpeed, 2);
             SetEffect(m, 0, 2, 2, xm::kExtended, xm::ExtendedParam(xm::kPatternDelay, 3));
             // Row 2 is held by the EE3 on channel 2, yet its Z must still fire once.
             SetEffect(m, 0, 2, 1, xm::kSync, 3);
             // An F value of 0x20 or more sets the tempo in XM, so 80 here is a tempo of 80 BPM,
             // not a speed.
             SetEffect(m, 0, 3, 0, xm::kSetSpeed, 80);
             SetEffect(m, 0, 3, 1, xm::kSync, 4);
             SetEffect(m, 0, 5, 1, xm::kSync, 5);
             return m;
         },
         {1, 2, 3, 4, 5}},
        {"RowHeldByPatternDelayFiresOnce",
         [] {
             // EE3 plays row 1 for four times its length; it is one row.
             auto m = MakeModule({4});
             SetEffect(m, 0, 1, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternDelay, 3));
             SetEffect(m, 0, 1, 1, xm::kSync, 2);
             SetEffect(m, 0, 2, 1, xm::kSync, 3);
             return m;
         },
         {2, 3}},
        {"OrderPlayedTwiceFiresTwice",
         [] {
             auto m = MakeModule({2, 2});
             // Pattern 0 comes back as the third order, so its row-1 Z fires on both plays.
             m.orders = {0, 1, 0};
             SetEffect(m, 0, 1, 0, xm::kSync, 4);
             return m;
         },
         {4, 4}},
        {"SongPlaysOnceWithoutLooping",
         [] {
             // A jump back to order 0 at the end is the song's loop: not taken.
             auto m = MakeModule({2});
             SetEffect(m, 0, 0, 0, xm::kSync, 6);
             // The jump back on the last row is the song's loop; because the song is not looped, 6
             // appears once even though 40 ticks are rendered.
             SetEffect(m, 0, 1, 0, xm::kPositionJump, 0);
             return m;
         },
         {6}},
        {"OtherEffectsDoNotFire",
         [] {
             auto m = MakeModule({4});
             // Retrigger, volume and global volume cells produce no events, so the expected list
             // is empty.
             SetEffect(m, 0, 0, 0, xm::kRetrigger, 0x35);
             SetEffect(m, 0, 1, 0, xm::kSetVolume, 0x20);
             SetEffect(m, 0, 2, 0, xm::kSetGlobalVolume, 0x20);
             return m;
         },
         {}},
    };
}

// ManualSound supplies RenderFrames, and the parameter interface feeds each ZxxCase from Cases().
class ZxxTable : public ManualSound, public ::testing::WithParamInterface<ZxxCase> {};

TEST_P(ZxxTable, FiresOncePerZxxCellOfEveryPlayedRow)
{
    LoadedSong s = Load(GetParam().build());
    ASSERT_NE(s.module, nullptr);
    ASSERT_EQ(FMUSIC_SetZxxCallback(s.module, &ZxxRecorder::Callback), 1);
    ASSERT_EQ(FMUSIC_PlaySong(s.module), 1);
    // 40 ticks of 882 frames, the tick length at 125 BPM. That is long enough for the longest
    // case, the speed 6 loop, which needs 33 ticks before its row 3 begins.
    RenderFrames(882 * 40);
    EXPECT_EQ(Parameters(), GetParam().expected);
    // Each event must carry the handle of the module that fired it.
    for (const auto& e : ZxxRecorder::Get().Events()) EXPECT_EQ(e.module, s.module);
    FMUSIC_FreeSong(s.module);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZxxTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ZxxCase>& info) { return info.param.name; });

// Sixteen rows at speed 1, each with a Z whose parameter is its row number. The event count
// therefore equals the number of rows played, and each test decides when to call PlaySong.
class ZxxLifetime : public ManualSound {
protected:
    void SetUp() override
    {
        ManualSound::SetUp();
        // Z on every row, speed 1: one event per 882 frames while it plays.
        auto m = MakeModule({16});
        for (int r = 0; r < 16; ++r) SetEffect(m, 0, r, 1, xm::kSync, uint8_t(r));
        song_ = Load(m);
        ASSERT_NE(song_.module, nullptr);
        FMUSIC_SetZxxCallback(song_.module, &ZxxRecorder::Callback);
    }
    LoadedSong song_;
};

TEST_F(ZxxLifetime, RowZeroFiresOnTheFirstRenderAfterPlaySong)
{
    // Four ticks rendered before PlaySong must produce nothing, even though the callback is
    // already set.
    RenderFrames(882 * 4);
    EXPECT_EQ(ZxxRecorder::Get().Count(), 0u) << "nothing before PlaySong";
    ASSERT_EQ(FMUSIC_PlaySong(song_.module), 1);
    // Only 64 frames, far less than one tick, yet row 0 must fire: its event comes in the very
    // first render after PlaySong.
    fmod3_testing::Render(64);
    EXPECT_EQ(Parameters(), std::vector<unsigned>{0});
    FMUSIC_FreeSong(song_.module);
}

TEST_F(ZxxLifetime, NothingAfterFreeSong)
{
    FMUSIC_PlaySong(song_.module);
    RenderFrames(882 * 3);
    const std::size_t before = ZxxRecorder::Get().Count();
    // Three ticks at speed 1 play rows 0, 1 and 2, hence three events.
    EXPECT_EQ(before, 3u);
    EXPECT_EQ(FMUSIC_FreeSong(song_.module), 1);
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
    RenderFrames(882 * 8);
    EXPECT_EQ(ZxxRecorder::Get().Count(), before);
    // The second free of the same handle returns 0 instead of acting again.
    EXPECT_EQ(FMUSIC_FreeSong(song_.module), 0) << "a freed handle is refused";
}

TEST_F(ZxxLifetime, NothingAfterCloseAndTheModuleIsGone)
{
    FMUSIC_PlaySong(song_.module);
    RenderFrames(882 * 2);
    const std::size_t before = ZxxRecorder::Get().Count();
    // The song is never freed here: closing the sound layer alone must remove the module, silence
    // rendering and make the stale handle fail in PlaySong and SetZxxCallback.
    FSOUND_Close();
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
    EXPECT_TRUE(fmod3_testing::Render(882 * 4).empty());
    EXPECT_EQ(ZxxRecorder::Get().Count(), before);
    EXPECT_EQ(FMUSIC_PlaySong(song_.module), 0);
    EXPECT_EQ(FMUSIC_SetZxxCallback(song_.module, &ZxxRecorder::Callback), 0);
}

TEST_F(ZxxLifetime, NullModuleIsHarmless)
{
    // Each call refuses a null handle with 0. song_ was loaded but never played, so rendering
    // stays eventless.
    EXPECT_EQ(FMUSIC_SetZxxCallback(nullptr, &ZxxRecorder::Callback), 0);
    EXPECT_EQ(FMUSIC_PlaySong(nullptr), 0);
    EXPECT_EQ(FMUSIC_FreeSong(nullptr), 0);
    RenderFrames(882 * 2);
    EXPECT_EQ(ZxxRecorder::Get().Count(), 0u);
    FMUSIC_FreeSong(song_.module);
}

TEST_F(ZxxLifetime, CallbackRemovedWithNull)
{
    FMUSIC_PlaySong(song_.module);
    RenderFrames(882 * 2);
    // Passing null removes the callback: the two events from the first two ticks remain, and the
    // next four ticks add none.
    FMUSIC_SetZxxCallback(song_.module, nullptr);
    RenderFrames(882 * 4);
    EXPECT_EQ(ZxxRecorder::Get().Count(), 2u);
    FMUSIC_FreeSong(song_.module);
}

// A callback that frees its own module: the layer finishes the chunk safely
// and fires nothing more.
void FreeOnFirstEvent(FMUSIC_MODULE* module, unsigned char parameter)
{
    // Records the event first, so the count shows it fired, and then frees the module from inside
    // the callback.
    ZxxRecorder::Callback(module, parameter);
    FMUSIC_FreeSong(module);
}

TEST_F(ZxxLifetime, CallbackMayFreeItsModule)
{
    // The test never calls FreeSong itself; the first event frees the module, so exactly one event
    // is seen and no module stays open.
    FMUSIC_SetZxxCallback(song_.module, &FreeOnFirstEvent);
    FMUSIC_PlaySong(song_.module);
    RenderFrames(882 * 6);
    EXPECT_EQ(ZxxRecorder::Get().Count(), 1u);
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
}

// Events land where speed and tempo put the rows: speed 3 at 150 BPM (735
// frames a tick), speed 4 from row 8, 125 BPM (882 frames) from row 12.
TEST_F(ManualSound, EventsArriveAtTheRowTimesWithinOneTick)
{
    auto m = MakeModule({20}, 2, 3, 150);
    SetEffect(m, 0, 8, 0, xm::kSetSpeed, 4);
    // 125 is at least 0x20, so this sets the tempo to 125 BPM from row 12 while speed 4 stays.
    SetEffect(m, 0, 12, 0, xm::kSetSpeed, 125);
    const int zRows[] = {0, 5, 8, 10, 12, 14, 19};
    for (int r : zRows) SetEffect(m, 0, r, 1, xm::kSync, uint8_t(r));
    LoadedSong s = Load(m);
    ASSERT_NE(s.module, nullptr);
    FMUSIC_SetZxxCallback(s.module, &ZxxRecorder::Callback);
    FMUSIC_PlaySong(s.module);
    RenderFrames(60000, 1000);

    auto rowStart = [](int row) -> int64_t {
        int64_t f = 0;
        // Row lengths in frames: 3 × 735 before row 8, 4 × 735 for rows 8 to 11, then 4 × 882. For
        // example, row 12 starts at 8 × 2205 + 4 × 2940 = 29400.
        for (int r = 0; r < row; ++r) f += r < 8 ? 3 * 735 : r < 12 ? 4 * 735 : 4 * 882;
        return f;
    };
    const auto events = ZxxRecorder::Get().Events();
    ASSERT_EQ(events.size(), std::size(zRows));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int row = zRows[i];
        // The tick in force on that row, 735 frames at 150 BPM and 882 from row 12, is the allowed
        // lateness.
        const int64_t tick = row < 12 ? 735 : 882;
        EXPECT_EQ(events[i].parameter, row);
        // Each event must fall inside the first tick of its row, [start, start + tick); row 19's
        // window ends at 54978, within the 60000 frames rendered.
        EXPECT_GE(events[i].frame, rowStart(row)) << "row " << row;
        EXPECT_LT(events[i].frame, rowStart(row) + tick) << "row " << row;
    }
    FMUSIC_FreeSong(s.module);
}

// A row looped on itself plays again after its full length: speed 3 at 150
// BPM, so row 0 starts at frames 0 and 2205, row 1 at 4410.
TEST_F(ManualSound, ReplayedRowFiresWithinOneTickOfItsStart)
{
    auto m = MakeModule({2}, 2, 3, 150);
    SetEffect(m, 0, 0, 0, xm::kExtended, xm::ExtendedParam(xm::kPatternLoop, 1));
    SetEffect(m, 0, 0, 1, xm::kSync, 1);
    SetEffect(m, 0, 1, 1, xm::kSync, 2);
    LoadedSong s = Load(m);
    ASSERT_NE(s.module, nullptr);
    FMUSIC_SetZxxCallback(s.module, &ZxxRecorder::Callback);
    FMUSIC_PlaySong(s.module);
    RenderFrames(10000, 1000);
    const auto events = ZxxRecorder::Get().Events();
    // Row 0 plays twice and row 1 once, so there are three events; the song ends after row 1.
    ASSERT_EQ(events.size(), 3u);
    const int64_t starts[] = {0, 2205, 4410};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(events[i].frame, starts[i]) << "event " << i;
        EXPECT_LT(events[i].frame, starts[i] + 735) << "event " << i;
    }
    FMUSIC_FreeSong(s.module);
}

TEST_F(ManualSound, ModuleRendersSound)
{
    auto m = MakeModule({8});
    // Puts a note with instrument 1 on row 0 so the module makes audible output.
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    LoadedSong s = Load(m);
    ASSERT_NE(s.module, nullptr);
    FMUSIC_PlaySong(s.module);
    const std::vector<float> out = RenderFrames(4410);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    // The peak must be clearly above silence and no louder than full scale.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    FMUSIC_FreeSong(s.module);
}

}  // namespace
