// The message queue: SDL events become window messages, taken off one at a
// time by PeekMessageA and handed to the window procedures.
#include "layer.h"
#include "x11_guard.h"

#include <algorithm>

namespace win32layer {

namespace {

// Turns one SDL window event into posted messages; nothing is sent directly. Events for unknown
// windows or windows already being destroyed are dropped. The window's minimized flag and reported
// size are kept here so later events can be compared with them.
void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    Window* window = WindowOfSdl(event.windowID);
    if (!window || window->destroying)
        return;
    HWND handle = Hwnd(window->id);
    int width = 0;
    int height = 0;
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Both showing and gaining focus post WM_ACTIVATE with WA_ACTIVE, and the high word still
        // carries the minimised flag.
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimized ? 1 : 0), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The high word says whether the window is minimised, as on Windows.
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimized ? 1 : 0), 0);
        break;
    // The reported size drops to 0 while minimised, matching the zero lParam of SIZE_MINIMIZED.
    // The inactive WM_ACTIVATE is posted before the WM_SIZE.
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimized = true;
        window->reportedWidth = 0;
        window->reportedHeight = 0;
        PostToQueue(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        PostToQueue(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->minimized = false;
        // The restored size is read from the window itself rather than from the event, and it
        // becomes the new reported size.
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
        // Only real changes are posted. For example, with 800x600 already reported, an event
        // carrying 800x600 posts nothing.
        if (width == window->reportedWidth && height == window->reportedHeight)
            break;
        window->reportedWidth = width;
        window->reportedHeight = height;
        // The SDL maximized flag decides between SIZE_MAXIMIZED and SIZE_RESTORED.
        PostToQueue(handle, WM_SIZE,
                    (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(width, height));
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (!window->virtualDisplay)
            PostToQueue(handle, WM_MOVE, 0, PointParam(event.data1, event.data2));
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
    // An id of 0 is skipped. A window already being destroyed gets no second WM_CLOSE.
    if (id != 0 && Alive(id) && !S().windows[id].destroying)
        PostToQueue(Hwnd(id), WM_CLOSE, 0, 0);
}

// Routes each SDL event by type; event types not listed here are discarded.
void TranslateEvent(const SDL_Event& event)
{
    State& s = S();
    switch (event.type) {
    case SDL_QUIT:
        // SIGINT / SIGTERM: every window is asked to close.
        for (const auto& entry : s.windows)
            if (!entry.second.destroying)
                PostToQueue(Hwnd(entry.first), WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_SYSWMEVENT:
        // X11WindowDestroyedBy gives the id of a window destroyed from outside, or an id that
        // CloseDestroyedWindow ignores.
        CloseDestroyedWindow(X11WindowDestroyedBy(event));
        break;
    default:
        break;
    }
}

}  // namespace

// One mutex guards the queue. Both are function-local statics, so they exist from their first use.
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

// Stamps the message with the current Milliseconds and appends it at the back. The queue stays in
// posting order, and the lock is held only for the push.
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

// Removes every queued message for the given window and keeps the rest in their order.
void DropQueuedMessages(uintptr_t window)
{
    std::lock_guard<std::mutex> lock(QueueMutex());
    auto& queue = Queue();
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const MSG& msg) { return FromHandle(msg.hwnd) == window; }),
                queue.end());
}

// Applies pending titles first, then drains every pending SDL event into the queue, then closes
// windows found destroyed. Messages are only queued here; none are dispatched.
void PumpEvents()
{
    ApplyPendingTitles();
    SDL_PumpEvents();
    SDL_Event event;
    // Each event is taken off SDL's queue one at a time across the whole event type range.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        TranslateEvent(event);
    for (uintptr_t id : TakeDestroyedX11Windows())
        CloseDestroyedWindow(id);
}

}  // namespace win32layer

using namespace win32layer;

// The peek hook runs even when the call is set to fail. A handle that is neither null, -1 nor a
// known window fails. The queue is served only on the main thread after SDL has started, and
// events are pumped before the first match in posting order is looked for.
BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    const bool fails = CallFails("PeekMessageA");
    if (Hooked())
        RunPeekHook();
    if (fails || msg == nullptr)
        return FALSE;
    // A handle of -1 selects only thread messages, the ones posted with a null hwnd.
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
            // A null window matches every message.
            bool windowMatches = window == nullptr || (window == threadOnly ? it->hwnd == nullptr : it->hwnd == window);
            // A 0,0 filter matches everything. Otherwise the range is inclusive; for example,
            // 0x100 to 0x101 matches WM_KEYDOWN and WM_KEYUP only.
            bool rangeMatches =
                (filterMin == 0 && filterMax == 0) || (it->message >= filterMin && it->message <= filterMax);
            if (windowMatches && rangeMatches) {
                *msg = *it;
                // The message is copied before it is erased, and the loop ends at once, so the
                // invalidated iterator is never used.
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
    // Without PM_REMOVE the message stays queued and key state is left as it was.
    return found ? TRUE : FALSE;
}

// Returns TRUE only for the four key messages and FALSE for everything else.
BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (CallFails("TranslateMessage") || msg == nullptr)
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

// Thread messages, which have a null hwnd, and messages for windows no longer known are not
// dispatched; they return 0.
LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (CallFails("DispatchMessageA") || msg == nullptr || msg->hwnd == nullptr || !WindowOf(msg->hwnd))
        return 0;
    return Send(FromHandle(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

// WM_NCCREATE returns TRUE so creation can go on. Alt+F4 becomes WM_SYSCOMMAND with SC_CLOSE, that
// becomes WM_CLOSE, and WM_CLOSE destroys the window. Each step goes through the window procedure,
// so the program can stop the chain at any step.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CallFails("DefWindowProcA") || !WindowOf(window))
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing with SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            Send(FromHandle(window), WM_CLOSE, 0, 0);
        return 0;
    // Bit 29 of lParam is the context code, which is set when Alt is held.
    case WM_SYSKEYDOWN:
        // Alt+F4.
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            Send(FromHandle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

// A null handle posts a thread message. Any other handle must be in LiveWindows, which is read
// while TitleMutex is held.
BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CallFails("PostMessageA"))
        return FALSE;
    if (handle != nullptr) {
        std::lock_guard<std::mutex> lock(TitleMutex());
        if (!LiveWindows().count(FromHandle(handle)))
            return FALSE;
    }
    PostToQueue(handle, message, wParam, lParam);
    return TRUE;
}
