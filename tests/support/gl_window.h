#pragma once
// A hidden window with a current OpenGL context (double-buffered RGBA, depth
// 24), made through the Windows layer as the program makes its own, for GL
// tests that need no kernel. SDL's offscreen driver under CTest.
#include <windows.h>

class GlWindow {
public:
    GlWindow(int width, int height);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Whether the context is current; false when any step failed.
    bool ok() const { return context_ != nullptr; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
};
