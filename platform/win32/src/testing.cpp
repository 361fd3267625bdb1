// Test controls of the layer.
#include "layer.h"
#include "testing_state.h"

namespace win32test {

using namespace win32layer;

namespace {

// Alt state of the injected keys. Once Alt is pressed through InjectKey, every later injected key
// carries KMOD_LALT until Alt is released.
bool g_injectedAlt = false;

// Everything a test control does marks a test run: no dialog is ever shown.
State& TestState()
{
    S().testMode = true;
    return S();
}

// Pushes an SDL window event for a layer window, which PumpEvents later turns into messages. It
// does nothing for an unknown handle or when SDL cannot start.
void PushWindowEvent(HWND handle, Uint8 event, int data1 = 0, int data2 = 0)
{
    Window* window = WindowOf(handle);
    if (!window || !StartSdl())
        return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window->sdl);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    e.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

}  // namespace

void SetPeekHook(std::function<void()> hook)
{
    // g_peekHookSet mirrors whether the function is non-empty, so callers can test the flag
    // instead of the function.
    g_peekHookSet = static_cast<bool>(hook);
    PeekHook() = std::move(hook);
}

void Reset()
{
    State& s = TestState();
    // StopSdl must run first. It finishes every window and context it finds in the maps, and
    // clearing them first would leave those SDL windows undestroyed.
    StopSdl();
    s.classes.clear();
    s.windows.clear();
    s.dcs.clear();
    s.contexts.clear();
    s.focus = s.active = 0;
    s.currentContext = s.currentDC = 0;
    s.virtualDisplay = false;
    s.virtualWidth = s.virtualHeight = 0;
    s.virtualDepth = 32;
    s.desktopWidth = s.desktopHeight = 0;
    s.presentationWidth = s.presentationHeight = 0;
    s.capturePresentation = false;
    s.presentation.clear();
    s.presentationCaptureWidth = s.presentationCaptureHeight = 0;
    for (auto& key : s.keys)
        key = 0;
    s.cursorCounter = 0;
    s.priorityClass = NORMAL_PRIORITY_CLASS;
    g_injectedAlt = false;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        Queue().clear();
    }
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        LiveWindows().clear();
        PendingTitles().clear();
        TitleRecord().clear();
    }
    ClearMessageBoxes();
    ClearFailureSet();
    ClearLog();
    // After these calls every hook is back at rest: no failure, log entry, manual tick source or
    // peek hook remains.
    UseRealTicks();
    SetPeekHook(nullptr);
}

void UseManualTicks(DWORD start)
{
    // The start value is stored before manual is switched on, so a reader that sees manual ticks
    // also sees this value rather than an older one.
    TickSource().value = start;
    TickSource().manual = true;
}

void SetTicks(DWORD ticks)
{
    TickSource().value = ticks;
}

void AdvanceTicks(DWORD ms)
{
    // Wraps as a DWORD, as a real tick count does. For example, advancing 0xFFFFFFFA by 10 gives
    // 4.
    TickSource().value += ms;
}

void UseRealTicks()
{
    // The last manual value is kept; UseManualTicks sets a new start.
    TickSource().manual = false;
}

void FailCall(const std::string& functionName, bool fail)
{
    TestState();
    SetFailure(functionName, fail);
}

void ClearFailures()
{
    ClearFailureSet();
}

// Turns a virtual key into a synthetic SDL key event for the focused window. A key missing from
// the key table, or an SDL that fails to start, injects nothing.
void InjectKey(int virtualKey, bool down)
{
    TestState();
    SDL_Keycode key = SdlKeyFromVirtual(virtualKey);
    if (key == SDLK_UNKNOWN || !StartSdl())
        return;
    if (virtualKey == VK_MENU)
        g_injectedAlt = down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    Window* focus = WindowOf(ToHandle<HWND__>(S().focus));
    // The window ID is 0 when nothing has focus; the key's translation then falls back to the
    // layer's focus window.
    e.key.windowID = focus ? SDL_GetWindowID(focus->sdl) : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = g_injectedAlt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
}

void HoldKey(int virtualKey)
{
    TestState();
    // Sets only the down bit and posts no message, leaving the toggle bit as it was. GetKeyState
    // reports the key as held until a key-up message or Reset clears the bit.
    S().keys[virtualKey & 0xFF] |= 0x80;
}

void InjectMinimize(HWND window)
{
    TestState();
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
}

void InjectRestore(HWND window)
{
    TestState();
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
}

void InjectClose(HWND window)
{
    TestState();
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
}

void InjectResize(HWND window, int width, int height)
{
    TestState();
    PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}

void InjectFocus(HWND window, bool gained)
{
    TestState();
    PushWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectQuit()
{
    TestState();
    if (!StartSdl())
        return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    e.quit.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

std::vector<MessageBoxRecord> MessageBoxes()
{
    TestState();
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // Returns a copy taken under RecorderMutex, so the caller holds a snapshot.
    return win32layer::MessageBoxRecord();
}

void ClearMessageBoxes()
{
    TestState();
    std::lock_guard<std::mutex> lock(RecorderMutex());
    win32layer::MessageBoxRecord().clear();
}

std::vector<std::string> Titles()
{
    // The title record is read under TitleMutex, the same lock Reset clears it under.
    std::lock_guard<std::mutex> lock(TitleMutex());
    return TitleRecord();
}

// Returns the title SDL shows right now. A title set from another thread appears here only after
// ApplyPendingTitles has run on the main thread.
std::string AppliedTitle(HWND handle)
{
    Window* window = WindowOf(handle);
    if (!window || !window->sdl)
        return std::string();
    return SDL_GetWindowTitle(window->sdl);
}

std::vector<std::string> CallLog()
{
    return LogCopy();
}

void ClearCallLog()
{
    ClearLog();
}

DWORD PriorityClass()
{
    return S().priorityClass;
}

void SetDesktopSize(int width, int height)
{
    State& s = TestState();
    s.desktopWidth = width;
    s.desktopHeight = height;
}

void SetPresentationSize(int width, int height)
{
    State& s = TestState();
    s.presentationWidth = width;
    s.presentationHeight = height;
}

void CapturePresentation(bool on)
{
    State& s = TestState();
    s.capturePresentation = on;
    // Turning capture off drops the last captured frame, but the captured width and height keep
    // their values.
    if (!on)
        s.presentation.clear();
}

std::vector<unsigned char> LastPresentation(int* width, int* height)
{
    State& s = S();
    if (width)
        *width = s.presentationCaptureWidth;
    if (height)
        *height = s.presentationCaptureHeight;
    return s.presentation;
}

// Gives the real SDL size, unlike GetClientRect, which reports the mode size for a virtual display
// window. Both sizes are 0 for an unknown handle.
void RealWindowSize(HWND handle, int* width, int* height)
{
    int w = 0;
    int h = 0;
    Window* window = WindowOf(handle);
    if (window && window->sdl)
        SDL_GetWindowSize(window->sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

bool IsWindowAlive(HWND window)
{
    return WindowOf(window) != nullptr;
}

bool IsWindowShown(HWND handle)
{
    Window* window = WindowOf(handle);
    return window && window->visible;
}

size_t WindowCount()
{
    return S().windows.size();
}

size_t ContextCount()
{
    return S().contexts.size();
}

HGLRC CurrentContext()
{
    return ToHandle<HGLRC__>(S().currentContext);
}

// Compares case-insensitively against the names as they were registered, matching how
// RegisterClassA refuses a name that differs only in case.
bool IsClassRegistered(const std::string& name)
{
    for (const auto& entry : S().classes)
        if (SDL_strcasecmp(entry.second.name.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

bool VirtualDisplay(int* width, int* height)
{
    State& s = S();
    if (width)
        *width = s.virtualDisplay ? s.virtualWidth : 0;
    if (height)
        *height = s.virtualDisplay ? s.virtualHeight : 0;
    return s.virtualDisplay;
}

int CursorCounter()
{
    return S().cursorCounter;
}

}  // namespace win32test
