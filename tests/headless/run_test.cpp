// The headless run's frame clock.
#include <gtest/gtest.h>

#include <headless/run.h>
#include <headless/testing.h>

#include <vector>

namespace {

// Without a step of its own the clock advances as at 60 Hz: 17, 17, 16 ms,
// repeating, so that every third frame lands on a whole 50 ms.
TEST(HeadlessClock, NominalStepsAre17Then17Then16)
{
    headless::Enable(headless::Settings{});
    std::vector<uint32_t> clocks, ticks;
    for (int i = 0; i < 9; ++i) {
        clocks.push_back(headless::Clock());
        ticks.push_back(headless::Ticks());
        headless::EndFrame(0, 0);  // no frame to capture
    }
    EXPECT_EQ(clocks, (std::vector<uint32_t>{0, 17, 34, 50, 67, 84, 100, 117, 134}));
    for (size_t i = 0; i < clocks.size(); ++i) EXPECT_EQ(ticks[i], headless::kTickBase + clocks[i]);
    EXPECT_EQ(headless::Frame(), 9u);
    // The same pattern from any frame on: 60 frames are exactly 1000 ms.
    for (int i = 0; i < 51; ++i) headless::EndFrame(0, 0);
    EXPECT_EQ(headless::Clock(), 1000u);
    headless::Disable();
}

TEST(HeadlessClock, AFixedStepIsTakenAsGiven)
{
    headless::Settings settings;
    settings.step = [](uint64_t) { return 40u; };
    headless::Enable(settings);
    for (int i = 0; i < 5; ++i) headless::EndFrame(0, 0);
    EXPECT_EQ(headless::Clock(), 200u);
    headless::Disable();
}

}  // namespace
