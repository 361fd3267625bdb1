// The display kernel on a real Mesa context through the Windows layer
// (SDL offscreen driver).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <string>
#include <vector>

#include <win32/testing.h>

#include "zel_kernel.h"

namespace {

// Counts the overridable operations the base class calls through the table.
class CountingKernel : public zel_cKernel {
public:
    // Each call to Render is counted here and then passed on to the base Render, so the kernel
    // draws exactly as it would without this class.
    int renders = 0;
    // Every (w, h) passed to OnResize is kept in the order it arrived. Tests clear the list after
    // working off creation's messages, so later checks see only the injected events.
    std::vector<std::pair<int, int>> resizes;
    // This is the answer OnClose gives. Setting it to false makes the kernel refuse a close
    // request, which the close test uses before allowing it.
    bool allowClose = true;
    void Render() override
    {
        ++renders;
        zel_cKernel::Render();
    }
    // Passes the size on to the base, so the viewport is still updated. The restore test checks a
    // 640 x 480 viewport after the recorded resize.
    bool OnResize(int32_t w, int32_t h) override
    {
        resizes.emplace_back(w, h);
        return zel_cKernel::OnResize(w, h);
    }
    // The base OnClose is not called, so whether a close goes ahead depends only on allowClose.
    bool OnClose() override { return allowClose; }
};

// The layer is reset before and after each test, so its call log, message boxes, injected
// failures, desktop size and priority class never carry over from one test to the next.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { win32test::Reset(); }
    void TearDown() override { win32test::Reset(); }

    // Collects the texts of message boxes whose caption matches exactly, in the order they were
    // shown, and requires every box, whatever its caption, to be MB_OK. "ERROR" (Create failures)
    // and "Error" (tear-down failures) are separate lists.
    static std::vector<std::string> Texts(const char* caption)
    {
        std::vector<std::string> out;
        for (const auto& box : win32test::MessageBoxes()) {
            EXPECT_EQ(box.type, UINT(MB_OK));
            if (box.caption == caption) out.push_back(box.text);
        }
        return out;
    }
    // Probes by registering a class under the kernel's class name: RegisterClassA returns 0 when
    // that name is already taken, which is read as registered. If the probe succeeds, it is
    // unregistered again so the check leaves nothing behind.
    static bool ClassRegistered()
    {
        WNDCLASSA probe = {};
        probe.lpfnWndProc = &DefWindowProcA;
        probe.lpszClassName = "zel_cKernel";
        if (RegisterClassA(&probe) == 0) return true;
        UnregisterClassA("zel_cKernel", GetModuleHandleA(nullptr));
        return false;
    }
};

TEST_F(DisplayTest, FullscreenCreateSetsTheDefaultsAndTheProjection)
{
    CountingKernel kernel;
    // A bit depth of 32 gives a fullscreen display and -1 a windowed one, as the other tests show.
    // Position -1, -1 asks for the default placement.
    ASSERT_TRUE(kernel.Create("Marble Orchestra", 640, 480, -1, -1, 32));
    // The set-up calls, in order.
    const std::vector<std::string> setUp = {"AdjustWindowRectEx", "RegisterClassA", "ChangeDisplaySettingsA",
                                            "CreateWindowExA", "GetDC", "ChoosePixelFormat", "SetPixelFormat",
                                            "wglCreateContext", "wglMakeCurrent", "ShowWindow",
                                            "SetForegroundWindow", "SetFocus"};
    // Only the set-up calls are kept from the log, so unrelated calls in between do not matter.
    // Comparing the result with setUp then checks that each call ran once and that they ran in
    // this order.
    std::vector<std::string> calls;
    for (const std::string& call : win32test::CallLog()) {
        if (std::find(setUp.begin(), setUp.end(), call) != setUp.end()) calls.push_back(call);
    }
    EXPECT_EQ(calls, setUp);
    EXPECT_TRUE(kernel.Created);
    EXPECT_TRUE(kernel.Fullscreen);
    EXPECT_TRUE(kernel.Active);
    EXPECT_TRUE(Texts("ERROR").empty());
    // While the kernel is active the process runs at high priority. The minimise test shows it
    // drops to normal.
    EXPECT_EQ(win32test::PriorityClass(), DWORD(HIGH_PRIORITY_CLASS));

    // The virtual display: everything says 640 x 480.
    EXPECT_EQ(kernel.GetWidth(), 640u);
    EXPECT_EQ(kernel.GetHeight(), 480u);
    EXPECT_EQ(kernel.GetX(), 0);
    EXPECT_EQ(kernel.GetY(), 0);
    // The display mode was switched to the requested 640 x 480, so the system screen width reads
    // 640.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_TRUE(kernel.resizes.empty());  // WM_SIZE came before the context

    struct Flag {
        GLenum cap;
        bool on;
    };
    // Each entry pairs a capability with whether Create must leave it enabled. The hex value in
    // the failure message names the capability that was wrong.
    for (Flag f : {Flag{GL_DEPTH_TEST, true}, Flag{GL_BLEND, true}, Flag{GL_TEXTURE_2D, true},
                   Flag{GL_LIGHTING, false}, Flag{GL_CULL_FACE, false}}) {
        EXPECT_EQ(glIsEnabled(f.cap) == GL_TRUE, f.on) << std::hex << f.cap;
    }
    struct IntState {
        GLenum name;
        GLint value;
    };
    // v starts at -1, so a query that writes nothing fails the comparison instead of passing by
    // chance.
    for (IntState s : {IntState{GL_SHADE_MODEL, GL_SMOOTH}, IntState{GL_DEPTH_FUNC, GL_LEQUAL},
                       IntState{GL_BLEND_SRC, GL_SRC_ALPHA}, IntState{GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                       IntState{GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST}, IntState{GL_UNPACK_ALIGNMENT, 1},
                       IntState{GL_PACK_ALIGNMENT, 1}, IntState{GL_MATRIX_MODE, GL_MODELVIEW}}) {
        GLint v = -1;
        glGetIntegerv(s.name, &v);
        EXPECT_EQ(v, s.value) << std::hex << s.name;
    }
    GLfloat clear[4], depthRange[2], clearDepth;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    // Clear colour components are clamped to [0, 1], so a zero sum means all four are zero: black
    // with zero alpha.
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    EXPECT_EQ(depthRange[0], 0.0f);
    EXPECT_EQ(depthRange[1], 1.0f);
    EXPECT_EQ(clearDepth, 1.0f);

    // Projection: gluPerspective(60, 4/3, 0.1f, 10000); modelview identity.
    GLdouble expected[16], projection[16], modelview[16];
    // The expected matrix is built on a pushed copy and popped again, so the kernel's own
    // projection matrix is read afterwards unchanged. double(0.1f) uses the float near plane so
    // the comparison does not trip on 0.1 versus 0.1f.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(60.0, 640.0 / 480.0, double(0.1f), 10000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(projection[i], expected[i]) << i;
        // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix, so the
        // modelview matrix must be the identity.
        EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0 : 0.0) << i;
    }
    // For a 60 degree field, f = 1 / tan(30 degrees) = 1.7320508. Divided by the aspect 4/3 this
    // gives 1.2990381.
    EXPECT_NEAR(projection[0], 1.299038105676658, 1e-6);  // f / aspect for 60 degrees
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DisplayTest, VirtualDisplayRendersAt640x480WhateverTheWindowSize)
{
    // The real window is 1000 x 500 while the kernel asks for 640 x 480. Capturing lets the test
    // read back what SwapBuffers puts on the window.
    win32test::SetPresentationSize(1000, 500);
    win32test::CapturePresentation(true);
    zel_cKernel kernel;
    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    int realW = 0, realH = 0;
    win32test::RealWindowSize(kernel.Window, &realW, &realH);
    EXPECT_EQ(realW, 1000);
    EXPECT_EQ(realH, 500);
    // The kernel still reports the virtual width, not the real window's.
    EXPECT_EQ(kernel.GetWidth(), 640u);

    // A frame: green everywhere, with a red quad over the left half.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel of the 640 x 480 buffer, so the quad from x 0 to 320 covers exactly the
    // left half.
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(320, 0);
    glVertex2f(320, 480);
    glVertex2f(0, 480);
    glEnd();
    std::vector<unsigned char> frame(640 * 480 * 4);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // glReadPixels starts at the bottom-left corner and writes rows of 640 RGBA pixels. at(x, y)
    // points at the pixel's four bytes, where [0] is red and [1] is green.
    auto at = [&](int x, int y) { return &frame[(size_t(y) * 640 + x) * 4]; };
    // (10, 10) lies in the red half and (630, 470) in the green half.
    EXPECT_EQ(at(10, 10)[0], 255);
    EXPECT_EQ(at(630, 470)[1], 255);
    EXPECT_EQ(at(630, 470)[0], 0);

    ASSERT_TRUE(SwapBuffers(kernel.DeviceContext));
    int w = 0, h = 0;
    std::vector<unsigned char> shown = win32test::LastPresentation(&w, &h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 500);
    // The presentation is w x h RGBA, with rows w * 4 bytes apart.
    auto px = [&](int x, int y) { return &shown[(size_t(y) * w + x) * 4]; };
    // 4:3 in 1000 x 500: a 667 x 500 picture with black bars of about 166.
    EXPECT_EQ(px(50, 250)[0] + px(50, 250)[1] + px(50, 250)[2], 0);     // left bar
    EXPECT_EQ(px(950, 250)[0] + px(950, 250)[1] + px(950, 250)[2], 0);  // right bar
    // 500 * 4 / 3 gives a 667-wide picture from about x 166 to 833, split at x 500. So x 250 lands
    // in the red half, x 750 in the green half, and x 50 and x 950 in the bars.
    EXPECT_EQ(px(250, 250)[0], 255);                                    // red half
    EXPECT_EQ(px(750, 250)[1], 255);                                    // green half
    EXPECT_EQ(px(750, 250)[0], 0);
}

TEST_F(DisplayTest, EachFailedCallInCreateLeavesNothingBehind)
{
    // For each case: the Win32 call made to fail, the exact ERROR text Create must show, whether
    // the display is fullscreen, and whether Create's tear-down must unregister the class and
    // restore the mode.
    struct Case {
        const char* function;
        const char* message;
        bool fullscreen;
        bool tearsDown;  // RegisterClass and ChangeDisplaySettings do not
    };
    // An injected failure lasts until cleared, so a failing wglMakeCurrent
    // also fails the tear-down's release of the context, which says so.
    const std::string releaseFailed = "zel_cKernel::DestroyDisplayWindow() : wglMakeCurrent() failed.";
    // The cases follow the order of Create's set-up calls. wglMakeCurrent appears twice so that
    // both the fullscreen and the windowed paths are covered.
    const Case cases[] = {
        {"RegisterClassA", "zel_cKernel::Create() : RegisterClass() failed.", true, false},
        {"ChangeDisplaySettingsA", "zel_cKernel::Create() : ChangeDisplaySettings() failed.", true, false},
        {"CreateWindowExA", "zel_cKernel::Create() : CreateWindowEx() failed.", true, true},
        {"GetDC", "zel_cKernel::Create() : GetDC() failed.", true, true},
        {"ChoosePixelFormat", "zel_cKernel::Create() : ChoosePixelFormat() failed.", true, true},
        {"SetPixelFormat", "zel_cKernel::Create() : SetPixelFormat() failed.", true, true},
        {"wglCreateContext", "zel_cKernel::Create() : wglCreateContext() failed.", true, true},
        {"wglMakeCurrent", "zel_cKernel::Create() : wglMakeCurrent() failed.", true, true},
        {"wglMakeCurrent", "zel_cKernel::Create() : wglMakeCurrent() failed.", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + (c.fullscreen ? " fullscreen" : " windowed"));
        // Each case starts from a clean layer. A 1024 x 768 desktop gives a known mode to compare
        // with after the restore.
        win32test::Reset();
        win32test::SetDesktopSize(1024, 768);
        win32test::FailCall(c.function);
        zel_cKernel kernel;
        EXPECT_FALSE(kernel.Create("t", 640, 480, -1, -1, c.fullscreen ? 32 : -1));
        // Failures are cleared before the checks, so the ClassRegistered probe and Update below
        // run normally.
        win32test::ClearFailures();
        const std::vector<std::string> log = win32test::CallLog();
        EXPECT_EQ(Texts("ERROR"), std::vector<std::string>{c.message});
        // Only a wglMakeCurrent failure carries on into the tear-down, so only that case gets the
        // extra "Error" box. Every other case must show none.
        if (std::string(c.function) == "wglMakeCurrent") {
            EXPECT_EQ(Texts("Error"), std::vector<std::string>{releaseFailed});
        } else {
            EXPECT_TRUE(Texts("Error").empty());
        }
        EXPECT_FALSE(kernel.Created);
        EXPECT_EQ(kernel.Window, nullptr);
        EXPECT_EQ(kernel.DeviceContext, nullptr);
        EXPECT_EQ(kernel.RenderContext, nullptr);
        // Whichever step failed, no context is current and the layer holds no contexts or windows.
        EXPECT_EQ(wglGetCurrentDC(), nullptr);
        EXPECT_EQ(win32test::ContextCount(), 0u);
        EXPECT_EQ(win32test::WindowCount(), 0u);
        if (c.tearsDown) {
            EXPECT_FALSE(ClassRegistered());
            EXPECT_FALSE(kernel.Fullscreen);
            EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // display mode restored
            // The tear-down ran before the message was shown (the last box).
            auto unregister = std::find(log.rbegin(), log.rend(), "UnregisterClassA");
            auto box = std::find(log.rbegin(), log.rend(), "MessageBoxA");
            EXPECT_TRUE(box < unregister);
        }
        // After a failed Create, Update returns false.
        EXPECT_FALSE(kernel.Update());
    }
    // ChangeDisplaySettings failing leaves the class registered.
    win32test::Reset();
    // This failure comes after RegisterClass and does not unregister, so the class name stays
    // taken until the next Reset.
    win32test::FailCall("ChangeDisplaySettingsA");
    zel_cKernel kernel;
    EXPECT_FALSE(kernel.Create("t", 640, 480, -1, -1, 32));
    EXPECT_TRUE(ClassRegistered());
}

TEST_F(DisplayTest, TearDownReportsEachFailureAndGoesOn)
{
    struct Case {
        const char* function;
        std::vector<std::string> messages;
    };
    // Each case fails one tear-down call and lists every "Error" message in order. A failed
    // DestroyWindow makes UnregisterClass fail too, giving two messages.
    const Case cases[] = {
        {"wglMakeCurrent", {"zel_cKernel::DestroyDisplayWindow() : wglMakeCurrent() failed."}},
        {"wglDeleteContext", {"zel_cKernel::DestroyDisplayWindow() : wglDeleteContext() failed."}},
        {"ReleaseDC", {"zel_cKernel::DestroyDisplayWindow() : ReleaseDC() failed."}},
        // A window that stays keeps its class registered.
        {"DestroyWindow",
         {"zel_cKernel::DestroyDisplayWindow() : DestroyWindow() failed.",
          "zel_cKernel::DestroyDisplayWindow() : UnregisterClass() failed."}},
        {"UnregisterClassA", {"zel_cKernel::DestroyDisplayWindow() : UnregisterClass() failed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        win32test::Reset();
        zel_cKernel kernel;
        ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
        // Clearing the log after Create leaves only the tear-down's own calls.
        win32test::ClearCallLog();
        win32test::FailCall(c.function);
        kernel.DestroyDisplayWindow();
        win32test::ClearFailures();
        EXPECT_EQ(Texts("Error"), c.messages);
        EXPECT_FALSE(kernel.Created);
        EXPECT_FALSE(kernel.Fullscreen);
        EXPECT_EQ(kernel.Window, nullptr);
        EXPECT_EQ(kernel.DeviceContext, nullptr);
        EXPECT_EQ(kernel.RenderContext, nullptr);
        // Every step ran, in order, whatever failed.
        std::vector<std::string> steps;
        for (const std::string& call : win32test::CallLog()) {
            // Module lookups, process handles, message boxes and default window procedure calls
            // can occur between steps, so they are dropped before the order is compared.
            if (call != "GetCurrentProcess" && call != "GetModuleHandleA" && call != "MessageBoxA" &&
                call != "DefWindowProcA") {
                steps.push_back(call);
            }
        }
        // The priority entry is logged with its value, 32, which is NORMAL_PRIORITY_CLASS.
        EXPECT_EQ(steps, (std::vector<std::string>{"SetPriorityClass(32)", "PostMessageA", "ChangeDisplaySettingsA",
                                                   "wglMakeCurrent", "wglDeleteContext", "ReleaseDC",
                                                   "DestroyWindow", "UnregisterClassA"}));
        // A second tear-down does nothing.
        win32test::ClearCallLog();
        // Created and every handle are already cleared, so the second tear-down makes no Win32
        // call at all.
        kernel.DestroyDisplayWindow();
        EXPECT_TRUE(win32test::CallLog().empty());
    }
}

TEST_F(DisplayTest, WindowedCreateIsCentredOnTheDesktop)
{
    struct Case {
        int desktopW, desktopH;
        int x, y;
        int expectedX, expectedY;
    };
    // Centring traced: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. For 600 x 400 this gives
    // -20 and -40. An explicit 10, 20 is used as given.
    const Case cases[] = {
        {1024, 768, -1, -1, 192, 144},
        {600, 400, -1, -1, -20, -40},  // larger than the screen: negative position
        {1024, 768, 10, 20, 10, 20},
    };
    for (const Case& c : cases) {
        win32test::Reset();
        win32test::SetDesktopSize(c.desktopW, c.desktopH);
        zel_cKernel kernel;
        ASSERT_TRUE(kernel.Create("t", 640, 480, c.x, c.y, -1));
        EXPECT_FALSE(kernel.Fullscreen);
        EXPECT_EQ(kernel.GetX(), c.expectedX);
        EXPECT_EQ(kernel.GetY(), c.expectedY);
        EXPECT_EQ(kernel.GetWidth(), 640u);
        EXPECT_EQ(kernel.GetHeight(), 480u);
    }
}

TEST_F(DisplayTest, MinimiseStopsDrawingAndRestoreResumes)
{
    CountingKernel kernel;
    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    MSG pending;
    // Each Update takes one queued message, so the loop runs until the queue is empty or Update
    // returns false.
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE) && kernel.Update()) {
    }  // work off what creation queued
    kernel.resizes.clear();
    const int before = kernel.renders;

    win32test::InjectMinimize(kernel.Window);
    kernel.Update();  // WM_ACTIVATE (minimised)
    EXPECT_FALSE(kernel.Active);
    EXPECT_EQ(win32test::PriorityClass(), DWORD(NORMAL_PRIORITY_CLASS));
    kernel.Update();  // WM_SIZE 0 x 0
    EXPECT_EQ(kernel.resizes, (std::vector<std::pair<int, int>>{{0, 0}}));
    // Neither Update while minimised reached Render.
    EXPECT_EQ(kernel.renders, before);

    win32test::InjectRestore(kernel.Window);
    // After the restore, each of the two Updates renders, so the count becomes before + 2.
    EXPECT_TRUE(kernel.Update());
    EXPECT_TRUE(kernel.Active);
    EXPECT_EQ(win32test::PriorityClass(), DWORD(HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(kernel.Update());
    EXPECT_EQ(kernel.resizes, (std::vector<std::pair<int, int>>{{0, 0}, {640, 480}}));
    EXPECT_EQ(kernel.renders, before + 2);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
}

TEST_F(DisplayTest, CloseTearsDownInsideTheWindowProcedure)
{
    win32test::SetDesktopSize(1024, 768);
    CountingKernel kernel;
    // With OnClose answering false, the injected close is refused.
    kernel.allowClose = false;
    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    win32test::InjectClose(kernel.Window);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(kernel.Update());  // refused: the window stays
    EXPECT_NE(kernel.Window, nullptr);

    kernel.allowClose = true;
    win32test::InjectQuit();  // Ctrl+C / SIGTERM
    bool running = true;
    // Bounded to ten rounds, so a kernel that never stops fails the test instead of hanging it.
    for (int i = 0; i < 10 && running; ++i) running = kernel.Update();
    EXPECT_FALSE(running);
    EXPECT_EQ(kernel.Window, nullptr);
    EXPECT_EQ(kernel.RenderContext, nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // display mode restored
    // No boxes at all, so every tear-down step succeeded.
    EXPECT_TRUE(win32test::MessageBoxes().empty());
    // Whatever the caller does next runs without a current context.
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(win32test::ContextCount(), 0u);
    EXPECT_EQ(win32test::WindowCount(), 0u);
}

TEST_F(DisplayTest, FocusLostWithoutMinimisingKeepsDrawing)
{
    CountingKernel kernel;
    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE) && kernel.Update()) {
    }
    // The priority is lowered first, so the high priority checked below must have been set again
    // when focus was handled.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    win32test::InjectFocus(kernel.Window, false);
    const int before = kernel.renders;
    // Losing focus without minimising keeps the kernel active, and the Update still renders one
    // frame.
    EXPECT_TRUE(kernel.Update());
    EXPECT_TRUE(kernel.Active);
    EXPECT_EQ(win32test::PriorityClass(), DWORD(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(kernel.renders, before + 1);
}

TEST_F(DisplayTest, UpdateTakesOneMessagePerCall)
{
    // Before Create: a waiting message is removed, nothing is drawn.
    CountingKernel kernel;
    // With no window, the message is posted to the thread's queue.
    ASSERT_TRUE(PostMessageA(nullptr, WM_NULL, 0, 0));
    // Before Create, Update still removes the message but returns false and draws nothing.
    EXPECT_FALSE(kernel.Update());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(kernel.renders, 0);

    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && kernel.Update()) {
    }
    // wParam carries each message's index, so the order of the two that remain can be checked.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(kernel.Window, WM_NULL, WPARAM(i), 0));
    const int before = kernel.renders;
    EXPECT_TRUE(kernel.Update());
    EXPECT_EQ(kernel.renders, before + 1);
    // The first one went; the other two wait, in order.
    for (WPARAM expected : {WPARAM(1), WPARAM(2)}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, expected);
    }
    // The queue is now empty, so the one Update took exactly one message.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(DisplayTest, WindowProcedureWithoutAKernelIsTheDefault)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &zel_cKernel::WndProc;
    windowClass.lpszClassName = "NoKernel";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // No kernel is current, so WndProc has no kernel to pass messages to.
    ASSERT_EQ(zel_cKernel::GetKernel(), nullptr);
    HWND window = CreateWindowExA(0, "NoKernel", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The default procedure closes the window on WM_CLOSE.
    zel_cKernel::WndProc(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(win32test::IsWindowAlive(window));
    // No kernel error path ran, so no box was shown.
    EXPECT_TRUE(win32test::MessageBoxes().empty());
}

TEST_F(DisplayTest, QueriesWithoutAWindow)
{
    CountingKernel kernel;
    // With no window, SetTitle returns false, position and size read as zero, and Update returns
    // false without rendering.
    EXPECT_FALSE(kernel.SetTitle("x"));
    EXPECT_EQ(kernel.GetX(), 0);
    EXPECT_EQ(kernel.GetY(), 0);
    EXPECT_EQ(kernel.GetWidth(), 0u);
    EXPECT_EQ(kernel.GetHeight(), 0u);
    EXPECT_FALSE(kernel.Update());
    EXPECT_EQ(kernel.renders, 0);
    EXPECT_TRUE(win32test::Titles().empty());

    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    EXPECT_FALSE(kernel.SetTitle(nullptr));
    EXPECT_FALSE(kernel.SetTitle("sync_buffer = 1"));
    // Only the second string was recorded, so the null title reached no window.
    EXPECT_EQ(win32test::Titles(), std::vector<std::string>{"sync_buffer = 1"});
    kernel.DestroyDisplayWindow();
    // After the tear-down, the queries go back to the no-window values, and the later SetTitle
    // records nothing.
    EXPECT_EQ(kernel.GetX(), 0);
    EXPECT_EQ(kernel.GetY(), 0);
    EXPECT_EQ(kernel.GetWidth(), 0u);
    EXPECT_EQ(kernel.GetHeight(), 0u);
    EXPECT_FALSE(kernel.SetTitle("after"));
    EXPECT_EQ(win32test::Titles(), std::vector<std::string>{"sync_buffer = 1"});
    EXPECT_FALSE(kernel.Update());
}

TEST_F(DisplayTest, ScreenSaverAndMonitorPowerAreSwallowed)
{
    zel_cKernel kernel;
    ASSERT_TRUE(kernel.Create("t", 640, 480, -1, -1, 32));
    for (WPARAM command : {WPARAM(SC_SCREENSAVE), WPARAM(SC_MONITORPOWER)}) {
        // WndProc itself answers both commands with 0, so neither goes on to the default
        // procedure.
        EXPECT_EQ(zel_cKernel::WndProc(kernel.Window, WM_SYSCOMMAND, command, 0), 0);
    }
    // SC_CLOSE goes on to the default procedure, which asks to close.
    zel_cKernel::WndProc(kernel.Window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The plain kernel allowed the resulting close, so its handling tore the display down and
    // cleared Window.
    EXPECT_EQ(kernel.Window, nullptr);
}

}  // namespace
