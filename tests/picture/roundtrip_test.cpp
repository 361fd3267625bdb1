/*
 * Tests datagen's BMP writer against zel_cPicture's reader. The checks cover header fields at
 * fixed byte offsets, exact pixel round trips at several sizes including zero, an alpha companion
 * file becoming the alpha channel, and errors for a short pixel buffer or a path that cannot be
 * opened. Word reads little-endian 32-bit fields, and Pattern gives each position distinct values
 * so misplaced rows or columns show.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "zel_picture.h"

namespace {

uint32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is cast before the shift by 24; a promoted int shifted into bit 31 would
    // overflow.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

datagen::RgbImage Pattern(uint32_t w, uint32_t h)
{
    datagen::RgbImage image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x ^ (y * 3));
        }
    return image;
}

}  // namespace

TEST(BmpWriter, WritesTheAcceptedHeader)
{
    const std::vector<uint8_t> file = datagen::EncodeBmp(Pattern(3, 2));
    // Rows of 3 pixels take 9 bytes, padded to 12. Two rows after the 14 + 40 header bytes make
    // 78.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Word(file, 2), file.size());
    EXPECT_EQ(Word(file, 10), 54u);  // pixel data right after the headers
    // Size of the 40-byte info header; below come width, height, 24 bits per pixel, and
    // compression 0.
    EXPECT_EQ(Word(file, 14), 40u);
    EXPECT_EQ(Word(file, 18), 3u);
    EXPECT_EQ(Word(file, 22), 2u);  // positive: bottom-up
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(Word(file, 30), 0u);
    // First stored row is the picture's bottom row, blue first, padded.
    const datagen::RgbImage image = Pattern(3, 2);
    // The stored row starts with blue, which is channel 2 of the image pixel; file[56] is red.
    EXPECT_EQ(file[54], image.At(0, 1)[2]);
    EXPECT_EQ(file[56], image.At(0, 1)[0]);
    // Byte 54 + 9 is the first padding byte of the first stored row.
    EXPECT_EQ(file[63], 0);
}

// Odd widths exercise the row padding; every size decodes back exactly.
TEST(BmpWriter, RoundTripsThroughTheReader)
{
    // Even 0 x 0 gives a nonempty file of headers that the reader accepts.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {2, 3}, {3, 2}, {5, 7}, {64, 64}, {1, 9}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const datagen::RgbImage image = Pattern(w, h);
        const std::vector<uint8_t> file = datagen::EncodeBmp(image);
        ASSERT_FALSE(file.empty());
        zel_cPicture picture;
        ASSERT_TRUE(picture.LoadFromMemory(file.data(), file.size(), nullptr, 0));
        EXPECT_EQ(picture.GetFormat(), PF_RGB24);
        ASSERT_EQ(picture.GetWidth(), w);
        ASSERT_EQ(picture.GetHeight(), h);
        // A byte-for-byte match means the decoded RGB24 rows are unpadded and top row first, like
        // image.Pixels.
        EXPECT_EQ(std::vector<uint8_t>(picture.GetPixels(), picture.GetPixels() + image.Pixels.size()),
                  image.Pixels);
    }
}

TEST(BmpWriter, AlphaCompanionBecomesTheAlphaChannel)
{
    const datagen::RgbImage image = Pattern(5, 3);
    datagen::GreyImage alpha(5, 3);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) alpha.At(x, y) = static_cast<uint8_t>(x * 50 + y);

    const std::string name = ::testing::TempDir() + "roundtrip.bmp";
    const std::string alphaName = ::testing::TempDir() + "roundtrip_alpha.bmp";
    std::string error;
    ASSERT_TRUE(datagen::WriteBmp(name, image, &error)) << error;
    ASSERT_TRUE(datagen::WriteAlphaBmp(alphaName, alpha, &error)) << error;

    zel_cPicture picture;
    ASSERT_TRUE(picture.LoadFromFileName(name.c_str(), alphaName.c_str()));
    ASSERT_EQ(picture.GetFormat(), PF_RGBA32);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            const unsigned char* px = picture.GetPixels() + (y * 5 + x) * 4;
            EXPECT_EQ(std::vector<uint8_t>(px, px + 3), std::vector<uint8_t>(image.At(x, y), image.At(x, y) + 3));
            // The exact match requires the companion's grey level to reproduce the written value.
            EXPECT_EQ(px[3], alpha.At(x, y));
        }
    remove(name.c_str());
    remove(alphaName.c_str());
}

TEST(BmpWriter, ReportsWhatItCannotWrite)
{
    datagen::RgbImage broken(4, 4);
    // 10 bytes is fewer than the 4 * 4 * 3 = 48 the size needs, so encoding yields nothing and the
    // error names the file.
    broken.Pixels.resize(10);
    EXPECT_TRUE(datagen::EncodeBmp(broken).empty());
    std::string error;
    EXPECT_FALSE(datagen::WriteBmp(::testing::TempDir() + "broken.bmp", broken, &error));
    EXPECT_NE(error.find("broken.bmp"), std::string::npos);

    error.clear();
    // The directory does not exist, so opening fails.
    EXPECT_FALSE(datagen::WriteBmp("/nonexistent-dir/x.bmp", Pattern(2, 2), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}
