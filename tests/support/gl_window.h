#pragma once
// A hidden window with a current OpenGL context (double-buffered RGBA, depth
// 24), made through the Windows layer as the program makes its own, for GL
// tests that need no kernel. SDL's offscreen driver under CTest.
#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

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

// A test suite sharing one Size x Size GlWindow. Each test starts on a cleared
// frame, untextured, unlit, white, back faces culled, the modelview matrix
// current and no GL error pending; the suite sets its own projection and depth.
template <int Size>
class GlWindowTest : public testing::Test {
protected:
    static constexpr int kSize = Size;
    static void SetUpTestSuite() { window_ = new GlWindow(Size, Size); }
    static void TearDownTestSuite()
    {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(window_ && window_->ok()) << "no OpenGL context";
        glViewport(0, 0, Size, Size);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);  // back faces culled, counter-clockwise front faces
        glColor3f(1, 1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    static GlWindow* window_;
};
template <int Size>
GlWindow* GlWindowTest<Size>::window_ = nullptr;
