#include "x11_guard.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#if defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xatom.h>

namespace win32layer {

namespace {

struct Watch {
    std::mutex mutex;
    Display* display = nullptr;
    std::map<unsigned long, uintptr_t> windows;  // X window -> layer window
    std::set<unsigned long> gone;                // destroyed from outside; later errors name them too
    std::set<uintptr_t> goneIds;
    std::vector<uintptr_t> destroyed;            // not yet taken
    XErrorHandler previous = nullptr;
    bool installed = false;
    // An error of the kinds above that named none of our windows: SDL asks
    // about a window's relatives while it handles the window's destruction.
    bool unattributed = false;
    XErrorEvent firstUnattributed{};
};

Watch& W()
{
    static Watch* watch = new Watch;  // error handlers may run during exit
    return *watch;
}

// Marks an X window as destroyed from outside; false when it is not ours.
bool MarkGone(Watch& w, unsigned long xWindow, uintptr_t* id)
{
    auto found = w.windows.find(xWindow);
    if (found == w.windows.end())
        return false;
    *id = found->second;
    w.gone.insert(xWindow);
    w.goneIds.insert(found->second);
    w.windows.erase(found);
    return true;
}

int OnXError(Display* display, XErrorEvent* error)
{
    Watch& w = W();
    // A request on a window that no longer exists: a missing window or
    // drawable, or an extension's error (GLX, Present) about it.
    const bool noSuchWindow = error->error_code == BadWindow || error->error_code == BadDrawable ||
                              error->error_code >= FirstExtensionError;
    if (noSuchWindow) {
        std::lock_guard<std::mutex> lock(w.mutex);
        uintptr_t id = 0;
        if (MarkGone(w, error->resourceid, &id)) {
            w.destroyed.push_back(id);
            return 0;
        }
        // Once a window of ours is gone, SDL and Mesa fail on its relatives
        // (the root, its GLX drawable) while they wind it down.
        if (!w.gone.empty())
            return 0;
        if (display == w.display && !w.windows.empty()) {
            // Settled after the events are read (ResolveX11Errors).
            if (!w.unattributed) {
                w.unattributed = true;
                w.firstUnattributed = *error;
            }
            return 0;
        }
    }
    return w.previous ? w.previous(display, error) : 0;
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

void WatchX11Window(SDL_Window* window, uintptr_t id)
{
    SDL_SysWMinfo info;
    if (window == nullptr || !X11Info(window, &info))
        return;
    Watch& w = W();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.installed) {
        w.previous = XSetErrorHandler(&OnXError);
        w.installed = true;
        // X events come through as SDL_SYSWMEVENT, DestroyNotify among them.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    w.display = info.info.x11.display;
    w.windows[info.info.x11.window] = id;
}

void ForgetX11Window(uintptr_t id)
{
    Watch& w = W();
    bool gone = false;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        for (auto it = w.windows.begin(); it != w.windows.end();)
            it = it->second == id ? w.windows.erase(it) : std::next(it);
        w.destroyed.erase(std::remove(w.destroyed.begin(), w.destroyed.end(), id), w.destroyed.end());
        gone = w.goneIds.erase(id) != 0;
    }
    // SDL's destruction of a window that no longer exists fails; the error
    // is taken here, while the handler is ours (SDL puts Xlib's back when
    // it quits).
    if (gone)
        XSync(w.display, False);
}

uintptr_t X11WindowDestroyedBy(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify)
        return 0;
    Watch& w = W();
    std::lock_guard<std::mutex> lock(w.mutex);
    uintptr_t id = 0;
    return MarkGone(w, x.xdestroywindow.window, &id) ? id : 0;
}

namespace {

void ResolveX11Errors()
{
    Watch& w = W();
    std::vector<unsigned long> windows;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.unattributed)
            return;
        for (const auto& entry : w.windows)
            windows.push_back(entry.first);
    }
    // A window that no longer exists fails this request, and the handler
    // marks it as gone.
    for (unsigned long window : windows) {
        XWindowAttributes attributes;
        XGetWindowAttributes(w.display, window, &attributes);
    }
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.gone.empty())
        std::fprintf(stderr, "win32: X error %d (request %d.%d, resource 0x%lx) ignored\n",
                     int(w.firstUnattributed.error_code), int(w.firstUnattributed.request_code),
                     int(w.firstUnattributed.minor_code), w.firstUnattributed.resourceid);
    w.unattributed = false;
}

}  // namespace

bool X11WithoutWindowManager()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return false;
    // A connection of its own, before the first window: SDL's is not
    // reachable until then.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool managed = false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &value) == Success) {
            managed = type == XA_WINDOW && format == 32 && count == 1;
            if (value != nullptr)
                XFree(value);
        }
    }
    XCloseDisplay(display);
    return !managed;
}

std::vector<uintptr_t> TakeDestroyedX11Windows()
{
    ResolveX11Errors();
    Watch& w = W();
    std::lock_guard<std::mutex> lock(w.mutex);
    std::vector<uintptr_t> taken;
    taken.swap(w.destroyed);
    return taken;
}

}  // namespace win32layer

#else

namespace win32layer {
void WatchX11Window(SDL_Window*, uintptr_t) {}
void ForgetX11Window(uintptr_t) {}
uintptr_t X11WindowDestroyedBy(const SDL_Event&) { return 0; }
std::vector<uintptr_t> TakeDestroyedX11Windows() { return {}; }
bool X11WithoutWindowManager() { return false; }
}  // namespace win32layer

#endif
