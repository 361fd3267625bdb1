// Window classes, windows, the message queue and the translation of SDL
// events into window messages.
#include "layer.h"
#include "testing_state.h"
#include "x11_guard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace win32layer {

namespace {

struct Frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Fixed frame metrics: a sizing border of 8, a dialog border of 3, a thin
// border of 1, a caption of 23 and a menu bar of 20 pixels. A plain WS_POPUP
// has no frame.
Frame FrameOf(DWORD style, BOOL menu)
{
    Frame frame;
    int border = 0;
    if (style & WS_THICKFRAME)
        border = 8;
    else if ((style & WS_CAPTION) == WS_CAPTION)
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    frame.left = frame.right = frame.top = frame.bottom = border;
    if ((style & WS_CAPTION) == WS_CAPTION)
        frame.top += 23;
    if (menu)
        frame.top += 20;
    return frame;
}

std::string Lower(const char* text)
{
    std::string result = text ? text : "";
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool IsAtom(LPCSTR name)
{
    return name != nullptr && reinterpret_cast<uintptr_t>(name) < 0x10000;
}

WindowClass* ClassOf(LPCSTR name)
{
    State& s = S();
    if (name == nullptr)
        return nullptr;
    if (IsAtom(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& entry : s.classes)
            if (entry.second.atom == atom)
                return &entry.second;
        return nullptr;
    }
    auto found = s.classes.find(Lower(name));
    return found == s.classes.end() ? nullptr : &found->second;
}

HWND H(uintptr_t id)
{
    return ToHandle<HWND__>(id);
}

bool Alive(uintptr_t id)
{
    return S().windows.count(id) != 0;
}

LPARAM Point(int x, int y)
{
    return MAKELPARAM(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Focus moves to a window: WM_KILLFOCUS to the old one, WM_SETFOCUS to the new.
void MoveFocus(uintptr_t id)
{
    State& s = S();
    uintptr_t old = s.focus;
    if (old == id)
        return;
    s.focus = id;
    if (old != 0 && Alive(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(H(id)), 0);
    if (id != 0 && Alive(id))
        Send(id, WM_SETFOCUS, reinterpret_cast<WPARAM>(H(old)), 0);
}

// A window becomes the active one: WM_ACTIVATE to the old and the new window,
// then the keyboard focus.
void Activate(uintptr_t id)
{
    State& s = S();
    if (s.active != id) {
        uintptr_t old = s.active;
        s.active = id;
        if (old != 0 && Alive(old)) {
            Window& previous = s.windows[old];
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previous.minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(H(id)));
        }
        if (!Alive(id))
            return;
        Send(id, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, s.windows[id].minimized ? 1 : 0),
             reinterpret_cast<LPARAM>(H(old)));
    }
    if (Alive(id))
        MoveFocus(id);
}

// Releases what a window holds; no message is sent.
void FinishWindow(uintptr_t id)
{
    State& s = S();
    auto found = s.windows.find(id);
    if (found == s.windows.end())
        return;
    ReleaseCurrentForWindow(id);
    if (found->second.sdl)
        SDL_DestroyWindow(found->second.sdl);
    ForgetX11Window(id);
    s.dcs.erase(found->second.dc);
    s.windows.erase(found);
    if (s.focus == id)
        s.focus = 0;
    if (s.active == id)
        s.active = 0;
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        LiveWindows().erase(id);
        PendingTitles().erase(id);
    }
    DropQueuedMessages(id);
}

LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool alt)
{
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (key.type == SDL_KEYUP || key.repeat)
        lParam |= LPARAM(1) << 30;
    if (key.type == SDL_KEYUP)
        lParam |= static_cast<LPARAM>(0x80000000u);
    return lParam;
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    State& s = S();
    int virtualKey = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (virtualKey == 0)
        return;
    Window* window = WindowOfSdl(key.windowID);
    uintptr_t target = window ? window->id : s.focus;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    UINT message;
    if (key.type == SDL_KEYDOWN)
        message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = alt ? WM_SYSKEYUP : WM_KEYUP;
    PostToQueue(H(target), message, static_cast<WPARAM>(virtualKey), KeyLParam(key, alt && virtualKey != VK_MENU));
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    Window* window = WindowOfSdl(event.windowID);
    if (!window || window->destroying)
        return;
    HWND handle = H(window->id);
    int width = 0;
    int height = 0;
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimized ? 1 : 0), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The high word says whether the window is minimised, as on Windows.
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimized ? 1 : 0), 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimized = true;
        window->reportedWidth = 0;
        window->reportedHeight = 0;
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        PostToQueue(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->minimized = false;
        ClientSize(*window, &width, &height);
        window->reportedWidth = width;
        window->reportedHeight = height;
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
        PostToQueue(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A virtual display never shows its real size.
        if (window->virtualDisplay || window->minimized)
            break;
        width = event.data1;
        height = event.data2;
        if (width == window->reportedWidth && height == window->reportedHeight)
            break;
        window->reportedWidth = width;
        window->reportedHeight = height;
        PostToQueue(handle, WM_SIZE,
                    (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(width, height));
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (!window->virtualDisplay)
            PostToQueue(handle, WM_MOVE, 0, Point(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostToQueue(handle, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// A window destroyed from outside ends as a closed one does: WM_CLOSE, which
// the program answers as usual. Its requests fail harmlessly until then.
void CloseDestroyedWindow(uintptr_t id)
{
    if (id != 0 && Alive(id) && !S().windows[id].destroying)
        PostToQueue(H(id), WM_CLOSE, 0, 0);
}

void TranslateEvent(const SDL_Event& event)
{
    State& s = S();
    switch (event.type) {
    case SDL_QUIT:
        // SIGINT / SIGTERM: every window is asked to close.
        for (const auto& entry : s.windows)
            if (!entry.second.destroying)
                PostToQueue(H(entry.first), WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_SYSWMEVENT:
        CloseDestroyedWindow(X11WindowDestroyedBy(event));
        break;
    default:
        break;
    }
}

void UpdateKeyState(const MSG& msg)
{
    uint8_t& state = S().keys[msg.wParam & 0xFF];
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        if (!(state & 0x80))
            state ^= 1;
        state |= 0x80;
    } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        state &= static_cast<uint8_t>(~0x80);
    }
}

}  // namespace

std::mutex& QueueMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

std::mutex& TitleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<uintptr_t, bool>& LiveWindows()
{
    static std::map<uintptr_t, bool> live;
    return live;
}

std::map<uintptr_t, std::string>& PendingTitles()
{
    static std::map<uintptr_t, std::string> pending;
    return pending;
}

std::vector<std::string>& TitleRecord()
{
    static std::vector<std::string> record;
    return record;
}

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Milliseconds();
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(msg);
}

void DropQueuedMessages(uintptr_t window)
{
    std::lock_guard<std::mutex> lock(QueueMutex());
    auto& queue = Queue();
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const MSG& msg) { return FromHandle(msg.hwnd) == window; }),
                queue.end());
}

void ApplyPendingTitles()
{
    std::map<uintptr_t, std::string> pending;
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        pending.swap(PendingTitles());
    }
    for (const auto& entry : pending) {
        Window* window = WindowOf(H(entry.first));
        if (window && window->sdl)
            SDL_SetWindowTitle(window->sdl, entry.second.c_str());
    }
}

Window* WindowOf(HWND handle)
{
    auto& windows = S().windows;
    auto found = windows.find(FromHandle(handle));
    return found == windows.end() ? nullptr : &found->second;
}

Window* WindowOfDC(HDC dc)
{
    auto& dcs = S().dcs;
    auto found = dcs.find(FromHandle(dc));
    return found == dcs.end() ? nullptr : WindowOf(H(found->second));
}

Window* WindowOfSdl(Uint32 id)
{
    if (id == 0)
        return nullptr;
    for (auto& entry : S().windows)
        if (entry.second.sdl && SDL_GetWindowID(entry.second.sdl) == id)
            return &entry.second;
    return nullptr;
}

LRESULT Send(uintptr_t id, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = WindowOf(H(id));
    if (!window || !window->proc)
        return 0;
    WNDPROC proc = window->proc;  // the record may go while the procedure runs
    return proc(H(id), message, wParam, lParam);
}

void ClientSize(const Window& window, int* width, int* height)
{
    if (window.virtualDisplay) {
        *width = window.virtualWidth;
        *height = window.virtualHeight;
    } else if (window.minimized || !window.sdl) {
        *width = 0;
        *height = 0;
    } else {
        SDL_GetWindowSize(window.sdl, width, height);
    }
}

void PumpEvents()
{
    ApplyPendingTitles();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        TranslateEvent(event);
    for (uintptr_t id : TakeDestroyedX11Windows())
        CloseDestroyedWindow(id);
}

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<int>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<int>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<int>(key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    default: break;
    }
    // Layouts without Latin letters: the key's position decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<int>(scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<int>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

SDL_Keycode SdlKeyFromVirtual(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + (virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 11)
        return SDLK_F1 + (virtualKey - VK_F1);
    switch (virtualKey) {
    case VK_ESCAPE: return SDLK_ESCAPE;
    case VK_RETURN: return SDLK_RETURN;
    case VK_SPACE: return SDLK_SPACE;
    case VK_BACK: return SDLK_BACKSPACE;
    case VK_TAB: return SDLK_TAB;
    case VK_LEFT: return SDLK_LEFT;
    case VK_RIGHT: return SDLK_RIGHT;
    case VK_UP: return SDLK_UP;
    case VK_DOWN: return SDLK_DOWN;
    case VK_MENU: return SDLK_LALT;
    case VK_SHIFT: return SDLK_LSHIFT;
    case VK_CONTROL: return SDLK_LCTRL;
    default: return SDLK_UNKNOWN;
    }
}

void DestroyWindowSilently(uintptr_t id)
{
    FinishWindow(id);
}

}  // namespace win32layer

using namespace win32layer;

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    Log("PeekMessageA");
    if (g_peekHookSet)
        PeekHook()();
    if (Failing("PeekMessageA") || msg == nullptr)
        return FALSE;
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    if (window != nullptr && window != threadOnly && !WindowOf(window))
        return FALSE;
    if (!StartSdl())
        return FALSE;
    if (!OnMainThread())
        return FALSE;  // the queue belongs to the main thread
    PumpEvents();
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        auto& queue = Queue();
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            bool windowMatches = window == nullptr || (window == threadOnly ? it->hwnd == nullptr : it->hwnd == window);
            bool rangeMatches =
                (filterMin == 0 && filterMax == 0) || (it->message >= filterMin && it->message <= filterMax);
            if (windowMatches && rangeMatches) {
                *msg = *it;
                if (removeMsg & PM_REMOVE)
                    queue.erase(it);
                found = true;
                break;
            }
        }
    }
    // Key state follows the messages taken off the queue, as on Windows.
    if (found && (removeMsg & PM_REMOVE))
        UpdateKeyState(*msg);
    return found ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    Log("TranslateMessage");
    if (Failing("TranslateMessage") || msg == nullptr)
        return FALSE;
    // Key messages are recognised; no character message is made (nothing reads one).
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    Log("DispatchMessageA");
    if (Failing("DispatchMessageA") || msg == nullptr || msg->hwnd == nullptr || !WindowOf(msg->hwnd))
        return 0;
    return Send(FromHandle(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log("DefWindowProcA");
    if (Failing("DefWindowProcA") || !WindowOf(window))
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            Send(FromHandle(window), WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4.
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            Send(FromHandle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    Log("RegisterClassA");
    if (Failing("RegisterClassA") || windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IsAtom(windowClass->lpszClassName) ||
        windowClass->lpszClassName[0] == '\0')
        return 0;
    State& s = S();
    std::string key = Lower(windowClass->lpszClassName);
    if (s.classes.count(key))
        return 0;
    WindowClass record;
    record.name = windowClass->lpszClassName;
    record.proc = windowClass->lpfnWndProc;
    record.style = windowClass->style;
    record.atom = static_cast<ATOM>(s.nextAtom);
    s.nextAtom = s.nextAtom >= 0xFFFF ? 0xC000 : s.nextAtom + 1;
    s.classes[key] = record;
    return record.atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    (void)instance;
    Log("UnregisterClassA");
    if (Failing("UnregisterClassA"))
        return FALSE;
    WindowClass* windowClass = ClassOf(className);
    if (!windowClass)
        return FALSE;
    State& s = S();
    std::string key = Lower(windowClass->name.c_str());
    for (const auto& entry : s.windows)
        if (entry.second.className == key)
            return FALSE;  // a window of the class still exists
    s.classes.erase(key);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    Log("CreateWindowExA");
    if (Failing("CreateWindowExA"))
        return nullptr;
    WindowClass* windowClass = ClassOf(className);
    if (!windowClass || (parent != nullptr && !WindowOf(parent)))
        return nullptr;
    if (!StartSdl() || !OnMainThread())
        return nullptr;
    State& s = S();

    Window window;
    window.className = Lower(windowClass->name.c_str());
    window.proc = windowClass->proc;
    window.style = style;
    window.exStyle = exStyle;
    bool visible = (style & WS_VISIBLE) != 0;
    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    int clientX = x;
    int clientY = y;
    int clientWidth = width;
    int clientHeight = height;
    if ((style & WS_POPUP) && s.virtualDisplay) {
        // Shows the virtual display: borderless over the desktop (or the
        // size a test asks for), drawn offscreen at the mode's size.
        window.virtualDisplay = true;
        window.virtualWidth = s.virtualWidth;
        window.virtualHeight = s.virtualHeight;
        if (s.presentationWidth > 0 && s.presentationHeight > 0) {
            clientWidth = s.presentationWidth;
            clientHeight = s.presentationHeight;
            flags |= SDL_WINDOW_BORDERLESS;
        } else {
            DesktopSize(&clientWidth, &clientHeight);
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        clientX = 0;
        clientY = 0;
    } else {
        Frame frame = FrameOf(style, menu != nullptr);
        clientX = x + frame.left;
        clientY = y + frame.top;
        clientWidth = width - frame.left - frame.right;
        clientHeight = height - frame.top - frame.bottom;
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= SDL_WINDOW_BORDERLESS;
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
    }
    clientWidth = std::max(clientWidth, 1);
    clientHeight = std::max(clientHeight, 1);

    SetGlAttributes();
    window.sdl = SDL_CreateWindow(windowName ? windowName : "", clientX, clientY, clientWidth, clientHeight, flags);
    if (!window.sdl) {
        std::fprintf(stderr, "win32: cannot create a window: %s\n", SDL_GetError());
        return nullptr;
    }
    window.id = s.nextHandle++;
    window.dc = s.nextHandle++;
    window.visible = visible;
    uintptr_t id = window.id;
    WatchX11Window(window.sdl, id);
    s.dcs[window.dc] = id;
    s.windows[id] = window;
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        LiveWindows()[id] = true;
    }

    CREATESTRUCTA create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);

    if (!Send(id, WM_NCCREATE, 0, createParam)) {
        if (Alive(id))
            Send(id, WM_NCDESTROY, 0, 0);
        FinishWindow(id);
        return nullptr;
    }
    if (!Alive(id))
        return nullptr;
    if (Send(id, WM_CREATE, 0, createParam) == -1) {
        if (Alive(id)) {
            s.windows[id].destroying = true;
            Send(id, WM_DESTROY, 0, 0);
            Send(id, WM_NCDESTROY, 0, 0);
        }
        FinishWindow(id);
        return nullptr;
    }
    if (!Alive(id))
        return nullptr;
    int sizeWidth = 0;
    int sizeHeight = 0;
    ClientSize(s.windows[id], &sizeWidth, &sizeHeight);
    s.windows[id].reportedWidth = sizeWidth;
    s.windows[id].reportedHeight = sizeHeight;
    Send(id, WM_SIZE, SIZE_RESTORED, MAKELPARAM(sizeWidth, sizeHeight));
    if (Alive(id))
        Send(id, WM_MOVE, 0, Point(clientX, clientY));
    if (visible && Alive(id)) {
        Send(id, WM_SHOWWINDOW, TRUE, 0);
        if (Alive(id))
            Activate(id);
    }
    return Alive(id) ? H(id) : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle)
{
    Log("DestroyWindow");
    if (Failing("DestroyWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    if (!window || window->destroying)
        return FALSE;
    window->destroying = true;
    uintptr_t id = window->id;
    Send(id, WM_DESTROY, 0, 0);
    Send(id, WM_NCDESTROY, 0, 0);
    FinishWindow(id);
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND handle, int command)
{
    Log("ShowWindow");
    if (Failing("ShowWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    if (!window)
        return FALSE;
    uintptr_t id = window->id;
    bool wasVisible = window->visible;
    if (command != SW_HIDE) {
        if (!wasVisible) {
            window->visible = true;
            SDL_ShowWindow(window->sdl);
            Send(id, WM_SHOWWINDOW, TRUE, 0);
        }
        if (Alive(id))
            Activate(id);
    } else if (wasVisible) {
        Send(id, WM_SHOWWINDOW, FALSE, 0);
        window = WindowOf(handle);
        if (window) {
            window->visible = false;
            SDL_HideWindow(window->sdl);
            State& s = S();
            if (s.focus == id)
                s.focus = 0;
            if (s.active == id)
                s.active = 0;
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND handle)
{
    Log("SetForegroundWindow");
    if (Failing("SetForegroundWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    if (!window)
        return FALSE;
    if (window->visible)
        SDL_RaiseWindow(window->sdl);
    Activate(window->id);
    return TRUE;
}

HWND WINAPI SetFocus(HWND handle)
{
    Log("SetFocus");
    if (Failing("SetFocus"))
        return nullptr;
    State& s = S();
    uintptr_t previous = s.focus;
    if (handle == nullptr) {
        MoveFocus(0);
        return H(previous);
    }
    Window* window = WindowOf(handle);
    if (!window)
        return nullptr;
    if (window->visible)
        SDL_RaiseWindow(window->sdl);
    if (s.active != window->id)
        Activate(window->id);
    else
        MoveFocus(window->id);
    return H(previous);
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    (void)exStyle;
    Log("AdjustWindowRectEx");
    if (Failing("AdjustWindowRectEx") || rect == nullptr)
        return FALSE;
    Frame frame = FrameOf(style, menu);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT* rect)
{
    Log("GetClientRect");
    Window* window = WindowOf(handle);
    if (Failing("GetClientRect") || !window || rect == nullptr)
        return FALSE;
    int width = 0;
    int height = 0;
    ClientSize(*window, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT* point)
{
    Log("ClientToScreen");
    Window* window = WindowOf(handle);
    if (Failing("ClientToScreen") || !window || point == nullptr)
        return FALSE;
    if (!window->virtualDisplay) {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window->sdl, &x, &y);
        point->x += x;
        point->y += y;
    }
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text)
{
    Log("SetWindowTextA");
    if (Failing("SetWindowTextA"))
        return FALSE;
    uintptr_t id = FromHandle(handle);
    std::string title = text ? text : "";
    bool applyNow = OnMainThread();
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        if (!LiveWindows().count(id))
            return FALSE;
        if (TitleRecord().size() >= 65536)
            TitleRecord().erase(TitleRecord().begin());
        TitleRecord().push_back(title);
        if (applyNow)
            PendingTitles().erase(id);
        else
            PendingTitles()[id] = title;  // the main thread applies it in its next PeekMessageA
    }
    if (applyNow) {
        Window* window = WindowOf(handle);
        if (window && window->sdl)
            SDL_SetWindowTitle(window->sdl, title.c_str());
    }
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log("PostMessageA");
    if (Failing("PostMessageA"))
        return FALSE;
    if (handle != nullptr) {
        std::lock_guard<std::mutex> lock(TitleMutex());
        if (!LiveWindows().count(FromHandle(handle)))
            return FALSE;
    }
    PostToQueue(handle, message, wParam, lParam);
    return TRUE;
}
