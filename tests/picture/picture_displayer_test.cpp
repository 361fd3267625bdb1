#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "gl_fixture.h"
#include "zel_picturedisplayer.h"
#include "zel_texture.h"

using Bytes = std::vector<unsigned char>;

namespace {

const zel_sDisplayParams kShow = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, true};

// A size x size picture in four quadrants: top-left red, top-right green,
// bottom-left blue, bottom-right yellow.
Bytes Quadrants(uint32_t size)
{
    datagen::RgbImage image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            uint8_t* p = image.At(x, y);
            const bool right = x >= size / 2, bottom = y >= size / 2;
            p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = !right && bottom ? 255 : 0;
        }
    return datagen::EncodeBmp(image);
}

Bytes Rgb(const Bytes& rgba)
{
    return Bytes(rgba.begin(), rgba.begin() + 3);
}

const Bytes kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kYellow = {255, 255, 0},
            kBlack = {0, 0, 0};

class DisplayerTest : public GlTest {
protected:
    void LoadQuadrants(zel_cTexture& t, uint32_t size)
    {
        const Bytes image = Quadrants(size);
        ASSERT_TRUE(t.LoadFromMemory(image.data(), image.size(), nullptr, 0));
    }
    // The whole window is still the clear colour.
    bool WindowIsClear()
    {
        std::vector<unsigned char> frame(640 * 480 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] || frame[i + 1] || frame[i + 2]) return false;
        return true;
    }
    zel_cPictureDisplayer displayer;
};

}  // namespace

// Under the kernel's perspective projection the quad covers the 640 x 480
// viewport, upright: the picture's top-left quadrant at the window's top-left.
TEST_F(DisplayerTest, FillsTheViewportTheRightWayUp)
{
    zel_cTexture t;
    LoadQuadrants(t, 64);
    displayer.Display(&t, &kShow);
    EXPECT_EQ(Rgb(WindowPixel(160, 360)), kRed);
    EXPECT_EQ(Rgb(WindowPixel(480, 360)), kGreen);
    EXPECT_EQ(Rgb(WindowPixel(160, 120)), kBlue);
    EXPECT_EQ(Rgb(WindowPixel(480, 120)), kYellow);
    // Out to the window's edges: one texel (10 pixels) in from each corner
    // shows its quadrant, and the corner pixels themselves are covered (they
    // blend with the opposite edge under the default repeat wrap).
    EXPECT_EQ(Rgb(WindowPixel(10, 469)), kRed);
    EXPECT_EQ(Rgb(WindowPixel(629, 469)), kGreen);
    EXPECT_EQ(Rgb(WindowPixel(10, 10)), kBlue);
    EXPECT_EQ(Rgb(WindowPixel(629, 10)), kYellow);
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {639, 0}, {0, 479}, {639, 479}})
        EXPECT_NE(Rgb(WindowPixel(x, y)), kBlack) << x << "," << y;

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DisplayerTest, PictureSizeAtTheBottomLeftWithoutFill)
{
    zel_cTexture t;
    LoadQuadrants(t, 256);
    zel_sDisplayParams params = kShow;
    params.FillViewport = false;
    displayer.Display(&t, &params);
    EXPECT_EQ(Rgb(WindowPixel(64, 192)), kRed);
    EXPECT_EQ(Rgb(WindowPixel(192, 64)), kYellow);
    EXPECT_EQ(Rgb(WindowPixel(255, 255)), kGreen);
    EXPECT_EQ(Rgb(WindowPixel(256, 128)), kBlack);
    EXPECT_EQ(Rgb(WindowPixel(128, 256)), kBlack);
    EXPECT_EQ(Rgb(WindowPixel(400, 400)), kBlack);
}

TEST_F(DisplayerTest, ColourModulatesTheTexture)
{
    zel_cTexture t;
    LoadQuadrants(t, 64);
    zel_sDisplayParams params = kShow;
    params.Green = 0.0f;
    params.Alpha = 0.5f;
    glNormal3f(1.0f, 0.0f, 0.0f);
    displayer.Display(&t, &params);
    // Yellow without green, half covering the black clear colour under the
    // kernel's blending.
    const Bytes blended = Rgb(WindowPixel(480, 120));
    EXPECT_NEAR(blended[0], 128, 1);
    EXPECT_EQ(blended[1], 0);
    EXPECT_EQ(blended[2], 0);
    // The quad's colour and normal stay current.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[3], 0.5f);
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
}

// Nothing is drawn, and no state changes, without a usable picture.
TEST_F(DisplayerTest, DrawsNothingWithoutPixels)
{
    zel_cTexture empty;
    zel_cTexture named;  // a name without an image: the member was missing
    EXPECT_FALSE(named.LoadFromMemory(nullptr, 0, nullptr, 0));
    zel_cTexture rgb565;
    ASSERT_TRUE(rgb565.Create(4, 4, PF_RGB565));
    zel_cTexture zero;
    const Bytes zeroImage = datagen::EncodeBmp(datagen::RgbImage(0, 4));
    ASSERT_TRUE(zero.LoadFromMemory(zeroImage.data(), zeroImage.size(), nullptr, 0));

    GLuint marker = 0;
    glGenTextures(1, &marker);
    glBindTexture(GL_TEXTURE_2D, marker);
    glMatrixMode(GL_PROJECTION);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    for (zel_cTexture* t : {static_cast<zel_cTexture*>(nullptr), &empty, &named, &rgb565, &zero})
        displayer.Display(t, &kShow);
    zel_cTexture good;
    LoadQuadrants(good, 8);
    glBindTexture(GL_TEXTURE_2D, marker);
    displayer.Display(&good, nullptr);

    EXPECT_TRUE(WindowIsClear());
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(marker));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[2], 0.75f);
    glMatrixMode(GL_MODELVIEW);
    glDeleteTextures(1, &marker);
}

TEST_F(DisplayerTest, KeepsTheModelviewMatrix)
{
    zel_cTexture t;
    LoadQuadrants(t, 8);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, -2.0f, -7.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    GLdouble before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    displayer.Display(&t, &kShow);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    // Drawn whatever the modelview was.
    EXPECT_EQ(Rgb(WindowPixel(160, 360)), kRed);
}

// The quad sits at window depth 0.95; a negative offset moves it away.
TEST_F(DisplayerTest, DepthOffsetMovesTheQuadAway)
{
    zel_cTexture t;
    LoadQuadrants(t, 8);
    float depth[2] = {};
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zel_sDisplayParams params = kShow;
        params.DepthOffset = i == 0 ? 0.0f : -5.0f;
        displayer.Display(&t, &params);
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[i]);
    }
    EXPECT_NEAR(depth[0], 0.95f, 1e-3);
    EXPECT_GT(depth[1], depth[0] + 1e-4f);
    EXPECT_LT(depth[1], 1.0f);
}

// The corners are counted from the window's origin, not from the viewport's:
// in a viewport at (100, 50) the quad still spans window (0, 0) to (w, h).
TEST_F(DisplayerTest, CornersCountFromTheWindowOrigin)
{
    zel_cTexture t;
    LoadQuadrants(t, 8);
    glViewport(100, 50, 320, 240);
    displayer.Display(&t, &kShow);
    EXPECT_NE(Rgb(WindowPixel(110, 60)), kBlack);   // inside both
    EXPECT_NE(Rgb(WindowPixel(310, 230)), kBlack);  // near the quad's top-right
    EXPECT_EQ(Rgb(WindowPixel(410, 200)), kBlack);  // in the viewport, right of the quad
    EXPECT_EQ(Rgb(WindowPixel(300, 280)), kBlack);  // in the viewport, above the quad
    EXPECT_EQ(Rgb(WindowPixel(50, 20)), kBlack);    // outside the viewport
}
