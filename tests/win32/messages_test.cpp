// Window messages: the ones sent during calls, the queue, and the mapping of
// SDL events.
#include "recorder.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace {

using Messages = std::vector<UINT>;

// Create's default window is 656x519. Taking off the frame gives a client area 656 - 2*8 = 640
// wide and 519 - 31 - 8 = 480 high.
TEST_F(LayerTest, CreateWindowSendsCreationMessagesBeforeReturning)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SeenMessages(), (Messages{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    for (const Received& r : Seen())
        EXPECT_EQ(r.window, window);
    // Client area = window rectangle less the frame (8 border, 31 top).
    EXPECT_EQ(Seen()[2].wParam, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(Seen()[2].lParam), 640);
    EXPECT_EQ(HIWORD(Seen()[2].lParam), 480);
    // WM_MOVE carries the client corner on screen: x is 10 + 8 = 18 and y is 20 + 31 = 51.
    EXPECT_EQ(LOWORD(Seen()[3].lParam), 18);
    EXPECT_EQ(HIWORD(Seen()[3].lParam), 51);
    // Without WS_VISIBLE, creation sends no show messages and the window stays hidden.
    EXPECT_FALSE(win32test::IsWindowShown(window));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

// Keeps lpCreateParams from WM_CREATE in a function-local static and returns it when called
// directly with WM_NULL. The static is shared by every window of this class, so the last WM_CREATE
// wins.
LRESULT CALLBACK CreateParamProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static void* seenParam = nullptr;
    if (message == WM_CREATE)
        seenParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    if (message == WM_NULL)
        return reinterpret_cast<LRESULT>(seenParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(LayerTest, CreationDataReachesWmCreate)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = CreateParamProc;
    windowClass.lpszClassName = "CreateParam";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    int creationData = 7;
    HWND window = CreateWindowExA(0, "CreateParam", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  &creationData);
    ASSERT_NE(window, nullptr);
    // Calling the procedure directly, not through the layer, reads the pointer back. It must equal
    // the address passed as CreateWindowExA's last argument.
    EXPECT_EQ(CreateParamProc(window, WM_NULL, 0, 0), reinterpret_cast<LRESULT>(&creationData));
}

// Describes one way to abort creation: whether the recorder answers WM_NCCREATE itself, what
// WM_CREATE returns, and the messages expected before CreateWindowExA gives up.
struct AbortCase {
    const char* name;
    bool ncCreateFails;
    LRESULT createResult;
    Messages expected;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class CreationAbort : public LayerTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(CreationAbort, LeavesNoWindow)
{
    const AbortCase& c = GetParam();
    // g_ncCreateResult is set to FALSE for both cases. It only counts when g_useDefaultNcCreate is
    // false, so the CreateMinusOne case still gets the default answer to WM_NCCREATE.
    g_useDefaultNcCreate = !c.ncCreateFails;
    g_ncCreateResult = FALSE;
    g_createResult = c.createResult;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(SeenMessages(), c.expected);
    // An aborted creation must leave no window behind. Unregistering "Recorder" can then succeed,
    // because unregistration fails while a window of the class exists.
    EXPECT_EQ(win32test::WindowCount(), 0u);
    EXPECT_TRUE(UnregisterClassA("Recorder", nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CreationAbort,
    ::testing::Values(AbortCase{"NcCreateFalse", true, 0, {WM_NCCREATE, WM_NCDESTROY}},
                      AbortCase{"CreateMinusOne", false, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST_F(LayerTest, VisibleStyleShowsDuringCreation)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // With WS_VISIBLE, creation itself shows, activates and focuses the window, after the size and
    // move messages.
    EXPECT_EQ(SeenMessages(),
              (Messages{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_TRUE(win32test::IsWindowShown(window));
}

TEST_F(LayerTest, ShowWindowActivatesAndFocusesOnce)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    Seen().clear();
    // ShowWindow returns the previous visibility. It returns FALSE here, because the window was
    // created hidden, and TRUE on the second call.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // was hidden
    ASSERT_EQ(SeenMessages(), (Messages{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
    // A wParam of TRUE in WM_SHOWWINDOW means shown. The high word of WM_ACTIVATE's wParam is the
    // minimised flag, which is zero for a normal window.
    EXPECT_EQ(Seen()[0].wParam, WPARAM(TRUE));
    EXPECT_EQ(LOWORD(Seen()[1].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(Seen()[1].wParam), 0);
    Seen().clear();
    // Already shown, active and focused: nothing more is sent.
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(SetFocus(window), window);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(LayerTest, DestroyWindowSendsDestroyMessagesAndDropsQueuedOnes)
{
    HWND window = Create();
    HWND other = Create();
    ASSERT_NE(window, nullptr);
    Drain();
    // Posts to the two windows are interleaved. The test can then check that destroying one
    // removes only its own messages and keeps the other's.
    ASSERT_TRUE(PostMessageA(window, WM_NULL, 1, 0));
    ASSERT_TRUE(PostMessageA(other, WM_NULL, 2, 0));
    ASSERT_TRUE(PostMessageA(window, WM_NULL, 3, 0));
    Seen().clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(SeenMessages(), (Messages{WM_DESTROY, WM_NCDESTROY}));
    std::vector<MSG> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].hwnd, other);
    EXPECT_EQ(left[0].wParam, 2u);
    // A second destroy fails because the handle is now stale.
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(LayerTest, StaleHandlesFailWithoutCallingTheProcedure)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(DestroyWindow(window));
    // A handle value the layer never issued. It is checked next to a destroyed handle, so both
    // kinds of invalid handle are covered.
    HWND never = reinterpret_cast<HWND>(uintptr_t(0x7fff0000));
    Seen().clear();
    for (HWND stale : {window, never}) {
        // The out-parameters start with known values, so the test can see that failing calls leave
        // them untouched, as the point.x check shows.
        RECT rect{1, 2, 3, 4};
        POINT point{5, 6};
        MSG msg{stale, WM_CLOSE, 0, 0, 0, {0, 0}};
        EXPECT_FALSE(GetClientRect(stale, &rect));
        EXPECT_FALSE(ClientToScreen(stale, &point));
        EXPECT_EQ(point.x, 5);
        EXPECT_EQ(GetDC(stale), nullptr);
        // The DC was obtained while the window was alive, and releasing it against a stale handle
        // still fails.
        EXPECT_EQ(ReleaseDC(stale, dc), 0);
        EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
        EXPECT_FALSE(SetForegroundWindow(stale));
        EXPECT_EQ(SetFocus(stale), nullptr);
        EXPECT_FALSE(PostMessageA(stale, WM_NULL, 0, 0));
        EXPECT_FALSE(SetWindowTextA(stale, "title"));
        // Dispatching a message whose hwnd is stale returns 0 without running RecordingProc. The
        // empty Seen() below confirms this for every call in the loop.
        EXPECT_EQ(DispatchMessageA(&msg), 0);
        EXPECT_EQ(DefWindowProcA(stale, WM_CLOSE, 0, 0), 0);
        EXPECT_FALSE(DestroyWindow(stale));
        EXPECT_FALSE(PeekMessageA(&msg, stale, 0, 0, PM_REMOVE));
    }
    // The DC outlives its window, and pixel-format calls on it fail.
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(win32test::Titles().empty());
}

TEST_F(LayerTest, QueueIsFifoAndGivesOneMessagePerPeek)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    Drain();
    for (WPARAM i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_NULL, i, 0));
    // A windowless WM_QUIT joins the same queue behind the three WM_NULL posts instead of jumping
    // ahead of them.
    ASSERT_TRUE(PostMessageA(nullptr, WM_QUIT, 9, 0));
    MSG msg{};
    // PM_NOREMOVE shows the head without taking it, so the loop below still starts at wParam 1.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    for (WPARAM i = 1; i <= 3; ++i) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.wParam, i);
    }
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Dispatching calls the class procedure once.
    ASSERT_TRUE(PostMessageA(window, WM_NULL, 4, 0));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    Seen().clear();
    // Dispatching calls RecordingProc exactly once, with the posted parameters.
    DispatchMessageA(&msg);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].wParam, 4u);
}

TEST_F(LayerTest, PeekFiltersByWindowAndRange)
{
    HWND first = Create();
    HWND second = Create();
    Drain();
    PostMessageA(first, WM_NULL, 1, 0);
    PostMessageA(second, WM_CLOSE, 2, 0);
    PostMessageA(first, WM_SIZE, 3, 0);
    MSG msg{};
    // Filtering by window skips first's WM_NULL at the head and takes second's WM_CLOSE, which has
    // wParam 2.
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // The WM_SIZE..WM_SIZE range skips the WM_NULL still at the head. The unfiltered peek then
    // gets that WM_NULL, so a filtered removal leaves the other messages in their order.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_SIZE, WM_SIZE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

// Injected events and the messages they become.
struct EventCase {
    const char* name;
    void (*inject)(HWND window);
    std::vector<MSG> expected;  // hwnd is filled in by the test
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventMapping : public LayerTest, public ::testing::WithParamInterface<EventCase> {};

// Each injected event must become exactly the expected messages, one per peek, each addressed to
// the window, with nothing left over. The show messages are drained first so they don't count. An
// empty list, as with a resize to the current 640x480, means the event must post nothing.
TEST_P(EventMapping, BecomesMessagesOnePerPeek)
{
    const EventCase& c = GetParam();
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    Drain();
    c.inject(window);
    for (const MSG& expected : c.expected) {
        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "missing message " << expected.message;
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.message, expected.message);
        EXPECT_EQ(msg.wParam, expected.wParam) << "message " << expected.message;
        EXPECT_EQ(msg.lParam, expected.lParam) << "message " << expected.message;
    }
    MSG extra{};
    EXPECT_FALSE(PeekMessageA(&extra, nullptr, 0, 0, PM_REMOVE)) << "unexpected message " << extra.message;
}

// Builds an expected message. hwnd stays null because the test compares against the created window
// instead.
MSG M(UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{nullptr, message, wParam, lParam, 0, {0, 0}};
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventMapping,
    ::testing::Values(
        EventCase{"Minimize", [](HWND w) { win32test::InjectMinimize(w); },
                  {M(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0), M(WM_SIZE, SIZE_MINIMIZED, 0)}},
        EventCase{"MinimizeThenRestore",
                  [](HWND w) {
                      // Minimising posts an inactive WM_ACTIVATE with the minimised flag in the
                      // high word, then SIZE_MINIMIZED with a zero size. Restoring posts an active
                      // WM_ACTIVATE and the 640x480 client size again.
                      win32test::InjectMinimize(w);
                      win32test::InjectRestore(w);
                  },
                  {M(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0), M(WM_SIZE, SIZE_MINIMIZED, 0),
                   M(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0), M(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480))}},
        EventCase{"Close", [](HWND w) { win32test::InjectClose(w); }, {M(WM_CLOSE, 0, 0)}},
        EventCase{"Resize", [](HWND w) { win32test::InjectResize(w, 800, 600); },
                  {M(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600))}},
        EventCase{"ResizeToTheSameSize", [](HWND w) { win32test::InjectResize(w, 640, 480); }, {}},
        EventCase{"FocusLost", [](HWND w) { win32test::InjectFocus(w, false); },
                  {M(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0)}},
        // Focus lost by a minimised window still says minimised.
        EventCase{"MinimizeThenFocusLost",
                  [](HWND w) {
                      // The minimise has already posted WA_INACTIVE, yet the focus loss still
                      // posts its own WM_ACTIVATE instead of being dropped as a repeat.
                      win32test::InjectMinimize(w);
                      win32test::InjectFocus(w, false);
                  },
                  {M(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0), M(WM_SIZE, SIZE_MINIMIZED, 0),
                   M(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0)}},
        EventCase{"FocusGained", [](HWND w) { win32test::InjectFocus(w, true); },
                  {M(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0)}},
        EventCase{"Quit", [](HWND) { win32test::InjectQuit(); }, {M(WM_CLOSE, 0, 0)}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Minimising shrinks the client rectangle to zero, and restoring brings back 640x480.
TEST_F(LayerTest, ClientAreaOfMinimisedWindowIsEmptyUntilRestored)
{
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    Drain();
    win32test::InjectMinimize(window);
    Drain();
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 0);
    win32test::InjectRestore(window);
    Drain();
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

// The close event only posts WM_CLOSE. The window is destroyed when the default procedure handles
// the dispatched WM_CLOSE, within the one DispatchMessageA call.
TEST_F(LayerTest, CloseDispatchedToDefaultProcedureDestroysTheWindow)
{
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    Drain();
    win32test::InjectClose(window);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    Seen().clear();
    DispatchMessageA(&msg);
    EXPECT_EQ(SeenMessages(), (Messages{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(win32test::IsWindowAlive(window));
}

// One quit event posts a WM_CLOSE to each of the two live windows. The order between the two is
// not checked.
TEST_F(LayerTest, QuitAsksEveryWindowToClose)
{
    HWND first = Create();
    HWND second = Create();
    Drain();
    win32test::InjectQuit();
    std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, UINT(WM_CLOSE));
    EXPECT_EQ(messages[1].message, UINT(WM_CLOSE));
    EXPECT_NE(messages[0].hwnd, messages[1].hwnd);
    for (const MSG& msg : messages)
        EXPECT_TRUE(msg.hwnd == first || msg.hwnd == second);
}

TEST_F(LayerTest, RealSignalsArriveAsClose)
{
    // Ctrl+C and a polite kill reach the program as a close request, not as
    // the default action that would end the process on the spot.
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // Each signal is raised in-process with std::raise. The queue is drained before each one, so
    // the single WM_CLOSE counted belongs to that signal.
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        Drain();
        ASSERT_EQ(std::raise(signalNumber), 0);
        std::vector<MSG> messages = Drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, UINT(WM_CLOSE));
        EXPECT_EQ(messages[0].hwnd, window);
    }
}

class KeyMapping : public LayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeyMapping, DownAndUpArriveWithTheVirtualKey)
{
    int key = GetParam();
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    Drain();
    // Down and up are both injected before any peek, so the queue holds the pair in that order.
    win32test::InjectKey(key, true);
    win32test::InjectKey(key, false);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, WPARAM(key));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_KEYUP));
    EXPECT_EQ(msg.wParam, WPARAM(key));
    // Bit 31 of lParam is the key's transition state, which is set on a key-up.
    EXPECT_NE(msg.lParam & static_cast<LPARAM>(0x80000000u), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMapping,
                         ::testing::Values(VK_ESCAPE, 'A', 'M', 'Z', '0', '7', '9', VK_SPACE, VK_RETURN, VK_BACK,
                                           VK_TAB, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_SHIFT, VK_CONTROL, VK_F1,
                                           VK_F1 + 5, VK_F1 + 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Builds readable test names. Letters and digits become "KeyA" or
                             // "Key7", function keys become "F1" to "F12" (VK_F1 + 5 gives "F6"),
                             // named keys get their word, and anything else becomes "VK" plus the
                             // decimal code.
                             const int key = info.param;
                             if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
                                 return std::string("Key") + char(key);
                             if (key >= VK_F1 && key <= VK_F1 + 11) return "F" + std::to_string(key - VK_F1 + 1);
                             switch (key) {
                             case VK_ESCAPE: return std::string("Escape");
                             case VK_SPACE: return std::string("Space");
                             case VK_RETURN: return std::string("Return");
                             case VK_BACK: return std::string("Backspace");
                             case VK_TAB: return std::string("Tab");
                             case VK_LEFT: return std::string("Left");
                             case VK_UP: return std::string("Up");
                             case VK_RIGHT: return std::string("Right");
                             case VK_DOWN: return std::string("Down");
                             case VK_SHIFT: return std::string("Shift");
                             case VK_CONTROL: return std::string("Control");
                             default: return "VK" + std::to_string(key);
                             }
                         });

TEST_F(LayerTest, TappedEscapeIsSeenAfterTheKeyDownIsRemoved)
{
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    Drain();
    // Down and up both arrive before the loop looks.
    win32test::InjectKey(VK_ESCAPE, true);
    win32test::InjectKey(VK_ESCAPE, false);
    // Key state follows messages as they are removed, not events as they are injected. After both
    // the down and the up are queued, Escape still reads up. It reads down once the WM_KEYDOWN is
    // removed and up again once the WM_KEYUP is removed, so a loop that checks GetKeyState after
    // taking the key-down sees the tap.
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);  // not removed yet
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_NE(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    // Keys that were never injected stay up.
    EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
}

TEST_F(LayerTest, AltF4ClosesThroughTheDefaultProcedure)
{
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    Drain();
    // Alt is held and F4 pressed, and each becomes a WM_SYSKEYDOWN with its own virtual key.
    win32test::InjectKey(VK_MENU, true);
    win32test::InjectKey(VK_F4, true);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(msg.wParam, WPARAM(VK_MENU));
    // Dispatching Alt's key-down alone leaves the window alive.
    DispatchMessageA(&msg);
    EXPECT_TRUE(win32test::IsWindowAlive(window));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(msg.wParam, WPARAM(VK_F4));
    Seen().clear();
    DispatchMessageA(&msg);
    // Inside the one DispatchMessageA call, the default procedure turns F4's WM_SYSKEYDOWN into
    // WM_SYSCOMMAND. It then sends WM_CLOSE, and handling that destroys the window.
    EXPECT_EQ(SeenMessages(), (Messages{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(win32test::IsWindowAlive(window));
}

struct ClassCase {
    const char* name;
    WNDPROC proc;
    const char* className;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class RefusedClass : public LayerTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(RefusedClass, IsNotRegistered)
{
    const ClassCase& c = GetParam();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = c.proc;
    windowClass.lpszClassName = c.className;
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
}

// "RECORDER" is refused because class names compare without regard to case and SetUp has already
// registered "Recorder".
INSTANTIATE_TEST_SUITE_P(Classes, RefusedClass,
                         ::testing::Values(ClassCase{"NoProcedure", nullptr, "Other"},
                                           ClassCase{"NoName", RecordingProc, nullptr},
                                           ClassCase{"EmptyName", RecordingProc, ""},
                                           ClassCase{"SameNameOtherCase", RecordingProc, "RECORDER"}),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST_F(LayerTest, ClassesLiveUntilTheirLastWindowGoes)
{
    // A null class is refused. Creating a window of an unknown class, or unregistering one, also
    // fails.
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_EQ(CreateWindowExA(0, "Unknown", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_FALSE(UnregisterClassA("Unknown", nullptr));
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // Unregistration matches names without regard to case, and it fails while a window of the
    // class exists.
    EXPECT_FALSE(UnregisterClassA("recorder", nullptr));  // a window of it exists
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("recorder", nullptr));
    EXPECT_FALSE(win32test::IsClassRegistered("Recorder"));
    // With the class gone, Create fails. Registering the class again at the end puts it back in
    // place.
    EXPECT_EQ(Create(), nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Recorder";
    EXPECT_NE(RegisterClassA(&windowClass), 0);
}

TEST_F(LayerTest, TitleFromAnotherThreadIsAppliedByTheMainThreadsPump)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    Drain();
    BOOL result = FALSE;
    // The thread is joined before the checks, so result holds what its call returned. A title set
    // off the main thread is recorded and reported as success at once, but reaches the window only
    // at the main thread's next peek.
    std::thread sound([&] { result = SetWindowTextA(window, "sync_buffer = 3 : 12000 ms"); });
    sound.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(win32test::Titles(), std::vector<std::string>{"sync_buffer = 3 : 12000 ms"});
    // "test" is the title Create gives every window.
    EXPECT_EQ(win32test::AppliedTitle(window), "test");  // not applied off the main thread
    MSG msg{};
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(win32test::AppliedTitle(window), "sync_buffer = 3 : 12000 ms");

    // The main thread's own call applies at once, and wins over an older one.
    std::thread older([&] { SetWindowTextA(window, "older"); });
    older.join();
    EXPECT_TRUE(SetWindowTextA(window, "newer"));
    EXPECT_EQ(win32test::AppliedTitle(window), "newer");
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(win32test::AppliedTitle(window), "newer");
}

// A thread keeps setting the title while the main thread pumps, destroys the window and pumps
// again. The test passes if nothing crashes and a later call on the gone handle fails.
TEST_F(LayerTest, TitlesFromAThreadWhileTheWindowGoesNeverCrash)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    std::atomic<bool> stop{false};
    std::thread sound([&] {
        while (!stop)
            SetWindowTextA(window, "sync");
    });
    MSG msg{};
    for (int i = 0; i < 50; ++i)
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    DestroyWindow(window);
    for (int i = 0; i < 50; ++i)
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    // The thread is stopped only after the second round of pumping, so the pump also meets title
    // requests for a window that is already gone.
    stop = true;
    sound.join();
    EXPECT_FALSE(SetWindowTextA(window, "late"));
}

}  // namespace
