/*
 * Encodes tightly packed, top-row-first RGB pixels as the bytes of a 24-bit BMP file, and writes
 * those bytes to disk. EncodeBmp and EncodeAlphaBmp check that the buffer length matches the
 * stated size, then hand a triplet buffer to Encode, which builds both headers and the padded
 * rows. An empty result means the encoding failed, and WriteFile reports that as an error before
 * it opens any file.
 */
#include "bmp_writer.h"

#include <cstdio>

namespace datagen {
namespace {

// The 14-byte file header plus the 40-byte information header, so the pixel data starts right
// after them.
constexpr uint32_t kHeaderBytes = 54;

// Little-endian, low byte first; any bits above the low 16 are dropped by the byte casts.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// rgb holds width x height triplets, top row first.
std::vector<uint8_t> Encode(uint32_t width, uint32_t height, const uint8_t* rgb)
{
    // Each row is rounded up to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16,
    // so one pad byte.
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    const uint64_t dataBytes = rowBytes * height;
    // Returning empty here is the failure signal that WriteFile turns into a message. A zero width
    // or height passes and yields a header-only file.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || kHeaderBytes + dataBytes > 0x7FFFFFFF) return {};

    std::vector<uint8_t> out;
    out.reserve(size_t(kHeaderBytes + dataBytes));
    // File header.
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(kHeaderBytes + dataBytes));
    Put32(out, 0);  // reserved
    Put32(out, kHeaderBytes);
    // Information header.
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // positive: rows stored bottom-up
    Put16(out, 1);       // planes
    Put16(out, 24);      // bits per pixel
    Put32(out, 0);       // no compression
    Put32(out, uint32_t(dataBytes));
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);  // colours used
    Put32(out, 0);  // important colours

    for (uint32_t row = 0; row < height; ++row) {
        // Output row 0 is the input's last row, so height 3 reads input rows 2, 1, 0 in that
        // order.
        const uint8_t* in = rgb + (size_t(height) - 1 - row) * width * 3;
        for (uint32_t x = 0; x < width; ++x, in += 3) {
            // BMP stores each pixel as blue, green, red.
            out.push_back(in[2]);
            out.push_back(in[1]);
            out.push_back(in[0]);
        }
        for (uint64_t pad = uint64_t(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    if (bytes.empty()) {
        if (error) *error = path + ": picture size does not match its pixels";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        if (error) *error = path + ": cannot open for writing";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close result is checked because buffered bytes can still fail to reach the file when it
    // is closed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        if (error) *error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const RgbImage& image)
{
    // The 64-bit product avoids a 32-bit overflow that could let a mismatched buffer pass.
    if (image.Pixels.size() != uint64_t(image.Width) * image.Height * 3) return {};
    return Encode(image.Width, image.Height, image.Pixels.data());
}

std::vector<uint8_t> EncodeAlphaBmp(const GreyImage& alpha)
{
    if (alpha.Levels.size() != uint64_t(alpha.Width) * alpha.Height) return {};
    std::vector<uint8_t> rgb;
    rgb.reserve(alpha.Levels.size() * 3);
    for (uint8_t level : alpha.Levels) rgb.insert(rgb.end(), {level, level, level});
    return Encode(alpha.Width, alpha.Height, rgb.data());
}

bool WriteBmp(const std::string& path, const RgbImage& image, std::string* error)
{
    return WriteFile(path, EncodeBmp(image), error);
}

bool WriteAlphaBmp(const std::string& path, const GreyImage& alpha, std::string* error)
{
    return WriteFile(path, EncodeAlphaBmp(alpha), error);
}

}  // namespace datagen
