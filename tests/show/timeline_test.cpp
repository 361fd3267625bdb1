// The show's timeline played whole: the order of the part callbacks at its
// start, at every scene change and at its end, the textures each scene holds,
// and the GL state each Run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <headless/run.h>

#include "show_harness.h"

using namespace showtest;

namespace {

// The scenes' windows: part -> start ms (each ends where the next starts).
const uint32_t kStart[kPartCount] = {0, 0, 13007, 28009, 41000, 53006, 66009, 95006, 115005, 132000, 227000};

std::vector<unsigned char> ShowData()
{
    auto members = BuiltContent({"marble_orchestra.oxm"});
    members.push_back({"marble_orchestra.oxm", SyncModule(ShowSyncRows(), kShowRows)});
    return PackDataBin(members);
}

// The whole show at 250 ms a frame, landing exactly on each scene change and
// on `extra` clock values.
Result PlayWhole(std::vector<uint32_t> extra = {}, uint32_t stride = 250)
{
    std::vector<uint32_t> lands(kStart + 2, kStart + kPartCount);
    lands.insert(lands.end(), extra.begin(), extra.end());
    Options options;
    options.dataBin = ShowData();
    options.step = LandOn(lands, stride);
    return RunShow(options);
}

// The textures each visual part loads (its Init) and frees (its Release).
std::set<int> SceneTextures(int part)
{
    static const std::map<int, std::vector<const char*>> table = {
        {kIntro, {"g_texLogoIntro", "g_texFont"}},
        {kNeurons, {"g_texSynapse", "g_texScreenMask", "g_texChromeSpot", "g_texTitle"}},
        {kWave, {"g_texHalo", "g_texFlotteWave", "g_texWaveChrome", "g_texDesertGirl"}},
        {kCubes, {"g_texFond01", "g_texTexelRadial", "g_texPictureCube", "g_texChromeCubes", "g_texCubeText"}},
        {kMachine, {"g_texTexturePiece2", "g_texChromeRound", "g_texMachineBack"}},
        {kGreetings, {"g_texGreetScreen", "g_texSkyGreetings", "g_texSkin", "g_texEye", "g_texHair", "g_texPlume"}},
        {kMorph, {"g_texStaticMetal", "g_texSteelChrome", "g_texPicDesign", "g_texSkyMorph"}},
        {kTunnel, {"g_texTunnel", "g_texChromeTunnel", "g_texTwirl"}},
        {kEnd, {"g_texLogoEnd"}},
    };
    std::set<int> out;
    for (const char* name : table.at(part)) out.insert(TextureIndex(name));
    return out;
}

std::set<int> AsSet(const std::vector<int>& v)
{
    return std::set<int>(v.begin(), v.end());
}

}  // namespace

TEST(Timeline, FirstFrameInitsMusicThenIntroThenRunsBoth)
{
    Result r = PlayWhole();
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.FrameCalls(0), (std::vector<std::string>{"I music", "I intro", "R music", "R intro"}));
    // The demo clock starts after the first frame's Inits: the second frame
    // still draws at 0 ms.
    ASSERT_GE(r.calls.size(), 6u);
    EXPECT_EQ(r.calls[4].frame, 1u);
    EXPECT_EQ(r.calls[4].demoTime, 0u);
}

// At each scene change: the entering scene's Init, the music's and the new
// scene's Run, then the leaving scene's Release, all in one frame.
TEST(Timeline, EverySceneChangeInitsAndRunsTheNewSceneBeforeReleasingTheOld)
{
    Result r = PlayWhole();
    ASSERT_EQ(r.exitCode, 0);
    for (int part = kNeurons; part <= kEnd; ++part) {
        SCOPED_TRACE(PartName(part));
        // The frame drawn at the window's start.
        int64_t frame = -1;
        for (const Call& c : r.calls)
            if (c.kind == 'R' && c.part == kMusic && c.demoTime == kStart[part]) frame = int64_t(c.frame);
        ASSERT_GE(frame, 0) << "no frame at " << kStart[part] << " ms";
        std::vector<std::string> expected;
        if (r.hasInit[part]) expected.push_back(std::string("I ") + PartName(part));
        expected.push_back("R music");
        if (r.hasRun[part]) expected.push_back(std::string("R ") + PartName(part));
        if (r.hasRelease[part - 1]) expected.push_back(std::string("X ") + PartName(part - 1));
        EXPECT_EQ(r.FrameCalls(uint64_t(frame)), expected);
        // The frame before belongs to the leaving scene alone.
        std::vector<std::string> before = {"R music"};
        if (r.hasRun[part - 1]) before.push_back(std::string("R ") + PartName(part - 1));
        EXPECT_EQ(r.FrameCalls(uint64_t(frame - 1)), before);
    }
}

// The last frame: at exactly 227,000 ms the music and the quit part are both
// listed and the music goes in the tear-down; at 227,001 only the quit part is,
// and the music goes at the end of that frame.
struct EndCase {
    uint32_t lastFrameAt;
    std::vector<std::string> lastCalls;
};
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << "last frame at " << c.lastFrameAt;
}
class TimelineEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TimelineEnd, TheShowEndsAfterTheFirstFrameAtOrPast227000)
{
    const EndCase& c = GetParam();
    // Land on 226,999, then jump straight to the case's clock.
    Options options;
    options.dataBin = ShowData();
    auto land = LandOn({13007, 28009, 41000, 53006, 66009, 95006, 115005, 132000, 226999}, 500);
    options.step = [land, c](uint64_t frame) -> uint32_t {
        if (headless::Clock() == 226999) return c.lastFrameAt - 226999;
        return land(frame);
    };
    // Whether each frame shows anything at all.
    std::vector<bool> lit;
    options.atSwap = [&lit](uint64_t, uint32_t) {
        std::vector<unsigned char> pixels(640 * 480 * 4);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        bool any = false;
        for (size_t i = 0; i < pixels.size() && !any; i += 4) any = pixels[i] | pixels[i + 1] | pixels[i + 2];
        lit.push_back(any);
    };
    Result r = RunShow(options);
    ASSERT_EQ(r.exitCode, 0);
    const uint64_t last = r.frames - 1;
    // The last frame is black; the one before it still shows the end scene.
    ASSERT_EQ(lit.size(), r.frames);
    EXPECT_FALSE(lit[last]);
    EXPECT_TRUE(lit[last - 1]);
    for (const Call& call : r.calls) {
        if (call.frame == last && call.kind == 'R') {
            EXPECT_EQ(call.demoTime, c.lastFrameAt) << Describe(call);
        }
    }
    // The last frame lists no visual part: the end scene is released in it.
    std::vector<std::string> tail;
    for (const Call& call : r.calls)
        if (call.frame >= last) tail.push_back(Describe(call));
    EXPECT_EQ(tail, c.lastCalls);
    // No frame follows the quit part's first run.
    EXPECT_EQ(uint64_t(r.FirstRunFrame(kQuit)), last);
}

INSTANTIATE_TEST_SUITE_P(Ends, TimelineEnd,
                         ::testing::Values(EndCase{227000, {"R music", "R quit", "X end", "X music"}},
                                           EndCase{227001, {"R quit", "X music", "X end"}}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return "at_" + std::to_string(info.param.lastFrameAt);
                         });

// Inside each scene's window exactly its textures and the font hold a GL name;
// in the frame of a change both scenes' do; after the last frame none does.
TEST(Timeline, EachSceneHoldsItsOwnTexturesAndTheFont)
{
    Result r = PlayWhole();
    ASSERT_EQ(r.exitCode, 0);
    const int font = TextureIndex("g_texFont");
    int checked = 0;
    for (const Call& c : r.calls) {
        if (c.kind != 'R' || c.part < kIntro || c.part > kEnd) continue;
        SCOPED_TRACE(std::string(PartName(c.part)) + " at " + std::to_string(c.demoTime));
        std::set<int> expected = SceneTextures(c.part);
        expected.insert(font);
        // The first frame of a scene also holds the leaving scene's set.
        if (c.demoTime == kStart[c.part] && c.part > kIntro && r.hasRelease[c.part - 1] && r.hasInit[c.part - 1]) {
            const std::set<int> old = SceneTextures(c.part - 1);
            expected.insert(old.begin(), old.end());
        }
        EXPECT_EQ(AsSet(c.textures), expected);
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // The end scene's Release frees the font with its logo.
    ASSERT_FALSE(r.calls.empty());
    const Call& endRelease = *std::find_if(r.calls.begin(), r.calls.end(),
                                          [](const Call& c) { return c.kind == 'X' && c.part == kEnd; });
    EXPECT_TRUE(endRelease.textures.empty());
    EXPECT_TRUE(r.texturesAfter.empty());
}

// The state each Run leaves, as the scenes hand it on. Rows of the scenes
// that have no Run yet are not reached. The scenes that print captions leave
// the depth test on after a frame that printed one (Font_Print turns it on).
struct StateRow {
    bool blend, depthTest, cullFace;
    GLint src, dst;
    float colour[4];
    uint32_t captionsFrom = 0, captionsTo = 0;  // counter values that print a caption
};

TEST(Timeline, EachRunLeavesTheStateTheNextFrameRelies)
{
    Result r = PlayWhole();
    ASSERT_EQ(r.exitCode, 0);
    const std::map<int, StateRow> table = {
        {kIntro, {false, true, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {1, 1, 1, 1}}},
        {kNeurons, {false, false, true, GL_ONE, GL_ONE, {1, 1, 1, 1}}},
        {kWave, {false, false, true, GL_ONE, GL_ONE, {1, 1, 1, 0.75f}}},
        {kCubes, {false, false, false, GL_ONE, GL_ONE, {1, 1, 1, 1}}},
        {kMachine, {false, false, true, GL_ONE, GL_ONE, {1, 1, 1, 1}}},
        {kGreetings, {false, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {1, 1, 1, 1}, 21, 35}},
        {kMorph, {false, false, true, GL_ONE, GL_ONE, {1, 1, 1, 1}}},
        {kTunnel, {false, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {1, 1, 1, 1}, 44, 48}},
        {kEnd, {false, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {1, 1, 1, 1}}},
    };
    // Before the first frame: the kernel's defaults.
    const GlState& first = r.calls.front().state;
    EXPECT_TRUE(first.blend);
    EXPECT_TRUE(first.depthTest);
    EXPECT_FALSE(first.cullFace);
    EXPECT_EQ(first.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(first.blendDst, GL_ONE_MINUS_SRC_ALPHA);

    bool waveRan = false;
    bool greetingsRan = false;
    int checked = 0;
    std::map<int, int> captionedRuns, uncaptionedRuns;
    for (const Call& c : r.calls) {
        if (c.kind != 'R') continue;
        waveRan = waveRan || c.part == kWave;
        greetingsRan = greetingsRan || c.part == kGreetings;
        if (c.part == kMusic || c.part == kQuit) continue;
        SCOPED_TRACE(std::string(PartName(c.part)) + " at " + std::to_string(c.demoTime));
        const GlState& s = c.state;
        // What every run leaves off, and what stays on from earlier scenes.
        EXPECT_FALSE(s.texGenS);
        EXPECT_FALSE(s.texGenT);
        EXPECT_FALSE(s.lighting);
        EXPECT_FALSE(s.rescaleNormal);
        EXPECT_EQ(s.matrixMode, GL_MODELVIEW);
        EXPECT_EQ(s.vertexArray, waveRan);
        EXPECT_EQ(s.normalArray, waveRan);
        EXPECT_EQ(s.texCoordArray, waveRan);
        EXPECT_EQ(s.light0, greetingsRan);
        EXPECT_EQ(s.light1, greetingsRan);
        auto row = table.find(c.part);
        if (row == table.end()) continue;
        const StateRow& e = row->second;
        EXPECT_EQ(s.blend, e.blend);
        const bool captioned = c.sync >= e.captionsFrom && c.sync <= e.captionsTo && e.captionsTo != 0;
        EXPECT_EQ(s.depthTest, e.depthTest || captioned) << "sync_buffer " << c.sync;
        ++(captioned ? captionedRuns : uncaptionedRuns)[c.part];
        EXPECT_EQ(s.blendSrc, e.src);
        EXPECT_EQ(s.blendDst, e.dst);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.colour[i], e.colour[i]);
        // The end scene leaves culling as the scene before it left it: on
        // once any culling scene has run, off in a show made of intro and end.
        if (c.part != kEnd || r.hasRun[kTunnel]) {
            EXPECT_EQ(s.cullFace, e.cullFace);
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // Both kinds of greetings and tunnel frame were seen.
    for (int part : {kGreetings, kTunnel}) {
        EXPECT_GT(captionedRuns[part], 0) << PartName(part);
        EXPECT_GT(uncaptionedRuns[part], 0) << PartName(part);
    }
    // The greetings' Release leaves the lighting off and both lights on.
    const auto release = std::find_if(r.calls.begin(), r.calls.end(),
                                      [](const Call& c) { return c.kind == 'X' && c.part == kGreetings; });
    ASSERT_NE(release, r.calls.end());
    EXPECT_FALSE(release->state.lighting);
    EXPECT_TRUE(release->state.light0);
    EXPECT_TRUE(release->state.light1);
}
