// Frame time of the neurons, cubes, machine and tunnel scenes on this
// machine's OpenGL (Mesa's llvmpipe offscreen): the kernel's clear, one Run
// and glFinish, with the scene's pictures from a Data.bin (the built one, or
// the file named by MO_BENCH_DATA).
//   build/bench/show/scene_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "show.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"

namespace {

struct Scene {
    bool (*init)(uint32_t, uint32_t);
    bool (*run)(float);
    void (*release)();
};
const Scene kNeurons = {SceneNeurons_Init, SceneNeurons_Run, SceneNeurons_Release};
const Scene kCubes = {SceneCubes_Init, SceneCubes_Run, SceneCubes_Release};
const Scene kMachine = {SceneMachine_Init, SceneMachine_Run, SceneMachine_Release};
const Scene kTunnel = {SceneTunnel_Init, SceneTunnel_Run, SceneTunnel_Release};

// Frames of one scene; the counter value matters to the tunnel's credits.
void Frames(benchmark::State& state, const Scene& scene, uint32_t counter)
{
    sync_buffer = counter;
    scene.init(0, 0);
    int missing = 0;
    for (zel_cTexture* texture : g_ShowTextures) {
        GLint bound = 0;
        glBindTexture(GL_TEXTURE_2D, 0);
        texture->Bind();
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        missing += bound != 0 && texture->GetPixels() == nullptr;
    }
    for (auto _ : state) {
        // The neurons' clock stays within the scene's own range (0 to 27):
        // past it every neuron is behind the eye.
        if (g_neuronTime > 27.0f) g_neuronTime = 0.0f;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.run(1.0f);
        glFinish();
    }
    scene.release();
    state.counters["pictures_missing"] = missing;
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
}

}  // namespace

BENCHMARK_CAPTURE(Frames, neurons, kNeurons, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, cubes, kCubes, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, machine, kMachine, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, tunnel, kTunnel, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, tunnel_credits_48, kTunnel, 48)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    zel_cDemoKernel kernel;
    if (!kernel.Create("bench", 640, 480, -1, -1, 32)) return 1;
    const char* data = std::getenv("MO_BENCH_DATA");
    if (data == nullptr) data = MO_DATA_BIN;
    if (!g_Archive.Open(data)) {
        std::fprintf(stderr, "cannot open %s\n", data);
        return 1;
    }
    g_pArchive = &g_Archive;
    std::printf("pictures from %s; renderer %s\n", data, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    SceneIntro_Init(0, 0);  // the font, for the credits
    benchmark::RunSpecifiedBenchmarks();
    ReleaseShowGL();
    g_Archive.Close();
    kernel.DestroyDisplayWindow();
    benchmark::Shutdown();
    return 0;
}
