#pragma once
// The show's parts in script order, written once: X(Id, "name", Init, Run,
// Release, start minutes, seconds, milliseconds, end minutes, seconds,
// milliseconds). The script registers them, the tests and benches name and
// time them from here. Adding a scene: its file and one row of MO_SHOW_SCENES.
#include <cstdint>

// The visual parts, in script order.
#define MO_SHOW_SCENES(X)                                                                                         \
    X(Intro, "intro", SceneIntro_Init, SceneIntro_Run, SceneIntro_Release, 0, 0, 0, 0, 13, 7)                     \
    X(Neurons, "neurons", SceneNeurons_Init, SceneNeurons_Run, SceneNeurons_Release, 0, 13, 7, 0, 28, 9)          \
    X(Wave, "wave", SceneWave_Init, SceneWave_Run, SceneWave_Release, 0, 28, 9, 0, 41, 0)                         \
    X(Cubes, "cubes", SceneCubes_Init, SceneCubes_Run, SceneCubes_Release, 0, 41, 0, 0, 53, 6)                    \
    X(Machine, "machine", SceneMachine_Init, SceneMachine_Run, SceneMachine_Release, 0, 53, 6, 1, 6, 9)           \
    X(Greetings, "greetings", SceneGreetings_Init, SceneGreetings_Run, SceneGreetings_Release, 1, 6, 9, 1, 35, 6) \
    X(Morph, "morph", SceneMorph_Init, SceneMorph_Run, SceneMorph_Release, 1, 35, 6, 1, 55, 5)                    \
    X(Tunnel, "tunnel", SceneTunnel_Init, SceneTunnel_Run, SceneTunnel_Release, 1, 55, 5, 2, 12, 0)               \
    X(End, "end", SceneEnd_Init, SceneEnd_Run, SceneEnd_Release, 2, 12, 0, 3, 47, 0)

// Every part: the music first, the scenes, the quit part last (it has a Run only).
#define MO_SHOW_PARTS(X)                                                       \
    X(Music, "music", Music_Init, Music_Run, Music_Release, 0, 0, 0, 3, 47, 1) \
    MO_SHOW_SCENES(X)                                                          \
    X(Quit, "quit", nullptr, Quit_Run, nullptr, 3, 47, 0, 10, 0, 0)

// The callbacks of each scene.
#define MO_DECLARE_SCENE(id, name, init, run, release, ...) \
    bool init(uint32_t startMs, uint32_t endMs);            \
    bool run(float elapsed);                                \
    void release();
MO_SHOW_SCENES(MO_DECLARE_SCENE)
#undef MO_DECLARE_SCENE

bool Music_Init(uint32_t startMs, uint32_t endMs);
bool Music_Run(float elapsed);
void Music_Release();
bool Quit_Run(float elapsed);

// The parts as data.
struct ShowPart {
    const char* name;
    bool (*init)(uint32_t startMs, uint32_t endMs);
    bool (*run)(float elapsed);
    void (*release)();
    uint32_t startMs;
    uint32_t endMs;
};
constexpr uint32_t ShowTimeMs(uint32_t minutes, uint32_t seconds, uint32_t milliseconds)
{
    return minutes * 60000u + seconds * 1000u + milliseconds;
}
#define MO_SHOW_PART_ROW(id, name, init, run, release, m0, s0, ms0, m1, s1, ms1)  \
    {name, init, run, release, ShowTimeMs(m0, s0, ms0), ShowTimeMs(m1, s1, ms1)},
inline constexpr ShowPart kShowParts[] = {MO_SHOW_PARTS(MO_SHOW_PART_ROW)};
#undef MO_SHOW_PART_ROW
inline constexpr int kShowPartCount = int(sizeof kShowParts / sizeof kShowParts[0]);

// The index of each part in kShowParts: kPartMusic, kPartIntro, ..., kPartQuit.
#define MO_SHOW_PART_ID(id, ...) kPart##id,
enum ShowPartId : int { MO_SHOW_PARTS(MO_SHOW_PART_ID) };
#undef MO_SHOW_PART_ID
