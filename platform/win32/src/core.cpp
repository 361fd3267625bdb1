// State, SDL start-up, kernel32, display modes and the cursor.
#include "layer.h"

#include "headless/run.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace win32layer {

namespace {

const uintptr_t kInstance = 0x400000;
const intptr_t kProcess = -1;  // the current-process pseudo handle

// The process keeps the memory it frees for its next allocations: each
// scene's Init then reads and decodes its pictures into the buffers the scenes
// before it freed, not into fresh pages the system must map and clear. (By
// default glibc maps large blocks for each allocation and unmaps them when
// freed, and returns the heap's free top past a few MB.) Called once, when
// the first window is made.
void KeepFreedMemory()
{
    static const bool kept = [] {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
        return true;
    }();
    (void)kept;
}

}  // namespace

State& S()
{
    static State state;
    return state;
}

bool InvisibleDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool OnMainThread()
{
    return S().sdlStarted && std::this_thread::get_id() == S().mainThread;
}

bool StartSdl()
{
    State& s = S();
    if (s.sdlStarted)
        return true;
    KeepFreedMemory();
    // A closed last window must not also arrive as SDL_QUIT (that would be a
    // second WM_CLOSE); SDL_QUIT stays for SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked != nullptr && *asked != '\0';
    if (headless::Enabled() && !driverAsked)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "win32: cannot open a display (%s): set DISPLAY or WAYLAND_DISPLAY, or run with MO_HEADLESS=1\n",
                     SDL_GetError());
        return false;
    }
    // SDL falls back to its invisible drivers when no display opens; a show
    // nobody can see is a failure unless a headless driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (InvisibleDriver(driver) && !driverAsked && !headless::Enabled()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        std::fprintf(stderr, "win32: no display to show the window on: set DISPLAY (X11) or WAYLAND_DISPLAY, "
                             "or run with MO_HEADLESS=1\n");
        return false;
    }
    s.mainThread = std::this_thread::get_id();
    s.sdlStarted = true;
    SDL_StopTextInput();
    SDL_ShowCursor(s.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void SetGlAttributes()
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No alpha in the window, as the program's pixel format asks: a window
    // with alpha would show through where the program clears alpha to 0.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Immediate mode: a compatibility context, never a core profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

void DesktopSize(int* width, int* height)
{
    State& s = S();
    *width = 0;
    *height = 0;
    if (s.desktopWidth > 0 && s.desktopHeight > 0) {
        *width = s.desktopWidth;
        *height = s.desktopHeight;
        return;
    }
    SDL_DisplayMode mode;
    if (StartSdl() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

namespace {

void FillMode(DEVMODEA* mode, int width, int height, int depth)
{
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(depth);
    mode->dmPelsWidth = static_cast<DWORD>(width);
    mode->dmPelsHeight = static_cast<DWORD>(height);
    mode->dmDisplayFrequency = 60;
}

}  // namespace

}  // namespace win32layer

using namespace win32layer;

// kernel32

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    if (CallFails("GetModuleHandleA") || moduleName != nullptr)
        return nullptr;  // only the program itself is known
    return ToHandle<HINSTANCE__>(kInstance);
}

HANDLE WINAPI GetCurrentProcess()
{
    Log("GetCurrentProcess");
    return reinterpret_cast<HANDLE>(kProcess);
}

BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    const bool fails =
        Hooked() && HookedCall("SetPriorityClass", ("SetPriorityClass(" + std::to_string(priorityClass) + ")").c_str());
    if (fails || process != reinterpret_cast<HANDLE>(kProcess))
        return FALSE;
    switch (priorityClass) {
    case 0x20:    // normal
    case 0x40:    // idle
    case 0x80:    // high
    case 0x100:   // realtime
    case 0x4000:  // below normal
    case 0x8000:  // above normal
        S().priorityClass = priorityClass;
        return TRUE;
    default:
        return FALSE;
    }
}

DWORD WINAPI GetTickCount()
{
    Log("GetTickCount");
    return win32layer::Milliseconds();
}

DWORD win32layer::Milliseconds()
{
    DWORD manual = 0;
    if (Hooked() && HookedTicks(&manual))
        return manual;
    if (headless::Enabled())
        return headless::Ticks();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps after 49.7 days, like the real one
}

// Display modes

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    (void)flags;
    if (CallFails("ChangeDisplaySettingsA"))
        return DISP_CHANGE_FAILED;
    State& s = S();
    if (mode == nullptr) {
        // Back to the desktop mode: end the virtual display.
        s.virtualDisplay = false;
        s.virtualWidth = 0;
        s.virtualHeight = 0;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (mode->dmSize != sizeof(DEVMODEA))
        return DISP_CHANGE_BADMODE;
    if ((mode->dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)) != (DM_PELSWIDTH | DM_PELSHEIGHT))
        return DISP_CHANGE_BADMODE;
    DWORD depth = (mode->dmFields & DM_BITSPERPEL) ? mode->dmBitsPerPel : 32;
    if (depth != 16 && depth != 24 && depth != 32)
        return DISP_CHANGE_BADMODE;
    if (mode->dmPelsWidth < 1 || mode->dmPelsWidth > 4096 || mode->dmPelsHeight < 1 || mode->dmPelsHeight > 4096)
        return DISP_CHANGE_BADMODE;
    // The monitor is left alone: windows created from now on show a virtual
    // display of this size.
    s.virtualDisplay = true;
    s.virtualWidth = static_cast<int>(mode->dmPelsWidth);
    s.virtualHeight = static_cast<int>(mode->dmPelsHeight);
    s.virtualDepth = static_cast<int>(depth);
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR device, DWORD modeIndex, DEVMODEA* mode)
{
    if (CallFails("EnumDisplaySettingsA") || device != nullptr || mode == nullptr)
        return FALSE;
    State& s = S();
    if (modeIndex == ENUM_CURRENT_SETTINGS && s.virtualDisplay) {
        FillMode(mode, s.virtualWidth, s.virtualHeight, s.virtualDepth);
        return TRUE;
    }
    // The current desktop mode is also the only mode listed.
    if (modeIndex != ENUM_CURRENT_SETTINGS && modeIndex != 0)
        return FALSE;
    int width = 0;
    int height = 0;
    DesktopSize(&width, &height);
    if (width <= 0 || height <= 0)
        return FALSE;
    FillMode(mode, width, height, 32);
    return TRUE;
}

int WINAPI GetSystemMetrics(int index)
{
    if (CallFails("GetSystemMetrics") || (index != SM_CXSCREEN && index != SM_CYSCREEN))
        return 0;
    State& s = S();
    if (s.virtualDisplay)
        return index == SM_CXSCREEN ? s.virtualWidth : s.virtualHeight;
    int width = 0;
    int height = 0;
    DesktopSize(&width, &height);
    return index == SM_CXSCREEN ? width : height;
}

// Resources and cursor

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    (void)instance;
    if (CallFails("LoadIconA") || name == nullptr)
        return nullptr;
    return ToHandle<HICON__>(0x10001);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    (void)instance;
    if (CallFails("LoadCursorA") || name == nullptr)
        return nullptr;
    return ToHandle<HCURSOR__>(0x10002);
}

int WINAPI ShowCursor(BOOL show)
{
    Log("ShowCursor");
    State& s = S();
    s.cursorCounter += show ? 1 : -1;
    if (StartSdl() && OnMainThread())
        SDL_ShowCursor(s.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorCounter;
}
