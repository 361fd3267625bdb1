// scene_bench: the frames of a scene, each as the kernel draws it (clear, then
// the scene's Run) and finished with glFinish: the mean frame time over the
// scene's length, without the swap. Also the per-frame CPU work of the two
// mesh deformers on their own.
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

// The show's window (640 x 480, drawn offscreen) and its archive, made once.
struct Stage {
    zel_cDemoKernel kernel;
    zel_cArchive archive;
    bool ready = false;

    Stage()
    {
        if (!kernel.Create("bench", 640, 480, -1, -1, 32)) return;
        if (!archive.Open(MO_DATA_BIN_PATH)) return;
        g_pArchive = &archive;
        ready = true;
    }
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

// A scene played frame by frame at 60 Hz from the angles it starts with in the
// show, over and over: its frames turn the models every way the show does.
struct Scene {
    bool (*init)(uint32_t, uint32_t);
    bool (*run)(float);
    void (*release)();
    int frames;            // the scene's length at 60 Hz
    float startAngles[3];  // g_rotX, g_rotY, g_rotZ when it starts
};

void Restart(const Scene& scene)
{
    g_rotX = scene.startAngles[0];
    g_rotY = scene.startAngles[1];
    g_rotZ = scene.startAngles[2];
    g_wavePhase[0] = g_wavePhase[1] = g_wavePhase[2] = 0.0f;
    g_morphBlend = g_morphCycle = 0.0f;
}

void SceneFrame(benchmark::State& state, const Scene& scene)
{
    if (!TheStage().ready) {
        state.SkipWithError("no GL window or no Data.bin");
        return;
    }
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
    SceneFrame(state, {SceneWave_Init, SceneWave_Run, SceneWave_Release, 779, {0.0f, 0.0f, 0.0f}});
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(779);

void BM_MorphFrame(benchmark::State& state)
{
    const float x = 779 * 0.64f + 720 * 1.28f + 780 * 0.64f;
    SceneFrame(state, {SceneMorph_Init, SceneMorph_Run, SceneMorph_Release, 1200, {x, 2 * x, 2.5f * x}});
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

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen on Mesa, no display or sound card needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ReleaseShowGL();
    TheStage().archive.Close();
    TheStage().kernel.DestroyDisplayWindow();
    benchmark::Shutdown();
    return 0;
}
