#pragma once
// Writers of the show's pictures: 24-bit BMP files with the 40-byte information
// header, no palette, pixel data at byte 54, rows stored bottom-up and padded
// to 4 bytes. Pixels are given top row first, tightly packed.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// A picture being made: width x height RGB triplets, top row first.
struct RgbImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;  // 3 bytes per pixel: red, green, blue

    RgbImage() = default;
    RgbImage(uint32_t width, uint32_t height) : Width(width), Height(height), Pixels(size_t(width) * height * 3) {}
    uint8_t* At(uint32_t x, uint32_t y) { return &Pixels[(size_t(y) * Width + x) * 3]; }
    const uint8_t* At(uint32_t x, uint32_t y) const { return &Pixels[(size_t(y) * Width + x) * 3]; }
};

// A grey level per pixel, top row first: the alpha of a companion picture.
struct GreyImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Levels;

    GreyImage() = default;
    GreyImage(uint32_t width, uint32_t height) : Width(width), Height(height), Levels(size_t(width) * height) {}
    uint8_t& At(uint32_t x, uint32_t y) { return Levels[size_t(y) * Width + x]; }
    uint8_t At(uint32_t x, uint32_t y) const { return Levels[size_t(y) * Width + x]; }
};

// The BMP file image of a picture; empty when the picture's buffer does not
// match its size or the file would pass 2 GiB.
std::vector<uint8_t> EncodeBmp(const RgbImage& image);

// The companion of a picture with transparency: each level written as a grey
// pixel (level, level, level), so that its grey level is the alpha.
std::vector<uint8_t> EncodeAlphaBmp(const GreyImage& alpha);

// Write the encoded file; false (and a message in *error when given) when the
// picture cannot be encoded or the file cannot be written whole.
bool WriteBmp(const std::string& path, const RgbImage& image, std::string* error = nullptr);
bool WriteAlphaBmp(const std::string& path, const GreyImage& alpha, std::string* error = nullptr);

}  // namespace datagen
