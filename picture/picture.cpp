/*
 * Holds one picture's pixels with the width, height, bytes per pixel and format that describe
 * them; every buffer comes from zel_picmem::NewBytes and is released with delete[]. Loading runs
 * from file names to open streams, from streams to whole-file buffers, and from buffers to Decode,
 * which has zel_cBmpReader copy each row, top first, into a fresh buffer. Format changes pass each
 * pixel through an Rgba value, and ToRgba32 writes an alpha picture's grey level into the alpha
 * channel in the same pass.
 */
#include "zel_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zel_bmpreader.h"

uint32_t zel_BytesPerPixel(zel_ePixelFormat format)
{
    switch (format) {
    case PF_RGB555:
    case PF_RGB565:
        return 2;
    case PF_RGB24:
        return 3;
    case PF_RGBA32:
        return 4;
    default:
        return 0;
    }
}

bool zel_PictureBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t* bytes)
{
    // A bytesPerPixel of 0 passes and gives 0 bytes; anything above 4 is refused.
    if (width > ZEL_PICTURE_MAX_SIDE || height > ZEL_PICTURE_MAX_SIDE || bytesPerPixel > 4) return false;
    const uint64_t pixels = uint64_t(width) * height;
    // The pixel count is checked at 4 bytes per pixel whatever the format, so a later RGBA
    // conversion fits too: 8192 x 8192 gives exactly 2^28 bytes and passes, while 8192 x 8193
    // fails.
    if (pixels * 4 > ZEL_PICTURE_MAX_BYTES) return false;
    *bytes = static_cast<uint32_t>(pixels * bytesPerPixel);
    return true;
}

namespace zel_picmem {
namespace {
unsigned char* NewWithNew(size_t bytes)
{
    return new (std::nothrow) unsigned char[bytes];
}
}  // namespace
NewBytesFn NewBytes = NewWithNew;
}  // namespace zel_picmem

namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

Rgba DecodePixel(zel_ePixelFormat format, const unsigned char* p)
{
    switch (format) {
    case PF_RGB555: {
        // Low byte first: bytes 00 7C give v = 0x7C00, full red, which decodes as 248 because the
        // three low bits of each channel stay zero.
        const unsigned v = p[0] | (p[1] << 8);
        return {static_cast<unsigned char>((v >> 7) & 0xF8), static_cast<unsigned char>((v >> 2) & 0xF8),
                static_cast<unsigned char>((v & 0x1F) << 3), 255};
    }
    case PF_RGB565: {
        const unsigned v = p[0] | (p[1] << 8);
        // Green keeps six bits (mask 0xFC) and red sits in bits 11-15, so bytes 00 F8 give red
        // 248, green 0 and blue 0.
        return {static_cast<unsigned char>((v >> 8) & 0xF8), static_cast<unsigned char>((v >> 3) & 0xFC),
                static_cast<unsigned char>((v & 0x1F) << 3), 255};
    }
    case PF_RGB24:
        return {p[0], p[1], p[2], 255};
    default:
        return {p[0], p[1], p[2], p[3]};
    }
}

void EncodePixel(zel_ePixelFormat format, Rgba c, unsigned char* p)
{
    switch (format) {
    case PF_RGB555: {
        // The reverse of DecodePixel: each channel's top bits are moved into place and the rest
        // dropped, and alpha is not stored in the 16- or 24-bit formats.
        const unsigned v = ((c.r & 0xF8u) << 7) | ((c.g & 0xF8u) << 2) | (c.b >> 3);
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        break;
    }
    case PF_RGB565: {
        const unsigned v = ((c.r & 0xF8u) << 8) | ((c.g & 0xFCu) << 3) | (c.b >> 3);
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        break;
    }
    case PF_RGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    default:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    }
}

// A row of PF_RGB24 pixels in PF_RGBA32, alpha 255. Every pixel but the last
// is moved as one 32-bit word (the byte after it read and replaced), so that
// no access leaves the row.
void Rgb24ToRgba32(const unsigned char* in, unsigned char* out, uint32_t count)
{
    uint32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 1 < count; ++i, in += 3, out += 4) {
        uint32_t rgb = 0;
        std::memcpy(&rgb, in, 4);
        // On a little-endian machine the word's top byte is the next pixel's red, which the OR
        // replaces with alpha 255.
        const uint32_t rgba = rgb | 0xFF000000u;
        std::memcpy(out, &rgba, 4);
    }
#endif
    for (; i < count; ++i, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
}

// The whole stream, read from its first byte, into a new[] buffer. Leaves the
// stream at its end. Null when it cannot be sought, is empty or short.
unsigned char* ReadWholeStream(FILE* file, size_t* size)
{
    if (fseek(file, 0, SEEK_END) != 0) return nullptr;
    const long end = ftell(file);
    if (end < 1 || fseek(file, 0, SEEK_SET) != 0) return nullptr;
    const size_t n = static_cast<size_t>(end);
    unsigned char* buffer = zel_picmem::NewBytes(n);
    if (buffer == nullptr) return nullptr;
    // One item of n bytes, so a short read gives 0 and the buffer is released.
    if (fread(buffer, n, 1, file) != 1) {
        delete[] buffer;
        return nullptr;
    }
    *size = n;
    return buffer;
}

}  // namespace

zel_cPicture::~zel_cPicture()
{
    zel_cPicture::Free();
}

void zel_cPicture::Free()
{
    delete[] m_Pixels;
    m_Pixels = nullptr;
    m_Width = 0;
    m_Height = 0;
    m_BytesPerPixel = 0;
    m_Format = PF_NONE;
}

bool zel_cPicture::Create(uint32_t width, uint32_t height, zel_ePixelFormat format)
{
    const uint32_t bpp = zel_BytesPerPixel(format);
    uint32_t bytes = 0;
    // Refused sizes return before Free and keep the current picture; only an allocation failure
    // below leaves it empty.
    if (bpp == 0 || width == 0 || height == 0) return false;
    if (!zel_PictureBytes(width, height, bpp, &bytes)) return false;
    Free();
    unsigned char* pixels = zel_picmem::NewBytes(bytes);
    if (pixels == nullptr) return false;
    // Every byte is set to 0xFF, so an RGB24 or RGBA32 picture starts opaque white.
    std::memset(pixels, 0xFF, bytes);
    m_Pixels = pixels;
    m_BytesPerPixel = bpp;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    return true;
}

bool zel_cPicture::LoadFromFileName(const char* name, const char* alphaName)
{
    if (name == nullptr) return false;
    FILE* file = fopen(name, "rb");
    if (file == nullptr) return false;
    FILE* alphaFile = nullptr;
    // Both files are opened before Free, so a missing alpha file leaves the picture as it was.
    if (alphaName != nullptr) {
        alphaFile = fopen(alphaName, "rb");
        if (alphaFile == nullptr) {
            fclose(file);
            return false;
        }
    }
    Free();
    const bool result = LoadFromFile(file, alphaFile);
    if (alphaFile != nullptr) fclose(alphaFile);
    fclose(file);
    return result;
}

bool zel_cPicture::LoadFromFile(FILE* file, FILE* alphaFile)
{
    if (file == nullptr) return false;
    size_t size = 0;
    unsigned char* image = ReadWholeStream(file, &size);
    if (image == nullptr) return false;
    // Free comes only after the main stream has been read, so an unreadable stream keeps the old
    // picture.
    Free();
    size_t alphaSize = 0;
    unsigned char* alphaImage = alphaFile != nullptr ? ReadWholeStream(alphaFile, &alphaSize) : nullptr;
    const bool result = LoadFromMemory(image, size, alphaImage, alphaSize);
    delete[] alphaImage;
    // Decode copied the rows into its own buffer, so the file bytes can be released here.
    delete[] image;
    return result;
}

// Callers must Free first, because m_Pixels is overwritten here without being released.
bool zel_cPicture::Decode(const void* image, size_t imageSize)
{
    zel_cBmpReader reader;
    if (!reader.Attach(image, imageSize)) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!reader.GetSize(&width, &height)) return false;
    zel_ePixelFormat format = PF_NONE;
    // A 32-bit file decodes to PF_RGB24, so bpp is 3; a result of 0 means refused bit-field masks.
    const uint32_t bpp = reader.GetFormat(&format);
    uint32_t bytes = 0;
    // bytes is the output size: a 100 x 50 file of 32 bits gives 300-byte rows and 15000 bytes in
    // all.
    if (bpp == 0 || !zel_PictureBytes(width, height, bpp, &bytes)) return false;
    unsigned char* pixels = zel_picmem::NewBytes(bytes);
    if (pixels == nullptr) return false;
    const size_t row = size_t(width) * bpp;
    for (uint32_t y = 0; y < height; ++y) {
        if (!reader.ReadRow(y, pixels + y * row)) {
            delete[] pixels;
            return false;
        }
    }
    // The fields change only once every row has been read; a failure leaves them as they were.
    m_Width = width;
    m_Height = height;
    m_BytesPerPixel = bpp;
    m_Format = format;
    m_Pixels = pixels;
    return true;
}

// This picture in PF_RGBA32. Its alpha is 255, or, over the top-left corner it
// shares with `alpha` (a PF_RGB24 picture), that picture's grey level: the
// conversion and the merge of an alpha picture made in one pass over the
// rows. False, the picture unchanged, when the new buffer cannot be had.
bool zel_cPicture::ToRgba32(const zel_cPicture* alpha)
{
    uint32_t bytes = 0;
    if (!zel_PictureBytes(m_Width, m_Height, 4, &bytes)) return false;
    unsigned char* pixels = zel_picmem::NewBytes(bytes);
    if (pixels == nullptr) return false;

    // This is the overlap of the two pictures: a 64 x 64 picture with a 32 x 128 alpha picture
    // gets grey-level alpha in the left 32 columns of every row, and 255 elsewhere.
    const uint32_t rows = alpha == nullptr ? 0 : std::min(m_Height, alpha->m_Height);
    const uint32_t columns = alpha == nullptr ? 0 : std::min(m_Width, alpha->m_Width);
    for (uint32_t y = 0; y < m_Height; ++y) {
        const unsigned char* in = m_Pixels + size_t(y) * m_Width * m_BytesPerPixel;
        unsigned char* out = pixels + size_t(y) * m_Width * 4;
        if (m_Format == PF_RGB24) {
            Rgb24ToRgba32(in, out, m_Width);
        } else {
            for (uint32_t x = 0; x < m_Width; ++x)
                EncodePixel(PF_RGBA32, DecodePixel(m_Format, in + size_t(x) * m_BytesPerPixel), out + size_t(x) * 4);
        }
        if (y >= rows) continue;
        const unsigned char* grey = alpha->m_Pixels + size_t(y) * alpha->m_Width * 3;
        for (uint32_t x = 0; x < columns; ++x, grey += 3)
            out[size_t(x) * 4 + 3] = static_cast<unsigned char>((grey[0] + grey[1] + grey[2]) / 3);
    }

    delete[] m_Pixels;
    m_Pixels = pixels;
    m_BytesPerPixel = 4;
    m_Format = PF_RGBA32;
    return true;
}

bool zel_cPicture::LoadFromMemory(const void* image, size_t imageSize, const void* alphaImage,
                                  size_t alphaSize)
{
    if (image == nullptr) return false;
    Free();
    if (!Decode(image, imageSize)) return false;
    // Without a companion the picture stays in its decoded format, PF_RGB24 or a 16-bit one.
    if (alphaImage == nullptr) return true;

    // This is a plain zel_cPicture, so its load and conversion reach only this class's methods.
    zel_cPicture alpha;
    // If the alpha image fails, this picture keeps its decoded pixels and format.
    if (!alpha.LoadFromMemory(alphaImage, alphaSize, nullptr, 0)) return false;
    // Both conversions are made even when the first fails; this picture's
    // takes the alpha picture's grey level on the way.
    if (!alpha.Convert(PF_RGB24)) {
        Convert(PF_RGBA32);
        return false;
    }
    return ToRgba32(&alpha);
}

bool zel_cPicture::Convert(zel_ePixelFormat format)
{
    const uint32_t targetBpp = zel_BytesPerPixel(format);
    if (m_Pixels == nullptr || targetBpp == 0) return false;
    if (format == m_Format) return true;
    // The conversion every picture with an alpha companion makes.
    if (format == PF_RGBA32) return ToRgba32(nullptr);
    uint32_t bytes = 0;
    if (!zel_PictureBytes(m_Width, m_Height, targetBpp, &bytes)) return false;
    unsigned char* pixels = zel_picmem::NewBytes(bytes);
    if (pixels == nullptr) return false;

    const size_t count = size_t(m_Width) * m_Height;
    const unsigned char* in = m_Pixels;
    unsigned char* out = pixels;
    for (size_t i = 0; i < count; ++i, in += m_BytesPerPixel, out += targetBpp)
        EncodePixel(format, DecodePixel(m_Format, in), out);

    // The old buffer is released only after the new one is filled, so an allocation failure leaves
    // the picture unchanged.
    delete[] m_Pixels;
    m_Pixels = pixels;
    m_BytesPerPixel = targetBpp;
    m_Format = format;
    return true;
}
