// The arguments SetPerspective hands to gluPerspective, exactly. This program
// links its own gluPerspective, which records them, in place of GLU's.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include <win32/testing.h>

#include "zel_kernel.h"

namespace {
struct Perspective {
    double fovy, aspect, zNear, zFar;
};
std::vector<Perspective> g_calls;
}  // namespace

extern "C" void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    g_calls.push_back({fovy, aspect, zNear, zFar});
}

namespace {

TEST(Projection, ArgumentsAreExact)
{
    struct Case {
        uint32_t width, height;
        int32_t bpp;
        double aspect;  // width as a float, the quotient in double precision
    };
    const Case cases[] = {
        {640, 480, 32, 1.3333333333333333},
        {1000, 700, -1, 1.4285714285714286},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        win32test::Reset();
        win32test::SetDesktopSize(1920, 1080);
        g_calls.clear();
        zel_cKernel kernel;
        ASSERT_TRUE(kernel.Create("t", c.width, c.height, -1, -1, c.bpp));
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].fovy, 60.0);
        EXPECT_EQ(g_calls[0].aspect, c.aspect);
        EXPECT_EQ(g_calls[0].zNear, 0.10000000149011612);  // the float 0.1
        EXPECT_EQ(g_calls[0].zFar, 10000.0);
        // The projection is set up and the modelview matrix is current.
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    win32test::Reset();
}

}  // namespace
