/*
 * Exercises zel_cBmpReader and zel_cPicture::LoadFromMemory against BMP images assembled in memory
 * by bmptest::Build. Make, WithMasks and ZeroRows build a header and rows; each test then calls
 * Attach, and only after it GetSize, GetFormat or ReadRow, or loads the same bytes through a
 * picture. The cases pin down what Attach accepts, how bit count, compression and masks map to a
 * pixel format, and how bottom-up padded rows come back top-down with blue and red swapped. They
 * also show that malformed or oversized headers are refused without reading past the bytes, and
 * where pixel data is taken from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_builder.h"
#include "zel_bmpreader.h"
#include "zel_picture.h"

using bmptest::Build;
using bmptest::Bytes;
using bmptest::Header;

namespace {

// Masks stay off and DataOffset stays 0, so Build puts the pixel data at byte 54 unless WithMasks
// is applied afterwards.
Header Make(uint16_t bits, uint32_t compression, uint32_t width = 2, uint32_t height = 2)
{
    Header h;
    h.Bits = bits;
    h.Compression = compression;
    h.Width = width;
    h.Height = height;
    return h;
}

// Takes the header by value and returns the changed copy, so it can wrap Make directly; with Masks
// set, Build writes the three masks at byte 54 and starts the pixels at 70.
Header WithMasks(Header h, uint32_t red, uint32_t green, uint32_t blue)
{
    h.Masks = true;
    h.Red = red;
    h.Green = green;
    h.Blue = blue;
    return h;
}

// Rows of zero bytes for a header, so that the image holds every row.
std::vector<Bytes> ZeroRows(const Header& h)
{
    // Each row is width times bits / 8 bytes, unpadded; for example, 3 pixels at 24 bits give 9
    // bytes, which Build pads to 12.
    return std::vector<Bytes>(h.Height, Bytes(size_t(h.Width) * h.Bits / 8, 0));
}

}  // namespace

TEST(BmpReaderAttach, ChecksMagicCompressionAndHeaderLength)
{
    const Bytes good = Build(Make(24, 0), ZeroRows(Make(24, 0)));
    struct Case {
        const char* what;
        Bytes image;
        bool attached;
    };
    Bytes badMagic = good;
    badMagic[1] = 'A';
    auto withCompression = [&](uint32_t c) {
        Bytes b = good;
        bmptest::Put(b, 30, c, 4);
        return b;
    };
    Bytes eightBit = good;
    bmptest::Put(eightBit, 28, 8, 2);  // the bit count is not looked at by Attach
    const std::vector<Case> cases = {
        {"plain 24-bit", good, true},
        {"bit fields", withCompression(3), true},
        {"8-bit", eightBit, true},
        {"wrong magic", badMagic, false},
        {"run-length 8", withCompression(1), false},
        {"run-length 4", withCompression(2), false},
        {"jpeg", withCompression(4), false},
        {"header cut short", Bytes(good.begin(), good.begin() + 53), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zel_cBmpReader reader;
        EXPECT_EQ(reader.Attach(c.image.data(), c.image.size()), c.attached);
        uint32_t w = 99, h = 99;
        // An 8-bit image attaches, but GetSize still returns false for it, so the expected result
        // is attached and not 8-bit.
        EXPECT_EQ(reader.GetSize(&w, &h), c.attached && std::string(c.what) != "8-bit");
        if (!c.attached) {
            EXPECT_EQ(w, 99u);  // nothing attached: outputs untouched
        }
    }
    zel_cBmpReader reader;
    // A null pointer is refused even with a nonzero length.
    EXPECT_FALSE(reader.Attach(nullptr, 100));
}

TEST(BmpReaderAttach, RefusedAttachDropsThePreviousImage)
{
    const Bytes good = Build(Make(24, 0), ZeroRows(Make(24, 0)));
    Bytes rle = good;
    bmptest::Put(rle, 30, 1, 4);
    zel_cBmpReader reader;
    ASSERT_TRUE(reader.Attach(good.data(), good.size()));
    // Compression 1 is refused, and the refusal also forgets the good image attached before it, as
    // the false GetSize and IsSupported below show.
    EXPECT_FALSE(reader.Attach(rle.data(), rle.size()));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(reader.GetSize(&w, &h));
    EXPECT_FALSE(reader.IsSupported());
}

TEST(BmpReaderFormat, MapsBitsCompressionAndMasks)
{
    struct Case {
        const char* what;
        Header header;
        zel_ePixelFormat format;
        uint32_t bytesPerPixel;
    };
    // For 16 bits with bit fields, only the exact 5-5-5 and 5-6-5 mask sets are accepted; a
    // swapped, mixed or narrower layout gives 0 bytes per pixel, as 8-bit does.
    const std::vector<Case> cases = {
        {"24-bit", Make(24, 0), PF_RGB24, 3},
        {"24-bit bit fields", Make(24, 3), PF_RGB24, 3},
        {"32-bit", Make(32, 0), PF_RGB24, 3},
        {"32-bit bit fields", Make(32, 3), PF_RGB24, 3},
        {"16-bit plain", Make(16, 0), PF_RGB555, 2},
        {"16-bit 5-5-5 masks", WithMasks(Make(16, 3), 0x7C00, 0x03E0, 0x001F), PF_RGB555, 2},
        {"16-bit 5-6-5 masks", WithMasks(Make(16, 3), 0xF800, 0x07E0, 0x001F), PF_RGB565, 2},
        {"16-bit blue and red swapped", WithMasks(Make(16, 3), 0x001F, 0x07E0, 0xF800), PF_NONE, 0},
        {"16-bit 5-6-5 green, 5-5-5 red", WithMasks(Make(16, 3), 0x7C00, 0x07E0, 0x001F), PF_NONE, 0},
        {"16-bit 5-6-5 red and green, 6-bit blue", WithMasks(Make(16, 3), 0xF800, 0x07E0, 0x003F), PF_NONE, 0},
        {"16-bit 4-4-4 masks", WithMasks(Make(16, 3), 0x0F00, 0x00F0, 0x000F), PF_NONE, 0},
        {"8-bit", Make(8, 0), PF_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes image = Build(c.header, ZeroRows(c.header));
        zel_cBmpReader reader;
        ASSERT_TRUE(reader.Attach(image.data(), image.size()));
        // A sentinel outside the named formats, so a call that returns 0 can be seen to leave the
        // output untouched.
        zel_ePixelFormat format = static_cast<zel_ePixelFormat>(77);
        EXPECT_EQ(reader.GetFormat(&format), c.bytesPerPixel);
        EXPECT_EQ(format, c.bytesPerPixel ? c.format : static_cast<zel_ePixelFormat>(77));
    }
}

TEST(BmpReaderFormat, EightBitReportsItsSizeButIsNotSupported)
{
    Header h = Make(8, 0, 5, 3);
    const Bytes image = Build(h, ZeroRows(h));
    zel_cBmpReader reader;
    ASSERT_TRUE(reader.Attach(image.data(), image.size()));
    uint32_t w = 0, hh = 0;
    // GetSize fails for 8 bits yet still fills in the width and height (5 and 3).
    EXPECT_FALSE(reader.GetSize(&w, &hh));
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(hh, 3u);
    unsigned char row[16];
    EXPECT_FALSE(reader.ReadRow(0, row));
    zel_cPicture picture;
    EXPECT_FALSE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
}

TEST(BmpReaderRows, BottomUpPaddedRowsBecomeTopDownRgb)
{
    // 3 pixels wide: 9 bytes of pixels and 3 of padding per file row.
    Header h = Make(24, 0, 3, 2);
    // Given top first; Build stores bottom first, which the check two lines below confirms.
    const Bytes top = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes bottom = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    const Bytes image = Build(h, {top, bottom});
    // 54 header bytes plus 2 rows of 12 (9 pixel bytes and 3 of padding).
    ASSERT_EQ(image.size(), 54u + 2 * 12);
    // The bottom row is stored first.
    EXPECT_EQ(Bytes(image.begin() + 54, image.begin() + 63), bottom);

    zel_cBmpReader reader;
    ASSERT_TRUE(reader.Attach(image.data(), image.size()));
    unsigned char out[10];
    out[9] = 0xAB;
    ASSERT_TRUE(reader.ReadRow(0, out));
    // Each stored blue, green, red triple comes out reversed: 1, 2, 3 becomes 3, 2, 1.
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    EXPECT_EQ(out[9], 0xAB);  // exactly width x 3 bytes written
    ASSERT_TRUE(reader.ReadRow(1, out));
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{13, 12, 11, 16, 15, 14, 19, 18, 17}));
    // Row 2 is past the height of 2 and is refused.
    EXPECT_FALSE(reader.ReadRow(2, out));
}

TEST(BmpReaderRows, EveryWidthTurnsEachPixelAndWritesOnlyItsRow)
{
    // Rows are turned by vectors of 16 bytes, then by words, then the last
    // pixel alone: every width from one pixel to past three vectors, in both
    // pixel sizes, and the RGBA conversion after.
    for (uint16_t bits : {uint16_t(24), uint16_t(32)}) {
        for (uint32_t width = 1; width <= 17; ++width) {
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            const uint32_t bytes = bits / 8;
            std::vector<Bytes> rows;
            for (uint32_t y = 0; y < 2; ++y) {
                Bytes row;
                // Every stored byte is distinct (row 1 starts at 101), so a swapped or shifted
                // byte shows; the largest value, for 32 bits at width 17, is 168 and still fits.
                for (uint32_t i = 0; i < width * bytes; ++i) row.push_back(static_cast<unsigned char>(1 + i + 100 * y));
                rows.push_back(row);
            }
            const Bytes image = Build(Make(bits, 0, width, 2), rows);
            zel_cBmpReader reader;
            ASSERT_TRUE(reader.Attach(image.data(), image.size()));
            for (uint32_t y = 0; y < 2; ++y) {
                // Four spare bytes of 0xAB past width times 3 catch any write beyond the row.
                Bytes out(width * 3 + 4, 0xAB);
                ASSERT_TRUE(reader.ReadRow(y, out.data()));
                for (uint32_t x = 0; x < width; ++x) {
                    const unsigned char* stored = &rows[y][x * bytes];
                    EXPECT_EQ(Bytes(out.begin() + x * 3, out.begin() + x * 3 + 3),
                              (Bytes{stored[2], stored[1], stored[0]}))
                        << "row " << y << ", pixel " << x;
                }
                EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xAB)) << "row " << y;
            }

            zel_cPicture picture;
            ASSERT_TRUE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
            ASSERT_TRUE(picture.Convert(PF_RGBA32));
            for (uint32_t y = 0; y < 2; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    const unsigned char* stored = &rows[y][x * bytes];
                    // The converted buffer is top-down and tightly packed at 4 bytes a pixel, so
                    // pixel (x, y) is at (y times width plus x) times 4.
                    const unsigned char* px = picture.GetPixels() + (size_t(y) * width + x) * 4;
                    EXPECT_EQ(Bytes(px, px + 4), (Bytes{stored[2], stored[1], stored[0], 255}))
                        << "row " << y << ", pixel " << x;
                }
            }
        }
    }
}

TEST(BmpReaderRows, ThirtyTwoBitDropsTheFourthByte)
{
    Header h = Make(32, 0, 2, 1);
    // Pixels 1, 2, 3, 4 and 5, 6, 7, 8 decode to 3, 2, 1 and 7, 6, 5: the fourth byte is not kept.
    const Bytes image = Build(h, {{1, 2, 3, 4, 5, 6, 7, 8}});
    zel_cPicture picture;
    ASSERT_TRUE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
    EXPECT_EQ(picture.GetFormat(), PF_RGB24);
    EXPECT_EQ(Bytes(picture.GetPixels(), picture.GetPixels() + 6), (Bytes{3, 2, 1, 7, 6, 5}));
}

TEST(BmpReaderRows, SixteenBitWordsAreCopiedAsStored)
{
    struct Case {
        const char* what;
        Header header;
        zel_ePixelFormat format;
    };
    const std::vector<Case> cases = {
        {"plain, data at 54", Make(16, 0, 3, 2), PF_RGB555},
        {"5-6-5, data at 70", WithMasks(Make(16, 3, 3, 2), 0xF800, 0x07E0, 0x001F), PF_RGB565},
        {"5-5-5 bit fields, data at the offset field", WithMasks(Make(16, 3, 3, 2), 0x7C00, 0x03E0, 0x001F),
         PF_RGB555},
    };
    // Two-byte words that are copied unchanged, with no byte swap and no change to the unused top
    // bit (0x80 in 0x8001).
    const Bytes top = {0x01, 0x80, 0x02, 0x7C, 0xFF, 0xFF};
    const Bytes bottom = {0x10, 0x00, 0x20, 0x00, 0x30, 0x00};
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // Only the 5-5-5 bit-field case moves its pixels to byte 80, so the reader must follow the
        // offset field there, unlike the 5-6-5 layout, which stays at 70.
        if (c.format == PF_RGB555 && c.header.Masks) c.header.DataOffset = 80;
        const Bytes image = Build(c.header, {top, bottom});
        zel_cPicture picture;
        ASSERT_TRUE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
        EXPECT_EQ(picture.GetFormat(), c.format);
        EXPECT_EQ(picture.GetBytesPerPixel(), 2u);
        Bytes expected = top;
        expected.insert(expected.end(), bottom.begin(), bottom.end());
        // 3 pixels of 2 bytes in 2 rows make 12 bytes; the output drops each file row's 2 bytes of
        // padding and comes out top row first.
        EXPECT_EQ(Bytes(picture.GetPixels(), picture.GetPixels() + 12), expected);
    }
}

// Headers that claim more than the image holds, or sizes past the limits, are
// refused without reading outside the bytes, and the picture ends up empty.
TEST(BmpReaderMalformed, RefusesHeadersTheBytesDoNotBackUp)
{
    struct Case {
        const char* what;
        Bytes image;
    };
    // 3 by 4 at 24 bits: rows of 9 bytes padded to 12, so 54 plus 48 bytes in all.
    const Header h = Make(24, 0, 3, 4);
    const Bytes good = Build(h, ZeroRows(h));
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        bmptest::Put(b, at, v, 4);
        return b;
    };
    Header masks = WithMasks(Make(16, 3, 2, 2), 0xF800, 0x07E0, 0x001F);
    Bytes masksCut = Build(masks, ZeroRows(masks));
    // Cuts the image to 60 bytes, partway through the green mask, which Build wrote at bytes 58 to
    // 61.
    masksCut.resize(60);
    Header fields = Make(24, 3, 2, 2);
    const std::vector<Case> cases = {
        {"last row one byte short", Bytes(good.begin(), good.end() - 1)},
        {"one row more than stored", patched(22, 5)},
        {"rows longer than stored", patched(18, 5)},
        {"negative height (top-down)", patched(22, 0xFFFFFFFCu)},
        {"height 0x80000000", patched(22, 0x80000000u)},
        {"width x height x 3 wraps 32 bits", [&] {
             // 0x10000 times 0x10000 times 3 is 3 times 2 to the 32nd, which is 0 in 32 bits.
             Bytes b = patched(18, 0x10000);
             bmptest::Put(b, 22, 0x10000, 4);
             return b;
         }()},
        {"width x 4 wraps 32 bits", [&] {
             // With 32 bits set below, 0x40000000 pixels times 4 bytes wraps to 0.
             Bytes b = patched(18, 0x40000000);
             bmptest::Put(b, 22, 1, 4);
             bmptest::Put(b, 28, 32, 2);
             return b;
         }()},
        {"side past the limit", patched(18, ZEL_PICTURE_MAX_SIDE + 1)},
        {"5-6-5 masks cut short", masksCut},
        {"bit-field data offset past the end", [&] {
             Bytes b = Build(fields, ZeroRows(fields));
             // The offset field points one byte past the end of the image.
             bmptest::Put(b, 10, static_cast<uint32_t>(b.size()) + 1, 4);
             return b;
         }()},
        {"bit-field data offset inside the header", [&] {
             Bytes b = Build(fields, ZeroRows(fields));
             bmptest::Put(b, 10, 20, 4);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy, so that a read past the end is caught by
        // the sanitizers rather than landing in the vector's spare capacity.
        std::vector<unsigned char> exact(c.image.begin(), c.image.end());
        exact.shrink_to_fit();
        zel_cBmpReader reader;
        // Attach accepts all of these, since it checks only the magic, the compression and the
        // header length; the refusal shows up in the calls below.
        ASSERT_TRUE(reader.Attach(exact.data(), exact.size()));
        uint32_t w = 0, hh = 0;
        EXPECT_FALSE(reader.GetSize(&w, &hh));
        zel_ePixelFormat format = PF_NONE;
        EXPECT_EQ(reader.GetFormat(&format), 0u);
        unsigned char row[64];
        EXPECT_FALSE(reader.ReadRow(0, row));

        zel_cPicture picture;
        // A 2 by 2 picture is created first, so the failed load is shown to empty a picture that
        // already held pixels.
        ASSERT_TRUE(picture.Create(2, 2, PF_RGB24));
        EXPECT_FALSE(picture.LoadFromMemory(exact.data(), exact.size(), nullptr, 0));
        EXPECT_EQ(picture.GetPixels(), nullptr);
        EXPECT_EQ(picture.GetFormat(), PF_NONE);
        EXPECT_EQ(picture.GetWidth(), 0u);
    }
}

TEST(BmpReaderMalformed, BitFieldDataOffsetIsHonouredWhenInside)
{
    Header h = Make(24, 3, 1, 1);
    // The pixel is placed at byte 60, past the 54-byte header, and for 24-bit bit fields the
    // reader takes it from there.
    h.DataOffset = 60;
    const Bytes image = Build(h, {{7, 8, 9}});
    zel_cPicture picture;
    ASSERT_TRUE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
    EXPECT_EQ(Bytes(picture.GetPixels(), picture.GetPixels() + 3), (Bytes{9, 8, 7}));
}

TEST(BmpReaderSize, ZeroWidthOrHeightLoadsAnEmptyBuffer)
{
    // Each case still loads, with the zero side kept and a non-null pixel buffer.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{0, 4}, {4, 0}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Header header = Make(24, 0, w, h);
        const Bytes image = Build(header, ZeroRows(header));
        zel_cPicture picture;
        ASSERT_TRUE(picture.LoadFromMemory(image.data(), image.size(), nullptr, 0));
        EXPECT_EQ(picture.GetWidth(), w);
        EXPECT_EQ(picture.GetHeight(), h);
        EXPECT_EQ(picture.GetFormat(), PF_RGB24);
        EXPECT_NE(picture.GetPixels(), nullptr);
    }
}

// Without bit fields the pixels begin at byte 54 and with 5-6-5 bit fields at
// byte 70, whatever the header's data offset field says.
TEST(BmpReaderRows, PixelDataBeginsAtTheFixedOffsets)
{
    struct Case {
        const char* what;
        Header header;
        uint32_t offsetField;
        Bytes row;      // as stored
        Bytes decoded;  // as read back
    };
    const std::vector<Case> cases = {
        {"24-bit, field says 58", Make(24, 0, 1, 1), 58, {1, 2, 3}, {3, 2, 1}},
        {"16-bit plain, field says 70", Make(16, 0, 2, 1), 70, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44}},
        {"5-6-5, field says 54", WithMasks(Make(16, 3, 2, 1), 0xF800, 0x07E0, 0x001F), 54, {0x11, 0x22, 0x33, 0x44},
         {0x11, 0x22, 0x33, 0x44}},
        {"5-6-5, field says 66", WithMasks(Make(16, 3, 2, 1), 0xF800, 0x07E0, 0x001F), 66, {0x11, 0x22, 0x33, 0x44},
         {0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = Build(c.header, {c.row});
        // The field is overwritten after Build, so the pixels stay at Build's offset of 54 or 70
        // while the field points elsewhere.
        bmptest::Put(image, 10, c.offsetField, 4);
        zel_cBmpReader reader;
        ASSERT_TRUE(reader.Attach(image.data(), image.size()));
        // Sized exactly to the decoded row and filled with 0xEE, so both a short read and an
        // overrun show.
        Bytes out(c.decoded.size(), 0xEE);
        ASSERT_TRUE(reader.ReadRow(0, out.data()));
        EXPECT_EQ(out, c.decoded);
    }
}

// ReadRow learns the format through the virtual GetFormat.
TEST(BmpReaderRows, ReadRowAsksTheFormatThroughTheTable)
{
    // Overrides GetFormat to count its calls; if ReadRow called the base function directly, the
    // count would stay at 0.
    struct Counting : zel_cBmpReader {
        int formatCalls = 0;
        uint32_t GetFormat(zel_ePixelFormat* format) override
        {
            ++formatCalls;
            return zel_cBmpReader::GetFormat(format);
        }
    };
    const Header h = Make(24, 0, 2, 2);
    const Bytes image = Build(h, ZeroRows(h));
    Counting reader;
    ASSERT_TRUE(reader.Attach(image.data(), image.size()));
    unsigned char row[6];
    ASSERT_TRUE(reader.ReadRow(1, row));
    EXPECT_GE(reader.formatCalls, 1);
}
