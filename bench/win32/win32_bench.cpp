// What the Windows layer adds to the calls the show makes every frame:
// GetTickCount, and SwapBuffers both refused (a DC of no window: the layer's
// own cost alone) and real (the 640 x 480 virtual display presented on SDL's
// offscreen driver, llvmpipe). Linked as the program is: no test control.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <ctime>

#include "zel_kernel.h"

namespace {

// The clock GetTickCount reads, for comparison.
void BM_MonotonicClock(benchmark::State& state)
{
    timespec now;
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_MonotonicClock);

void BM_GetTickCount(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

void BM_SwapBuffersRefused(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(SwapBuffers(nullptr));
}
BENCHMARK(BM_SwapBuffersRefused);

void BM_SwapBuffers(benchmark::State& state)
{
    zel_cKernel kernel;
    if (!kernel.Create("bench", 640, 480, -1, -1, 32)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        benchmark::DoNotOptimize(SwapBuffers(kernel.DeviceContext));
    }
    kernel.DestroyDisplayWindow();
}
BENCHMARK(BM_SwapBuffers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // No display needed; a caller may name another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
