// The texts on screen: the window title of a sync event, the intro's captions
// by counter value, and the end scroller's line positions.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "end_scroller.h"
#include "show.h"
#include "show_harness.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"
#include "zel_font.h"

using namespace showtest;

TEST(SyncTitle, FormatsTheCounterAndTheDemoClock)
{
    struct Case {
        uint32_t counter, ms;
        const char* text;
    };
    const Case cases[] = {
        {12, 75042, "sync_buffer= 12  CurrentTime = 1:15:0042"},
        {1, 59999, "sync_buffer= 1  CurrentTime = 0:59:0999"},
        {2, 60000, "sync_buffer= 2  CurrentTime = 1:00:0000"},
        {3, 61000, "sync_buffer= 3  CurrentTime = 1:01:0000"},
        {48, 226999, "sync_buffer= 48  CurrentTime = 3:46:0999"},
        {0, 0, "sync_buffer= 0  CurrentTime = 0:00:0000"},
    };
    for (const Case& c : cases) {
        char text[256];
        Music_FormatTitle(text, sizeof text, c.counter, c.ms);
        EXPECT_STREQ(text, c.text);
    }
}

// Six Zxx events, two of them in one row: every event counts once, in order,
// and the title names the demo clock of the frame in which the sound reached it.
TEST(SyncTitle, EveryZxxEventRaisesTheCounterAndRewritesTheTitle)
{
    const std::vector<int> rows = {50, 125, 200, 275, 275, 425};
    auto members = BuiltContent({"marble_orchestra.oxm"});
    members.push_back({"marble_orchestra.oxm", SyncModule(rows, 600)});
    Options options;
    options.dataBin = PackDataBin(members);
    options.recordTextures = false;
    options.maxFrames = 900;  // 15 s of show is enough
    Result r = RunShow(options);
    std::vector<std::string> sync;
    for (const std::string& t : r.titles)
        if (t.rfind("sync_buffer=", 0) == 0) sync.push_back(t);
    ASSERT_EQ(sync.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(sync[i]);
        int counter = 0, minutes = 0, seconds = 0, ms = 0;
        ASSERT_EQ(std::sscanf(sync[i].c_str(), "sync_buffer= %d  CurrentTime = %d:%d:%d", &counter, &minutes, &seconds,
                              &ms),
                  4);
        EXPECT_EQ(counter, int(i) + 1);
        // Row r sounds r x 20 ms after the music started; the demo clock lags
        // the sound by at most two frames.
        const int when = minutes * 60000 + seconds * 1000 + ms;
        EXPECT_LE(when, rows[i] * 20);
        EXPECT_GE(when, rows[i] * 20 - 34);
    }
    // Two events in one frame: the scenes never see the value in between.
    bool sawFour = false;
    for (const Call& c : r.calls) sawFour = sawFour || c.sync == 4;
    EXPECT_FALSE(sawFour);
}

// As when watched: the music plays on the sound output's thread, which counts
// the Zxx events and writes the title while the main loop draws; the show is
// ended by Escape while the music still plays, and nothing counts after.
TEST(SyncTitle, OnTheSoundThreadWhileTheShowDrawsAndNotAfterItEnded)
{
    sync_buffer = 0;
    const std::vector<int> rows = {10, 20, 30, 40, 50, 60};  // 0.2 s to 1.2 s into the music
    auto members = BuiltContent({"marble_orchestra.oxm"});
    members.push_back({"marble_orchestra.oxm", SyncModule(rows, 3000)});  // plays for a minute
    Options options;
    options.dataBin = PackDataBin(members);
    options.recordTextures = false;
    options.realTime = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // safety net
    bool pressed = false;
    // Escape once every event has sounded and the show has drawn more than one frame: on a
    // loaded machine the first frame alone can outlast the events.
    options.beforeTurn = [&](uint64_t drawn) {
        if (pressed) return;
        if ((sync_buffer.load() >= rows.size() && drawn > 1) || std::chrono::steady_clock::now() > limit) {
            win32test::InjectKey(VK_ESCAPE, true);
            pressed = true;
        }
    };
    Result r = RunShow(options);
    const uint32_t atEnd = sync_buffer.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // ten rows of the module
    EXPECT_EQ(sync_buffer.load(), atEnd);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.boxes.empty());
    ASSERT_GE(atEnd, rows.size());
    EXPECT_GT(r.frames, 1u);
    // One title per event, counted in order, on a demo clock that only moves on.
    std::vector<std::string> sync;
    for (const std::string& t : r.titles)
        if (t.rfind("sync_buffer=", 0) == 0) sync.push_back(t);
    ASSERT_EQ(sync.size(), atEnd);
    int lastWhen = 0;
    for (size_t i = 0; i < sync.size(); ++i) {
        SCOPED_TRACE(sync[i]);
        int counter = 0, minutes = 0, seconds = 0, ms = 0;
        ASSERT_EQ(std::sscanf(sync[i].c_str(), "sync_buffer= %d  CurrentTime = %d:%d:%d", &counter, &minutes, &seconds,
                              &ms),
                  4);
        EXPECT_EQ(counter, int(i) + 1);
        const int when = minutes * 60000 + seconds * 1000 + ms;
        EXPECT_GE(when, lastWhen);
        lastWhen = when;
    }
    // The music was released while it played, before the intro.
    std::vector<std::string> releases;
    for (const Call& c : r.calls)
        if (c.kind == 'X') releases.push_back(Describe(c));
    EXPECT_EQ(releases, (std::vector<std::string>{"X music", "X intro"}));
}

namespace {

// A 640 x 480 fullscreen kernel with the built content as its archive.
class ShowGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32test::Reset();
        ASSERT_TRUE(kernel_.Create("captions", 640, 480, -1, -1, 32));
        path_ = "/tmp/mo_captions_" + std::to_string(getpid()) + ".bin";
        const auto bytes = PackDataBin(BuiltContent({"logo_ferrum.bmp", "marble_orchestra.oxm"}));
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(archive_.Open(path_.c_str()));
        g_pArchive = &archive_;
    }
    void TearDown() override
    {
        ReleaseShowGL();
        archive_.Close();
        std::remove(path_.c_str());
        kernel_.DestroyDisplayWindow();
    }

    zel_cDemoKernel kernel_;
    zel_cArchive archive_;
    std::string path_;
};

}  // namespace

// Which captions each counter value shows: the upper line (cells 50 to 82)
// and the lower one (18 to 50), each starting at its centring x.
TEST_F(ShowGl, IntroShowsTheCaptionOfEachCounterValue)
{
    ASSERT_TRUE(SceneIntro_Init(0, 13007));
    struct Case {
        uint32_t counter;
        int upperX, upperLength;  // -1: no upper line
        int lowerX, lowerLength;
    };
    const Case cases[] = {
        {0, -1, 0, -1, 0},   {1, -1, 0, -1, 0},    {2, 245, 8, -1, 0}, {3, 220, 9, -1, 0},
        {4, 220, 9, 145, 16}, {5, 170, 15, -1, 0}, {6, 245, 6, -1, 0}, {7, -1, 0, -1, 0},
        {19, -1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("counter " + std::to_string(c.counter));
        sync_buffer = c.counter;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(SceneIntro_Run(1.0f));
        const auto pixels = ReadFrame();
        const InkBox upper = Ink(pixels, 50, 82);
        const InkBox lower = Ink(pixels, 18, 50);
        const InkBox elsewhere = Ink(pixels, 82, 480);
        EXPECT_TRUE(elsewhere.Empty());
        EXPECT_TRUE(Ink(pixels, 0, 18).Empty());
        for (auto [box, x, length] : {std::make_tuple(upper, c.upperX, c.upperLength),
                                      std::make_tuple(lower, c.lowerX, c.lowerLength)}) {
            if (x < 0) {
                EXPECT_TRUE(box.Empty());
                continue;
            }
            ASSERT_FALSE(box.Empty());
            // The first glyph's ink starts inside its 22-pixel advance; the
            // last ends before the pen's final position.
            EXPECT_GE(box.left, x);
            EXPECT_LT(box.left, x + 11);
            EXPECT_LT(box.right, x + 22 * length);
            EXPECT_GT(box.right, x + 22 * (length - 1));
        }
    }
    sync_buffer = 0;
    SceneIntro_Release();
}

// Line n stands at trunc(g_ScrollerY - 16 (n - 1)): the scroller's frame
// equals the lines printed one by one at those places, and differs from
// rounding down where a line sits below the screen's edge.
TEST_F(ShowGl, ScrollerLinesStandAtTheOffsetLessSixteenPixelsALineTruncatedTowardZero)
{
    ASSERT_TRUE(SceneIntro_Init(0, 13007));
    auto draw = [](float offset, int (*place)(double)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g_texFont.Bind();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
        if (place == nullptr) {
            g_ScrollerY = offset;
            DrawEndScroller();
        } else {
            for (int n = 1; n <= kEndScrollerLineCount; ++n)
                Font_Print(110, place(double(offset) - 16.0 * (n - 1)), g_EndScrollerLines[n - 1], 1, 16);
        }
        glDisable(GL_BLEND);
        return ReadFrame();
    };
    auto towardZero = [](double y) { return int(std::trunc(y)); };
    auto down = [](double y) { return int(std::floor(y)); };
    for (float offset : {0.0f, 100.7f, 480.0f, 1234.5f, 3343.9f}) {
        SCOPED_TRACE(offset);
        EXPECT_TRUE(draw(offset, nullptr) == draw(offset, towardZero));
    }
    EXPECT_FALSE(draw(100.7f, nullptr) == draw(100.7f, down));

    // At 0 only line 1 shows, in the bottom cell row; at 480 line 1 has left
    // the top and line 2 fills the top cell row.
    auto atZero = draw(0.0f, nullptr);
    EXPECT_FALSE(Ink(atZero, 0, 16).Empty());
    EXPECT_TRUE(Ink(atZero, 16, 480).Empty());
    auto at480 = draw(480.0f, nullptr);
    EXPECT_FALSE(Ink(at480, 464, 480).Empty());
    g_ScrollerY = 0.0f;
    SceneIntro_Release();
}

// The closing text: 183 lines, 54 of them empty, every line inside the
// screen at x 110 with 11 pixels a character, the quoted lines in place.
TEST(ScrollerText, HasItsLayout)
{
    int empty = 0;
    size_t longest = 0, total = 0;
    for (const char* line : g_EndScrollerLines) {
        const std::string text = line;
        empty += text.empty();
        longest = std::max(longest, text.size());
        total += text.size();
        for (char ch : text) EXPECT_TRUE(ch >= 32 && ch < 127) << text;
    }
    EXPECT_EQ(empty, 54);
    EXPECT_LE(110 + 11 * int(longest - 1) + 16, 640);
    EXPECT_EQ(longest, 46u);
    EXPECT_EQ(total, 3699u);
    auto trimmed = [](int n) {
        std::string t = g_EndScrollerLines[n - 1];
        return t.substr(t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    };
    const std::pair<int, const char*> quoted[] = {
        {1, "MARBLE ORCHESTRA"}, {2, "presented by"}, {3, "ORYX"}, {4, "at Lanterna 2004"}, {6, "full credits"},
        {8, "main programming"}, {11, "init,loaders,additional classes code"}, {14, "all kind of graphics"},
        {17, "additional Oryx Logo"}, {20, "Music"}, {23, "FMOD sound system programming"},
        {27, "actually ORYX consist of"}, {30, "i want to greet people in thoses groups"}, {105, "--- ???? ---"},
        {112, "--all other guys who was ORYX members--"}, {119, "-- special hellos to --"},
        {127, "-- special kisses to --"}, {134, "note about this demo:"}, {179, "Watch us out at:"},
        {182, "END OF THIS DEMO"}, {183, "THANX FOR WATCHING ..."}};
    for (auto [n, text] : quoted) EXPECT_EQ(trimmed(n), text) << "line " << n;
    EXPECT_EQ(std::string(g_EndScrollerLines[176]).rfind("contact us:      ", 0), 0u);
    // Centred lines put their middle near column 19 (x 319).
    for (int n : {1, 2, 3, 4, 6, 8, 105, 182, 183}) {
        const std::string t = g_EndScrollerLines[n - 1];
        const double middle = t.find_first_not_of(' ') + (t.size() - t.find_first_not_of(' ')) / 2.0;
        EXPECT_NEAR(middle, 19.0, 1.0) << "line " << n;
    }
}
