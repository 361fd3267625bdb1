// Program entry: the fullscreen window and the main loop. The scenes join the
// timeline as they land; until then the timeline is empty and the program
// shows a black screen until Escape is held or the window is closed.
#include <windows.h>

#include "zel_demokernel.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    zel_cDemoKernel kernel;
    if (!kernel.Create("Marble Orchestra", 640, 480, -1, -1, 32)) {
        MessageBoxA(nullptr, "Can't create an OpenGL window.", "ERROR", MB_OK);
        kernel.DestroyDisplayWindow();
        return 0;
    }
    ShowCursor(FALSE);
    kernel.SetMode(MODE_PLAY_ONCE);
    while (!(GetKeyState(VK_ESCAPE) & 0x8000) && kernel.Update()) {
    }
    kernel.ReleaseParts();
    kernel.DestroyDisplayWindow();
    ShowCursor(TRUE);
    return 0;
}
