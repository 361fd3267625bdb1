// Each model drawn once on a real Mesa context: no GL error, and seen from where its
// scene looks at it, back faces culled, it covers what it should.
#include "gl_window.h"
#include "models.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class GlContext : public GlWindowTest<64> {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10000); // 90 degrees across
        glMatrixMode(GL_MODELVIEW);
    }
    // Share of the pixels that the draw lit.
    static double covered()
    {
        glFinish();
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int lit = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            lit += px[4 * i] > 128;
        return double(lit) / (kSize * kSize);
    }
};

TEST_F(GlContext, SkySphereSurroundsItsCentre)
{
    // From the centre every triangle faces the eye: the whole view is sky, in any direction.
    for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(turn, 0, 1, 0);
        glScalef(2, 2, 2);
        glTranslatef(0.5465f, 5.5775f, 0);
        DrawMeshSkySphere();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(covered(), 1.0) << "turn " << turn;
    }
}

TEST_F(GlContext, ChromeCoreCoversTheViewFromItsOrigin)
{
    for (float turn : {0.0f, 90.0f, 180.0f}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glScalef(2, 2, 2);
        glRotatef(turn, 1, 1, 0);
        DrawMeshChromeCore();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(covered(), 1.0) << "turn " << turn;
    }
}

TEST_F(GlContext, TunnelWallSurroundsAnEyeInTheTube)
{
    // The tunnel scene's view: eye (350, 0, 400) looking at (350, 0, 0), then a scale of 2.
    // In model units that is (175, 0, 200), inside the tube; look along -z.
    glLoadIdentity();
    glScalef(2, 2, 2);
    glTranslatef(-175, 0, -200);
    DrawMeshTunnel();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(covered(), 1.0);
    // From outside the ring, far above it, only the far inner walls show: less than all.
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -3000);
    DrawMeshTunnel();
    const double outside = covered();
    EXPECT_GT(outside, 0.0);
    EXPECT_LT(outside, 1.0);
}

TEST_F(GlContext, MachinePieceShowsItsOutsideFromTheSceneCamera)
{
    // The machine scene's camera at (0, 0, 23) looking at the origin, the piece scaled by 2.
    glLoadIdentity();
    glTranslatef(0, 0, -23);
    glScalef(2, 2, 2);
    DrawMeshMachinePiece();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const double front = covered();
    EXPECT_GT(front, 0.05);
    EXPECT_LT(front, 1.0);
    // Turned inside out, the inner faces of the far side are drawn instead: no more.
    glClear(GL_COLOR_BUFFER_BIT);
    glFrontFace(GL_CW);
    DrawMeshMachinePiece();
    glFrontFace(GL_CCW);
    EXPECT_LE(covered(), front);
}

TEST_F(GlContext, NeuronShowsItsOutsideFromOutside)
{
    glLoadIdentity();
    glTranslatef(0, 2.4f, -15);
    DrawMeshNeuron();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const double front = covered();
    // With the winding turned, only the inner faces of the far side are drawn: for a
    // convex-ish body about as much, but in no case more than the outside.
    glClear(GL_COLOR_BUFFER_BIT);
    glFrontFace(GL_CW);
    DrawMeshNeuron();
    glFrontFace(GL_CCW);
    const double back = covered();
    EXPECT_GT(front, 0.05);
    EXPECT_LT(front, 1.0);
    EXPECT_LE(back, front);
}

TEST_F(GlContext, WingedFigureShowsItsOutsideFromTheGreetingsCamera)
{
    // The greetings scene's first camera at the start of its run, (c, 0, 1500) toward the
    // origin with c near -500, then a scale of 2; the five models of the figure.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.05, 0.05, -0.05, 0.05, 0.1, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(-500, 0, 1500, 0, 0, 0, 0, 1, 0);
    glScalef(2, 2, 2);
    auto drawFigure = [] {
        DrawMeshFigureEyes();
        DrawMeshFigureSkin();
        DrawMeshFigureHair();
        DrawMeshFigureWings();
        DrawMeshFigureGarment();
    };
    drawFigure();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const double front = covered();
    EXPECT_GT(front, 0.05);
    EXPECT_LT(front, 0.9);
    // Turned inside out, only the inner faces of the far sides are drawn: no more than that.
    glClear(GL_COLOR_BUFFER_BIT);
    glFrontFace(GL_CW);
    drawFigure();
    glFrontFace(GL_CCW);
    EXPECT_LE(covered(), front);
}

} // namespace
