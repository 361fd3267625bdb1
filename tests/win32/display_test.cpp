// Display modes, metrics, pixel formats, contexts and the virtual display on a
// real Mesa context.
#include "recorder.h"

#include <GL/gl.h>

namespace {

// Builds a mode with dmSize set to the full struct size and only the width, height and depth
// fields flagged; every other member stays zero, so each case below differs from a valid mode in
// one member only.
DEVMODEA Mode(int width, int height, int depth)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(depth);
    return mode;
}

// One named mode and the ChangeDisplaySettingsA result it must give.
struct ModeCase {
    const char* name;
    DEVMODEA mode;
    LONG expected;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Copies a mode with dmSize replaced, so the layer's size check can be tested on an otherwise
// valid mode.
DEVMODEA WithSize(DEVMODEA mode, WORD size)
{
    mode.dmSize = size;
    return mode;
}

// Clears bits from dmFields but keeps the values, so a member counts as unset even though it holds
// a valid number.
DEVMODEA WithoutFields(DEVMODEA mode, DWORD fields)
{
    mode.dmFields &= ~fields;
    return mode;
}

class ModeRecord : public LayerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeRecord, IsAcceptedOrRefused)
{
    const ModeCase& c = GetParam();
    // The desktop is set to a size no case uses, so a refused mode can be told from an accepted
    // one by the metrics.
    win32test::SetDesktopSize(1920, 1080);
    DEVMODEA mode = c.mode;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), c.expected);
    int width = 0;
    int height = 0;
    // A virtual display must be active exactly when the change succeeded.
    bool active = win32test::VirtualDisplay(&width, &height);
    EXPECT_EQ(active, c.expected == DISP_CHANGE_SUCCESSFUL);
    if (active) {
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), static_cast<int>(c.mode.dmPelsWidth));
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), static_cast<int>(c.mode.dmPelsHeight));
    } else {
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    }
}

// Per these cases, depths 16, 24 and 32 are accepted and 8 refused; 4096 pixels a side is accepted
// and 4097 refused; a zero width, a size other than the struct's, or a missing width flag is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeRecord,
    ::testing::Values(ModeCase{"Mode640x480x32", Mode(640, 480, 32), DISP_CHANGE_SUCCESSFUL},
                      ModeCase{"Depth16", Mode(800, 600, 16), DISP_CHANGE_SUCCESSFUL},
                      ModeCase{"Depth24", Mode(640, 480, 24), DISP_CHANGE_SUCCESSFUL},
                      ModeCase{"Largest", Mode(4096, 4096, 32), DISP_CHANGE_SUCCESSFUL},
                      ModeCase{"SizeNot148", WithSize(Mode(640, 480, 32), 147), DISP_CHANGE_BADMODE},
                      ModeCase{"Depth8", Mode(640, 480, 8), DISP_CHANGE_BADMODE},
                      ModeCase{"ZeroWidth", Mode(0, 480, 32), DISP_CHANGE_BADMODE},
                      ModeCase{"TooHigh", Mode(640, 4097, 32), DISP_CHANGE_BADMODE},
                      ModeCase{"NoWidthField", WithoutFields(Mode(640, 480, 32), DM_PELSWIDTH), DISP_CHANGE_BADMODE}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Current settings first report the desktop at 32 bits, then the virtual mode after a change; a
// null mode ends it and brings the desktop metrics back.
TEST_F(LayerTest, MetricsFollowTheVirtualDisplayUntilItEnds)
{
    win32test::SetDesktopSize(1024, 768);
    DEVMODEA current{};
    current.dmSize = sizeof(DEVMODEA);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, 1024u);
    EXPECT_EQ(current.dmPelsHeight, 768u);
    EXPECT_EQ(current.dmBitsPerPel, 32u);

    DEVMODEA mode = Mode(640, 480, 16);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, 640u);
    EXPECT_EQ(current.dmBitsPerPel, 16u);

    // Passing no mode ends the virtual display; the repeat below must also succeed with none
    // active.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);  // harmless twice
}

// No desktop size is set here, so only positive sizes are asked of whatever the display driver
// reports.
TEST_F(LayerTest, DesktopComesFromSdlWithoutOverride)
{
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

// A double-buffered RGBA window descriptor with the given colour bits and 16 depth bits; each
// format case changes one member of it.
PIXELFORMATDESCRIPTOR Descriptor(int bits)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(bits);
    pfd.cDepthBits = 16;
    return pfd;
}

// The expected ChoosePixelFormat result: 1, the only format offered, or 0 for refusal.
struct FormatCase {
    const char* name;
    PIXELFORMATDESCRIPTOR pfd;
    int expected;
};

// Prints the case's name, so test listings stay readable.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Applies a change to a copy; the captureless lambdas in the cases convert to this function
// pointer.
PIXELFORMATDESCRIPTOR Changed(PIXELFORMATDESCRIPTOR pfd, void (*change)(PIXELFORMATDESCRIPTOR&))
{
    change(pfd);
    return pfd;
}

class PixelFormat : public LayerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormat, IsChosenOrRefused)
{
    HWND window = Create();
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ChoosePixelFormat(dc, &GetParam().pfd), GetParam().expected);
}

// Colour bits of 16, 24 and 32 are accepted and 8 refused, as are a wrong nSize, version 2, a
// missing OpenGL or window flag, and the colour-index pixel type.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormat,
    ::testing::Values(
        FormatCase{"Bits32", Descriptor(32), 1}, FormatCase{"Bits24", Descriptor(24), 1},
        FormatCase{"Bits16", Descriptor(16), 1}, FormatCase{"Bits8", Descriptor(8), 0},
        FormatCase{"Size39", Changed(Descriptor(32), [](PIXELFORMATDESCRIPTOR& p) { p.nSize = 39; }), 0},
        FormatCase{"Version2", Changed(Descriptor(32), [](PIXELFORMATDESCRIPTOR& p) { p.nVersion = 2; }), 0},
        FormatCase{"NoOpenGL",
                   Changed(Descriptor(32), [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags &= ~PFD_SUPPORT_OPENGL; }), 0},
        FormatCase{"NoWindow",
                   Changed(Descriptor(32), [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags &= ~PFD_DRAW_TO_WINDOW; }), 0},
        FormatCase{"ColourIndex", Changed(Descriptor(32), [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = 1; }), 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// A window with a current context, as the kernel makes one.
class GlTest : public LayerTest {
protected:
    // Handles set by Open, in the order it acquires them.
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    // Creates a window of the given style and outer size, takes its DC, sets format 1 from a
    // 32-bit descriptor, and creates a context and makes it current before showing the window, as
    // the program does.
    void Open(DWORD style, int width, int height)
    {
        window = Create(style, width, height);
        ASSERT_NE(window, nullptr);
        dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        PIXELFORMATDESCRIPTOR pfd = Descriptor(32);
        int format = ChoosePixelFormat(dc, &pfd);
        ASSERT_EQ(format, 1);
        ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        ShowWindow(window, SW_SHOW);
    }

    // The display mode is switched before the window exists, so the window is created while the
    // 640x480 virtual display is active.
    void OpenVirtual()
    {
        DEVMODEA mode = Mode(640, 480, 32);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
        Open(WS_POPUP, 640, 480);
    }

    // The orthographic projection maps 0..640 by 0..480 onto the frame, so the arguments are
    // pixels with the origin at the bottom left; depth testing is off so the quad shows whatever
    // the depth buffer holds.
    static void Fill(float r, float g, float b, float left, float right, float bottom, float top)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 0, 480, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex2f(left, bottom);
        glVertex2f(right, bottom);
        glVertex2f(right, top);
        glVertex2f(left, top);
        glEnd();
    }

    // Pack alignment 1 keeps rows tightly packed at 4 bytes a pixel; as with any glReadPixels, row
    // 0 is the bottom of the frame.
    static std::vector<unsigned char> ReadFrame(int width, int height)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

// Pixel of an RGBA image as 0xRRGGBB.
unsigned Rgb(const std::vector<unsigned char>& pixels, int width, int x, int y)
{
    // Offset is (y * width + x) * 4, alpha dropped: pixel (100, 240) of a 640-wide frame starts at
    // byte 614800.
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

TEST_F(GlTest, VirtualDisplayReportsItsModeEverywhere)
{
    OpenVirtual();
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    POINT corner{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &corner));
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    // The real window covers the desktop; its size is never reported.
    int realWidth = 0;
    int realHeight = 0;
    // Only positive sizes are asked, since the real window follows the desktop while the program
    // sees 640x480.
    win32test::RealWindowSize(window, &realWidth, &realHeight);
    EXPECT_GT(realWidth, 0);
    EXPECT_GT(realHeight, 0);
    // Any WM_SIZE the window got while opening must carry the virtual size.
    std::vector<MSG> messages = Drain();
    for (const MSG& msg : messages) {
        if (msg.message == WM_SIZE) {
            EXPECT_EQ(msg.lParam, MAKELPARAM(640, 480));
        }
    }
}

TEST_F(GlTest, VirtualDisplayNeverReportsARealSizeChange)
{
    OpenVirtual();
    Drain();
    win32test::InjectResize(window, 1000, 700);
    win32test::InjectMinimize(window);
    win32test::InjectRestore(window);
    std::vector<MSG> messages = Drain();
    std::vector<LPARAM> sizes;
    for (const MSG& msg : messages) {
        if (msg.message == WM_SIZE)
            sizes.push_back(msg.lParam);
    }
    // Exactly two WM_SIZE messages arrive, a zero size and then 640x480, so the injected 1000x700
    // resize is never reported as its own size.
    EXPECT_EQ(sizes, (std::vector<LPARAM>{0, MAKELPARAM(640, 480)}));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(GlTest, FrameIsDrawnAt640x480AndSurvivesTheSwap)
{
    // The presentation size differs from the mode, yet the frame is read back at 640x480.
    win32test::SetPresentationSize(1000, 500);
    OpenVirtual();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Fill(0, 1, 0, 0, 320, 0, 480);  // left half green
    std::vector<unsigned char> frame = ReadFrame(640, 480);
    EXPECT_EQ(Rgb(frame, 640, 100, 240), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 640, 500, 240), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 640, 639, 479), 0xFF0000u);

    // Scissor box and colour mask are set just before the swap only to check that the swap keeps
    // them.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    ASSERT_TRUE(SwapBuffers(dc));
    // The program still sees its own frame and state.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    EXPECT_EQ(clear[1], 0.0f);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[0]);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With the mask restored, the same pixels read back, so the swap left the back buffer's
    // contents in place.
    frame = ReadFrame(640, 480);
    EXPECT_EQ(Rgb(frame, 640, 100, 240), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 640, 500, 240), 0xFF0000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTest, PresentationKeepsTheAspectWithBlackBars)
{
    win32test::SetPresentationSize(1000, 500);
    // Keeps the image the next swap presents, for LastPresentation to return.
    win32test::CapturePresentation(true);
    OpenVirtual();
    int realWidth = 0;
    int realHeight = 0;
    win32test::RealWindowSize(window, &realWidth, &realHeight);
    EXPECT_EQ(realWidth, 1000);
    EXPECT_EQ(realHeight, 500);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);

    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Rows 432 to 480 are the top 48 rows, since Fill's origin is the bottom left.
    Fill(0, 0, 1, 0, 64, 432, 480);  // blue block at the frame's top-left corner
    ASSERT_TRUE(SwapBuffers(dc));
    int width = 0;
    int height = 0;
    // Scaled by 500/480 the 64x48 block becomes about 67x50 pixels, from x 166 at the top of the
    // shown image.
    std::vector<unsigned char> shown = win32test::LastPresentation(&width, &height);
    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 500);
    ASSERT_EQ(shown.size(), 1000u * 500u * 4u);
    // 640x480 scaled by 500/480: 667 pixels wide, bars of 166 and 167.
    for (int y : {0, 250, 499}) {
        EXPECT_EQ(Rgb(shown, 1000, 0, y), 0x000000u) << y;
        EXPECT_EQ(Rgb(shown, 1000, 160, y), 0x000000u) << y;
        EXPECT_EQ(Rgb(shown, 1000, 840, y), 0x000000u) << y;
        EXPECT_EQ(Rgb(shown, 1000, 999, y), 0x000000u) << y;
    }
    EXPECT_EQ(Rgb(shown, 1000, 500, 250), 0xFFFFFFu);
    // Pixels 172 and 827 lie just inside the picture's edges, about 166 and 833.
    EXPECT_EQ(Rgb(shown, 1000, 172, 250), 0xFFFFFFu);
    EXPECT_EQ(Rgb(shown, 1000, 827, 250), 0xFFFFFFu);
    // Top row first: the blue corner block is at the top left of the picture.
    EXPECT_EQ(Rgb(shown, 1000, 190, 20), 0x0000FFu);
    EXPECT_EQ(Rgb(shown, 1000, 190, 480), 0xFFFFFFu);
}

TEST_F(GlTest, WindowedContextDrawsToTheWindowAtItsClientSize)
{
    // The outer size is chosen so the frame and title bar leave that client area.
    Open(WS_OVERLAPPEDWINDOW, 336, 279);  // client 320 x 240
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // Binding 0 means drawing goes to the window's default framebuffer.
    EXPECT_EQ(framebuffer, 0);
    EXPECT_TRUE(SwapBuffers(dc));
}

TEST_F(GlTest, ContextCallsCheckTheirHandles)
{
    OpenVirtual();
    EXPECT_EQ(wglGetCurrentDC(), dc);
    // Entry points resolve only with a current context; the WGL extension names asked here and a
    // null name give nothing.
    EXPECT_NE(wglGetProcAddress("glGenFramebuffers"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglGetExtensionsStringARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);

    // A second context leaves the first one current.
    HGLRC second = wglCreateContext(dc);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(win32test::CurrentContext(), context);
    EXPECT_TRUE(wglDeleteContext(second));
    // A deleted handle cannot be deleted again nor made current, and the first context stays
    // current.
    EXPECT_FALSE(wglDeleteContext(second));
    EXPECT_FALSE(wglMakeCurrent(dc, second));
    EXPECT_EQ(win32test::CurrentContext(), context);

    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(wglGetProcAddress("glGenFramebuffers"), nullptr);
    EXPECT_FALSE(SwapBuffers(dc));  // no current context on it
    EXPECT_TRUE(wglMakeCurrent(dc, context));
    // The viewport is set on the first make-current only.
    glViewport(0, 0, 10, 10);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglMakeCurrent(dc, context));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The 10-pixel width set earlier survives the second make-current.
    EXPECT_EQ(viewport[2], 10);

    // Deleting the current context releases it first.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(win32test::CurrentContext(), nullptr);
    // No contexts are left, since the second was deleted above.
    EXPECT_EQ(win32test::ContextCount(), 0u);
}

TEST_F(LayerTest, ContextNeedsAPixelFormat)
{
    HWND window = Create();
    HDC dc = GetDC(window);
    // Without a pixel format set, no context can be created, and setting a format from a null
    // descriptor fails.
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_FALSE(SetPixelFormat(dc, 2, nullptr));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // ReleaseDC gives 1 for the window's own DC and 0 for a handle that is not it.
    EXPECT_EQ(ReleaseDC(window, reinterpret_cast<HDC>(uintptr_t(12345))), 0);
    EXPECT_EQ(GetDC(window), dc);  // one device context per window
}

TEST_F(GlTest, DestroyingTheWindowReleasesItsCurrentContext)
{
    OpenVirtual();
    ASSERT_TRUE(DestroyWindow(window));
    // Destroying the window drops the current context along with its DC.
    EXPECT_EQ(win32test::CurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(dc, context));  // its DC went with the window
    // The context itself outlives the window and can still be deleted.
    EXPECT_TRUE(wglDeleteContext(context));
}

}  // namespace
