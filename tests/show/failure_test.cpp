// The show on bad or missing data, and ended early: the message each case
// shows, what is released, and the exit code.
#include <gtest/gtest.h>

#include <algorithm>

#include "show_harness.h"
#include "zel_kernel.h"

using namespace showtest;

namespace {

// Takes the members by value and adds the module with six sync events, at rows 50 to 425 of 600,
// so every case gets the same music.
std::vector<unsigned char> WithModule(std::vector<Member> members)
{
    members.push_back({"marble_orchestra.oxm", SyncModule({50, 125, 200, 275, 350, 425}, 600)});
    return PackDataBin(members);
}

// Joins each message box's caption and text with ": ", so a whole box compares as one string.
std::vector<std::string> Texts(const Result& r)
{
    std::vector<std::string> out;
    for (const auto& box : r.boxes) out.push_back(box.caption + ": " + box.text);
    return out;
}

// Describes the recorded calls from index first to the end. The tests use it to look only at the
// final releases.
std::vector<std::string> CallsFrom(const Result& r, size_t first)
{
    std::vector<std::string> out;
    for (size_t i = first; i < r.calls.size(); ++i) out.push_back(Describe(r.calls[i]));
    return out;
}

// Every scene change and the quit part's start.
std::vector<uint32_t> ShowScenes()
{
    std::vector<uint32_t> clocks = SceneChanges();
    // Adds the quit part's start to the scene changes.
    clocks.push_back(kShowParts[kQuit].startMs);
    return clocks;
}

}  // namespace

struct StartFailure {
    const char* name;
    // When false, no Data.bin is written. A null data then leaves options.dataBin as it is.
    bool withDataBin;
    std::vector<unsigned char> (*data)();
};

void PrintTo(const StartFailure& c, std::ostream* os)
{
    *os << c.name;
}

class ShowStartFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(ShowStartFailure, ShowsTheArchiveMessageRunsNoPartAndExitsWithOne)
{
    Options options;
    options.withDataBin = GetParam().withDataBin;
    if (GetParam().data) options.dataBin = GetParam().data();
    Result r = RunShow(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"ERROR: Can't load demo's data file"}));
    // No part is initialised, run or released, and no frame is drawn, before the program exits
    // with 1.
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(r.frames, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Data, ShowStartFailure,
    ::testing::Values(
        StartFailure{"missing", false, nullptr},
        StartFailure{"empty", true, [] { return std::vector<unsigned char>(); }},
        StartFailure{"not_an_archive", true, [] { return std::vector<unsigned char>(4096, 0x5A); }},
        StartFailure{"cut_in_its_directory",
                     true,
                     [] {
                         // A real archive of the content, kept only up to its first 40 bytes.
                         auto bytes = WithModule(BuiltContent({"marble_orchestra.oxm"}));
                         bytes.resize(40);
                         return bytes;
                     }}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

TEST(ShowData, WithoutTheMusicOneMessageThenASilentShowThatEndsAt227000)
{
    Options options;
    options.dataBin = PackDataBin(BuiltContent({"marble_orchestra.oxm"}));
    options.step = LandOn(ShowScenes(), 500);
    Result r = RunShow(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"ERROR: Can't initialize music system"}));
    // Without music the sync counter never rises, so no title may start with "sync_buffer".
    EXPECT_TRUE(r.titles.empty() || std::none_of(r.titles.begin(), r.titles.end(), [](const std::string& t) {
                    return t.rfind("sync_buffer", 0) == 0;
                }));
    // The failed Init is not called again; the part still runs and is released.
    const auto inits = std::count_if(r.calls.begin(), r.calls.end(),
                                     [](const Call& c) { return c.kind == 'I' && c.part == kMusic; });
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(r.calls.back().kind, 'X');
    EXPECT_EQ(r.calls.back().part, kMusic);
    const Call& quit = *std::find_if(r.calls.begin(), r.calls.end(),
                                    [](const Call& c) { return c.kind == 'R' && c.part == kQuit; });
    // The quit part still runs at 227000 ms of demo clock, with the counter still 0.
    EXPECT_EQ(quit.demoTime, 227000u);
    EXPECT_EQ(quit.sync, 0u);
}

TEST(ShowData, WithoutThePictureItsSceneDrawsNothingAndTheShowRunsToItsEnd)
{
    Options options;
    options.dataBin = WithModule(BuiltContent({"marble_orchestra.oxm", "logo_ferrum.bmp"}));
    options.step = LandOn(ShowScenes(), 500);
    std::vector<unsigned char> introPixel;
    options.atSwap = [&](uint64_t frame, uint32_t) {
        // Only the third frame is sampled. The point at x 320, y 400 lies above the captions,
        // where only the logo would draw.
        if (frame != 3) return;
        introPixel.resize(4);
        glReadPixels(320, 400, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, introPixel.data());
    };
    Result r = RunShow(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.boxes.empty());
    // The quit part first runs on the last frame drawn.
    EXPECT_EQ(r.FirstRunFrame(kQuit), int64_t(r.frames - 1));
    // The logo's overlay drew nothing: the cleared frame shows above the captions.
    ASSERT_EQ(introPixel.size(), 4u);
    EXPECT_EQ(introPixel[0] + introPixel[1] + introPixel[2], 0);
}

TEST(ShowEnd, EscapeHeldFromTheStartDrawsNothingAndReleasesNothing)
{
    Options options;
    options.dataBin = WithModule(BuiltContent({"marble_orchestra.oxm"}));
    // Holding Escape from the start means no frame is drawn, no part call is made and no texture
    // is left.
    options.escapeFromStart = true;
    Result r = RunShow(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_TRUE(r.texturesAfter.empty());
}

// Ended in the intro, by Escape or by closing the window: the music is
// released first, then the scene; only the font is left, and it goes before
// the window does.
struct EarlyEnd {
    const char* name;
    void (*act)();
    bool contextAtRelease;
};

void PrintTo(const EarlyEnd& c, std::ostream* os)
{
    *os << c.name;
}

class ShowEndedEarly : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(ShowEndedEarly, ReleasesTheMusicThenTheSceneAndExitsWithZero)
{
    Options options;
    options.dataBin = WithModule(BuiltContent({"marble_orchestra.oxm"}));
    // At 100 ms a turn, turn 50 falls 5000 ms in. The expected releases show the show is then in
    // the intro.
    options.step = [](uint64_t) { return 100u; };
    uint64_t actedAt = 0;
    options.beforeTurn = [&](uint64_t drawn) {
        // Acts once, even if the hook is called again with 50.
        if (drawn == 50 && actedAt == 0) {
            actedAt = drawn;
            GetParam().act();
        }
    };
    Result r = RunShow(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.boxes.empty());
    // The frame of that turn is the last one drawn.
    EXPECT_LE(r.frames, actedAt + 1);
    ASSERT_GE(r.calls.size(), 2u);
    EXPECT_EQ(CallsFrom(r, r.calls.size() - 2), (std::vector<std::string>{"X music", "X intro"}));
    // Only the Escape case checks textures at the last release; there the font must be the only
    // one still loaded.
    if (GetParam().contextAtRelease) {
        EXPECT_EQ(r.calls.back().textures, std::vector<int>{TextureIndex("g_texFont")});
    }
    EXPECT_TRUE(r.texturesAfter.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShowEndedEarly,
    ::testing::Values(EarlyEnd{"escape", [] { win32test::InjectKey(VK_ESCAPE, true); }, true},
                      EarlyEnd{"window_closed", [] { win32test::InjectClose(zel_cKernel::GetKernel()->Window); }, false},
                      EarlyEnd{"interrupted", [] { win32test::InjectQuit(); }, false}),
    [](const ::testing::TestParamInfo<EarlyEnd>& info) { return std::string(info.param.name); });
