// Centring and right alignment of a text in the 640-pixel width.
#include <gtest/gtest.h>

#include <climits>

#include "zel_font.h"

namespace {

struct AlignCase {
    const char* what;
    int size;
    int length;
    int expected;
};

// The examples the show relies on, the lengths 0 and 1, and the four sizes
// where the rounding of q * 0.5 * w falls just below 320.
const AlignCase kCenterCases[] = {
    {"centre", 33, 7, 245},   {"centre", 33, 8, 220},   {"centre", 36, 21, 75},  {"centre", 97, 5, 173},
    {"centre", 8, 0, 320},    {"centre", 8, 1, 320},    {"centre", 1, 0, 320},   {"centre", 200, 1, 319},
    {"centre", 25, 0, 319},   {"centre", 25, 1, 319},   {"centre", 50, 0, 319},  {"centre", 100, 1, 319},
    {"centre", 24, 1, 320},   {"centre", 26, 0, 320},   {"centre", 33, 12, 195}, {"centre", 33, 13, 195},
};

const AlignCase kRightCases[] = {
    {"right", 25, 14, 394}, {"right", 49, 14, 159}, {"right", 8, 0, 633},   {"right", 16, 0, 627},
    {"right", 32, 0, 615},  {"right", 64, 0, 591},  {"right", 8, 1, 627},   {"right", 64, 1, 543},
    {"right", 33, 6, 490},  {"right", 33, 5, 490},
};

TEST(FontAlign, CenterXTable)
{
    for (const AlignCase& c : kCenterCases) {
        EXPECT_EQ(Font_CenterX(c.size, c.length), c.expected) << c.what << " size " << c.size << " length " << c.length;
    }
}

TEST(FontAlign, RightXTable)
{
    for (const AlignCase& c : kRightCases) {
        EXPECT_EQ(Font_RightX(c.size, c.length), c.expected) << c.what << " size " << c.size << " length " << c.length;
    }
}

// Lengths 0 and 1 centre on 320 for every size from 1 to 200, except the four
// sizes whose product rounds below it.
TEST(FontAlign, ShortTextsCentreOnTheMiddle)
{
    for (int size = 1; size <= 200; ++size) {
        const int expected = (size == 25 || size == 50 || size == 100 || size == 200) ? 319 : 320;
        EXPECT_EQ(Font_CenterX(size, 0), expected) << "size " << size;
        EXPECT_EQ(Font_CenterX(size, 1), expected) << "size " << size;
    }
}

// A size of 0 or lengths far past the screen give a defined result instead of
// an out-of-range conversion.
TEST(FontAlign, DegenerateArgumentsStayDefined)
{
    EXPECT_EQ(Font_CenterX(0, 5), 0);
    EXPECT_EQ(Font_RightX(0, 5), 0);
    EXPECT_EQ(Font_CenterX(200, INT_MAX), INT_MIN);
    EXPECT_EQ(Font_RightX(200, INT_MAX), INT_MIN);
    EXPECT_EQ(Font_RightX(200, INT_MIN), INT_MAX);
}

}  // namespace
