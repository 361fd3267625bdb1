// Message boxes, failure injection, ticks, priority, cursor, call log and
// window-rectangle arithmetic.
#include "recorder.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// MessageBoxA writes "caption: text" as one line to stderr, with any newline in the text written
// as a space. The record keeps the text unchanged, and the call answers IDOK for MB_OK.
TEST_F(LayerTest, MessageBoxWritesOneLineAndIsRecorded)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "zel_cKernel::Create() : GetDC() failed.", "ERROR", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "two\nlines", "Error", MB_OK), IDOK);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "ERROR: zel_cKernel::Create() : GetDC() failed.\nError: two lines\n");
    std::vector<win32test::MessageBoxRecord> boxes = win32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "zel_cKernel::Create() : GetDC() failed.");
    EXPECT_EQ(boxes[0].type, UINT(MB_OK));
    EXPECT_EQ(boxes[1].text, "two\nlines");
    win32test::ClearMessageBoxes();
    EXPECT_TRUE(win32test::MessageBoxes().empty());
}

// Each injected failure returns the failure value and changes nothing.
struct FailureCase {
    // Serves both as the name of the call to fail and as the case's name in test listings.
    const char* function;
    std::function<bool(HWND window)> callFails;         // true when the call reported failure
    std::function<bool(HWND window)> nothingChanged;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.function; }

class InjectedFailure : public LayerTest, public ::testing::WithParamInterface<FailureCase> {};

// Draining and clearing Seen() before the failure is armed means nothingChanged sees only what the
// failed call did. Clearing the injection must make the same call succeed again.
TEST_P(InjectedFailure, FailsWithoutSideEffectUntilCleared)
{
    const FailureCase& c = GetParam();
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    Drain();
    Seen().clear();
    win32test::FailCall(c.function);
    EXPECT_TRUE(c.callFails(window));
    EXPECT_TRUE(c.nothingChanged(window));
    win32test::FailCall(c.function, false);
    EXPECT_FALSE(c.callFails(window));
}

PIXELFORMATDESCRIPTOR GoodDescriptor()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 32;
    return pfd;
}

WNDCLASSA OtherClass()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Other";
    return windowClass;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, InjectedFailure,
    ::testing::Values(
        FailureCase{"RegisterClassA",
                    [](HWND) {
                        // Unregistering straight away keeps "Other" from staying registered once
                        // the call succeeds after the injection is cleared.
                        WNDCLASSA windowClass = OtherClass();
                        ATOM atom = RegisterClassA(&windowClass);
                        UnregisterClassA("Other", nullptr);
                        return atom == 0;
                    },
                    [](HWND) { return !win32test::IsClassRegistered("Other"); }},
        FailureCase{"CreateWindowExA",
                    [](HWND) {
                        // A successful creation of a "Recorder" window would send messages into
                        // Seen(). After a failure, only the fixture's own window exists and
                        // nothing has been recorded.
                        HWND window = CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                                      nullptr, nullptr);
                        if (window)
                            DestroyWindow(window);
                        return window == nullptr;
                    },
                    [](HWND) { return win32test::WindowCount() == 1 && Seen().empty(); }},
        FailureCase{"ChoosePixelFormat",
                    [](HWND window) {
                        PIXELFORMATDESCRIPTOR pfd = GoodDescriptor();
                        return ChoosePixelFormat(GetDC(window), &pfd) == 0;
                    },
                    [](HWND) { return true; }},
        FailureCase{"SetPixelFormat",
                    [](HWND window) {
                        PIXELFORMATDESCRIPTOR pfd = GoodDescriptor();
                        // If the failed call set no pixel format, context creation on the DC must
                        // fail. nothingChanged uses this to detect that no format was set.
                        return !SetPixelFormat(GetDC(window), 1, &pfd);
                    },
                    [](HWND window) { return wglCreateContext(GetDC(window)) == nullptr; }},
        FailureCase{"ShowWindow", [](HWND window) {
                        // Success is judged by visibility, not by ShowWindow's return value, which
                        // reports the previous state.
                        ShowWindow(window, SW_SHOW);
                        return !win32test::IsWindowShown(window);
                    },
                    [](HWND window) { return !win32test::IsWindowShown(window) && Seen().empty(); }},
        FailureCase{"DestroyWindow",
                    [](HWND window) {
                        // A failed destroy must leave the window alive and send no WM_DESTROY or
                        // WM_NCDESTROY.
                        BOOL destroyed = DestroyWindow(window);
                        return !destroyed;
                    },
                    [](HWND window) { return win32test::IsWindowAlive(window) && Seen().empty(); }},
        FailureCase{"ChangeDisplaySettingsA",
                    [](HWND) {
                        DEVMODEA mode{};
                        mode.dmSize = sizeof(mode);
                        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
                        mode.dmPelsWidth = 640;
                        mode.dmPelsHeight = 480;
                        mode.dmBitsPerPel = 32;
                        LONG result = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
                        // The display is restored straight away, whether or not the change took,
                        // so a successful call leaves no virtual display behind.
                        ChangeDisplaySettingsA(nullptr, 0);
                        return result != DISP_CHANGE_SUCCESSFUL;
                    },
                    [](HWND) { return !win32test::VirtualDisplay(nullptr, nullptr); }},
        FailureCase{"GetDC", [](HWND window) { return GetDC(window) == nullptr; }, [](HWND) { return true; }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.function); });

// Each failed context call changes nothing: no context is created, none is made current and none
// is deleted.
TEST_F(LayerTest, FailedContextCallsLeaveNoContext)
{
    HWND window = Create();
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = GoodDescriptor();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    win32test::FailCall("wglCreateContext");
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_EQ(win32test::ContextCount(), 0u);
    win32test::ClearFailures();
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    win32test::FailCall("wglMakeCurrent");
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_EQ(win32test::CurrentContext(), nullptr);
    win32test::FailCall("wglDeleteContext");
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(win32test::ContextCount(), 1u);
}

TEST_F(LayerTest, ManualTicksMoveOnlyWhenTold)
{
    // Manual ticks start at the given value and stay there until AdvanceTicks or SetTicks moves
    // them.
    win32test::UseManualTicks(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    win32test::AdvanceTicks(16);
    EXPECT_EQ(GetTickCount(), 1016u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, and keeping the low 32 bits leaves 0x10.
    win32test::SetTicks(0xFFFFFFF0u);
    win32test::AdvanceTicks(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);  // wraps like the real 32-bit count
    win32test::UseRealTicks();
    DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    DWORD elapsed = GetTickCount() - before;
    // Real ticks are checked loosely. A 30 ms sleep must show at least 25 ms and well under 5 s,
    // which allows for tick granularity and a slow machine.
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(LayerTest, PriorityClassIsRecordedAndLogged)
{
    win32test::ClearCallLog();
    EXPECT_EQ(win32test::PriorityClass(), DWORD(NORMAL_PRIORITY_CLASS));
    // GetCurrentProcess is logged each time it is evaluated. That is why the log has it before the
    // first two SetPriorityClass entries but not before the one called with nullptr.
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS));
    EXPECT_EQ(win32test::PriorityClass(), DWORD(HIGH_PRIORITY_CLASS));
    // An unknown class value and a null process are both refused, and the recorded class stays
    // HIGH. Refused calls are still logged with the class in decimal: 128 is HIGH_PRIORITY_CLASS,
    // 4660 is 0x1234 and 32 is NORMAL_PRIORITY_CLASS.
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x1234));
    EXPECT_FALSE(SetPriorityClass(nullptr, NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(win32test::PriorityClass(), DWORD(HIGH_PRIORITY_CLASS));
    std::vector<std::string> log = win32test::CallLog();
    std::vector<std::string> expected{"GetCurrentProcess", "SetPriorityClass(128)", "GetCurrentProcess",
                                      "SetPriorityClass(4660)", "SetPriorityClass(32)"};
    EXPECT_EQ(log, expected);
}

TEST_F(LayerTest, CallLogKeepsTheOrderOfCalls)
{
    HWND window = Create();
    HDC dc = GetDC(window);
    ShowWindow(window, SW_SHOW);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    UnregisterClassA("Recorder", GetModuleHandleA(nullptr));
    std::vector<std::string> log = win32test::CallLog();
    std::vector<std::string> wanted{"CreateWindowExA", "GetDC",           "ShowWindow",      "ReleaseDC",
                                    "DestroyWindow",   "GetModuleHandleA", "UnregisterClassA"};
    // Other calls (GetModuleHandleA of the helper, DefWindowProcA) may come between.
    auto at = log.begin();
    // Each name is searched for starting just after the previous match. The wanted calls must
    // therefore appear in this order, with other calls allowed between them.
    for (const std::string& name : wanted) {
        at = std::find(at, log.end(), name);
        ASSERT_NE(at, log.end()) << name << " missing or out of order";
        ++at;
    }
    win32test::ClearCallLog();
    EXPECT_TRUE(win32test::CallLog().empty());
}

TEST_F(LayerTest, RecordingStopsWithoutStoppingFailureInjection)
{
    HWND window = Create();
    win32test::ClearCallLog();
    GetTickCount();
    // With recording off, GetTickCount, MessageBoxA and SetWindowTextA leave nothing in the log,
    // the box list or the title list. The box still reaches stderr, and the title made on the main
    // thread is still applied. Failure injection keeps working, and once recording resumes the
    // failing GetDC is logged.
    win32test::RecordCalls(false);
    GetTickCount();
    testing::internal::CaptureStderr();
    MessageBoxA(window, "not recorded", "Error", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: not recorded\n");
    SetWindowTextA(window, "not recorded");
    win32test::FailCall("GetDC");
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(win32test::CallLog(), std::vector<std::string>{"GetTickCount"});
    EXPECT_TRUE(win32test::MessageBoxes().empty());
    EXPECT_TRUE(win32test::Titles().empty());
    EXPECT_EQ(win32test::AppliedTitle(window), "not recorded");
    win32test::RecordCalls(true);
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(win32test::CallLog(), (std::vector<std::string>{"GetTickCount", "GetDC"}));
}

// Each hook sets the flag that every call checks; with none left it is clear.
TEST_F(LayerTest, HooksAreSetOnlyWhileATestUsesOne)
{
    // SetUp's reset turns recording on, so recording is turned off first to start with no hook
    // set.
    win32test::RecordCalls(false);
    EXPECT_FALSE(win32test::HooksSet());
    struct Hook {
        const char* name;
        std::function<void()> set;
        std::function<void()> clear;
    };
    const Hook hooks[] = {
        {"recording", [] { win32test::RecordCalls(true); }, [] { win32test::RecordCalls(false); }},
        {"one failure", [] { win32test::FailCall("GetDC"); }, [] { win32test::FailCall("GetDC", false); }},
        {"all failures", [] { win32test::FailCall("GetDC"); }, [] { win32test::ClearFailures(); }},
        {"manual ticks", [] { win32test::UseManualTicks(5); }, [] { win32test::UseRealTicks(); }},
        {"peek hook", [] { win32test::SetPeekHook([] {}); }, [] { win32test::SetPeekHook(nullptr); }},
    };
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(hook.name);
        hook.set();
        EXPECT_TRUE(win32test::HooksSet());
        hook.clear();
        EXPECT_FALSE(win32test::HooksSet());
    }
    // Clearing one hook leaves another in force.
    win32test::FailCall("GetDC");
    win32test::UseManualTicks(5);
    // Clearing the only failure leaves manual ticks in force, and GetTickCount still reads the
    // manual value.
    win32test::FailCall("GetDC", false);
    EXPECT_TRUE(win32test::HooksSet());
    EXPECT_EQ(GetTickCount(), 5u);
    win32test::UseRealTicks();
    EXPECT_FALSE(win32test::HooksSet());
    win32test::Reset();
    EXPECT_TRUE(win32test::HooksSet());  // a reset starts recording
}

TEST_F(LayerTest, CursorKeepsTheDisplayCounter)
{
    // ShowCursor returns the new display counter, which starts at 0 in each test and moves by one
    // per call.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(win32test::CursorCounter(), 0);
}

TEST_F(LayerTest, ResourcesAndModuleAreDummies)
{
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    // Only the null name yields a module handle.
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetCurrentProcess(), nullptr);
}

struct RectCase {
    const char* name;
    DWORD style;
    RECT expected;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class AdjustRect : public LayerTest, public ::testing::WithParamInterface<RectCase> {};

// The rectangle from (192, 144) to (832, 624) is 640x480. Each style grows it by its own frame.
TEST_P(AdjustRect, AddsTheFrame)
{
    RECT rect{192, 144, 832, 624};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, GetParam().style, FALSE, WS_EX_APPWINDOW));
    EXPECT_EQ(rect.left, GetParam().expected.left);
    EXPECT_EQ(rect.top, GetParam().expected.top);
    EXPECT_EQ(rect.right, GetParam().expected.right);
    EXPECT_EQ(rect.bottom, GetParam().expected.bottom);
}

// Popup adds no frame. Overlapped adds 8 on the left, right and bottom and 31 on top: 192-8=184,
// 144-31=113, 832+8=840, 624+8=632. Caption-only adds 3 on each side and 26 on top: 189, 118, 835,
// 627.
INSTANTIATE_TEST_SUITE_P(
    Styles, AdjustRect,
    ::testing::Values(RectCase{"Popup", WS_POPUP, {192, 144, 832, 624}},
                      RectCase{"Overlapped", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, {184, 113, 840, 632}},
                      RectCase{"CaptionOnly", WS_CAPTION, {189, 118, 835, 627}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST_F(LayerTest, WindowedPositionIsTheClientCorner)
{
    // Creating at the adjusted Overlapped position puts the client corner at 184+8=192 and
    // 113+31=144, the corner AdjustRect started from.
    HWND window = CreateWindowExA(0, "Recorder", "", WS_OVERLAPPEDWINDOW, 184, 113, 656, 519, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    POINT corner{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &corner));
    EXPECT_EQ(corner.x, 192);
    EXPECT_EQ(corner.y, 144);
}

}  // namespace
