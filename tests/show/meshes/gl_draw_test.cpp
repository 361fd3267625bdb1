// Each mesh deformed and drawn on a real Mesa context: no GL error, and from its scene's
// camera it lands where it should.
#include "gl_window.h"
#include "meshes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MeshGl : public GlWindowTest<96> {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The scenes' projection: 60 degrees vertical field of view, near 0.1, far 10000.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double h = 0.1 * std::tan(30.0 * M_PI / 180.0);
        glFrustum(-h, h, -h, h, 0.1, 10000);
        glMatrixMode(GL_MODELVIEW);
    }
    // Lit pixels in the rows [y0, y1) and columns [x0, x1).
    static int Lit(int x0, int y0, int x1, int y1)
    {
        glFinish();
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += px[4 * (y * kSize + x)] > 128;
        return lit;
    }
    // Width and height of the lit region.
    static void Extent(int& width, int& height)
    {
        glFinish();
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int x0 = kSize, x1 = -1, y0 = kSize, y1 = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (px[4 * (y * kSize + x)] > 128) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        width = x1 - x0 + 1;
        height = y1 - y0 + 1;
    }
};

TEST_F(MeshGl, WaveSphereDeformedAndDrawnFromTheSceneCamera)
{
    // Eye at 300 on the z axis, the sphere scaled by 2: a disc about 57 units in radius,
    // a third of the half-height of the view across.
    DeformMeshWave(2286, g_waveSphereBase, g_waveSpherePositions, 2, 0, 2, 20, 0, 20, 5, 0, 5);
    glTranslatef(0, 0, -300);
    glScalef(2, 2, 2);
    DrawMeshWaveSphere();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    int w = 0, h = 0;
    Extent(w, h);
    const double expected = kSize * 57.2 / (300 * std::tan(30.0 * M_PI / 180.0));
    EXPECT_NEAR(w, expected, 3);
    EXPECT_NEAR(h, expected, 3);
    EXPECT_EQ(Lit(kSize / 2 - 2, kSize / 2 - 2, kSize / 2 + 2, kSize / 2 + 2), 16);
    GLint enabled[3] = {};
    glGetIntegerv(GL_VERTEX_ARRAY, &enabled[0]);
    glGetIntegerv(GL_NORMAL_ARRAY, &enabled[1]);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY, &enabled[2]);
    EXPECT_TRUE(enabled[0] && enabled[1] && enabled[2]);
}

TEST_F(MeshGl, MorphShapesAndLinesFromTheSceneCamera)
{
    // The front copy: eye at 100 on the z axis, scale 1. Shape A is wide in y (60 units),
    // shape B long in x (85 units) and narrow in y (27).
    struct Shape {
        const char* name;
        int calls;
    };
    int widthA = 0, heightA = 0;
    for (const Shape& s : {Shape{"A", 1}, Shape{"B", 2001}}) {
        g_morphBlend = 0;
        g_morphCycle = 0;
        for (int i = 0; i < s.calls; ++i)
            DeformMeshMorph(438, g_morphShapeA, g_morphShapeB, g_morphPositions, 50);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0, 0, -100);
        DrawMeshMorph();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << s.name;
        int w = 0, h = 0;
        Extent(w, h);
        // Pixels per unit at the near face, z = 10.2, 89.8 units from the eye.
        const double unit = kSize / (2 * 89.8 * std::tan(30.0 * M_PI / 180.0));
        if (s.calls == 1) {
            widthA = w;
            heightA = h;
            EXPECT_NEAR(h, 60.0 * unit, 2) << s.name;
            EXPECT_NEAR(w, 30.2 * unit, 2) << s.name;
        } else {
            EXPECT_GT(w, 2 * widthA) << s.name;
            EXPECT_LT(h, heightA / 2 + 1) << s.name;
        }
        // The line pass over the solid: fewer pixels than the solid, none outside it.
        const int solid = Lit(0, 0, kSize, kSize);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawMeshMorphLines();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << s.name;
        const int lines = Lit(0, 0, kSize, kSize);
        EXPECT_GT(lines, 0) << s.name;
        EXPECT_LT(lines, solid) << s.name;
    }
}

} // namespace
