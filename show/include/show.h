#pragma once
// The show: its entry, its script and parts (show_parts.h), the music part with
// the sync counter, and the state carried between frames (show_state.h).
#include <atomic>
#include <cstdint>

#include "show_parts.h"
#include "show_state.h"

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

// Music part. sync_buffer counts the music's Zxx effects; the sound thread
// writes it, the scenes read it anew at every comparison.
extern std::atomic<uint32_t> sync_buffer;
void Music_SyncCallback(FMUSIC_MODULE* module, unsigned char parameter);
// The window title of a sync event: "sync_buffer= %d  CurrentTime = %d:%.2d:%.4d".
void Music_FormatTitle(char* text, unsigned size, uint32_t counter, uint32_t timeMs);

// What the scenes share beyond the toolkit.
void DrawUnitQuad();  // the halos' square: -1 to 1 in x and y at z = 0, front at +z

// The cubes scene's cube of side 2 with the picture, and one glow shell.
void DrawPictureCube();
void DrawGlowCube();
