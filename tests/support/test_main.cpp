// Shared test entry: every test binary runs without a display or a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Real Mesa (llvmpipe) contexts through SDL's offscreen driver, no X server;
    // SDL's dummy audio driver. A caller may override both from the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Keep llvmpipe from starting one thread per core in every parallel test.
    setenv("LP_NUM_THREADS", "2", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
