// Window classes, windows, activation and focus, client areas and titles.
#include "layer.h"
#include "x11_guard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace win32layer {

namespace {

// The thickness of each side of a window frame, in pixels.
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
    // For example, WS_OVERLAPPEDWINDOW has both WS_THICKFRAME and a full caption. That gives 8 on
    // the left, right and bottom and 31 on top, or 51 on top with a menu.
    if (style & WS_THICKFRAME)
        border = 8;
    else if ((style & WS_CAPTION) == WS_CAPTION)
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    frame.left = frame.right = frame.top = frame.bottom = border;
    // WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME) and both must be set, so WS_BORDER alone
    // gets the thin border without a caption.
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

// Values below 0x10000 are atoms carried in the pointer, as with MAKEINTATOM, and must not be read
// as strings.
bool IsAtom(LPCSTR name)
{
    return name != nullptr && reinterpret_cast<uintptr_t>(name) < 0x10000;
}

WindowClass* ClassOf(LPCSTR name)
{
    State& s = S();
    if (name == nullptr)
        return nullptr;
    // Atoms are found by a linear scan; names are found by their lower-cased key, so lookup
    // ignores case.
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

// Focus moves to a window: WM_KILLFOCUS to the old one, WM_SETFOCUS to the new.
void MoveFocus(uintptr_t id)
{
    State& s = S();
    uintptr_t old = s.focus;
    if (old == id)
        return;
    s.focus = id;
    // Each message goes only to a live window. The WPARAM names the other window, which is NULL
    // when that id is 0.
    if (old != 0 && Alive(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Hwnd(id)), 0);
    if (id != 0 && Alive(id))
        Send(id, WM_SETFOCUS, reinterpret_cast<WPARAM>(Hwnd(old)), 0);
}

// A window becomes the active one: WM_ACTIVATE to the old and the new window,
// then the keyboard focus.
void Activate(uintptr_t id)
{
    State& s = S();
    // For example, Activate(B) while A is active sends A WM_ACTIVATE with WA_INACTIVE and lParam
    // B. B then gets WA_ACTIVE with lParam A, and finally the focus moves to B.
    if (s.active != id) {
        uintptr_t old = s.active;
        s.active = id;
        if (old != 0 && Alive(old)) {
            Window& previous = s.windows[old];
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previous.minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(Hwnd(id)));
        }
        // The old window's procedure may have destroyed id, in which case id gets neither
        // activation nor focus.
        if (!Alive(id))
            return;
        Send(id, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, s.windows[id].minimized ? 1 : 0),
             reinterpret_cast<LPARAM>(Hwnd(old)));
    }
    // Focus moves even when id was already the active window.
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
    // The GL context current on this window is released before its SDL window is destroyed.
    ReleaseCurrentForWindow(id);
    if (found->second.sdl)
        SDL_DestroyWindow(found->second.sdl);
    ForgetX11Window(id);
    // Erasing the DC mapping makes the window's HDC stop resolving.
    s.dcs.erase(found->second.dc);
    s.windows.erase(found);
    // Focus and activation are cleared here without WM_KILLFOCUS or WM_ACTIVATE.
    if (s.focus == id)
        s.focus = 0;
    if (s.active == id)
        s.active = 0;
    {
        // Once the window is out of LiveWindows, a SetWindowTextA from any thread fails for this
        // handle, and any title still waiting for it is dropped.
        std::lock_guard<std::mutex> lock(TitleMutex());
        LiveWindows().erase(id);
        PendingTitles().erase(id);
    }
    DropQueuedMessages(id);
}

}  // namespace

bool Alive(uintptr_t id)
{
    return S().windows.count(id) != 0;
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

void ApplyPendingTitles()
{
    // The pending map is swapped out under the lock and applied outside it. SDL calls therefore
    // never run with TitleMutex held, and other threads can queue titles meanwhile. A window gone
    // in between is skipped.
    std::map<uintptr_t, std::string> pending;
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        pending.swap(PendingTitles());
    }
    for (const auto& entry : pending) {
        Window* window = WindowOf(Hwnd(entry.first));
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
    return found == dcs.end() ? nullptr : WindowOf(Hwnd(found->second));
}

Window* WindowOfSdl(Uint32 id)
{
    // SDL uses window ID 0 for events without a window, so it matches nothing here; any other ID
    // is found by a linear scan.
    if (id == 0)
        return nullptr;
    for (auto& entry : S().windows)
        if (entry.second.sdl && SDL_GetWindowID(entry.second.sdl) == id)
            return &entry.second;
    return nullptr;
}

LRESULT Send(uintptr_t id, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = WindowOf(Hwnd(id));
    // Returns 0 for an unknown handle or for a window without a procedure.
    if (!window || !window->proc)
        return 0;
    WNDPROC proc = window->proc;  // the record may go while the procedure runs
    return proc(Hwnd(id), message, wParam, lParam);
}

void ClientSize(const Window& window, int* width, int* height)
{
    // The virtual display branch comes first, so such a window reports its mode size even while
    // minimized. A minimized window or one without an SDL window reports 0 x 0.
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

void StopSdl()
{
    State& s = S();
    if (!s.sdlStarted)
        return;
    // The ids are copied first because FinishWindow erases entries from s.windows, which would
    // break a loop over the map itself.
    std::vector<uintptr_t> ids;
    for (const auto& entry : s.windows)
        ids.push_back(entry.first);
    for (uintptr_t id : ids)
        FinishWindow(id);
    DestroyAllContexts();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Cleared last, so StopSdl does nothing again until SDL is started anew.
    s.sdlStarted = false;
}

void Shutdown()
{
    StopSdl();
}

}  // namespace win32layer

using namespace win32layer;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    // Refuses a null class, a missing procedure, and a class name that is null, an atom or empty.
    if (CallFails("RegisterClassA") || windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IsAtom(windowClass->lpszClassName) ||
        windowClass->lpszClassName[0] == '\0')
        return 0;
    State& s = S();
    std::string key = Lower(windowClass->lpszClassName);
    // The duplicate check uses the lower-cased key, so registering "Foo" after "foo" returns 0.
    if (s.classes.count(key))
        return 0;
    WindowClass record;
    record.name = windowClass->lpszClassName;
    record.proc = windowClass->lpfnWndProc;
    record.style = windowClass->style;
    record.atom = static_cast<ATOM>(s.nextAtom);
    // Atoms run from 0xC000 up to 0xFFFF, then start again at 0xC000.
    s.nextAtom = s.nextAtom >= 0xFFFF ? 0xC000 : s.nextAtom + 1;
    s.classes[key] = record;
    return record.atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    (void)instance;
    if (CallFails("UnregisterClassA"))
        return FALSE;
    WindowClass* windowClass = ClassOf(className);
    if (!windowClass)
        return FALSE;
    State& s = S();
    // Windows store the lower-cased class name, so they are compared against the key.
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
    if (CallFails("CreateWindowExA"))
        return nullptr;
    WindowClass* windowClass = ClassOf(className);
    // A parent must be a live layer window; it is used only to fill hwndParent in CREATESTRUCTA.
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
            // Without a window manager nobody answers the fullscreen request,
            // and SDL would wait 100 ms for an answer when the window shows: a
            // borderless window over the whole desktop is the same there.
            flags |= X11WithoutWindowManager() ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        clientX = 0;
        clientY = 0;
    } else {
        Frame frame = FrameOf(style, menu != nullptr);
        clientX = x + frame.left;
        clientY = y + frame.top;
        // For example, WS_OVERLAPPEDWINDOW without a menu at (100,100) and 800x600 gets a client
        // area at (108,131) of 784x561.
        clientWidth = width - frame.left - frame.right;
        clientHeight = height - frame.top - frame.bottom;
        // Without a full caption the window is borderless, and only WS_THICKFRAME makes it
        // resizable.
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= SDL_WINDOW_BORDERLESS;
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
    }
    // A frame larger than the requested outer size would leave a negative client size, so each
    // side is clamped to at least 1 pixel.
    clientWidth = std::max(clientWidth, 1);
    clientHeight = std::max(clientHeight, 1);

    // SDL takes the GL attributes when an SDL_WINDOW_OPENGL window is created, so they are set
    // before SDL_CreateWindow.
    SetGlAttributes();
    window.sdl = SDL_CreateWindow(windowName ? windowName : "", clientX, clientY, clientWidth, clientHeight, flags);
    if (!window.sdl) {
        std::fprintf(stderr, "win32: cannot create a window: %s\n", SDL_GetError());
        return nullptr;
    }
    // The window and its DC take consecutive handles from the same counter, and neither is ever
    // reused.
    window.id = s.nextHandle++;
    window.dc = s.nextHandle++;
    window.visible = visible;
    uintptr_t id = window.id;
    WatchX11Window(window.sdl, id);
    s.dcs[window.dc] = id;
    // The record is stored and marked live before any message, so the procedure can already use
    // the handle during WM_NCCREATE.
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

    // If WM_NCCREATE returns 0, creation is cancelled. The window gets only WM_NCDESTROY, not
    // WM_DESTROY.
    if (!Send(id, WM_NCCREATE, 0, createParam)) {
        if (Alive(id))
            Send(id, WM_NCDESTROY, 0, 0);
        FinishWindow(id);
        return nullptr;
    }
    // After each message the procedure may have destroyed the window itself, and creation then
    // returns NULL.
    if (!Alive(id))
        return nullptr;
    if (Send(id, WM_CREATE, 0, createParam) == -1) {
        if (Alive(id)) {
            // Setting destroying makes a DestroyWindow call from inside these two messages fail
            // instead of destroying the window twice.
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
    // The first WM_SIZE reports the client size and seeds reportedWidth and reportedHeight, so
    // later reports only carry changes.
    ClientSize(s.windows[id], &sizeWidth, &sizeHeight);
    s.windows[id].reportedWidth = sizeWidth;
    s.windows[id].reportedHeight = sizeHeight;
    Send(id, WM_SIZE, SIZE_RESTORED, MAKELPARAM(sizeWidth, sizeHeight));
    // WM_MOVE carries the client origin computed here, which is (0,0) for a virtual display, not
    // the position SDL actually chose.
    if (Alive(id))
        Send(id, WM_MOVE, 0, PointParam(clientX, clientY));
    if (visible && Alive(id)) {
        Send(id, WM_SHOWWINDOW, TRUE, 0);
        if (Alive(id))
            Activate(id);
    }
    return Alive(id) ? Hwnd(id) : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle)
{
    if (CallFails("DestroyWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    // Refuses a second destruction, such as one attempted from the window's own WM_DESTROY or
    // WM_NCDESTROY handler.
    if (!window || window->destroying)
        return FALSE;
    window->destroying = true;
    uintptr_t id = window->id;
    Send(id, WM_DESTROY, 0, 0);
    Send(id, WM_NCDESTROY, 0, 0);
    // FinishWindow runs after both messages, so the procedure can still use the window while
    // handling them.
    FinishWindow(id);
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND handle, int command)
{
    if (CallFails("ShowWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    if (!window)
        return FALSE;
    uintptr_t id = window->id;
    bool wasVisible = window->visible;
    // Show commands are not told apart: every command other than SW_HIDE shows the window and
    // activates it.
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
        // The window is looked up again because the WM_SHOWWINDOW handler may have destroyed it.
        window = WindowOf(handle);
        if (window) {
            window->visible = false;
            SDL_HideWindow(window->sdl);
            State& s = S();
            // Hiding clears focus and activation without sending WM_KILLFOCUS or WM_ACTIVATE.
            if (s.focus == id)
                s.focus = 0;
            if (s.active == id)
                s.active = 0;
        }
    }
    // Returns the previous visibility, not whether the call changed anything.
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND handle)
{
    if (CallFails("SetForegroundWindow"))
        return FALSE;
    Window* window = WindowOf(handle);
    if (!window)
        return FALSE;
    // Only a visible window is raised, but activation happens either way.
    if (window->visible)
        SDL_RaiseWindow(window->sdl);
    Activate(window->id);
    return TRUE;
}

HWND WINAPI SetFocus(HWND handle)
{
    if (CallFails("SetFocus"))
        return nullptr;
    State& s = S();
    uintptr_t previous = s.focus;
    if (handle == nullptr) {
        // SetFocus(NULL) sends WM_KILLFOCUS to the old focus window and returns that window.
        MoveFocus(0);
        return Hwnd(previous);
    }
    Window* window = WindowOf(handle);
    if (!window)
        return nullptr;
    if (window->visible)
        SDL_RaiseWindow(window->sdl);
    // Activate already moves the focus, so a window that is already active only has its focus
    // moved.
    if (s.active != window->id)
        Activate(window->id);
    else
        MoveFocus(window->id);
    return Hwnd(previous);
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    (void)exStyle;
    if (CallFails("AdjustWindowRectEx") || rect == nullptr)
        return FALSE;
    // Uses the same FrameOf metrics that CreateWindowExA subtracts, so a rect adjusted here
    // creates a window with the requested client size. exStyle plays no part.
    Frame frame = FrameOf(style, menu);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT* rect)
{
    Window* window = WindowOf(handle);
    if (CallFails("GetClientRect") || !window || rect == nullptr)
        return FALSE;
    int width = 0;
    int height = 0;
    // For example, a virtual display of 640x480 gives {0,0,640,480} whatever the real window's
    // size.
    ClientSize(*window, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT* point)
{
    Window* window = WindowOf(handle);
    if (CallFails("ClientToScreen") || !window || point == nullptr)
        return FALSE;
    // For a virtual display window the point is left unchanged.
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
    if (CallFails("SetWindowTextA"))
        return FALSE;
    uintptr_t id = FromHandle(handle);
    std::string title = text ? text : "";
    // The title is applied at once only on the main thread, where SDL's video calls belong; other
    // threads queue it.
    bool applyNow = OnMainThread();
    {
        std::lock_guard<std::mutex> lock(TitleMutex());
        // Liveness is checked in LiveWindows under TitleMutex because other threads cannot read
        // S().windows. A stale handle gets FALSE.
        if (!LiveWindows().count(id))
            return FALSE;
        if (Hooked())
            RecordTitle(title);
        // A title set on the main thread discards any older title still pending from another
        // thread, so that older title cannot overwrite it later.
        if (applyNow)
            PendingTitles().erase(id);
        else
            PendingTitles()[id] = title;  // the main thread applies it in its next PeekMessageA
    }
    // The SDL call runs after the lock is released.
    if (applyNow) {
        Window* window = WindowOf(handle);
        if (window && window->sdl)
            SDL_SetWindowTitle(window->sdl, title.c_str());
    }
    return TRUE;
}

