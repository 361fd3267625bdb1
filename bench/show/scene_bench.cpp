// Frame time of each scene on this machine's OpenGL (Mesa's llvmpipe
// offscreen): the kernel's clear, one Run and glFinish, with the scene's
// pictures from a Data.bin (the built one, or the file named by MO_BENCH_DATA);
// and the per-frame CPU work of the two mesh deformers on their own.
//   build/bench/show/scene_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "meshes.h"
#include "show.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"

namespace {

// The scenes' callbacks, from the show's list of parts.
using Scene = ShowPart;
const Scene& kNeurons = kShowParts[kPartNeurons];
const Scene& kCubes = kShowParts[kPartCubes];
const Scene& kMachine = kShowParts[kPartMachine];
const Scene& kGreetings = kShowParts[kPartGreetings];
const Scene& kTunnel = kShowParts[kPartTunnel];

// Frames of one scene; the counter value matters to the greetings' camera and
// names and to the tunnel's credits.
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
        // So does the greetings' camera coordinate (-500 to about 892).
        if (g_greetCamera > 892.0f) g_greetCamera = -500.0f;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.run(1.0f);
        glFinish();
    }
    scene.release();
    state.counters["pictures_missing"] = missing;
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
}

// A scene played frame by frame at 60 Hz from the angles it starts with in the
// show, over and over: its frames turn the models every way the show does.
struct SceneFromStart {
    bool (*init)(uint32_t, uint32_t);
    bool (*run)(float);
    void (*release)();
    int frames;            // the scene's length at 60 Hz
    float startAngles[3];  // g_rotX, g_rotY, g_rotZ when it starts
};

void Restart(const SceneFromStart& scene)
{
    g_rotX = scene.startAngles[0];
    g_rotY = scene.startAngles[1];
    g_rotZ = scene.startAngles[2];
    g_wavePhase[0] = g_wavePhase[1] = g_wavePhase[2] = 0.0f;
    g_morphBlend = g_morphCycle = 0.0f;
}

void SceneFrame(benchmark::State& state, const SceneFromStart& scene)
{
    scene.init(0, 0);
    Restart(scene);
    // The state the scene itself leaves, as from its second frame on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.run(1.0f);
    glFinish();
    int frame = 1;
    for (auto _ : state) {
        if (frame++ == scene.frames) {
            Restart(scene);
            frame = 1;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.run(1.0f);
        glFinish();
    }
    scene.release();
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
}

// The wave starts the shared angles; the morph gets them after the wave (779
// frames), cubes (720) and machine (780) scenes have turned them.
void BM_WaveFrame(benchmark::State& state)
{
    SceneFrame(state, SceneFromStart{SceneWave_Init, SceneWave_Run, SceneWave_Release, 779, {0.0f, 0.0f, 0.0f}});
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(779);

void BM_MorphFrame(benchmark::State& state)
{
    const float x = 779 * 0.64f + 720 * 1.28f + 780 * 0.64f;
    SceneFrame(state, SceneFromStart{SceneMorph_Init, SceneMorph_Run, SceneMorph_Release, 1200, {x, 2 * x, 2.5f * x}});
}
BENCHMARK(BM_MorphFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);

void BM_DeformMeshWave(benchmark::State& state)
{
    for (auto _ : state) {
        DeformMeshWave(2286, g_waveSphereBase, g_waveSpherePositions, 2.0f, 0.0f, 2.0f, 20, 0, 20, 5.0f, 0.0f, 5.0f);
        benchmark::DoNotOptimize(g_waveSpherePositions);
    }
}
BENCHMARK(BM_DeformMeshWave)->Unit(benchmark::kMicrosecond);

void BM_DeformMeshMorph(benchmark::State& state)
{
    for (auto _ : state) {
        DeformMeshMorph(438, g_morphShapeA, g_morphShapeB, g_morphPositions, 50);
        benchmark::DoNotOptimize(g_morphPositions);
    }
}
BENCHMARK(BM_DeformMeshMorph)->Unit(benchmark::kMicrosecond);

// A scene's Init on its own (its pictures taken from the archive, decoded and
// sent to OpenGL with their mipmaps), or with one Run after it, as at a scene
// change. The Release after each is not timed.
void Start(benchmark::State& state, const Scene& scene, bool withFrame)
{
    for (auto _ : state) {
        scene.init(0, 0);
        if (withFrame) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene.run(1.0f);
        }
        glFinish();
        state.PauseTiming();
        scene.release();
        glFinish();
        state.ResumeTiming();
    }
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
}

void Init(benchmark::State& state, const Scene& scene) { Start(state, scene, false); }
void FirstFrame(benchmark::State& state, const Scene& scene) { Start(state, scene, true); }

const Scene& kWave = kShowParts[kPartWave];
const Scene& kMorph = kShowParts[kPartMorph];
const Scene& kEnd = kShowParts[kPartEnd];

}  // namespace

BENCHMARK_CAPTURE(Init, neurons, kNeurons)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, wave, kWave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, cubes, kCubes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, machine, kMachine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, greetings, kGreetings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, morph, kMorph)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, tunnel, kTunnel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Init, end, kEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(FirstFrame, neurons, kNeurons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(FirstFrame, greetings, kGreetings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_CAPTURE(Frames, neurons, kNeurons, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, cubes, kCubes, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, machine, kMachine, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, greetings_front, kGreetings, 21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frames, greetings_above, kGreetings, 27)->Unit(benchmark::kMillisecond)->UseRealTime();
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
