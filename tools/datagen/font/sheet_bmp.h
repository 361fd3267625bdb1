#pragma once
// Minimal BMP output for the font sheet: 24-bit, 40-byte information header,
// no palette, pixel data at byte 54, rows bottom-up and padded to 4 bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Writes levels (width x height, top row first) as grey pixels (v, v, v).
bool WriteGreyBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& levels,
                  std::string* error);

}  // namespace datagen
