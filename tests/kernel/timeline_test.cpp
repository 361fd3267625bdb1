// The timeline on a manual tick source. No window is needed: Render is called
// directly, and its glClear goes nowhere without a current context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win32/testing.h>

#include "zel_demokernel.h"
#include "zel_memory.h"

namespace {

// Callback log shared by the scripted parts. Parts are plain function
// pointers, so each test part is a template instance with its own name.
std::vector<std::string> g_log;
std::vector<float> g_elapsed;
bool g_initResult[4] = {true, true, true, true};
bool g_runResult[4] = {true, true, true, true};
DWORD g_initCost[4] = {0, 0, 0, 0};  // ticks an Init takes (a slow load)

template <int N>
bool PartInit(uint32_t startMs, uint32_t endMs)
{
    g_log.push_back(std::string(1, char('A' + N)) + ".init " + std::to_string(startMs) + "-" +
                    std::to_string(endMs));
    if (g_initCost[N] != 0) win32test::AdvanceTicks(g_initCost[N]);
    return g_initResult[N];
}
template <int N>
bool PartRun(float elapsed)
{
    g_log.push_back(std::string(1, char('A' + N)) + ".run");
    g_elapsed.push_back(elapsed);
    return g_runResult[N];
}
template <int N>
void PartRelease()
{
    g_log.push_back(std::string(1, char('A' + N)) + ".release");
}

template <int N>
zel_sPart MakePart(uint32_t startMs, uint32_t endMs)
{
    return zel_sPart(&PartInit<N>, &PartRun<N>, &PartRelease<N>, 0, 0, startMs, 0, 0, endMs);
}

class TimelineTest : public ::testing::Test {
protected:
    zel_cDemoKernel kernel;
    void SetUp() override
    {
        win32test::UseManualTicks(1000);
        g_log.clear();
        g_elapsed.clear();
        for (int i = 0; i < 4; ++i) {
            g_initResult[i] = g_runResult[i] = true;
            g_initCost[i] = 0;
        }
    }
    void TearDown() override { win32test::UseRealTicks(); }

    void Frame(DWORD advance = 0)
    {
        win32test::AdvanceTicks(advance);
        kernel.Render();
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }
};

TEST(TimeToMs, Examples)
{
    struct Case {
        uint32_t m, s, ms, expected;
    };
    const Case cases[] = {{3, 47, 1, 227001}, {0, 13, 7, 13007}, {0, 75, 0, 75000}, {10, 0, 0, 600000}};
    for (const Case& c : cases) EXPECT_EQ(zel_cDemoKernel::TimeToMs(c.m, c.s, c.ms), c.expected);
}

TEST_F(TimelineTest, FrameRate)
{
    EXPECT_EQ(kernel.FrameRate, 60u);
    EXPECT_FLOAT_EQ(kernel.MsPerFrame, 1000.0f / 60.0f);
    kernel.SetFrameRate(0);
    EXPECT_EQ(kernel.MsPerFrame, 1000.0f);
}

TEST_F(TimelineTest, AddPartCopiesAndClearsTheRuntimeState)
{
    zel_sPart part = MakePart<0>(100, 200);
    part.Active = true;
    part.PrevTick = 77;
    part.LastTick = 88;
    part.StartMs = 5;
    part.EndMs = 6;
    ASSERT_TRUE(kernel.AddPart(&part, false));
    ASSERT_EQ(kernel.Parts.Count, 1u);
    const zel_sPart* stored = kernel.Parts.Items[0];
    EXPECT_NE(stored, &part);
    EXPECT_FALSE(stored->Active);
    EXPECT_EQ(stored->PrevTick, 0u);
    EXPECT_EQ(stored->LastTick, 0u);
    EXPECT_EQ(stored->StartMs, 0u);
    EXPECT_EQ(stored->EndMs, 0u);
    EXPECT_EQ(kernel.EndTime, 200u);

    // Arbitrary runtime fields do not make the part look initialised.
    kernel.SetMode(MODE_PLAY_ONCE);
    kernel.CurrentTime = 150;
    Frame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 100-200", "A.run"}));
}

TEST_F(TimelineTest, RelativePartMovesBehindTheLatestEnd)
{
    zel_sPart first(nullptr, nullptr, nullptr, 0, 0, 0, 1, 30, 500);
    zel_sPart early(nullptr, nullptr, nullptr, 0, 0, 0, 0, 20, 0);
    zel_sPart relative(nullptr, nullptr, nullptr, 0, 10, 0, 0, 50, 0);
    ASSERT_TRUE(kernel.AddPart(&first, false));
    ASSERT_TRUE(kernel.AddPart(&early, false));
    ASSERT_TRUE(kernel.AddPart(&relative, true));
    const zel_sPart* moved = kernel.Parts.Items[2];
    EXPECT_EQ(moved->StartMinutes, 1u);
    EXPECT_EQ(moved->StartSeconds, 40u);
    EXPECT_EQ(moved->StartMilliseconds, 500u);
    EXPECT_EQ(moved->EndMinutes, 1u);
    EXPECT_EQ(moved->EndSeconds, 80u);
    EXPECT_EQ(moved->EndMilliseconds, 500u);
    EXPECT_EQ(zel_cDemoKernel::TimeToMs(moved->StartMinutes, moved->StartSeconds, moved->StartMilliseconds),
              100500u);
    EXPECT_EQ(kernel.EndTime, 140500u);
}

TEST_F(TimelineTest, RelativeShiftIsTheTripleOfTheFirstLatestEnd)
{
    // Two parts end at the same instant, 90,500 ms, written differently; the
    // earlier record's triple is the shift, added field by field.
    zel_sPart first(nullptr, nullptr, nullptr, 0, 0, 0, 0, 90, 500);
    zel_sPart same(nullptr, nullptr, nullptr, 0, 0, 0, 1, 30, 500);
    zel_sPart relative(nullptr, nullptr, nullptr, 0, 10, 0, 0, 50, 0);
    ASSERT_TRUE(kernel.AddPart(&first, false));
    ASSERT_TRUE(kernel.AddPart(&same, false));
    ASSERT_TRUE(kernel.AddPart(&relative, true));
    const zel_sPart* moved = kernel.Parts.Items[2];
    EXPECT_EQ(moved->StartMinutes, 0u);
    EXPECT_EQ(moved->StartSeconds, 100u);
    EXPECT_EQ(moved->EndSeconds, 140u);
    EXPECT_EQ(moved->EndMilliseconds, 500u);
    EXPECT_EQ(kernel.EndTime, 140500u);

    // Relative to an empty timeline: no shift.
    zel_cDemoKernel empty;
    ASSERT_TRUE(empty.AddPart(&relative, true));
    EXPECT_EQ(empty.Parts.Items[0]->StartSeconds, 10u);
    EXPECT_EQ(empty.EndTime, 50000u);
}

TEST_F(TimelineTest, PartWhoseStartIsNotBeforeItsEndNeverRuns)
{
    zel_sPart empty = MakePart<0>(500, 500);
    zel_sPart reversed = MakePart<1>(600, 400);
    ASSERT_TRUE(kernel.AddPart(&empty, false));
    ASSERT_TRUE(kernel.AddPart(&reversed, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    for (uint32_t at : {400u, 500u, 550u, 600u}) {
        kernel.CurrentTime = at;
        Frame();
    }
    EXPECT_TRUE(TakeLog().empty());
}

// Makes every reallocation of the pointer arrays fail while in scope.
struct OutOfMemory {
    zel_mem::ReallocFn saved = zel_mem::Realloc;
    OutOfMemory()
    {
        zel_mem::Realloc = [](void*, std::size_t) -> void* { return nullptr; };
    }
    ~OutOfMemory() { zel_mem::Realloc = saved; }
};

TEST_F(TimelineTest, AddPartFailsWhenThePartListCannotGrow)
{
    zel_sPart a = MakePart<0>(0, 100);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    zel_sPart b = MakePart<1>(100, 300);
    {
        OutOfMemory oom;
        // 31 records fit in the first block; the 32nd needs a new one.
        for (int i = 1; i < 31; ++i) ASSERT_TRUE(kernel.AddPart(&a, false));
        EXPECT_FALSE(kernel.AddPart(&b, false));
    }
    EXPECT_EQ(kernel.Parts.Count, 31u);
    EXPECT_EQ(kernel.EndTime, 100u);
    ASSERT_TRUE(kernel.AddPart(&b, false));
    EXPECT_EQ(kernel.EndTime, 300u);
}

TEST_F(TimelineTest, FailedListingEndsTheFrameBeforeAnyRun)
{
    zel_sPart a = MakePart<0>(0, 100);
    zel_sPart b = MakePart<1>(100, 1000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    kernel.CurrentTime = 90;
    Frame();
    Frame(20);  // clock 110: A is due to leave, B to enter
    TakeLog();
    {
        OutOfMemory oom;
        Frame(20);
    }
    // B was initialised while collecting, but nothing ran, the clock stood
    // still and A was not released.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.init 100-1000"}));
    EXPECT_EQ(kernel.CurrentTime.load(), 110u);
    // The next frame runs B; the clock catches up on the time it stood still.
    // A, dropped from the lists by the failed frame, stays active until the
    // final ReleaseParts.
    Frame(20);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.run"}));
    EXPECT_EQ(kernel.CurrentTime.load(), 150u);
    kernel.ReleaseParts();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.release", "B.release"}));
}

TEST_F(TimelineTest, HandoverOrderWithinOneFrame)
{
    zel_sPart a = MakePart<0>(0, 13007);
    zel_sPart b = MakePart<1>(13007, 28009);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    kernel.CurrentTime = 13000;
    Frame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-13007", "A.run"}));
    Frame(7);  // A runs once more; the clock reaches 13,007
    EXPECT_EQ(kernel.CurrentTime.load(), 13007u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.run"}));
    Frame(5);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.init 13007-28009", "B.run", "A.release"}));
    kernel.CurrentTime = 28009;  // the end is excluded
    Frame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.release"}));
}

TEST_F(TimelineTest, ElapsedTimeCountsNominalFrames)
{
    zel_sPart a = MakePart<0>(0, 100000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    Frame(16);
    Frame(50);
    ASSERT_EQ(g_elapsed.size(), 3u);
    EXPECT_FLOAT_EQ(g_elapsed[0], 0.0f);
    EXPECT_FLOAT_EQ(g_elapsed[1], 0.96f);
    EXPECT_FLOAT_EQ(g_elapsed[2], 3.0f);
    EXPECT_EQ(kernel.CurrentTime.load(), 66u);
}

TEST_F(TimelineTest, InitAndRunFailures)
{
    g_initResult[0] = false;
    g_runResult[1] = false;
    zel_sPart a = MakePart<0>(0, 100000);
    zel_sPart b = MakePart<1>(0, 100000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    // A's Init fails: not run now. B's Run fails: released at once.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-100000", "B.init 0-100000", "B.run", "B.release"}));
    g_runResult[1] = true;
    Frame(10);
    // B starts again (Inits come first in a frame); A runs without a second Init.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.init 0-100000", "A.run", "B.run"}));
}

TEST_F(TimelineTest, SlowInitShowsInTheFirstElapsedTime)
{
    g_initCost[1] = 500;
    g_initCost[2] = 500;
    zel_sPart a = MakePart<0>(0, 100000);
    zel_sPart b = MakePart<1>(100, 100000);
    zel_sPart c = MakePart<2>(150, 100000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    ASSERT_TRUE(kernel.AddPart(&c, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    kernel.CurrentTime = 100;
    // First frame after SetMode: the kernel's clock starts after the Init calls.
    Frame();
    ASSERT_EQ(g_elapsed.size(), 2u);
    EXPECT_FLOAT_EQ(g_elapsed[0], 30.0f);  // A's tick was taken before B's slow Init
    EXPECT_FLOAT_EQ(g_elapsed[1], 30.0f);  // B's own Init took 500 ms
    EXPECT_EQ(kernel.CurrentTime.load(), 100u);

    Frame(60);
    EXPECT_EQ(kernel.CurrentTime.load(), 160u);
    // A later frame's Init time is counted by the clock, which jumps by it.
    Frame(10);
    EXPECT_EQ(kernel.CurrentTime.load(), 670u);
}

TEST_F(TimelineTest, PlayOnceStopsAtTheEnd)
{
    zel_sPart a = MakePart<0>(0, 50);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    Frame(60);  // clock 60: past the end
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-50", "A.run", "A.run"}));
    Frame(10);  // nothing listed at or after EndTime: stop, clock 0
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.release"}));
    EXPECT_EQ(kernel.Mode, uint32_t(MODE_STOPPED));
    EXPECT_EQ(kernel.CurrentTime.load(), 0u);
    Frame(10);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TimelineTest, EmptyStretchBeforeTheEndKeepsTheClockRunning)
{
    zel_sPart a = MakePart<0>(1000, 2000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    Frame(400);
    Frame(400);
    EXPECT_EQ(kernel.CurrentTime.load(), 800u);
    EXPECT_EQ(kernel.Mode, uint32_t(MODE_PLAY_ONCE));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TimelineTest, LoopRestartsAtZero)
{
    zel_sPart a = MakePart<0>(0, 50);
    zel_sPart b = MakePart<1>(20, 50);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    kernel.SetMode(MODE_LOOP);
    Frame();
    Frame(30);
    Frame(30);
    TakeLog();
    Frame(1000);  // past the end: release both, clock back to 0 without a jump
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.release", "B.release"}));
    EXPECT_EQ(kernel.Mode, uint32_t(MODE_LOOP));
    EXPECT_EQ(kernel.CurrentTime.load(), 0u);
    Frame(5);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-50", "A.run"}));
    EXPECT_EQ(kernel.CurrentTime.load(), 5u);
}

TEST_F(TimelineTest, PauseReinitialisesAndHoldsTheClock)
{
    zel_sPart a = MakePart<0>(0, 100000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    Frame(100);
    TakeLog();
    g_elapsed.clear();
    kernel.SetMode(MODE_PAUSED);
    Frame(100);
    Frame(100);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-100000", "A.run", "A.run"}));
    EXPECT_EQ(g_elapsed, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(kernel.CurrentTime.load(), 100u);

    // Leaving the pause resumes without re-initialising and without a jump.
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame(30);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.run"}));
    EXPECT_EQ(kernel.CurrentTime.load(), 130u);

    // Stopping while paused keeps the clock; playing again goes on from there.
    kernel.SetMode(MODE_PAUSED);
    kernel.SetMode(MODE_STOPPED);
    EXPECT_EQ(kernel.CurrentTime.load(), 130u);
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame(10);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init 0-100000", "A.run"}));
    Frame(10);
    EXPECT_EQ(kernel.CurrentTime.load(), 140u);
}

TEST_F(TimelineTest, FramesMissedWhileMinimisedCatchUpAtOnce)
{
    zel_sPart a = MakePart<0>(0, 1000);
    zel_sPart b = MakePart<1>(1000, 2000);  // passes entirely while minimised
    zel_sPart c = MakePart<2>(2000, 10000);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    ASSERT_TRUE(kernel.AddPart(&c, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    kernel.CurrentTime = 900;
    Frame();
    TakeLog();
    g_elapsed.clear();
    Frame(5000);  // restored after 5 s: A runs at the old clock, with all of it
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.run"}));
    EXPECT_FLOAT_EQ(g_elapsed.back(), 300.0f);
    EXPECT_EQ(kernel.CurrentTime.load(), 5900u);
    Frame(16);  // A leaves, C starts; B never started
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C.init 2000-10000", "C.run", "A.release"}));
}

TEST_F(TimelineTest, ReleasePartsReleasesOnlyActiveParts)
{
    zel_sPart a = MakePart<0>(0, 100);
    zel_sPart b = MakePart<1>(500, 600);
    zel_sPart noRelease(&PartInit<2>, &PartRun<2>, nullptr, 0, 0, 0, 0, 0, 100);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    ASSERT_TRUE(kernel.AddPart(&b, false));
    ASSERT_TRUE(kernel.AddPart(&noRelease, false));
    kernel.SetMode(MODE_PLAY_ONCE);
    Frame();
    TakeLog();
    kernel.ReleaseParts();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.release"}));
    EXPECT_EQ(kernel.Parts.Count, 0u);

    // Right after adding parts nothing is active: no Release at all.
    zel_cDemoKernel fresh;
    ASSERT_TRUE(fresh.AddPart(&a, false));
    fresh.ReleaseParts();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TimelineTest, StoppedKernelOnlyClears)
{
    zel_sPart a = MakePart<0>(0, 100);
    ASSERT_TRUE(kernel.AddPart(&a, false));
    Frame(10);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(kernel.CurrentTime.load(), 0u);
}

}  // namespace
