#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "archive_file.h"
#include "bmp_builder.h"
#include "bmp_writer.h"
#include "gl_fixture.h"
#include "zel_archive.h"
#include "zel_texture.h"

using Bytes = std::vector<unsigned char>;

namespace {

// 4 x 4 picture: row y has red 10 + y, green 20 * (x + 1), blue 200.
datagen::RgbImage Rows4()
{
    datagen::RgbImage image(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(10 + y);
            p[1] = static_cast<uint8_t>(20 * (x + 1));
            p[2] = 200;
        }
    return image;
}

// Grey level 16 * x + y + 1 at (x, y).
datagen::GreyImage Alpha4()
{
    datagen::GreyImage alpha(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) alpha.At(x, y) = static_cast<uint8_t>(16 * x + y + 1);
    return alpha;
}

Bytes Rgb565Member()
{
    bmptest::Header h;
    h.Width = 2;
    h.Height = 2;
    h.Bits = 16;
    h.Compression = 3;
    h.Masks = true;
    h.Red = 0xF800;
    h.Green = 0x07E0;
    h.Blue = 0x001F;
    // Top row red, green; bottom row blue, white.
    return bmptest::Build(h, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}});
}

Bytes Truncated()
{
    Bytes b = datagen::EncodeBmp(Rows4());
    b.resize(b.size() - 1);
    return b;
}

Bytes TopDown()
{
    Bytes b = datagen::EncodeBmp(Rows4());
    bmptest::Put(b, 22, static_cast<uint32_t>(-4), 4);
    return b;
}

class TextureTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        path = TempPath("data.bin");
        ASSERT_TRUE(archivetest::WriteArchive(path, {
                                                        {"cubetext.bmp", datagen::EncodeBmp(Rows4())},
                                                        {"cubetext_alpha.bmp", datagen::EncodeAlphaBmp(Alpha4())},
                                                        {"rgb565.bmp", Rgb565Member()},
                                                        {"zero.bmp", bmptest::Solid24(0, 3, 0, 0, 0)},
                                                        {"truncated.bmp", Truncated()},
                                                        {"topdown.bmp", TopDown()},
                                                    }));
        ASSERT_TRUE(archive.Open(path.c_str()));
    }
    void TearDown() override
    {
        archive.Close();
        remove(path.c_str());
    }
    bool Loaded(const char* name) { return archive.GetEntry(name)->Data != nullptr; }

    std::string path;
    zel_cArchive archive;
};

}  // namespace

TEST_F(TextureTest, PictureWithAlphaBecomesRgbaWithTheGreyLevelAsAlpha)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Load("cubetext.bmp", "cubetext_alpha.bmp", &archive));
    EXPECT_FALSE(Loaded("cubetext.bmp"));
    EXPECT_FALSE(Loaded("cubetext_alpha.bmp"));
    EXPECT_EQ(t.GetFormat(), PF_RGBA32);

    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 4);
    const Bytes level = Level0Rgba();
    const datagen::RgbImage image = Rows4();
    const datagen::GreyImage alpha = Alpha4();
    ASSERT_EQ(level.size(), 64u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const unsigned char* px = &level[(y * 4 + x) * 4];
            EXPECT_EQ(Bytes(px, px + 3), Bytes(image.At(x, y), image.At(x, y) + 3)) << x << "," << y;
            EXPECT_EQ(px[3], alpha.At(x, y)) << x << "," << y;
        }
}

// Level 0 read back holds the picture's top row first: t = 0 is the top.
TEST_F(TextureTest, PictureWithoutAlphaIsRgbTopRowAtT0)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Load("cubetext.bmp", nullptr, &archive));
    EXPECT_FALSE(Loaded("cubetext.bmp"));
    EXPECT_EQ(t.GetFormat(), PF_RGB24);
    ASSERT_NE(t.GetPixels(), nullptr);  // the pixels stay in the object

    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    const Bytes level = Level0Rgba();
    ASSERT_EQ(level.size(), 64u);
    for (uint32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(level[y * 16], 10 + y) << "row " << y;
        EXPECT_EQ(level[y * 16 + 1], 20);
        EXPECT_EQ(level[y * 16 + 3], 255);
    }
    // A full set of mipmap levels down to 1 x 1.
    GLint w = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);
}

TEST_F(TextureTest, SixteenBitPictureIsSentAsRgb)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Load("rgb565.bmp", nullptr, &archive));
    EXPECT_EQ(t.GetFormat(), PF_RGB24);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    const Bytes level = Level0Rgba();
    ASSERT_EQ(level.size(), 16u);
    EXPECT_EQ(Bytes(level.begin(), level.begin() + 3), (Bytes{248, 0, 0}));
    EXPECT_EQ(Bytes(level.begin() + 4, level.begin() + 7), (Bytes{0, 252, 0}));
    EXPECT_EQ(Bytes(level.begin() + 8, level.begin() + 11), (Bytes{0, 0, 248}));
}

TEST_F(TextureTest, MissingAlphaMemberGivesAnOpaqueRgbTexture)
{
    zel_cTexture t;
    EXPECT_TRUE(t.Load("cubetext.bmp", "nothing_alpha.bmp", &archive));
    EXPECT_EQ(t.GetFormat(), PF_RGB24);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    EXPECT_EQ(Level0Rgba()[3], 255);
}

TEST_F(TextureTest, AlphaNameEqualToTheNameUsesTheOwnGreyLevel)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Load("cubetext.bmp", "cubetext.bmp", &archive));
    EXPECT_FALSE(Loaded("cubetext.bmp"));
    t.Bind();
    const Bytes level = Level0Rgba();
    ASSERT_EQ(level.size(), 64u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(level[i * 4 + 3], (level[i * 4] + level[i * 4 + 1] + level[i * 4 + 2]) / 3) << i;
}

// A picture that cannot be had or is refused leaves a texture name with
// linear filters and no image, and Load reports false.
TEST_F(TextureTest, MissingOrRefusedPictureLeavesANameWithoutAnImage)
{
    for (const char* name : {"absent.bmp", "truncated.bmp", "topdown.bmp"}) {
        SCOPED_TRACE(name);
        zel_cTexture t;
        EXPECT_FALSE(t.Load(name, nullptr, &archive));
        EXPECT_EQ(t.GetPixels(), nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        t.Bind();
        const GLint bound = BoundTexture();
        EXPECT_NE(bound, 0);
        EXPECT_TRUE(glIsTexture(bound));
        EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, GL_LINEAR);
    }
    EXPECT_FALSE(Loaded("truncated.bmp"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A refused alpha picture fails the load but leaves the picture decoded and
// sent as an opaque RGB texture; a missing picture fails whatever its alpha.
// Every member fetched is released either way.
TEST_F(TextureTest, FailedAlphaPictureStillUploadsThePicture)
{
    zel_cTexture t;
    EXPECT_FALSE(t.Load("cubetext.bmp", "truncated.bmp", &archive));
    EXPECT_FALSE(Loaded("cubetext.bmp"));
    EXPECT_FALSE(Loaded("truncated.bmp"));
    EXPECT_EQ(t.GetFormat(), PF_RGB24);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    const Bytes level = Level0Rgba();
    ASSERT_EQ(level.size(), 64u);
    EXPECT_EQ(Bytes(level.begin(), level.begin() + 4), (Bytes{10, 20, 200, 255}));

    zel_cTexture missing;
    EXPECT_FALSE(missing.Load("absent.bmp", "cubetext_alpha.bmp", &archive));
    EXPECT_FALSE(Loaded("cubetext_alpha.bmp"));
    EXPECT_EQ(missing.GetPixels(), nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    missing.Bind();
    EXPECT_NE(BoundTexture(), 0);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);
}

TEST_F(TextureTest, ZeroSizedPictureIsSentAtItsSize)
{
    zel_cTexture t;
    EXPECT_TRUE(t.Load("zero.bmp", nullptr, &archive));
    EXPECT_EQ(t.GetWidth(), 0u);
    EXPECT_EQ(t.GetHeight(), 3u);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);
}

TEST_F(TextureTest, ReloadDeletesTheOldTexture)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Load("cubetext.bmp", nullptr, &archive));
    t.Bind();
    const GLint first = BoundTexture();
    ASSERT_TRUE(glIsTexture(first));

    ASSERT_TRUE(t.Load("rgb565.bmp", nullptr, &archive));
    t.Bind();
    const GLint second = BoundTexture();
    // The old name is gone: either it no longer names a texture, or OpenGL
    // handed it out again, which it only does for a deleted name.
    if (second != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 2);

    // Create frees through the table too, deleting the loaded texture.
    ASSERT_TRUE(t.Create(2, 2, PF_RGB24));
    t.Bind();
    const GLint third = BoundTexture();
    if (third != second) {
        EXPECT_FALSE(glIsTexture(second));
    }
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);  // a name without an image

    t.Free();
    EXPECT_FALSE(glIsTexture(third));
    t.Free();  // nothing left to delete
    EXPECT_EQ(t.GetPixels(), nullptr);
}

TEST_F(TextureTest, BindWithoutANameKeepsTheBinding)
{
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    zel_cTexture empty;
    empty.Bind();
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(other));
    glDeleteTextures(1, &other);
}

TEST_F(TextureTest, CreateNamesAWhitePictureWithoutAnImage)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Create(2, 2, PF_RGB24));
    t.Bind();
    EXPECT_NE(BoundTexture(), 0);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);
    EXPECT_FALSE(t.Upload(false));  // the name exists already
    t.SendToGL();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(Level0Rgba(), Bytes(16, 255));
}

// A 16-bit picture is converted before it is sent, never sent at the wrong size.
TEST_F(TextureTest, SendToGlConvertsSixteenBitPictures)
{
    zel_cTexture t;
    ASSERT_TRUE(t.Create(2, 1, PF_RGB565));
    t.GetPixels()[0] = 0x00;
    t.GetPixels()[1] = 0xF8;
    t.SendToGL();
    EXPECT_EQ(t.GetFormat(), PF_RGB24);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    const Bytes level = Level0Rgba();
    ASSERT_EQ(level.size(), 8u);
    EXPECT_EQ(Bytes(level.begin(), level.begin() + 4), (Bytes{248, 0, 0, 255}));
    EXPECT_EQ(Bytes(level.begin() + 4, level.end()), (Bytes{248, 252, 248, 255}));
}

TEST_F(TextureTest, LoadsFromDiskWithoutAnArchive)
{
    const std::string name = TempPath("disk.bmp");
    const std::string alphaName = TempPath("disk_alpha.bmp");
    ASSERT_TRUE(datagen::WriteBmp(name, Rows4()));
    ASSERT_TRUE(datagen::WriteAlphaBmp(alphaName, Alpha4()));

    zel_cTexture t;
    ASSERT_TRUE(t.Load(name.c_str(), alphaName.c_str(), nullptr));
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(Level0Rgba()[3], Alpha4().At(0, 0));

    ASSERT_TRUE(t.Load(name.c_str(), nullptr, nullptr));
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);

    // Unlike a missing alpha member, a missing alpha file fails the load.
    EXPECT_FALSE(t.Load(name.c_str(), TempPath("none_alpha.bmp").c_str(), nullptr));
    EXPECT_EQ(t.GetPixels(), nullptr);
    remove(name.c_str());
    remove(alphaName.c_str());
}

// The loaders reach the texture's overrides through the table: loading from
// a stream uploads inside LoadFromMemory, exactly once.
TEST_F(TextureTest, StreamLoadUploadsThroughTheOverride)
{
    FILE* f = tmpfile();
    const Bytes image = datagen::EncodeBmp(Rows4());
    fwrite(image.data(), 1, image.size(), f);
    zel_cTexture t;
    ASSERT_TRUE(t.LoadFromFile(f, nullptr));
    fclose(f);
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(Level0Rgba()[0], 10);
    EXPECT_FALSE(t.Upload(false));
}

// A picture whose conversion fails is never sent in a format of another size.
TEST_F(TextureTest, FailedConversionSendsNoImage)
{
    zel_cTexture t;
    {
        FailAllocation fail(2);  // 1 decodes the member, 2 converts it to RGB24
        EXPECT_FALSE(t.Load("rgb565.bmp", nullptr, &archive));
    }
    EXPECT_EQ(t.GetFormat(), PF_RGB565);
    t.Bind();
    EXPECT_NE(BoundTexture(), 0);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);

    zel_cTexture created;
    ASSERT_TRUE(created.Create(2, 1, PF_RGB565));
    {
        FailAllocation fail(1);
        created.SendToGL();
    }
    EXPECT_EQ(created.GetFormat(), PF_RGB565);
    created.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The picture's loaders reach the texture's overrides through the table: a
// load from disk runs the texture's LoadFromFile, whose stream load uploads
// inside the texture's LoadFromMemory.
TEST_F(TextureTest, PictureLoadersReachTheTextureOverrides)
{
    struct Recorder : zel_cTexture {
        std::vector<std::string> calls;
        bool LoadFromMemory(const void* image, size_t size, const void* alpha, size_t alphaSize) override
        {
            const bool result = zel_cTexture::LoadFromMemory(image, size, alpha, alphaSize);
            calls.push_back(m_TextureName != ZEL_NO_TEXTURE ? "LoadFromMemory named" : "LoadFromMemory");
            return result;
        }
        bool LoadFromFile(FILE* file, FILE* alphaFile) override
        {
            calls.push_back("LoadFromFile");
            return zel_cTexture::LoadFromFile(file, alphaFile);
        }
    };
    const std::string name = TempPath("override.bmp");
    ASSERT_TRUE(datagen::WriteBmp(name, Rows4()));
    Recorder t;
    ASSERT_TRUE(t.Load(name.c_str(), nullptr, nullptr));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"LoadFromFile", "LoadFromMemory named"}));
    t.Bind();
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 4);
    remove(name.c_str());
}
