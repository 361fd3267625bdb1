#pragma once
// Builds BMP file images with any header, for the reader's tests: the pixel
// rows are given top row first and stored bottom-up, each padded to 4 bytes.
#include <cstdint>
#include <vector>

namespace bmptest {

using Bytes = std::vector<unsigned char>;

struct Header {
    uint32_t Width = 1;
    uint32_t Height = 1;
    uint16_t Bits = 24;
    uint32_t Compression = 0;
    bool Masks = false;  // write red, green, blue masks at byte 54
    uint32_t Red = 0, Green = 0, Blue = 0;
    uint32_t DataOffset = 0;  // 0: right after the header (and masks)
};

inline void Put(Bytes& b, size_t at, uint32_t v, int n)
{
    if (b.size() < at + n) b.resize(at + n);
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// rows: file rows in picture order (top first), each unpadded; the builder
// adds the padding. Pixel data starts at DataOffset, or at 54 (70 with masks).
inline Bytes Build(const Header& h, const std::vector<Bytes>& rows)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    const uint32_t offset = h.DataOffset ? h.DataOffset : (h.Masks ? 70 : 54);
    Put(b, 10, offset, 4);
    Put(b, 14, 40, 4);
    Put(b, 18, h.Width, 4);
    Put(b, 22, h.Height, 4);
    Put(b, 26, 1, 2);
    Put(b, 28, h.Bits, 2);
    Put(b, 30, h.Compression, 4);
    if (h.Masks) {
        Put(b, 54, h.Red, 4);
        Put(b, 58, h.Green, 4);
        Put(b, 62, h.Blue, 4);
    }
    b.resize(offset, 0);
    for (size_t i = rows.size(); i-- > 0;) {
        Bytes row = rows[i];
        while (row.size() % 4) row.push_back(0);
        b.insert(b.end(), row.begin(), row.end());
    }
    Put(b, 2, static_cast<uint32_t>(b.size()), 4);
    return b;
}

// A width x height 24-bit picture whose pixel (x, y) is (x, y, x + y) in file
// order blue, green, red, so red = x + y, green = y, blue = x after decoding.
inline Bytes Gradient24(uint32_t width, uint32_t height)
{
    Header h;
    h.Width = width;
    h.Height = height;
    std::vector<Bytes> rows;
    for (uint32_t y = 0; y < height; ++y) {
        Bytes row;
        for (uint32_t x = 0; x < width; ++x) {
            row.push_back(static_cast<unsigned char>(x));
            row.push_back(static_cast<unsigned char>(y));
            row.push_back(static_cast<unsigned char>(x + y));
        }
        rows.push_back(row);
    }
    return Build(h, rows);
}

// A width x height 24-bit picture of one colour (red, green, blue).
inline Bytes Solid24(uint32_t width, uint32_t height, unsigned char r, unsigned char g, unsigned char b)
{
    Header h;
    h.Width = width;
    h.Height = height;
    std::vector<Bytes> rows(height);
    for (auto& row : rows)
        for (uint32_t x = 0; x < width; ++x) row.insert(row.end(), {b, g, r});
    return Build(h, rows);
}

}  // namespace bmptest
