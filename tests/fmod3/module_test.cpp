// Which bytes open as a tracker module.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sound_fixtures.h"
#include "sound_test_support.h"
#include "xm/synth.h"

namespace {

// Two patterns of 8 and 4 rows and a note on the first cell. After the sine instrument that
// MakeModule adds come an 8-bit square instrument and one with no samples, so the written file
// holds both sample widths and an empty instrument record.
xm::Module FullModule()
{
    auto m = sound_fixtures::MakeModule({8, 4});
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    xm::Instrument eightBit;
    xm::Sample s;
    s.sixteenBit = false;
    s.data = xm::Synthesize(xm::Waveform::Square, 400, 40, 0.5);
    eightBit.samples.push_back(s);
    m.instruments.push_back(eightBit);
    m.instruments.push_back(xm::Instrument{});  // no samples
    return m;
}

// Takes the bytes by value and keeps only the first keep of them.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, std::size_t keep)
{
    b.resize(keep);
    return b;
}

// A four-channel ProTracker module ("M.K.") with one empty pattern.
std::vector<uint8_t> ProTracker()
{
    // 1084 header bytes, then one 1024-byte pattern of zeros; order entry 0 stays 0, so the song
    // plays that pattern.
    std::vector<uint8_t> b(1084 + 1024, 0);
    const char title[] = "fixture";
    std::copy(title, title + 7, b.begin());
    b[950] = 1;    // song length
    b[951] = 127;  // restart
    b[1080] = 'M';
    b[1081] = '.';
    b[1082] = 'K';
    b[1083] = '.';
    return b;
}

// One effect in a Scream Tracker 3 pattern: row, channel (0 or 1), command
// letter ('A' = 1 ... 'Z' = 26) and its info byte.
struct S3mCell {
    int row;
    int channel;
    char command;
    uint8_t info;
};

// A two-channel Scream Tracker 3 module with one pattern of 64 rows, speed
// `speed`, tempo 125, holding the given effects.
std::vector<uint8_t> ScreamTracker(const std::vector<S3mCell>& cells, int speed = 1)
{
    // Header fields left at 0 include the instrument count, so the module has no instruments.
    std::vector<uint8_t> b(96, 0);
    const char title[] = "fixture";
    std::copy(title, title + 7, b.begin());
    b[28] = 0x1A;
    b[29] = 16;  // S3M
    b[32] = 2;   // orders (even count)
    b[36] = 1;   // patterns
    b[40] = 0x20;
    b[41] = 0x13;  // made with version 3.20
    b[42] = 2;     // unsigned samples
    std::copy(std::begin("SCRM"), std::begin("SCRM") + 4, b.begin() + 44);
    b[48] = 64;   // global volume
    b[49] = uint8_t(speed);
    b[50] = 125;  // tempo
    b[51] = 0xB0;
    // Only channels 0 and 1 get settings; the other 30 entries are 255, which marks them unused.
    for (int c = 0; c < 32; ++c) b[64 + std::size_t(c)] = c < 2 ? uint8_t(c * 8) : 255;
    b.push_back(0);    // order 0: pattern 0
    b.push_back(255);  // end of song
    // Pattern parapointer, in 16-byte paragraphs.
    const std::size_t patternAt = (b.size() + 2 + 15) / 16 * 16;
    b.push_back(uint8_t(patternAt / 16));
    b.push_back(uint8_t(patternAt / 16 >> 8));
    b.resize(patternAt, 0);
    std::vector<uint8_t> rows;
    for (int r = 0; r < 64; ++r) {
        for (const auto& c : cells)
            if (c.row == r) {
                // 0x80 on the channel byte says a command and info follow; 'Z' becomes 26, and a 0
                // closes each of the 64 rows even when the row is empty.
                rows.push_back(uint8_t(0x80 | c.channel));  // command and info follow
                rows.push_back(uint8_t(c.command - 'A' + 1));
                rows.push_back(c.info);
            }
        rows.push_back(0);  // end of row
    }
    // The length word counts its own two bytes.
    const std::size_t length = rows.size() + 2;
    b.push_back(uint8_t(length));
    b.push_back(uint8_t(length >> 8));
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

using sound_test::ManualSound;

TEST_F(ManualSound, ZxxOfOtherFormatsFiresToo)
{
    // At speed 1 and tempo 125 a row is 882 frames, 20 ms at 44100 Hz, so row 5 spans frames 4410
    // to 5291. Rendering 70 rows passes the pattern's 64, so a replay from row 0 would show up as
    // a third event.
    const std::vector<uint8_t> b = ScreamTracker({{0, 0, 'Z', 0x11}, {5, 0, 'Z', 0x22}});
    FMUSIC_MODULE* m = FMUSIC_LoadSongEx(reinterpret_cast<const char*>(b.data()), 0, int(b.size()), FSOUND_LOADMEMORY, nullptr, 0);
    ASSERT_NE(m, nullptr);
    FMUSIC_SetZxxCallback(m, &sound_test::ZxxRecorder::Callback);
    FMUSIC_PlaySong(m);
    RenderFrames(882 * 70);
    const auto events = sound_test::ZxxRecorder::Get().Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].parameter, 0x11);
    EXPECT_EQ(events[1].parameter, 0x22);
    EXPECT_GE(events[1].frame, 5 * 882);
    EXPECT_LT(events[1].frame, 6 * 882);
    FMUSIC_FreeSong(m);
}

// Scream Tracker's own row effects: SEx holds a row (one row still), SBx
// loops (a row looped on itself plays again).
TEST_F(ManualSound, ScreamTrackerRowDelayAndLoop)
{
    // SB2 on row 0 sends play back to row 0 twice, giving three 1s. SE3 holds row 1 for three more
    // rows, but its Z fires once, and row 2 gives 3. Those 8 rows at speed 2 need 16 × 882 frames,
    // under the 30 × 882 rendered.
    const std::vector<uint8_t> b = ScreamTracker(
        {{0, 0, 'Z', 1}, {0, 1, 'S', 0xB2}, {1, 0, 'Z', 2}, {1, 1, 'S', 0xE3}, {2, 0, 'Z', 3}}, 2);
    FMUSIC_MODULE* m = FMUSIC_LoadSongEx(reinterpret_cast<const char*>(b.data()), 0, int(b.size()), FSOUND_LOADMEMORY, nullptr, 0);
    ASSERT_NE(m, nullptr);
    FMUSIC_SetZxxCallback(m, &sound_test::ZxxRecorder::Callback);
    FMUSIC_PlaySong(m);
    RenderFrames(882 * 30);
    std::vector<unsigned> parameters;
    for (const auto& e : sound_test::ZxxRecorder::Get().Events()) parameters.push_back(e.parameter);
    EXPECT_EQ(parameters, (std::vector<unsigned>{1, 1, 1, 2, 3}));
    FMUSIC_FreeSong(m);
}

// loads says whether FMUSIC_LoadSongEx should return a module for these bytes.
struct ModuleCase {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
    bool loads;
};

void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

std::vector<ModuleCase> Cases()
{
    // Computed once; cut points near the end are measured from it.
    static const std::size_t full = xm::Write(FullModule()).size();
    // Each case writes a fresh module and truncates it when the test runs, not when the list is
    // built.
    auto cutAt = [](std::size_t keep) { return [keep] { return Cut(xm::Write(FullModule()), keep); }; };
    return {
        {"Xm", [] { return xm::Write(FullModule()); }, true},
        {"ProTrackerMod", &ProTracker, true},
        {"XmWith300Instruments", [] {
             // Room for 300 empty instrument records; no tracker writes that many.
             std::vector<uint8_t> b = xm::Write(FullModule());
             b[72] = 300 & 0xFF;
             b[73] = 300 >> 8;
             // XM's instrument count sits little-endian at offsets 72 and 73. The 300 × 29 = 8700
             // zero bytes give every claimed record room, so the expected refusal rests on the
             // count and not on the file running short.
             b.resize(b.size() + 300 * 29, 0);
             return b;
         }, false},
        {"XmCutInTheHeader", cutAt(60), false},
        {"XmCutInTheOrderTable", cutAt(100), false},
        {"XmCutInTheFirstPattern", cutAt(340), false},
        {"XmCutInTheInstruments", cutAt(full - 1200), false},
        {"XmWithoutItsLastByte", cutAt(full - 1), false},
        {"Wave", [] { return sound_fixtures::MakeWave(2000); }, false},
        {"TextFile", [] {
             // XM files begin with "Extended Module: "; this text shares the first word, so a
             // check of the first word alone would not refuse it.
             const std::string t = "Extended notes about a module, not a module at all.\n";
             return std::vector<uint8_t>(t.begin(), t.end());
         }, false},
    };
}

class ModuleLoad : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleLoad, OpensCompleteModulesOnly)
{
    const std::vector<uint8_t> b = GetParam().bytes();
    FMUSIC_MODULE* m =
        FMUSIC_LoadSongEx(reinterpret_cast<const char*>(b.data()), 0, int(b.size()), FSOUND_LOADMEMORY, nullptr, 0);
    // FreeSong runs whether or not a module came back, and OpenModules must show none left either
    // way.
    EXPECT_EQ(m != nullptr, GetParam().loads);
    FMUSIC_FreeSong(m);
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ModuleLoad, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.name; });

TEST(ModuleLoadArguments, RefusesBadRangesAndFileNames)
{
    const std::vector<uint8_t> b = xm::Write(FullModule());
    const char* data = reinterpret_cast<const char*>(b.data());
    const int n = int(b.size());
    // Null data, zero length, a negative offset and a mode without FSOUND_LOADMEMORY are each
    // refused, although the bytes form a valid module.
    EXPECT_EQ(FMUSIC_LoadSongEx(nullptr, 0, n, FSOUND_LOADMEMORY, nullptr, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSongEx(data, 0, 0, FSOUND_LOADMEMORY, nullptr, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSongEx(data, -4, n, FSOUND_LOADMEMORY, nullptr, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSongEx(data, 0, n, 0, nullptr, 0), nullptr);
    // Five 0xFF bytes precede the module; offset 5 with the module's own length must load, so the
    // length counts from the offset.
    std::vector<uint8_t> shifted(b.size() + 5, 0xFF);
    std::copy(b.begin(), b.end(), shifted.begin() + 5);
    FMUSIC_MODULE* m = FMUSIC_LoadSongEx(reinterpret_cast<const char*>(shifted.data()), 5, n, FSOUND_LOADMEMORY, nullptr, 0);
    EXPECT_NE(m, nullptr) << "the offset moves the start";
    FMUSIC_FreeSong(m);
}

}  // namespace
