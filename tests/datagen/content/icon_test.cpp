// The XPM reader that turns the program icon into the PNG the icon theme gets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xpm_reader.h"

namespace {

// Wraps each string as a quoted C literal in an array, after the XPM mark and a comment, so the
// reader must skip comments to find the data.
std::string Xpm(const std::vector<std::string>& strings)
{
    std::string text = "/* XPM */\n/* a test */\nstatic char *x[] = {\n";
    for (const std::string& s : strings) text += "\"" + s + "\",\n";
    return text + "};\n";
}

TEST(IconXpm, ReadsColoursAndTransparency)
{
    datagen::RgbaImage image;
    std::string error;
    // The header "3 2 3 1" declares width 3, height 2, three colours and one character per pixel;
    // the space character maps to None.
    ASSERT_TRUE(datagen::ReadXpm(Xpm({"3 2 3 1", "  c None", "a c #FF8000", "b c #0a0B0c", "ab ", " ba"}), &image, &error))
        << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // Traced row by row: "ab " gives #FF8000 (255,128,0), #0a0B0c (10,11,12), then None as all
    // zeros; " ba" gives the reverse. Mixed-case hex must parse, and opaque pixels get alpha 255.
    const std::vector<unsigned char> expected = {255, 128, 0, 255, 10, 11, 12, 255, 0, 0, 0, 0,
                                                 0,   0,   0, 0,   10, 11, 12, 255, 255, 128, 0, 255};
    EXPECT_EQ(image.rgba, expected);
}

TEST(IconXpm, RefusesWhatItCannotRead)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no XPM mark", "static char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};"},
        {"two characters a pixel", Xpm({"1 1 1 2", "aa c #000000", "aa"})},
        {"a row missing", Xpm({"1 2 1 1", "a c #000000", "a"})},
        {"a short row", Xpm({"2 1 1 1", "a c #000000", "a"})},
        {"an unknown pixel", Xpm({"1 1 1 1", "a c #000000", "b"})},
        {"a named colour", Xpm({"1 1 1 1", "a c red", "a"})},
        {"a colour twice", Xpm({"1 1 2 1", "a c #000000", "a c #FFFFFF", "a"})},
        {"a huge size", Xpm({"100000 1 1 1", "a c #000000", "a"})},
        {"an open comment", "/* XPM */ /* never closed"},
    };
    // Every case must fail and also leave a non-empty message explaining why.
    for (const auto& c : cases) {
        datagen::RgbaImage image;
        std::string error;
        EXPECT_FALSE(datagen::ReadXpm(c.text, &image, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The program's own icon: 32 x 32, transparent corners, an opaque middle.
TEST(IconXpm, TheProgramIconReads)
{
    std::ifstream in(MO_ICON_XPM);
    std::stringstream text;
    text << in.rdbuf();
    datagen::RgbaImage image;
    std::string error;
    ASSERT_TRUE(datagen::ReadXpm(text.str(), &image, &error)) << error;
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    // Pixels are four RGBA bytes in rows of 32, so (16,16) reads alpha at (16*32+16)*4+3 = 2115.
    auto alpha = [&](int x, int y) { return image.rgba[size_t(y * 32 + x) * 4 + 3]; };
    for (const auto& corner : {std::pair<int, int>{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(alpha(corner.first, corner.second), 0);
    EXPECT_EQ(alpha(16, 16), 255);
}

}  // namespace
