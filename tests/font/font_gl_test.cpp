// The bitmap font on a real Mesa context: display lists, the state that
// printing leaves, the list base rule read back from the frame, and the
// generated font sheet printing legible lines.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "font_sheet.h"
#include "png_out.h"
#include "zel_demokernel.h"
#include "zel_font.h"
#include "zel_texture.h"

namespace {

const int kW = 640;
const int kH = 480;

class FontGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Create("t", kW, kH, -1, -1, 32));
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
    }

    // Uploads RGBA pixels (top row first) the way the show's textures are:
    // the first row at t = 0.
    void UploadTexture(int size, const std::vector<uint8_t>& rgba, GLint filter)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::vector<uint8_t> ReadFrame()
    {
        std::vector<uint8_t> frame(size_t(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }

    // Black frame; the depth buffer at the near plane, as if a scene lay in
    // front of the text everywhere: text shows only with the depth test off.
    void ClearFrame()
    {
        glClearColor(0, 0, 0, 0);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glColor4f(1, 1, 1, 1);
    }

    zel_cDemoKernel kernel;
    GLuint texture = 0;
};

uint32_t ListBase()
{
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    return uint32_t(base);
}

// Modelview translation along x after calling the given lists from identity.
double AdvanceOf(uint32_t first, int count)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int i = 0; i < count; ++i) {
        glCallList(first + uint32_t(i));
    }
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    return m[12];
}

// Blocks 1 to 19 hold 256 glyph lists each, every one moving the pen by the
// size's advance; block 0 holds nothing (its lists neither draw nor move);
// a delete removes all 5120 names, and a second build takes a fresh range.
TEST_F(FontGlTest, BuildCompilesBlocksOneToNineteenAndDeleteRemovesAll)
{
    EXPECT_EQ(g_FontBase, 0u);
    Font_Build();
    const uint32_t base = g_FontBase;
    ASSERT_NE(base, 0u);
    int unreserved = 0;
    for (uint32_t n = 0; n < 5120; ++n) {
        unreserved += glIsList(base + n) != GL_TRUE;
    }
    EXPECT_EQ(unreserved, 0);
    for (int k = 1; k <= 19; ++k) {
        const int d = 8 * k;
        EXPECT_DOUBLE_EQ(AdvanceOf(base + 256u * k, 256), 256.0 * (d - d / 3)) << "block " << k;
    }
    ClearFrame();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    EXPECT_EQ(AdvanceOf(base, 256), 0.0) << "block 0";
    glDisable(GL_TEXTURE_2D);
    glTranslated(100, 100, 0);
    glCallList(base + 256 + 'A' - 32);  // a lit 8 x 8 quad, so the frame read below can see glyphs
    glLoadIdentity();
    for (uint32_t n = 0; n < 256; ++n) {
        glCallList(base + n);
    }
    const std::vector<uint8_t> frame = ReadFrame();
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        lit += frame[i] != 0;
    }
    EXPECT_EQ(lit, 64) << "only the one block-1 glyph drawn";
    glEnable(GL_TEXTURE_2D);

    Font_Build();
    const uint32_t second = g_FontBase;
    EXPECT_TRUE(second >= base + 5120 || second + 5120 <= base) << "ranges overlap";
    EXPECT_TRUE(glIsList(base + 256));
    Font_Delete();
    EXPECT_EQ(g_FontBase, second);
    g_FontBase = base;
    Font_Delete();
    int left = 0;
    for (uint32_t n = 0; n < 5120; ++n) {
        left += glIsList(base + n) == GL_TRUE;
        left += glIsList(second + n) == GL_TRUE;
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

void ExpectMatrix(GLenum which, const GLdouble* expected, const char* what)
{
    GLdouble m[16];
    glGetDoublev(which, m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(m[i], expected[i]) << what << " element " << i;
    }
}

// Printing leaves both matrices as they were, the modelview mode current, the
// depth test on and the list base of the rule, with or without text (a null
// text counts as empty).
TEST_F(FontGlTest, PrintRestoresMatricesAndEnablesTheDepthTest)
{
    Font_Build();
    struct Case {
        int set;
        int size;
        const char* text;
        uint32_t base;  // minus g_FontBase
    };
    const Case cases[] = {
        {0, 16, "Hello", 512 - 32},         {1, 16, "Hello", 640 - 32},       {2, 33, "", 1152 - 32},
        {-1, 20, "x", 384 - 32},            {1, 7, "x", 128 - 32},            {0, -8, "x", uint32_t(-256 - 32)},
        {7, 159, "x", 19 * 256 + 128 - 32}, {0, 160, "x", 20 * 256 - 32},   {0, 16, nullptr, 512 - 32},
        {1, -7, "x", 128 - 32},             {0, -9, "x", uint32_t(-256 - 32)},
    };
    for (const Case& c : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1.5, -2.0, 3.0);
        glRotated(30.0, 0.0, 1.0, 0.0);
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.75, 0.75, 0.5, 100.0);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glDisable(GL_DEPTH_TEST);

        Font_Print(100, 100, c.text, c.set, c.size);

        SCOPED_TRACE(std::string("set ") + std::to_string(c.set) + " size " + std::to_string(c.size));
        ExpectMatrix(GL_MODELVIEW_MATRIX, modelview, "modelview");
        ExpectMatrix(GL_PROJECTION_MATRIX, projection, "projection");
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(ListBase(), g_FontBase + c.base);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Font_Delete();
}

// A test sheet of 8 x 8-texel cells, each one solid colour: red = glyph
// number, green 255, blue 0x40 in the glyph's lower half and 0xC0 in its
// upper half. Laid out like the font sheet: grid row 0 at the bottom of the
// picture, each cell upside down.
std::vector<uint8_t> ColourCellSheet()
{
    const int cell = 8;
    const int size = 16 * cell;
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int gridRow = (size - 1 - y) / cell;
            const int glyph = gridRow * 16 + x / cell;
            const int rowInCell = y % cell;  // 0 at the glyph's bottom edge
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(glyph);
            p[1] = 255;
            p[2] = rowInCell < cell / 2 ? 0x40 : 0xC0;
            p[3] = 255;
        }
    }
    return rgba;
}

struct Glyph {
    int x;
    int cell;
    int glyph;
};

// Where each byte lands by the list rule: the glyph and cell size of the list
// it calls, or nothing (and no advance) when that list was never compiled.
std::vector<Glyph> ExpectedGlyphs(int x, const std::string& text, int set, int size)
{
    if (set > 1) {
        set = 1;
    }
    std::vector<Glyph> glyphs;
    const long long base = 128LL * (set + 2LL * (size / 8)) - 32;
    for (unsigned char c : text) {
        const long long n = base + c;
        if (n < 256 || n >= 5120) {
            continue;
        }
        const int d = 8 * int(n / 256);
        glyphs.push_back({x, d, int(n % 256)});
        x += d - d / 3;
    }
    return glyphs;
}

// The pixel each glyph paints, later glyphs over earlier ones, 0 where nothing.
std::vector<uint32_t> ExpectedFrame(const std::vector<Glyph>& glyphs, int y)
{
    std::vector<uint32_t> frame(size_t(kW) * kH, 0);
    for (const Glyph& g : glyphs) {
        for (int py = std::max(y, 0); py < std::min(y + g.cell, kH); ++py) {
            for (int px = std::max(g.x, 0); px < std::min(g.x + g.cell, kW); ++px) {
                const uint32_t blue = (py - y) < g.cell / 2 ? 0x40 : 0xC0;
                frame[size_t(py) * kW + px] = uint32_t(g.glyph) | 0xFF00u | blue << 16;
            }
        }
    }
    return frame;
}

// The list base rule for sets 0, 1, 2 and beyond, negative sets, sizes between
// block sizes, and the bytes that reach a neighbouring block, as the frame
// shows it: every pixel holds the glyph cell the rule predicts, in its place
// and upright, and nothing is drawn anywhere else.
TEST_F(FontGlTest, ListBaseRuleReadBackFromTheFrame)
{
    UploadTexture(128, ColourCellSheet(), GL_NEAREST);
    Font_Build();
    struct Case {
        const char* what;
        int set;
        int size;
        std::string text;
        int expectedGlyphs;
    };
    const Case cases[] = {
        {"set 0, 16-pixel cells", 0, 16, "AB~", 3},
        {"set 1", 1, 16, "AB~", 3},
        {"set 2 prints as set 1", 2, 16, "AB~", 3},
        {"set 9 prints as set 1", 9, 16, "AB", 2},
        {"set -1 moves down 128 names", -1, 16, "AB", 2},
        {"size 20 uses 16-pixel cells", 0, 20, "Hi!", 3},
        {"size 15 uses 8-pixel cells", 1, 15, "Hi!", 3},
        {"size 152", 0, 152, "Wq", 2},
        {"size 159 uses 152-pixel cells", 1, 159, "Wq", 2},
        {"size 7 reaches block 0", 0, 7, "AB", 0},
        {"size 7, set 1: high bytes reach block 1", 1, 7, "\xA1\xFF", 2},
        {"size -7 rounds toward block 0", 1, -7, "\xA1\xFF", 2},
        {"size 160 is past the reserved names", 0, 160, "AB", 0},
        {"size -8 is before them", 1, -8, "AB", 0},
        {"set 0, top bit set: set 1's style", 0, 32, "\xC1\x85", 2},
        {"set 1, high byte: next larger block", 1, 16, "A\xC1" "B", 3},
        {"set 0, control byte: next smaller block", 0, 24, "A\x10" "B", 3},
        {"set 0, control byte at 8 pixels: nothing", 0, 8, "A\x10" "B", 2},
        {"empty text", 0, 32, "", 0},
    };
    const int x = 37;
    const int y = 123;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Glyph> glyphs = ExpectedGlyphs(x, c.text, c.set, c.size);
        ASSERT_EQ(int(glyphs.size()), c.expectedGlyphs);
        ClearFrame();
        Font_Print(x, y, c.text.c_str(), c.set, c.size);
        const std::vector<uint8_t> frame = ReadFrame();
        const std::vector<uint32_t> expected = ExpectedFrame(glyphs, y);
        int wrong = 0;
        std::string first;
        for (int py = 0; py < kH; ++py) {
            for (int px = 0; px < kW; ++px) {
                const uint8_t* p = &frame[(size_t(py) * kW + px) * 4];
                const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                const uint32_t want = expected[size_t(py) * kW + px];
                if (got != want) {
                    if (wrong++ == 0) {
                        char buf[96];
                        std::snprintf(buf, sizeof buf, "first at (%d, %d): got %06X, expected %06X", px, py,
                                      unsigned(got), unsigned(want));
                        first = buf;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << first;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // After a delete the same text draws nothing.
    Font_Delete();
    ClearFrame();
    Font_Print(x, y, "AB", 0, 16);
    const std::vector<uint8_t> frame = ReadFrame();
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        lit += frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 0;
    }
    EXPECT_EQ(lit, 0);
}

// The generated sheet, written as "font.bmp" and "font_alpha.bmp" and loaded
// into a texture the way the show loads it.
class GeneratedSheetTest : public FontGlTest {
protected:
    void SetUp() override
    {
        FontGlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(datagen::RenderFontSheet(MO_FONT_SET0, MO_FONT_SET1, MO_FONT_SHEET_SIZE, &sheet, &error)) << error;
        const std::string stem = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string colour = stem + "_font.bmp";
        const std::string alpha = stem + "_font_alpha.bmp";
        ASSERT_TRUE(datagen::WriteFontSheet(sheet, colour, alpha, &error)) << error;
        ASSERT_TRUE(fontTexture.Load(colour.c_str(), alpha.c_str(), nullptr));
        fontTexture.Bind();
        Font_Build();
    }
    void TearDown() override
    {
        Font_Delete();
        FontGlTest::TearDown();
    }

    // Ink of glyph g in the sheet: coverage sum and centroid, in the glyph's
    // upright cell coordinates (texels, y up).
    void SheetInk(int glyph, double* sum, double* cx, double* cy) const
    {
        const datagen::FontSheetLayout& l = sheet.Layout;
        int x0;
        int y0;
        datagen::FontSheetCellOrigin(l, glyph, &x0, &y0);
        double s = 0, wx = 0, wy = 0;
        for (int py = 0; py < l.Cell; ++py) {
            for (int px = 0; px < l.Cell; ++px) {
                const double v = sheet.Alpha[size_t(y0 + py) * l.Size + x0 + px] / 255.0;
                s += v;
                wx += v * (px + 0.5);
                wy += v * (py + 0.5);
            }
        }
        *sum = s;
        *cx = s > 0 ? wx / s : 0;
        *cy = s > 0 ? wy / s : 0;
    }

    datagen::FontSheet sheet;
    zel_cTexture fontTexture;
};

struct FrameInk {
    double sum = 0, cx = 0, cy = 0;
};

// Brightness of a frame region (white text over black) and its centroid.
FrameInk RegionInk(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1)
{
    FrameInk ink;
    double wx = 0, wy = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x) {
            const double v = frame[(size_t(y) * kW + x) * 4] / 255.0;
            ink.sum += v;
            wx += v * (x + 0.5);
            wy += v * (y + 0.5);
        }
    }
    if (ink.sum > 0) {
        ink.cx = wx / ink.sum;
        ink.cy = wy / ink.sum;
    }
    return ink;
}

// A line in each set at sizes 16, 32 and 64: every glyph's ink appears inside
// its own advance with the area and the centre of gravity that the sheet gives
// it (so the right glyph, upright and unmirrored), and nothing is drawn
// between or around the lines.
TEST_F(GeneratedSheetTest, PrintedLinesMatchTheSheet)
{
    const std::string text = "Lj.^ Fg7Q%";
    const int x = 21;
    for (int size : {16, 32, 64}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const int d = size;
        const int a = d - d / 3;
        const int y0 = 40;
        const int y1 = y0 + d + 30;
        ClearFrame();
        Font_Print(x, y0, text.c_str(), 0, size);
        Font_Print(x, y1, text.c_str(), 1, size);
        const std::vector<uint8_t> frame = ReadFrame();
        const double scale = double(d) / sheet.Layout.Cell;
        for (int set = 0; set < 2; ++set) {
            const int y = set == 0 ? y0 : y1;
            for (size_t i = 0; i < text.size(); ++i) {
                const unsigned char c = text[i];
                const int glyph = set == 0 ? c - 32 : c + 96;
                double sum, cx, cy;
                SheetInk(glyph, &sum, &cx, &cy);
                const int left = x + int(i) * a;
                const FrameInk got = RegionInk(frame, left, y, left + a, y + d);
                SCOPED_TRACE(std::string("set ") + std::to_string(set) + " '" + char(c) + "'");
                const double area = sum * scale * scale;
                if (c == ' ') {
                    EXPECT_EQ(got.sum, 0.0);
                    continue;
                }
                EXPECT_NEAR(got.sum, area, area * 0.12 + 1.0);
                EXPECT_NEAR(got.cx, left + cx * scale, 0.75);
                EXPECT_NEAR(got.cy, y + cy * scale, 0.75);
            }
        }
        // No light outside the two lines' boxes.
        const int right = x + int(text.size() - 1) * a + d;
        int stray = 0;
        for (int py = 0; py < kH; ++py) {
            for (int px = 0; px < kW; ++px) {
                const bool inLine = px >= x && px < right && ((py >= y0 && py < y0 + d) || (py >= y1 && py < y1 + d));
                stray += !inLine && frame[(size_t(py) * kW + px) * 4] != 0;
            }
        }
        EXPECT_EQ(stray, 0);
    }
}

// A picture of lines in both sets and several sizes, to look at.
TEST_F(GeneratedSheetTest, SavesAPictureOfPrintedLines)
{
    glClearColor(0.05f, 0.06f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    struct Line {
        int set;
        int size;
        const char* text;
        float r, g, b;
    };
    const Line lines[] = {
        {0, 64, "MARBLE", 1.0f, 0.85f, 0.4f},
        {1, 48, "Orchestra", 0.7f, 0.85f, 1.0f},
        {0, 32, "GREETINGS TO ALL", 1.0f, 1.0f, 1.0f},
        {1, 24, "Regular set: 0123456789 {x|y} @#$%&_", 1.0f, 1.0f, 1.0f},
        {0, 20, "THE QUICK BROWN FOX JUMPS OVER", 0.9f, 0.6f, 0.9f},
        {1, 16, "the quick brown fox jumps over the lazy dog. (a+b)*[c/d]", 0.8f, 1.0f, 0.8f},
        {0, 16, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! ?<=>~'\"`^", 0.8f, 1.0f, 0.8f},
        {1, 12, "small text in 8-pixel cells: contact info@example.org", 1.0f, 1.0f, 1.0f},
    };
    std::vector<int> bands;
    int y = kH - 8;
    for (const Line& l : lines) {
        const int d = 8 * (l.size / 8);
        y -= d + 6;
        bands.push_back(y);
        bands.push_back(y + d);
        glColor4f(l.r, l.g, l.b, 1.0f);
        Font_Print(Font_CenterX(l.size, int(std::strlen(l.text))), y, l.text, l.set, l.size);
    }
    const std::vector<uint8_t> frame = ReadFrame();
    // Every line lit something within its own band.
    for (size_t i = 0; i < bands.size(); i += 2) {
        int lit = 0;
        for (int py = bands[i]; py < bands[i + 1]; ++py) {
            for (int px = 0; px < kW; ++px) {
                lit += frame[(size_t(py) * kW + px) * 4 + 1] > 128;
            }
        }
        EXPECT_GT(lit, 20) << "line " << i / 2;
    }
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (int row = 0; row < kH; ++row) {
        for (int col = 0; col < kW; ++col) {
            const uint8_t* p = &frame[(size_t(kH - 1 - row) * kW + col) * 4];
            uint8_t* q = &rgb[(size_t(row) * kW + col) * 3];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    EXPECT_TRUE(WritePng("font_lines.png", kW, kH, 3, rgb));
}

}  // namespace
