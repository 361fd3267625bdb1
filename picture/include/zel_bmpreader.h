#pragma once
// Reader of a BMP file image held whole in memory: checks the header, tells the
// picture's size and the pixel format it decodes to, and copies one picture row
// at a time, top row first. Accepts 16, 24 and 32 bits per pixel, uncompressed
// or with bit fields, no colour table, rows stored bottom-up and padded to 4
// bytes. The reader is told the image's length and never reads beyond it.
#include <cstddef>
#include <cstdint>

#include "zel_picture.h"

class zel_cBmpReader {
public:
    zel_cBmpReader() = default;
    zel_cBmpReader(const zel_cBmpReader&) = delete;
    zel_cBmpReader& operator=(const zel_cBmpReader&) = delete;

    // Virtual slots, in this order.
    virtual bool Attach(const void* image, size_t size);
    virtual bool GetSize(uint32_t* width, uint32_t* height);
    virtual uint32_t GetFormat(zel_ePixelFormat* format);  // bytes per output pixel, 0 = refused
    virtual bool ReadRow(uint32_t y, unsigned char* out);   // y = 0 is the top row
    virtual ~zel_cBmpReader() = default;

    // True when an image is attached, its bits per pixel are 16, 24 or 32, and
    // its header describes a picture that lies whole inside the given bytes:
    // height not negative, sides and size within the picture limits, every row
    // present.
    bool IsSupported() const;

private:
    uint32_t Word(size_t offset) const;
    uint32_t Half(size_t offset) const;
    bool Layout(zel_ePixelFormat format, uint64_t* dataOffset, uint64_t* stride) const;
    bool Mapping(zel_ePixelFormat* format) const;

    const unsigned char* m_Image = nullptr;
    size_t m_Size = 0;
};
