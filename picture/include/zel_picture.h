#pragma once
// One picture in memory: rows of pixels, top row first, tightly packed, in one
// of four pixel formats. Loads BMP file images (by name, from open streams or
// from bytes in memory), merges a grey alpha picture into the alpha channel,
// and converts between the formats. Calls no OpenGL.
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum zel_ePixelFormat : uint32_t {
    PF_RGB555 = 0,  // 16-bit LE word: blue 0-4, green 5-9, red 10-14, bit 15 zero
    PF_RGB565 = 1,  // 16-bit LE word: blue 0-4, green 5-10, red 11-15
    PF_RGB24 = 2,   // bytes R, G, B
    PF_RGBA32 = 3,  // bytes R, G, B, A (255 opaque)
    PF_NONE = 4,    // an empty picture
};

// Largest picture accepted anywhere: at most this many pixels on a side and at
// most this many bytes of pixels in the widest format (4 bytes per pixel), so
// every buffer size fits easily in 32 bits, also after a conversion to RGBA.
constexpr uint32_t ZEL_PICTURE_MAX_SIDE = 32768;
constexpr uint32_t ZEL_PICTURE_MAX_BYTES = 256u << 20;

// Bytes per pixel of a format; 0 for PF_NONE and unknown codes.
uint32_t zel_BytesPerPixel(zel_ePixelFormat format);

// width x height x bytesPerPixel into *bytes. False, *bytes untouched, when a
// side or the size at 4 bytes per pixel passes the limits above.
bool zel_PictureBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t* bytes);

namespace zel_picmem {
// Allocation seam of pixel and file buffers. Production allocates with new[]
// and gets null on failure; tests replace it to make an allocation fail.
// Buffers are released with delete[].
using NewBytesFn = unsigned char* (*)(size_t bytes);
extern NewBytesFn NewBytes;
}  // namespace zel_picmem

class zel_cPicture {
public:
    zel_cPicture() = default;
    zel_cPicture(const zel_cPicture&) = delete;
    zel_cPicture& operator=(const zel_cPicture&) = delete;

    // Virtual slots, in this order. Inside the class they call one another
    // through the table so that a derived class's overrides take effect.
    virtual ~zel_cPicture();
    virtual void Free();
    virtual bool Create(uint32_t width, uint32_t height, zel_ePixelFormat format);
    // image and alphaImage are BMP file images of imageSize and alphaSize
    // bytes; nothing beyond those lengths is read. alphaImage may be null.
    virtual bool LoadFromMemory(const void* image, size_t imageSize, const void* alphaImage,
                                size_t alphaSize);
    virtual bool LoadFromFile(FILE* file, FILE* alphaFile);
    virtual bool LoadFromFileName(const char* name, const char* alphaName);

    bool Convert(zel_ePixelFormat format);

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBytesPerPixel() const { return m_BytesPerPixel; }
    zel_ePixelFormat GetFormat() const { return m_Format; }
    unsigned char* GetPixels() const { return m_Pixels; }

protected:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_BytesPerPixel = 0;
    zel_ePixelFormat m_Format = PF_NONE;
    unsigned char* m_Pixels = nullptr;

private:
    bool Decode(const void* image, size_t imageSize);
    bool ToRgba32(const zel_cPicture* alpha);
};
