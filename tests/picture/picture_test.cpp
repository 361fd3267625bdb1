/*
 * Tests zel_cPicture's creation, pixel-format conversion, freeing, and loading from memory,
 * streams and file names, including an optional alpha companion whose grey level is merged into an
 * RGBA32 result. Small helpers build one-pixel pictures, temporary streams and files, while the
 * BMP bytes come from the bmptest builders. Many tests check that a refused or failing call leaves
 * the picture's earlier state as it was. The allocation tests use FailAllocation(n) to fail the
 * nth allocation made inside its scope, and Recorder subclasses log the virtual calls the loaders
 * make, in order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "bmp_builder.h"
#include "zel_picture.h"

using bmptest::Bytes;

namespace {

// Copies width * height * bytes-per-pixel bytes out of the buffer; an empty picture, whose pixels
// are null, gives an empty vector instead of a read from null.
Bytes PixelsOf(const zel_cPicture& p)
{
    // Casting the first factor makes the whole product size_t arithmetic.
    const size_t n = size_t(p.GetWidth()) * p.GetHeight() * p.GetBytesPerPixel();
    return p.GetPixels() ? Bytes(p.GetPixels(), p.GetPixels() + n) : Bytes();
}

// A 1 x 1 picture in the given format holding the given bytes.
void SetPixel(zel_cPicture& p, zel_ePixelFormat format, const Bytes& bytes)
{
    // An ASSERT here returns only from SetPixel, so the calling test goes on after a failure here.
    ASSERT_TRUE(p.Create(1, 1, format));
    // The byte count must equal the format's pixel size, or the copy below would overrun the
    // one-pixel buffer or leave bytes unwritten.
    ASSERT_EQ(bytes.size(), p.GetBytesPerPixel());
    std::copy(bytes.begin(), bytes.end(), p.GetPixels());
}

FILE* StreamOf(const Bytes& bytes)
{
    FILE* f = tmpfile();
    // Empty input writes nothing, giving a zero-length stream.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    return f;  // left at its end: the loader must read from the first byte
}

std::string TempPath(const char* name)
{
    // The prefix keeps these files apart from other files in the shared temporary directory.
    return ::testing::TempDir() + "picture_test_" + name;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Binary mode writes the bytes unchanged on platforms that translate line ends.
    FILE* f = fopen(path.c_str(), "wb");
    // On failure the ASSERT returns from WriteFile before fwrite or fclose can see a null stream.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

TEST(Picture, NewPictureIsEmpty)
{
    zel_cPicture p;
    EXPECT_EQ(p.GetWidth(), 0u);
    EXPECT_EQ(p.GetHeight(), 0u);
    EXPECT_EQ(p.GetBytesPerPixel(), 0u);
    EXPECT_EQ(p.GetFormat(), PF_NONE);
    EXPECT_EQ(p.GetPixels(), nullptr);
}

TEST(Picture, CreateFillsWithWhiteAndRefusesBadArguments)
{
    zel_cPicture p;
    ASSERT_TRUE(p.Create(2, 2, PF_RGB565));
    EXPECT_EQ(p.GetBytesPerPixel(), 2u);
    // Create fills with 0xFF: 2 x 2 pixels of 2 bytes is 8 bytes, and 3 x 1 RGBA32 is 12.
    EXPECT_EQ(PixelsOf(p), Bytes(8, 0xFF));
    ASSERT_TRUE(p.Create(3, 1, PF_RGBA32));
    EXPECT_EQ(PixelsOf(p), Bytes(12, 0xFF));

    struct Case {
        uint32_t w, h;
        zel_ePixelFormat f;
    };
    // Each case must be refused: a zero side, PF_NONE, a value outside the format enum, a side
    // over the maximum, or a byte size that overflows 32 bits.
    const std::vector<Case> bad = {
        {0, 5, PF_RGB24},
        {5, 0, PF_RGB24},
        {4, 4, PF_NONE},
        {4, 4, static_cast<zel_ePixelFormat>(9)},
        {ZEL_PICTURE_MAX_SIDE + 1, 1, PF_RGB24},
        {0x10000, 0x10000, PF_RGBA32},  // 2^34 bytes: wraps to 0 in 32 bits
    };
    // Taken after the last good Create (3 x 1 RGBA32), so each refusal can be shown to keep
    // buffer, width and format.
    unsigned char* before = p.GetPixels();
    for (const Case& c : bad) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FALSE(p.Create(c.w, c.h, c.f));
        EXPECT_EQ(p.GetPixels(), before);
        EXPECT_EQ(p.GetWidth(), 3u);
        EXPECT_EQ(p.GetFormat(), PF_RGBA32);
    }
}

TEST(Picture, ConvertsByTheChannelTables)
{
    struct Case {
        const char* what;
        zel_ePixelFormat from;
        Bytes in;
        zel_ePixelFormat to;
        Bytes out;
    };
    // RGB24 bytes are red, green, blue. A 16-bit value is read little-endian with blue in the low
    // bits. Example: RGB24 {255, 128, 1} to 565 keeps the top bits, 31, 32 and 0, giving 0xFC00,
    // stored {0x00, 0xFC}. Going back shifts left, so 31 becomes 248 and 32 becomes 128. In 555,
    // green takes 128 >> 3 = 16, giving 0x7E00.
    const std::vector<Case> cases = {
        {"555 white to RGB24", PF_RGB555, {0xFF, 0x7F}, PF_RGB24, {248, 248, 248}},
        {"555 ignores bit 15", PF_RGB555, {0x00, 0x80}, PF_RGB24, {0, 0, 0}},
        {"555 channels", PF_RGB555, {0x1F, 0x00}, PF_RGBA32, {0, 0, 248, 255}},
        {"565 white to RGB24", PF_RGB565, {0xFF, 0xFF}, PF_RGB24, {248, 252, 248}},
        {"565 green only", PF_RGB565, {0xE0, 0x07}, PF_RGB24, {0, 252, 0}},
        {"RGB24 to 565", PF_RGB24, {255, 128, 1}, PF_RGB565, {0x00, 0xFC}},
        {"565 back to RGB24", PF_RGB565, {0x00, 0xFC}, PF_RGB24, {248, 128, 0}},
        {"RGB24 to 555", PF_RGB24, {255, 128, 1}, PF_RGB555, {0x00, 0x7E}},
        {"565 to 555 drops green's low bit", PF_RGB565, {0xE0, 0x07}, PF_RGB555, {0xE0, 0x03}},
        {"RGB24 to RGBA32 is opaque", PF_RGB24, {1, 2, 3}, PF_RGBA32, {1, 2, 3, 255}},
        {"RGBA32 to RGB24 drops alpha", PF_RGBA32, {1, 2, 3, 4}, PF_RGB24, {1, 2, 3}},
        {"RGBA32 to 565", PF_RGBA32, {255, 255, 255, 0}, PF_RGB565, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh picture for each case, so no state carries over between cases.
        zel_cPicture p;
        SetPixel(p, c.from, c.in);
        ASSERT_TRUE(p.Convert(c.to));
        EXPECT_EQ(p.GetFormat(), c.to);
        EXPECT_EQ(p.GetBytesPerPixel(), c.out.size());
        EXPECT_EQ(PixelsOf(p), c.out);
    }
}

TEST(Picture, ConvertKeepsRowsAndColumns)
{
    zel_cPicture p;
    ASSERT_TRUE(p.Create(3, 2, PF_RGB24));
    // Every pixel gets its own red and green, so a swapped row or column would show after the
    // round trip through RGBA32.
    for (int i = 0; i < 6; ++i) {
        p.GetPixels()[i * 3] = static_cast<unsigned char>(10 * i);
        p.GetPixels()[i * 3 + 1] = static_cast<unsigned char>(i);
        p.GetPixels()[i * 3 + 2] = 7;
    }
    ASSERT_TRUE(p.Convert(PF_RGBA32));
    ASSERT_TRUE(p.Convert(PF_RGB24));
    EXPECT_EQ(p.GetWidth(), 3u);
    EXPECT_EQ(p.GetHeight(), 2u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Bytes(p.GetPixels() + i * 3, p.GetPixels() + i * 3 + 3),
                  (Bytes{static_cast<unsigned char>(10 * i), static_cast<unsigned char>(i), 7}));
}

TEST(Picture, RgbaThroughRgb24ComesBackOpaque)
{
    zel_cPicture p;
    SetPixel(p, PF_RGBA32, {9, 8, 7, 6});
    ASSERT_TRUE(p.Convert(PF_RGB24));
    ASSERT_TRUE(p.Convert(PF_RGBA32));
    // RGB24 has no alpha, so the 6 is lost and the way back fills in opaque 255.
    EXPECT_EQ(PixelsOf(p), (Bytes{9, 8, 7, 255}));
}

TEST(Picture, ConvertEdgeCases)
{
    zel_cPicture p;
    EXPECT_FALSE(p.Convert(PF_RGB24));  // empty
    SetPixel(p, PF_RGB24, {1, 2, 3});
    unsigned char* buffer = p.GetPixels();
    EXPECT_TRUE(p.Convert(PF_RGB24));
    EXPECT_EQ(p.GetPixels(), buffer);  // own format: untouched
    EXPECT_FALSE(p.Convert(PF_NONE));
    // A format value outside the enum is refused without touching the buffer.
    EXPECT_FALSE(p.Convert(static_cast<zel_ePixelFormat>(12)));
    EXPECT_EQ(p.GetPixels(), buffer);
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
}

TEST(Picture, FreeEmptiesThePicture)
{
    zel_cPicture p;
    ASSERT_TRUE(p.Create(4, 4, PF_RGB24));
    p.Free();
    EXPECT_EQ(p.GetPixels(), nullptr);
    EXPECT_EQ(p.GetFormat(), PF_NONE);
    EXPECT_EQ(p.GetBytesPerPixel(), 0u);
    EXPECT_EQ(p.GetWidth(), 0u);
    // A second Free on an already empty picture must be harmless.
    p.Free();
}

// The alpha picture's grey level (R + G + B) / 3 becomes the alpha of the
// pixels where both pictures overlap; the rest stays opaque.
TEST(PictureAlpha, MergesOverTheOverlapOnly)
{
    struct Case {
        const char* what;
        uint32_t w, h, aw, ah;
    };
    const std::vector<Case> cases = {
        {"smaller alpha", 4, 4, 2, 2},
        {"larger alpha", 2, 3, 5, 6},
        {"wider, shorter alpha", 3, 3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes image = bmptest::Gradient24(c.w, c.h);
        // Alpha pixel (x, y): file bytes blue x, green y, red x + y; top-left
        // pixel forced to (30, 60, 91), whose level is 181 / 3 = 60.
        Bytes alpha = bmptest::Gradient24(c.aw, c.ah);
        // BMP rows are stored bottom-up and padded to 4 bytes, so the top row is the file's last
        // (aw * 3 + 3) & ~3 bytes. For aw = 5, 15 bytes round up to 16.
        const size_t topLeft = alpha.size() - ((c.aw * 3 + 3) & ~3u);
        // File bytes run blue, green, red, so this writes blue 91, green 60, red 30.
        alpha[topLeft] = 91;
        alpha[topLeft + 1] = 60;
        alpha[topLeft + 2] = 30;

        zel_cPicture p;
        ASSERT_TRUE(p.LoadFromMemory(image.data(), image.size(), alpha.data(), alpha.size()));
        ASSERT_EQ(p.GetFormat(), PF_RGBA32);
        ASSERT_EQ(p.GetWidth(), c.w);
        ASSERT_EQ(p.GetHeight(), c.h);
        for (uint32_t y = 0; y < c.h; ++y) {
            for (uint32_t x = 0; x < c.w; ++x) {
                const unsigned char* px = p.GetPixels() + (size_t(y) * c.w + x) * 4;
                // The decoded picture is RGB: red x + y, green y, blue x.
                EXPECT_EQ(px[0], x + y);
                EXPECT_EQ(px[1], y);
                EXPECT_EQ(px[2], x);
                unsigned expected = 255;
                // Pixels of the alpha picture beyond the picture's own size are ignored, and
                // picture pixels beyond the alpha picture stay 255.
                if (x == 0 && y == 0)
                    expected = 60;
                else if (x < c.aw && y < c.ah)
                    expected = ((x + y) + y + x) / 3;
                EXPECT_EQ(px[3], expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(PictureAlpha, FailedAlphaKeepsTheDecodedPicture)
{
    const Bytes image = bmptest::Solid24(2, 2, 10, 20, 30);
    Bytes notBmp = image;
    // Breaks the BMP signature byte, so only the alpha picture fails to decode.
    notBmp[0] = 'X';
    zel_cPicture p;
    EXPECT_FALSE(p.LoadFromMemory(image.data(), image.size(), notBmp.data(), notBmp.size()));
    EXPECT_EQ(p.GetFormat(), PF_RGB24);  // as decoded, no alpha merged
    EXPECT_EQ(PixelsOf(p), (Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));

    // A truncated alpha picture is refused the same way.
    const Bytes alpha = bmptest::Solid24(2, 2, 0, 0, 0);
    // One byte short of the full file.
    EXPECT_FALSE(p.LoadFromMemory(image.data(), image.size(), alpha.data(), alpha.size() - 1));
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
    EXPECT_EQ(p.GetWidth(), 2u);
}

TEST(PictureLoad, WithoutAnImageLeavesThePictureAlone)
{
    zel_cPicture p;
    ASSERT_TRUE(p.Create(2, 2, PF_RGB24));
    // A null image is refused even with a nonzero size, and the 2 x 2 picture stays.
    EXPECT_FALSE(p.LoadFromMemory(nullptr, 100, nullptr, 0));
    EXPECT_EQ(p.GetWidth(), 2u);
    EXPECT_NE(p.GetPixels(), nullptr);
}

TEST(PictureLoad, FromStreams)
{
    const Bytes image = bmptest::Solid24(3, 2, 1, 2, 3);
    const Bytes alpha = bmptest::Solid24(3, 2, 30, 30, 30);

    zel_cPicture p;
    FILE* f = StreamOf(image);
    FILE* a = StreamOf(alpha);
    ASSERT_TRUE(p.LoadFromFile(f, a));
    EXPECT_EQ(p.GetFormat(), PF_RGBA32);
    // Alpha is the grey level (30 + 30 + 30) / 3 = 30.
    EXPECT_EQ(p.GetPixels()[3], 30);
    EXPECT_EQ(ftell(f), static_cast<long>(image.size()));  // left at the end
    fclose(a);

    // An empty alpha stream: loaded without alpha.
    FILE* empty = StreamOf({});
    // f was left at its end by the load above, so this load succeeding shows the loader starts
    // again from the first byte.
    ASSERT_TRUE(p.LoadFromFile(f, empty));
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
    EXPECT_EQ(PixelsOf(p), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));

    // An empty picture stream fails and leaves the picture as it was.
    EXPECT_FALSE(p.LoadFromFile(empty, nullptr));
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
    EXPECT_FALSE(p.LoadFromFile(nullptr, nullptr));
    EXPECT_EQ(p.GetWidth(), 3u);
    fclose(empty);
    fclose(f);
}

TEST(PictureLoad, FromFileNames)
{
    const std::string name = TempPath("pic.bmp");
    const std::string alphaName = TempPath("pic_alpha.bmp");
    WriteFile(name, bmptest::Solid24(2, 1, 5, 6, 7));
    WriteFile(alphaName, bmptest::Solid24(2, 1, 90, 90, 90));

    zel_cPicture p;
    ASSERT_TRUE(p.LoadFromFileName(name.c_str(), nullptr));
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
    ASSERT_TRUE(p.LoadFromFileName(name.c_str(), alphaName.c_str()));
    // Each pixel's alpha is the grey level 90.
    EXPECT_EQ(PixelsOf(p), (Bytes{5, 6, 7, 90, 5, 6, 7, 90}));

    // A missing file, or a missing alpha file, fails and changes nothing.
    EXPECT_FALSE(p.LoadFromFileName(TempPath("none.bmp").c_str(), nullptr));
    EXPECT_FALSE(p.LoadFromFileName(name.c_str(), TempPath("none_alpha.bmp").c_str()));
    EXPECT_FALSE(p.LoadFromFileName(nullptr, nullptr));
    // Three failures later, the picture is still the 2 x 1 RGBA32 from the second load.
    EXPECT_EQ(p.GetFormat(), PF_RGBA32);
    EXPECT_EQ(p.GetWidth(), 2u);
    remove(name.c_str());
    remove(alphaName.c_str());
}

// The loaders reach Free, LoadFromFile and LoadFromMemory through the virtual
// table, so a derived class sees every step.
TEST(PictureLoad, LoadersCallOneAnotherThroughTheTable)
{
    // Each override logs its call on entry and then forwards to the base, so the log shows the
    // order of dispatch.
    struct Recorder : zel_cPicture {
        std::vector<std::string> calls;
        void Free() override
        {
            calls.push_back("Free");
            zel_cPicture::Free();
        }
        bool LoadFromMemory(const void* image, size_t size, const void* alpha, size_t alphaSize) override
        {
            calls.push_back(alpha ? "LoadFromMemory+alpha" : "LoadFromMemory");
            return zel_cPicture::LoadFromMemory(image, size, alpha, alphaSize);
        }
        bool LoadFromFile(FILE* file, FILE* alphaFile) override
        {
            calls.push_back(alphaFile ? "LoadFromFile+alpha" : "LoadFromFile");
            return zel_cPicture::LoadFromFile(file, alphaFile);
        }
    };
    const std::string name = TempPath("vt.bmp");
    WriteFile(name, bmptest::Solid24(1, 1, 1, 1, 1));
    Recorder r;
    ASSERT_TRUE(r.LoadFromFileName(name.c_str(), name.c_str()));
    // LoadFromFileName frees and calls LoadFromFile with both streams. That call frees and passes
    // both buffers to LoadFromMemory, which frees before decoding.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Free", "LoadFromFile+alpha", "Free", "LoadFromMemory+alpha",
                                                 "Free"}));
    r.calls.clear();
    EXPECT_TRUE(r.Create(1, 1, PF_RGB24));
    // Create frees through the virtual table exactly once.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Free"}));
    remove(name.c_str());
}

// Every allocation that fails is reported, and leaves the picture in the
// state its operation promises.
TEST(PictureAllocation, FailedAllocationsAreReported)
{
    zel_cPicture p;
    {
        FailAllocation fail(1);
        EXPECT_FALSE(p.Create(4, 4, PF_RGB24));
    }
    // A failed Create leaves the picture empty.
    EXPECT_EQ(p.GetPixels(), nullptr);
    EXPECT_EQ(p.GetFormat(), PF_NONE);

    ASSERT_TRUE(p.Create(2, 2, PF_RGB565));
    unsigned char* before = p.GetPixels();
    {
        FailAllocation fail(1);
        // Fails the allocation of the RGB24 buffer.
        EXPECT_FALSE(p.Convert(PF_RGB24));
    }
    // The old 565 buffer and format survive a failed conversion.
    EXPECT_EQ(p.GetPixels(), before);
    EXPECT_EQ(p.GetFormat(), PF_RGB565);
    EXPECT_EQ(p.GetBytesPerPixel(), 2u);

    const Bytes image = bmptest::Solid24(2, 2, 1, 2, 3);
    {
        FailAllocation fail(1);
        EXPECT_FALSE(p.LoadFromMemory(image.data(), image.size(), nullptr, 0));
    }
    // Unlike a refused argument, a failed decode leaves the picture empty, since the load freed
    // the old 2 x 2 picture first.
    EXPECT_EQ(p.GetPixels(), nullptr);
    EXPECT_EQ(p.GetWidth(), 0u);
}

TEST(PictureAllocation, FailedAlphaStepsKeepTheDecodedPicture)
{
    const Bytes image = bmptest::Solid24(2, 2, 1, 2, 3);
    bmptest::Header h;
    h.Width = 2;
    h.Height = 2;
    // Sixteen bits with no masks; the final check below shows 0x7FFF decoding as 555 white.
    h.Bits = 16;
    const Bytes alpha16 = bmptest::Build(h, {{0xFF, 0x7F, 0xFF, 0x7F}, {0xFF, 0x7F, 0xFF, 0x7F}});

    // Allocations: 1 picture, 2 alpha picture, 3 alpha to RGB24, 4 picture to RGBA32.
    struct Case {
        const char* what;
        int failing;
        zel_ePixelFormat format;
    };
    // Failing step 2 keeps the RGB24 picture with no alpha. Failing step 3 still converts the
    // picture to opaque RGBA32. Failing step 4 leaves it RGB24. Every case returns false.
    const std::vector<Case> cases = {
        {"alpha picture", 2, PF_RGB24},
        {"alpha conversion: the picture's own conversion still runs", 3, PF_RGBA32},
        {"picture conversion", 4, PF_RGB24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zel_cPicture p;
        {
            FailAllocation fail(c.failing);
            EXPECT_FALSE(p.LoadFromMemory(image.data(), image.size(), alpha16.data(), alpha16.size()));
        }
        ASSERT_EQ(p.GetFormat(), c.format);
        ASSERT_NE(p.GetPixels(), nullptr);
        EXPECT_EQ(p.GetPixels()[0], 1);
        if (c.format == PF_RGBA32) {
            EXPECT_EQ(PixelsOf(p), (Bytes{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255}));
        }
    }
    zel_cPicture p;
    ASSERT_TRUE(p.LoadFromMemory(image.data(), image.size(), alpha16.data(), alpha16.size()));
    // 555 white expands to 248 per channel, so the grey level and the alpha are both 248.
    EXPECT_EQ(p.GetPixels()[3], 248);
}

TEST(PictureAllocation, StreamBuffers)
{
    const Bytes image = bmptest::Solid24(1, 1, 1, 2, 3);
    const Bytes alpha = bmptest::Solid24(1, 1, 60, 60, 60);
    FILE* f = StreamOf(image);
    FILE* a = StreamOf(alpha);
    zel_cPicture p;
    ASSERT_TRUE(p.Create(3, 3, PF_RGB24));
    {
        // The load fails before freeing, so the 3 x 3 picture survives.
        FailAllocation fail(1);  // the picture's file buffer
        EXPECT_FALSE(p.LoadFromFile(f, a));
    }
    EXPECT_EQ(p.GetWidth(), 3u);  // left as it was
    {
        FailAllocation fail(2);  // the alpha file's buffer: loaded without alpha
        // Losing only the alpha buffer still succeeds, without alpha.
        EXPECT_TRUE(p.LoadFromFile(f, a));
    }
    EXPECT_EQ(p.GetFormat(), PF_RGB24);
    EXPECT_EQ(p.GetWidth(), 1u);
    fclose(a);
    fclose(f);
}
