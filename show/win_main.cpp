// Program entry: the process-wide archive and music player, and WinMain, which
// brings the show up, turns the main loop and takes everything down in order.
#include <windows.h>

#include "show.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"
#include "zel_music.h"

zel_cArchive g_Archive;
zel_cMusic g_Music;
zel_cArchive* g_pArchive = nullptr;

namespace {

const char kTitle[] = "Marble Orchestra";
const char kCaption[] = "ERROR";

}  // namespace

// 0 when the show ran (to its end, Escape, or the window closed); 1 when the
// window, Data.bin or the script could not be set up.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    zel_cDemoKernel kernel;
    if (!kernel.Create(kTitle, 640, 480, -1, -1, 32)) {
        MessageBoxA(nullptr, "Can't create an OpenGL window.", kCaption, MB_OK);
        return 1;
    }

    const bool archiveOpen = g_Archive.Open("Data.bin");
    g_pArchive = &g_Archive;
    if (!archiveOpen) {
        MessageBoxA(nullptr, "Can't load demo's data file", kCaption, MB_OK);
        kernel.DestroyDisplayWindow();
        return 1;
    }

    const bool scriptReady = InitScript();
    if (!scriptReady) {
        MessageBoxA(nullptr, "Can't initialize demo's script", kCaption, MB_OK);
    } else {
        ShowCursor(FALSE);
        for (;;) {
            if (GetKeyState(VK_ESCAPE) & 0x8000) break;
            if (!kernel.Update()) break;
            if (g_Quit != 0) break;
        }
        ShowCursor(TRUE);
    }

    kernel.ReleaseParts();
    g_Archive.Close();
    // What the parts did not free (the font after an early end) goes while
    // the context still exists.
    ReleaseShowGL();
    kernel.DestroyDisplayWindow();
    return scriptReady ? 0 : 1;
}
