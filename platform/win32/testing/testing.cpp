// Test controls of the layer: they set its hooks (hooks.h) and read its state.
#include <win32/testing.h>

#include "layer.h"

namespace win32test {

using namespace win32layer;

namespace {

// Whether an injected VK_MENU is down; each later injected key then carries KMOD_LALT.
// InjectKey(VK_MENU, true) followed by InjectKey('X', true) gives 'X' the modifier. Reset clears
// it.
bool g_injectedAlt = false;

// Everything a test control does marks a test run: no dialog is ever shown.
State& TestState()
{
    S().testMode = true;
    return S();
}

// Does nothing for a handle the layer doesn't know or when SDL can't start. The event names the
// SDL window's ID, so the layer's event mapping finds the window as it would for a real event;
// data1 and data2 carry the new width and height for a resize.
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

// Changes the hooks under their mutex and keeps g_hooked up to date.
template <typename Change>
void ChangeHooks(Change change)
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    change(h);
    // The flag is recomputed from all four hooks after every change. So clearing one leaves it set
    // while another stays on: with recording on, clearing the peek hook keeps g_hooked true.
    g_hooked = h.recording || !h.failures.empty() || h.manualTicks.load() || static_cast<bool>(h.peek);
}

}  // namespace

void SetPeekHook(std::function<void()> hook)
{
    ChangeHooks([&](Hooks& h) { h.peek = std::move(hook); });
}

void RecordCalls(bool on)
{
    ChangeHooks([&](Hooks& h) { h.recording = on; });
}

bool HooksSet()
{
    return Hooked();
}

void Reset()
{
    State& s = TestState();
    StopSdl();
    s.classes.clear();
    s.windows.clear();
    s.dcs.clear();
    s.contexts.clear();
    s.focus = s.active = 0;
    s.currentContext = s.currentDC = 0;
    s.virtualDisplay = false;
    s.virtualWidth = s.virtualHeight = 0;
    // The colour depth goes back to 32, while the sizes go back to 0.
    s.virtualDepth = 32;
    s.desktopWidth = s.desktopHeight = 0;
    s.presentationWidth = s.presentationHeight = 0;
    s.capturePresentation = false;
    s.presentation.clear();
    s.presentationCaptureWidth = s.presentationCaptureHeight = 0;
    // This also undoes every HoldKey.
    for (auto& key : s.keys)
        key = 0;
    s.cursorCounter = 0;
    s.priorityClass = NORMAL_PRIORITY_CLASS;
    g_injectedAlt = false;
    {
        // The queue and the title tables are each cleared under their own mutex, the same ones
        // their readers take.
        std::lock_guard<std::mutex> lock(QueueMutex());
        Queue().clear();
    }
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        LiveWindows().clear();
        PendingTitles().clear();
    }
    // A test records from its reset on; nothing else is hooked.
    ChangeHooks([](Hooks& h) {
        h.recording = true;
        h.calls.clear();
        h.titles.clear();
        h.messageBoxes.clear();
        h.failures.clear();
        h.manualTicks = false;
        h.peek = nullptr;
    });
}

void UseManualTicks(DWORD start)
{
    ChangeHooks([&](Hooks& h) {
        h.ticks = start;
        h.manualTicks = true;
    });
}

// Neither setter takes the hooks mutex or touches g_hooked. They change only the stored value,
// which GetTickCount reads once UseManualTicks has turned manual ticks on.
void SetTicks(DWORD ticks)
{
    TheHooks().ticks = ticks;
}

void AdvanceTicks(DWORD ms)
{
    // This is DWORD arithmetic, so it wraps past 0xFFFFFFFF as the real counter does: 0xFFFFFFF0
    // advanced by 0x20 gives 0x10.
    TheHooks().ticks += ms;
}

void UseRealTicks()
{
    ChangeHooks([](Hooks& h) { h.manualTicks = false; });
}

void FailCall(const std::string& functionName, bool fail)
{
    // This marks a test run, which ClearFailures does not need to do.
    TestState();
    ChangeHooks([&](Hooks& h) {
        if (fail)
            h.failures.insert(functionName);
        else
            h.failures.erase(functionName);
    });
}

void ClearFailures()
{
    ChangeHooks([](Hooks& h) { h.failures.clear(); });
}

void InjectKey(int virtualKey, bool down)
{
    TestState();
    SDL_Keycode key = SdlKeyFromVirtual(virtualKey);
    // A virtual key with no SDL equivalent is dropped before SDL is started, and no event is
    // queued.
    if (key == SDLK_UNKNOWN || !StartSdl())
        return;
    if (virtualKey == VK_MENU)
        g_injectedAlt = down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The key goes to the window that has focus now, or to window ID 0 when none does.
    Window* focus = WindowOf(ToHandle<HWND__>(S().focus));
    e.key.windowID = focus ? SDL_GetWindowID(focus->sdl) : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // Only Alt pressed through InjectKey sets a modifier; keys held with HoldKey never do.
    e.key.keysym.mod = g_injectedAlt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
}

void HoldKey(int virtualKey)
{
    TestState();
    // Masking with 0xFF keeps the index in 0..255, so 0x141 lands on 0x41. The 0x80 bit is the
    // down bit that GetKeyState reports.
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
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    std::vector<MessageBoxRecord> boxes;
    for (const MessageBoxEntry& entry : h.messageBoxes)
        boxes.push_back({entry.caption, entry.text, entry.type});
    return boxes;
}

void ClearMessageBoxes()
{
    TestState();
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.messageBoxes.clear();
}

std::vector<std::string> Titles()
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    // A copy taken under the hooks mutex, in call order.
    return std::vector<std::string>(h.titles.begin(), h.titles.end());
}

std::string AppliedTitle(HWND handle)
{
    Window* window = WindowOf(handle);
    if (!window || !window->sdl)
        return std::string();
    // An unknown handle, or one without an SDL window, gives an empty string.
    return SDL_GetWindowTitle(window->sdl);
}

std::vector<std::string> CallLog()
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return std::vector<std::string>(h.calls.begin(), h.calls.end());
}

void ClearCallLog()
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.calls.clear();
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
    // Turning capture off also drops the last captured frame.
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
    // Returns a copy of the last capture; it is empty until a capture has been taken.
    return s.presentation;
}

void RealWindowSize(HWND handle, int* width, int* height)
{
    int w = 0;
    int h = 0;
    Window* window = WindowOf(handle);
    // Both sizes stay 0 for a handle without a live SDL window.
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

bool IsClassRegistered(const std::string& name)
{
    // Class names are compared without regard to case, as Windows matches them, so "MyClass" finds
    // "MYCLASS".
    for (const auto& entry : S().classes)
        if (SDL_strcasecmp(entry.second.name.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

bool VirtualDisplay(int* width, int* height)
{
    State& s = S();
    // The stored sizes are reported only while a virtual display is active; otherwise both are 0.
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
