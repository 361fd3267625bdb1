#pragma once
// Shared state of the Windows layer. Everything here belongs to the main
// thread (the thread that started SDL), except what the comments mark as
// guarded by a mutex.
#include <windows.h>

#include "hooks.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win32layer {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDPROC proc = nullptr;
    UINT style = 0;
};

struct Window {
    uintptr_t id = 0;
    uintptr_t dc = 0;
    std::string className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    SDL_Window* sdl = nullptr;
    bool visible = false;
    bool minimized = false;
    bool destroying = false;
    // Shows a virtual display: the client area is virtualWidth x virtualHeight
    // whatever the real window's size.
    bool virtualDisplay = false;
    int virtualWidth = 0;
    int virtualHeight = 0;
    int pixelFormat = 0;
    // Last client size reported by WM_SIZE (a change only is reported).
    int reportedWidth = -1;
    int reportedHeight = -1;
};

struct Context {
    uintptr_t id = 0;
    SDL_GLContext gl = nullptr;
    // Offscreen framebuffer of a virtual display (0 when drawing to the window).
    unsigned framebuffer = 0;
    unsigned colorBuffer = 0;
    unsigned depthBuffer = 0;
    int width = 0;
    int height = 0;
    bool madeCurrent = false;
};

struct State {
    // Read by other threads (SetWindowTextA, PostMessageA from the audio
    // thread): mainThread is written before sdlStarted becomes true.
    std::atomic<bool> sdlStarted{false};
    std::thread::id mainThread;

    std::map<std::string, WindowClass> classes;  // key: lower-cased name
    unsigned nextAtom = 0xC000;
    std::map<uintptr_t, Window> windows;
    std::map<uintptr_t, uintptr_t> dcs;  // DC -> window
    std::map<uintptr_t, Context> contexts;
    uintptr_t nextHandle = 1;  // never reused, so a stale handle stays invalid

    uintptr_t focus = 0;
    uintptr_t active = 0;

    uintptr_t currentContext = 0;
    uintptr_t currentDC = 0;

    bool virtualDisplay = false;
    int virtualWidth = 0;
    int virtualHeight = 0;
    int virtualDepth = 32;

    int desktopWidth = 0;  // 0: ask SDL
    int desktopHeight = 0;
    int presentationWidth = 0;  // 0: desktop fullscreen
    int presentationHeight = 0;
    bool capturePresentation = false;
    std::vector<unsigned char> presentation;
    int presentationCaptureWidth = 0;
    int presentationCaptureHeight = 0;

    uint8_t keys[256] = {};  // bit 0x80 down, bit 0x01 toggled
    int cursorCounter = 0;
    DWORD priorityClass = NORMAL_PRIORITY_CLASS;
    bool testMode = false;
};

State& S();

// Message queue; guarded by its mutex because PostMessageA may come from any thread.
std::mutex& QueueMutex();
std::deque<MSG>& Queue();
void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DropQueuedMessages(uintptr_t window);

// Titles set by SetWindowTextA, guarded by TitleMutex(): the live windows (so
// another thread can tell a live handle) and the titles waiting to be applied.
std::mutex& TitleMutex();
std::map<uintptr_t, bool>& LiveWindows();
std::map<uintptr_t, std::string>& PendingTitles();
void ApplyPendingTitles();

bool OnMainThread();
// SDL's offscreen and dummy drivers, which show nothing.
bool InvisibleDriver(const char* driver);
DWORD Milliseconds();  // GetTickCount without a log entry
bool StartSdl();
void StopSdl();
void SetGlAttributes();

bool Alive(uintptr_t window);
Window* WindowOf(HWND window);
Window* WindowOfDC(HDC dc);
Window* WindowOfSdl(Uint32 id);
Context* ContextOf(HGLRC context);
LRESULT Send(uintptr_t window, UINT message, WPARAM wParam, LPARAM lParam);
void ClientSize(const Window& window, int* width, int* height);

// Pumps SDL and turns its events into queued messages.
void PumpEvents();

// Keys: a key event becomes its key message; a message taken off the queue
// updates the key state; the SDL key a virtual key is injected as.
void TranslateKey(const SDL_KeyboardEvent& key);
void UpdateKeyState(const MSG& msg);
SDL_Keycode SdlKeyFromVirtual(int virtualKey);

// GL side of windows and contexts.
void ReleaseCurrentForWindow(uintptr_t window);
void DestroyAllContexts();

// Desktop size (the override of the tests, else SDL's), in pixels.
void DesktopSize(int* width, int* height);

void Shutdown();

template <typename T>
T* ToHandle(uintptr_t id)
{
    return reinterpret_cast<T*>(id);
}
inline uintptr_t FromHandle(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}
inline HWND Hwnd(uintptr_t window)
{
    return ToHandle<HWND__>(window);
}
// A point as the lParam of WM_MOVE.
inline LPARAM PointParam(int x, int y)
{
    return MAKELPARAM(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

}  // namespace win32layer
