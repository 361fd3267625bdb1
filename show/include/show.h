#pragma once
// The show: its entry, its timeline of eleven parts, the music part with the
// sync counter, and the callbacks of every part.
#include <atomic>
#include <cstdint>

class zel_cArchive;
class zel_cMusic;
struct FMUSIC_MODULE;

// Program entry.
extern zel_cArchive g_Archive;
extern zel_cMusic g_Music;
extern zel_cArchive* g_pArchive;  // set once Data.bin is open, never null again

// Script.
struct zel_sTimeTriple {
    uint32_t Minutes;
    uint32_t Seconds;
    uint32_t Milliseconds;
};
extern uint32_t g_Quit;
extern const zel_sTimeTriple g_StartTime;
bool InitScript();
bool Quit_Run(float elapsed);

// Music part. sync_buffer counts the music's Zxx effects; the sound thread
// writes it, the scenes read it anew at every comparison.
extern std::atomic<uint32_t> sync_buffer;
bool Music_Init(uint32_t startMs, uint32_t endMs);
bool Music_Run(float elapsed);
void Music_Release();
void Music_SyncCallback(FMUSIC_MODULE* module, unsigned char parameter);
// The window title of a sync event: "sync_buffer= %d  CurrentTime = %d:%.2d:%.4d".
void Music_FormatTitle(char* text, unsigned size, uint32_t counter, uint32_t timeMs);

// The visual parts, in script order.
bool SceneIntro_Init(uint32_t startMs, uint32_t endMs);
bool SceneIntro_Run(float elapsed);
void SceneIntro_Release();

bool SceneNeurons_Init(uint32_t startMs, uint32_t endMs);
bool SceneNeurons_Run(float elapsed);
void SceneNeurons_Release();
extern float g_neuronTime;  // the neurons' own clock, 0.03 per unit of elapsed

bool SceneWave_Init(uint32_t startMs, uint32_t endMs);
bool SceneWave_Run(float elapsed);
void SceneWave_Release();
void DrawUnitQuad();  // the halos' square: -1 to 1 in x and y at z = 0, front at +z

bool SceneCubes_Init(uint32_t startMs, uint32_t endMs);
bool SceneCubes_Run(float elapsed);
void SceneCubes_Release();
// The cubes scene's cube of side 2 with the picture, and one glow shell.
void DrawPictureCube();
void DrawGlowCube();

bool SceneMachine_Init(uint32_t startMs, uint32_t endMs);
bool SceneMachine_Run(float elapsed);
void SceneMachine_Release();

bool SceneGreetings_Init(uint32_t startMs, uint32_t endMs);
bool SceneGreetings_Run(float elapsed);
void SceneGreetings_Release();
extern float g_greetCamera;     // the moving camera coordinate, -500 at start, 0.8 per unit of elapsed
extern int32_t g_greetJitterX;  // where the greeted name stands this frame
extern int32_t g_greetJitterY;

bool SceneMorph_Init(uint32_t startMs, uint32_t endMs);
bool SceneMorph_Run(float elapsed);
void SceneMorph_Release();

bool SceneTunnel_Init(uint32_t startMs, uint32_t endMs);
bool SceneTunnel_Run(float elapsed);
void SceneTunnel_Release();

bool SceneEnd_Init(uint32_t startMs, uint32_t endMs);
bool SceneEnd_Run(float elapsed);
void SceneEnd_Release();
