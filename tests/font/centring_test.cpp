// Centring and right alignment of a text in the 640-pixel width.
#include <gtest/gtest.h>

#include <climits>

#include "zel_font.h"

namespace {

struct AlignCase {
    int (*align)(int, int);
    const char* what;
    int size;
    int length;
    int expected;
};

// The examples the show relies on, the lengths 0 and 1, the four sizes where
// the rounding of q * 0.5 * w falls just below 320, and right edges that come
// out one lower only because 640 / w - 1 is rounded to single precision.
const AlignCase kAlignCases[] = {
    {Font_CenterX, "centre", 33, 7, 245},  {Font_CenterX, "centre", 33, 8, 220},
    {Font_CenterX, "centre", 36, 21, 75},  {Font_CenterX, "centre", 97, 5, 173},
    {Font_CenterX, "centre", 8, 0, 320},   {Font_CenterX, "centre", 8, 1, 320},
    {Font_CenterX, "centre", 1, 0, 320},   {Font_CenterX, "centre", 200, 1, 319},
    {Font_CenterX, "centre", 25, 0, 319},  {Font_CenterX, "centre", 25, 1, 319},
    {Font_CenterX, "centre", 50, 0, 319},  {Font_CenterX, "centre", 100, 1, 319},
    {Font_CenterX, "centre", 24, 1, 320},  {Font_CenterX, "centre", 26, 0, 320},
    {Font_CenterX, "centre", 33, 12, 195}, {Font_CenterX, "centre", 33, 13, 195},
    {Font_RightX, "right", 25, 14, 394},   {Font_RightX, "right", 49, 14, 159},
    {Font_RightX, "right", 8, 0, 633},     {Font_RightX, "right", 16, 0, 627},
    {Font_RightX, "right", 32, 0, 615},    {Font_RightX, "right", 64, 0, 591},
    {Font_RightX, "right", 8, 1, 627},     {Font_RightX, "right", 64, 1, 543},
    {Font_RightX, "right", 33, 6, 490},    {Font_RightX, "right", 33, 5, 490},
    {Font_RightX, "right", 53, 0, 599},    {Font_RightX, "right", 159, 0, 519},
    {Font_RightX, "right", 159, 1, 399},
};

TEST(FontAlign, ExamplesTable)
{
    for (const AlignCase& c : kAlignCases) {
        EXPECT_EQ(c.align(c.size, c.length), c.expected) << c.what << " size " << c.size << " length " << c.length;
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
