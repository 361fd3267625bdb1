/*
 * Builds a borderless popup window, takes its device context, gives it a double-buffered 32-bit
 * RGBA format with 24 depth bits, and creates a WGL context and makes it current. The constructor
 * returns at the first failed step, so later handles stay null and ok() reads false. The
 * destructor frees only the handles that are set, context first, then DC, then window, and always
 * unregisters the class.
 */
#include "gl_window.h"

namespace {

const char kClass[] = "mo_gl_window";

}  // namespace

GlWindow::GlWindow(int width, int height)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = kClass;
    if (RegisterClassA(&windowClass) == 0) return;
    // A popup has no frame: the client area is the asked size.
    window_ = CreateWindowExA(0, kClass, "gl", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) return;
    dc_ = GetDC(window_);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    const int chosen = dc_ ? ChoosePixelFormat(dc_, &format) : 0;
    if (chosen == 0 || !SetPixelFormat(dc_, chosen, &format)) return;
    HGLRC context = wglCreateContext(dc_);
    // A context that cannot be made current is deleted here, so context_ stays null rather than
    // holding a context that is not current.
    if (context != nullptr && !wglMakeCurrent(dc_, context)) {
        wglDeleteContext(context);
        context = nullptr;
    }
    context_ = context;
}

GlWindow::~GlWindow()
{
    if (context_ != nullptr) {
        // The context is released from the thread before it is deleted, so it is never deleted
        // while current.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
    }
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
}
