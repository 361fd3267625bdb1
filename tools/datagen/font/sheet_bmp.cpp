/*
 * Turns a grey level image into an uncompressed 24-bit BMP file on disk. Put16 and Put32 append
 * little-endian values to a byte vector. WriteGreyBmp checks the size, builds the whole file in
 * memory (54-byte header, then bottom-up padded rows) and writes it with a single fwrite. A failed
 * write removes the file.
 */
#include "sheet_bmp.h"

#include <cstdio>

namespace datagen {

namespace {

// Appends the low byte first, as BMP fields are little-endian; bits above the low 16 of v are
// dropped.
void Put16(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteGreyBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& levels,
                  std::string* error)
{
    // The 16384 bound keeps stride * height and 54 + dataSize within uint32_t: 16384 * 3 * 16384
    // is 805,306,368.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        levels.size() != size_t(width) * size_t(height)) {
        if (error) {
            *error = "bad picture size for " + path;
        }
        return false;
    }
    // Each row is rounded up to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
    const uint32_t stride = (uint32_t(width) * 3u + 3u) & ~3u;
    const uint32_t dataSize = stride * uint32_t(height);
    std::vector<uint8_t> file;
    file.reserve(54 + dataSize);
    file.push_back('B');
    file.push_back('M');
    Put32(&file, 54 + dataSize);  // file size
    Put32(&file, 0);              // reserved
    Put32(&file, 54);             // pixel data offset
    Put32(&file, 40);             // information header size
    Put32(&file, uint32_t(width));
    Put32(&file, uint32_t(height));  // positive: rows bottom-up
    Put16(&file, 1);                 // planes
    Put16(&file, 24);                // bits per pixel
    Put32(&file, 0);                 // no compression
    Put32(&file, dataSize);
    Put32(&file, 2835);  // 72 dpi
    Put32(&file, 2835);
    Put32(&file, 0);  // no palette
    Put32(&file, 0);
    // Positive height means bottom-up rows, but levels holds the top row first, so rows are
    // emitted from the last one back to the first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = &levels[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            file.push_back(row[x]);
            file.push_back(row[x]);
            file.push_back(row[x]);
        }
        for (uint32_t pad = uint32_t(width) * 3u; pad < stride; ++pad) {
            file.push_back(0);
        }
    }
    // The file is only opened once the buffer is complete, so a bad size never creates a file.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) {
            *error = "cannot create " + path;
        }
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The fclose result counts too, since buffered bytes may fail to reach the disk only when the
    // file is closed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        if (error) {
            *error = "cannot write " + path;
        }
        // A partly written file is deleted, so a failed run leaves no truncated BMP behind.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace datagen
