// The script: the show's timeline (the parts of show_parts.h), the music part
// with its sync counter, and the quit part.
#include <cstdio>

#include <windows.h>

#include "fmod.h"
#include "show.h"
#include "zel_demokernel.h"
#include "zel_music.h"

// Set only by Quit_Run; WinMain's main loop polls it after each kernel update and leaves the loop
// once it is non-zero.
uint32_t g_Quit = 0;
const zel_sTimeTriple g_StartTime = {0, 0, 0};
// Incremented by Music_SyncCallback on the sound library's thread and read by the tunnel scene
// once per credit line, hence atomic.
std::atomic<uint32_t> sync_buffer{0};

namespace {

// Yields null when no kernel exists, since a static_cast of a null pointer stays null; every
// caller here checks for that.
zel_cDemoKernel* DemoKernel()
{
    return static_cast<zel_cDemoKernel*>(zel_cKernel::GetKernel());
}

}  // namespace

bool InitScript()
{
    zel_cDemoKernel* kernel = DemoKernel();
    if (kernel == nullptr) return false;

// Each entry of MO_SHOW_PARTS becomes one zel_sPart followed by a comma; its id and name are
// dropped.
#define MO_SCRIPT_PART(id, name, init, run, release, m0, s0, ms0, m1, s1, ms1) \
    zel_sPart(init, run, release, m0, s0, ms0, m1, s1, ms1),
    const zel_sPart parts[] = {MO_SHOW_PARTS(MO_SCRIPT_PART)};
#undef MO_SCRIPT_PART
    bool result = true;
    // The call comes before `&& result`, so every part is still added after an earlier one fails,
    // and any failure still makes the result false.
    for (const zel_sPart& part : parts) result = kernel->AddPart(&part, false) && result;
    kernel->SetMode(MODE_PLAY_ONCE);
    // Music_Init seeks the song to the same g_StartTime, so picture and sound start in step.
    kernel->CurrentTime = zel_cDemoKernel::TimeToMs(g_StartTime.Minutes, g_StartTime.Seconds, g_StartTime.Milliseconds);
    return result;
}

bool Quit_Run(float)
{
    g_Quit = 1;
    return true;
}

bool Music_Init(uint32_t, uint32_t)
{
    if (!g_Music.Load("marble_orchestra.oxm", g_pArchive)) {
        MessageBoxA(nullptr, "Can't initialize music system", "ERROR", MB_OK);
        return false;
    }
    // The song is seeked only when a kernel exists.
    if (zel_cKernel::GetKernel() != nullptr)
        g_Music.SetTime(zel_cDemoKernel::TimeToMs(g_StartTime.Minutes, g_StartTime.Seconds, g_StartTime.Milliseconds));
    // From here on each Zxx effect in the song calls Music_SyncCallback.
    FMUSIC_SetZxxCallback(g_Music.Song, Music_SyncCallback);
    return true;
}

bool Music_Run(float)
{
    g_Music.Play();
    return true;
}

void Music_Release()
{
    g_Music.Close();
}

void Music_FormatTitle(char* text, unsigned size, uint32_t counter, uint32_t timeMs)
{
    // For 125432 ms: 2 minutes, 5 seconds and 432 ms, printed as 2:05:0432, since %.2d and %.4d
    // pad with zeros.
    const uint32_t minutes = timeMs / 60000u;
    const uint32_t seconds = (timeMs - 60000u * minutes) / 1000u;
    const uint32_t milliseconds = timeMs - 60000u * minutes - 1000u * seconds;
    std::snprintf(text, size, "sync_buffer= %d  CurrentTime = %d:%.2d:%.4d", int(counter), int(minutes), int(seconds),
                  int(milliseconds));
}

// Runs on the sound library's thread: every Zxx effect counts once.
void Music_SyncCallback(FMUSIC_MODULE*, unsigned char)
{
    // fetch_add returns the old value, so adding 1 gives the count that includes this event.
    const uint32_t counter = sync_buffer.fetch_add(1) + 1;
    zel_cDemoKernel* kernel = DemoKernel();
    if (kernel == nullptr) return;
    // snprintf cuts the title to fit the 256 bytes.
    char text[256];
    Music_FormatTitle(text, sizeof text, counter, kernel->CurrentTime.load());
    kernel->SetTitle(text);
}
