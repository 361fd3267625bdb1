// Decodes arbitrary bytes as a BMP picture, with or without an alpha
// companion, then converts the result through every pixel format.
//
// Input: byte 0 holds flags; bit 0 set means an alpha picture follows, and
// bytes 1-2 give where the remaining bytes split into picture and alpha.
// Each part is copied into a buffer of exactly its length, so any read past
// what the decoder was given is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zel_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;

    size_t pictureSize = size;
    bool withAlpha = false;
    if ((flags & 1) && size >= 2) {
        const size_t split = data[0] | (data[1] << 8);
        data += 2;
        size -= 2;
        pictureSize = split % (size + 1);
        withAlpha = true;
    }
    std::vector<uint8_t> picture(data, data + pictureSize);
    std::vector<uint8_t> alpha(data + pictureSize, data + size);
    picture.shrink_to_fit();
    alpha.shrink_to_fit();

    zel_cPicture p;
    // An empty vector has no storage; give the decoder a real, empty pointer.
    uint8_t none = 0;
    const void* image = picture.empty() ? &none : picture.data();
    const void* alphaImage = withAlpha ? (alpha.empty() ? &none : alpha.data()) : nullptr;
    p.LoadFromMemory(image, picture.size(), alphaImage, alpha.size());

    if (p.GetPixels() != nullptr) {
        static const zel_ePixelFormat order[] = {PF_RGB565, PF_RGBA32, PF_RGB555, PF_RGB24};
        for (int i = 0; i < 4; ++i) p.Convert(order[(i + (flags >> 1)) % 4]);
        // Touch every byte so that a wrongly sized buffer shows.
        const size_t bytes = size_t(p.GetWidth()) * p.GetHeight() * p.GetBytesPerPixel();
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum = sum + p.GetPixels()[i];
    }
    return 0;
}
