/*
 * Owns the single Win32 window and its OpenGL context, and publishes itself in g_pKernel so the
 * static WndProc can reach the live object. Create chooses fullscreen or windowed from bpp,
 * registers the class, switches the display mode, then builds the window, device context, pixel
 * format and context in that order, sets the default GL state and projection, and loads
 * extensions. DestroyDisplayWindow undoes these in reverse, guarded by Created, which is also what
 * Update returns to its loop. Update handles at most one message per call, and renders and swaps
 * only while the window is active.
 */
#include "zel_kernel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "zel_glext.h"

// The constructor sets this and the destructor clears it; WndProc reaches its kernel only through
// it.
zel_cKernel* g_pKernel = nullptr;

namespace {

const char kClassName[] = "zel_cKernel";

void Error(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK); }
// Teardown reports each failure this way and then carries on with the remaining steps.
void TearDownError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

}  // namespace

zel_cKernel::zel_cKernel()
    : Created(false),
      Fullscreen(false),
      Window(nullptr),
      DeviceContext(nullptr),
      RenderContext(nullptr),
      Active(true)
{
    g_pKernel = this;
}

zel_cKernel::~zel_cKernel()
{
    DestroyDisplayWindow();
    g_pKernel = nullptr;
}

zel_cKernel* zel_cKernel::GetKernel() { return g_pKernel; }

bool zel_cKernel::Create(const char* title, uint32_t width, uint32_t height, int32_t x, int32_t y, int32_t bpp)
{
    RECT rect;
    DWORD style;
    DWORD exStyle;
    // A bpp of -1 means windowed at the desktop depth; any other value asks for a fullscreen mode
    // of that depth at width×height.
    if (bpp != -1) {
        rect = {0, 0, LONG(width), LONG(height)};
        style = WS_POPUP;
        exStyle = WS_EX_APPWINDOW;
    } else {
        // A coordinate of -1 centres the window: a 1920-wide screen and an 800-wide window give x
        // = 560.
        if (x == -1) x = (GetSystemMetrics(SM_CXSCREEN) - int32_t(width)) / 2;
        if (y == -1) y = (GetSystemMetrics(SM_CYSCREEN) - int32_t(height)) / 2;
        rect = {x, y, LONG(x + int32_t(width)), LONG(y + int32_t(height))};
        style = WS_OVERLAPPEDWINDOW;
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    }
    // Grows the rectangle from client size to outer size, so the client area itself is
    // width×height.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = &zel_cKernel::WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // Registration fails if the class already exists, as it would on a second Create without
    // teardown.
    if (RegisterClassA(&windowClass) == 0) {
        Error("zel_cKernel::Create() : RegisterClass() failed.");
        return false;
    }

    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    if (bpp != -1) {
        mode.dmBitsPerPel = DWORD(bpp);
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            Error("zel_cKernel::Create() : ChangeDisplaySettings() failed.");
            return false;
        }
        Fullscreen = true;
    } else {
        // Windowed mode takes the desktop's current depth as the colour depth for the pixel
        // format.
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        bpp = int32_t(mode.dmBitsPerPel);
    }

    // From here on a failure removes whatever exists so far before reporting.
    auto fail = [this](const char* text) {
        Created = true;  // the tear-down only runs on a created kernel; it clears the flag
        DestroyDisplayWindow();
        Error(text);
        return false;
    };

    Window = CreateWindowExA(exStyle, kClassName, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left,
                             rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance,
                             nullptr);
    if (Window == nullptr) return fail("zel_cKernel::Create() : CreateWindowEx() failed.");

    PIXELFORMATDESCRIPTOR descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    // The colour bits come from the requested or desktop depth; the depth buffer asks for 16 bits.
    descriptor.cColorBits = BYTE(bpp);
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;

    DeviceContext = GetDC(Window);
    if (DeviceContext == nullptr) return fail("zel_cKernel::Create() : GetDC() failed.");
    const int format = ChoosePixelFormat(DeviceContext, &descriptor);
    if (format == 0) return fail("zel_cKernel::Create() : ChoosePixelFormat() failed.");
    if (!SetPixelFormat(DeviceContext, format, &descriptor)) {
        return fail("zel_cKernel::Create() : SetPixelFormat() failed.");
    }
    RenderContext = wglCreateContext(DeviceContext);
    if (RenderContext == nullptr) return fail("zel_cKernel::Create() : wglCreateContext() failed.");
    // The context must be current before the GL calls below and before glext_Initialize.
    if (!wglMakeCurrent(DeviceContext, RenderContext)) {
        return fail("zel_cKernel::Create() : wglMakeCurrent() failed.");
    }

    ShowWindow(Window, SW_SHOW);
    SetForegroundWindow(Window);
    SetFocus(Window);

    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glDepthRange(0.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    SetPerspective();
    // Created is set only after every step; the result is that of glext_Initialize, where zero
    // means success, and its failure leaves the window up.
    Created = true;
    return glext_Initialize() == 0;
}

void zel_cKernel::DestroyDisplayWindow()
{
    if (!Created) return;

    // Restores normal priority, which WM_ACTIVATE may have raised to high.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    PostMessageA(Window, WM_CLOSE, 0, 0);
    if (Fullscreen) {
        // A null mode returns the display to its registry settings.
        ChangeDisplaySettingsA(nullptr, 0);
        Fullscreen = false;
    }
    if (RenderContext != nullptr) {
        // The context is released from the thread before it is deleted; each failure is reported,
        // but the teardown goes on.
        if (!wglMakeCurrent(nullptr, nullptr)) {
            TearDownError("zel_cKernel::DestroyDisplayWindow() : wglMakeCurrent() failed.");
        }
        if (!wglDeleteContext(RenderContext)) {
            TearDownError("zel_cKernel::DestroyDisplayWindow() : wglDeleteContext() failed.");
        }
        RenderContext = nullptr;
    }
    if (DeviceContext != nullptr) {
        if (ReleaseDC(Window, DeviceContext) == 0) {
            TearDownError("zel_cKernel::DestroyDisplayWindow() : ReleaseDC() failed.");
        }
        DeviceContext = nullptr;
    }
    if (Window != nullptr) {
        if (!DestroyWindow(Window)) {
            TearDownError("zel_cKernel::DestroyDisplayWindow() : DestroyWindow() failed.");
        }
        Window = nullptr;
    }
    if (!UnregisterClassA(kClassName, GetModuleHandleA(nullptr))) {
        TearDownError("zel_cKernel::DestroyDisplayWindow() : UnregisterClass() failed.");
    }
    // Once this is false, Update returns false and teardown becomes a no-op.
    Created = false;
}

bool zel_cKernel::SetTitle(const char* text)
{
    if (Window != nullptr && text != nullptr) SetWindowTextA(Window, text);
    // The result is false whether or not the title changed.
    return false;
}

namespace {

// The client area's corners in screen coordinates.
void ClientCorners(HWND window, POINT* topLeft, POINT* bottomRight)
{
    // GetClientRect gives a rectangle with origin 0,0; converting both corners yields the client
    // area's screen position.
    RECT rect;
    GetClientRect(window, &rect);
    *topLeft = {rect.left, rect.top};
    *bottomRight = {rect.right, rect.bottom};
    ClientToScreen(window, topLeft);
    ClientToScreen(window, bottomRight);
}

}  // namespace

int32_t zel_cKernel::GetX()
{
    if (Window == nullptr) return 0;
    POINT topLeft, bottomRight;
    ClientCorners(Window, &topLeft, &bottomRight);
    return topLeft.x;
}

int32_t zel_cKernel::GetY()
{
    if (Window == nullptr) return 0;
    POINT topLeft, bottomRight;
    ClientCorners(Window, &topLeft, &bottomRight);
    return topLeft.y;
}

uint32_t zel_cKernel::GetWidth()
{
    if (Window == nullptr) return 0;
    POINT topLeft, bottomRight;
    ClientCorners(Window, &topLeft, &bottomRight);
    // The width and height are of the client area, not the outer window.
    return uint32_t(bottomRight.x - topLeft.x);
}

uint32_t zel_cKernel::GetHeight()
{
    if (Window == nullptr) return 0;
    POINT topLeft, bottomRight;
    ClientCorners(Window, &topLeft, &bottomRight);
    return uint32_t(bottomRight.y - topLeft.y);
}

bool zel_cKernel::Update()
{
    MSG message;
    // Only one message is handled per call, so a backlog drains over several frames.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // An inactive or half-built window skips rendering and swapping, but still reports Created.
    if (Active && RenderContext != nullptr && DeviceContext != nullptr && Window != nullptr) {
        Render();
        SwapBuffers(DeviceContext);
    }
    return Created;
}

bool zel_cKernel::OnClose() { return true; }

bool zel_cKernel::OnResize(int32_t width, int32_t height)
{
    // The viewport follows the new client size carried by WM_SIZE.
    glViewport(0, 0, width, height);
    SetPerspective();
    return true;
}

void zel_cKernel::Render() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void zel_cKernel::SetPerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An 800×600 client gives an aspect of 1.333 for the 60-degree field of view.
    const double aspect = double(float(GetWidth())) / double(GetHeight());
    const float nearPlane = 0.1f;
    gluPerspective(60.0, aspect, nearPlane, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

LRESULT CALLBACK zel_cKernel::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    zel_cKernel* kernel = GetKernel();
    // Messages that arrive while no kernel is registered go straight to default handling.
    if (kernel == nullptr) return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_ACTIVATE:
        // Only the minimised flag is tested, so a window that loses focus but stays visible keeps
        // rendering at high priority.
        if (HIWORD(wParam) != 0) {
            kernel->Active = false;
            SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        } else {
            kernel->Active = true;
            SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
        }
        break;
    case WM_SIZE:
        // WM_SIZE is ignored until a context exists; an OnResize that returns false swallows the
        // message.
        if (kernel->RenderContext != nullptr && !kernel->OnResize(LOWORD(lParam), HIWORD(lParam))) return 0;
        break;
    case WM_CLOSE:
        // OnClose returning false vetoes the close; otherwise the kernel tears down before default
        // handling.
        if (!kernel->OnClose()) return 0;
        kernel->DestroyDisplayWindow();
        break;
    case WM_SYSCOMMAND:
        // Returning 0 blocks the screensaver and monitor power-off.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
