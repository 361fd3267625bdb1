// The generated font sheet: layout, orientation, margins and the BMP files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "font_sheet.h"
#include "png_out.h"

namespace {

// The bounds start past any real coordinate, so the first inked pixel sets them; an empty glyph
// keeps left above right.
struct Ink {
    int count = 0;
    long long sum = 0;
    int maxLevel = 0;
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;  // upright glyph coordinates, y up
    double cx = 0.0, cy = 0.0;                                  // ink centroid
};

// The ink of glyph g, in the glyph's upright coordinates (x right, y up from
// the cell's bottom edge as it is drawn).
Ink GlyphInk(const datagen::FontSheet& sheet, int glyph)
{
    const datagen::FontSheetLayout& l = sheet.Layout;
    int x0;
    int y0;
    // Returns the cell's corner in Alpha, which is row-major and Layout.Size pixels wide.
    datagen::FontSheetCellOrigin(l, glyph, &x0, &y0);
    Ink ink;
    double wx = 0.0;
    double wy = 0.0;
    for (int py = 0; py < l.Cell; ++py) {
        for (int px = 0; px < l.Cell; ++px) {
            const int v = sheet.Alpha[size_t(y0 + py) * l.Size + x0 + px];
            if (v == 0) {
                continue;
            }
            // The font draws the cell's lower picture rows at the glyph's top.
            const int gy = py;
            ink.count++;
            ink.sum += v;
            ink.maxLevel = std::max(ink.maxLevel, v);
            ink.left = std::min(ink.left, px);
            ink.right = std::max(ink.right, px);
            ink.bottom = std::min(ink.bottom, gy);
            ink.top = std::max(ink.top, gy);
            // Coordinates are weighted by alpha level, so faint anti-aliased edges count less
            // toward the centroid.
            wx += double(v) * px;
            wy += double(v) * gy;
        }
    }
    // An empty glyph would divide by zero; its centroid stays at 0,0.
    if (ink.sum > 0) {
        ink.cx = wx / double(ink.sum);
        ink.cy = wy / double(ink.sum);
    }
    return ink;
}

// Set 0 holds codes glyph+32 in glyphs 0..127, and set 1 holds glyph-96 in 128..255, so glyph 33
// and glyph 161 are both 'A'. Only codes 33..126 count as printable, so space and codes above 126
// must stay empty.
bool Printable(int glyph, int* set, char* c)
{
    *set = glyph / 128;
    const int code = *set == 0 ? glyph + 32 : glyph - 96;
    *c = char(code);
    return code >= 33 && code <= 126;
}

class FontSheetTest : public testing::TestWithParam<int> {
protected:
    // A failed ASSERT here skips the test body, so no test runs on an unrendered sheet.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(datagen::RenderFontSheet(MO_FONT_SET0, MO_FONT_SET1, GetParam(), &sheet, &error)) << error;
        ASSERT_EQ(sheet.Layout.Size, GetParam());
        // Alpha holds one byte per pixel for a square Size by Size sheet.
        ASSERT_EQ(sheet.Alpha.size(), size_t(GetParam()) * GetParam());
    }
    datagen::FontSheet sheet;
};

TEST_P(FontSheetTest, LayoutFollowsTheCellSize)
{
    const datagen::FontSheetLayout& l = sheet.Layout;
    // The sheet is a 16 by 16 grid: at 512, Cell is 32 and Advance is 32-10 = 22.
    EXPECT_EQ(l.Cell, GetParam() / 16);
    EXPECT_EQ(l.Advance, l.Cell - l.Cell / 3);
    EXPECT_GE(l.Margin, 1);
    int x;
    int y;
    datagen::FontSheetCellOrigin(l, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, l.Size - l.Cell);  // grid row 0 in the bottom sixteenth
    // The last glyph sits at the top-right, so grid rows climb upward from the bottom of the
    // picture.
    datagen::FontSheetCellOrigin(l, 255, &x, &y);
    EXPECT_EQ(x, l.Size - l.Cell);
    EXPECT_EQ(y, 0);
}

// Every printable character of both sets is inked, only inside the advance
// and the margins; every other cell is transparent.
TEST_P(FontSheetTest, InkStaysInsideTheAdvanceAndMargins)
{
    const datagen::FontSheetLayout& l = sheet.Layout;
    for (int g = 0; g < 256; ++g) {
        int set;
        char c;
        const bool printable = Printable(g, &set, &c);
        const Ink ink = GlyphInk(sheet, g);
        if (!printable) {
            EXPECT_EQ(ink.count, 0) << "glyph " << g << " should be empty";
            continue;
        }
        // At least one pixel must be near opaque, so no glyph is drawn only faintly.
        EXPECT_GE(ink.maxLevel, 200) << "set " << set << " '" << c << "'";
        EXPECT_GE(ink.left, l.Margin) << "set " << set << " '" << c << "'";
        EXPECT_LT(ink.right, l.Advance - l.Margin) << "set " << set << " '" << c << "'";
        EXPECT_GE(ink.bottom, l.Margin) << "set " << set << " '" << c << "'";
        EXPECT_LT(ink.top, l.Cell - l.Margin) << "set " << set << " '" << c << "'";
    }
}

// Glyphs stand upright when the font draws them: low and high marks where
// they belong, stems on the correct side, one baseline and one cap height.
TEST_P(FontSheetTest, GlyphsAreUprightOnOneBaseline)
{
    const datagen::FontSheetLayout& l = sheet.Layout;
    const double mid = l.Cell * 0.5;
    const double middleOfAdvance = l.Advance * 0.5;
    for (int set = 0; set < 2; ++set) {
        // Inverts Printable: '.' (46) is glyph 14 in set 0 and glyph 142 in set 1.
        const int base = set == 0 ? -32 : 96;
        const Ink dot = GlyphInk(sheet, '.' + base);
        const Ink caret = GlyphInk(sheet, '^' + base);
        const Ink ell = GlyphInk(sheet, 'L' + base);
        const Ink jay = GlyphInk(sheet, 'J' + base);
        // With Cell 32, the dot's centroid must lie below 16-4.8 = 11.2, and the caret's above
        // 20.8.
        EXPECT_LT(dot.cy, mid - l.Cell * 0.15) << "set " << set;
        EXPECT_GT(caret.cy, mid + l.Cell * 0.15) << "set " << set;
        // L's stem pulls its centroid left of the advance's middle, and J's hook pulls its
        // centroid right.
        EXPECT_LT(ell.cx, middleOfAdvance - 1.0) << "set " << set;
        EXPECT_GT(jay.cx, middleOfAdvance) << "set " << set;

        const Ink h = GlyphInk(sheet, 'H' + base);
        const Ink x = GlyphInk(sheet, 'x' + base);
        const Ink g = GlyphInk(sheet, 'g' + base);
        EXPECT_NEAR(h.bottom, x.bottom, 1) << "set " << set;
        // The descender of g must reach more than Cell/8 below H's baseline, which is 4 pixels at
        // Cell 32.
        EXPECT_LT(g.bottom, h.bottom - l.Cell / 8) << "set " << set << ": descender";
        // 'H'-32 is set 0's H, so both sets must share one baseline and one cap height to within a
        // pixel.
        const Ink h0 = GlyphInk(sheet, 'H' - 32);
        EXPECT_NEAR(h.bottom, h0.bottom, 1) << "set " << set;
        EXPECT_NEAR(h.top, h0.top, 1) << "set " << set;
        EXPECT_GT(h.top - h.bottom, l.Cell / 2) << "set " << set << ": capitals fill the cell";
    }
}

// Set 0 is the bold face, set 1 the regular one.
TEST_P(FontSheetTest, SetZeroIsBolder)
{
    long long ink0 = 0;
    long long ink1 = 0;
    // Sums the ink of codes 33..126 in each set; set 0 must carry over 20% more.
    for (int c = 33; c <= 126; ++c) {
        ink0 += GlyphInk(sheet, c - 32).sum;
        ink1 += GlyphInk(sheet, c + 96).sum;
    }
    EXPECT_GT(double(ink0), double(ink1) * 1.2);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // Reads a little-endian 32-bit value starting at byte offset at.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; if the file cannot be opened, the vector is empty and the size
    // assertions below fail.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files are 24-bit BMPs with rows bottom-up: white colour, grey alpha that
// holds the sheet. A PNG of the alpha is left beside them to look at.
TEST_P(FontSheetTest, WritesWhitePictureAndGreyAlpha)
{
    const int n = GetParam();
    const std::string stem = "font_sheet_" + std::to_string(n);
    std::string error;
    ASSERT_TRUE(datagen::WriteFontSheet(sheet, stem + ".bmp", stem + "_alpha.bmp", &error)) << error;
    const std::vector<uint8_t> colour = ReadAll(stem + ".bmp");
    const std::vector<uint8_t> alpha = ReadAll(stem + "_alpha.bmp");
    // The 54 header bytes are 14 for the file header and 40 for the info header. Rows need no
    // padding because n*3 is a multiple of 4 here: 54 + 512*512*3 = 786486.
    const size_t expected = 54 + size_t(n) * n * 3;
    ASSERT_EQ(colour.size(), expected);
    ASSERT_EQ(alpha.size(), expected);
    for (const std::vector<uint8_t>* file : {&colour, &alpha}) {
        const std::vector<uint8_t>& b = *file;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // Checked offsets: 2 is file size, 10 is pixel data start, 14 is info size, 18 and 22 are
        // width and height, 28 is bits per pixel, 30 is compression, and 46 is colours used.
        EXPECT_EQ(Le32(b, 2), expected);
        EXPECT_EQ(Le32(b, 10), 54u);
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), uint32_t(n));
        EXPECT_EQ(Le32(b, 22), uint32_t(n));  // positive: bottom-up
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        EXPECT_EQ(Le32(b, 30), 0u);
        EXPECT_EQ(Le32(b, 46), 0u);
    }
    int whiteMismatch = 0;
    int alphaMismatch = 0;
    for (int y = 0; y < n; ++y) {
        // The sheet is top-down while the file is bottom-up, so sheet row 0 is the last file row.
        const size_t fileRow = 54 + size_t(n - 1 - y) * n * 3;
        for (int x = 0; x < n; ++x) {
            const uint8_t level = sheet.Alpha[size_t(y) * n + x];
            for (int k = 0; k < 3; ++k) {
                whiteMismatch += colour[fileRow + size_t(x) * 3 + k] != 255;
                // The alpha file repeats the level in all three channels, so every byte of a pixel
                // must match it.
                alphaMismatch += alpha[fileRow + size_t(x) * 3 + k] != level;
            }
        }
    }
    EXPECT_EQ(whiteMismatch, 0);
    EXPECT_EQ(alphaMismatch, 0);
    EXPECT_TRUE(WritePng(stem + "_alpha.png", n, n, 1, sheet.Alpha));
}

// Each test of the fixture runs once per sheet size.
INSTANTIATE_TEST_SUITE_P(Sizes, FontSheetTest, testing::Values(512, 1024));

TEST(FontSheetErrors, RejectsMissingFontsAndOddSizes)
{
    datagen::FontSheet sheet;
    std::string error;
    // Each error message must name what failed: the missing font, the refused size, or the
    // unwritable path.
    EXPECT_FALSE(datagen::RenderFontSheet("no-such-font.ttf", MO_FONT_SET1, 512, &sheet, &error));
    EXPECT_NE(error.find("no-such-font.ttf"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(datagen::RenderFontSheet(MO_FONT_SET0, MO_FONT_SET1, 256, &sheet, &error));
    EXPECT_NE(error.find("256"), std::string::npos) << error;
    error.clear();
    // Resets to a default sheet, so the write below sees an empty sheet regardless of what the
    // refused render left.
    sheet = datagen::FontSheet();
    EXPECT_FALSE(datagen::WriteFontSheet(sheet, "never.bmp", "never_alpha.bmp", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(datagen::RenderFontSheet(MO_FONT_SET0, MO_FONT_SET1, 512, &sheet, &error)) << error;
    // A valid sheet is rendered first, so this failure can only come from the missing folder.
    EXPECT_FALSE(datagen::WriteFontSheet(sheet, "no-such-folder/font.bmp", "no-such-folder/font_alpha.bmp", &error));
    EXPECT_NE(error.find("no-such-folder/font.bmp"), std::string::npos) << error;
}

}  // namespace
