/*
 * Writes an image as an 8-bit-per-channel, non-interlaced PNG through libpng, one row at a time.
 * It first checks the dimensions and the channel count, and that the buffer holds exactly
 * width*height*channels bytes.
 */
#include "png_out.h"

#include <png.h>

#include <cstdio>

bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    // Indexed by channel count. The -1 entries make counts 0 and 2 fail the check below.
    static const int kColourTypes[5] = {-1, PNG_COLOR_TYPE_GRAY, -1, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || kColourTypes[channels] < 0 ||
        pixels.size() != size_t(width) * size_t(height) * size_t(channels)) {
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng longjmps back here on any later write error, and this branch then frees both structs
    // and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, kColourTypes[channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Row y starts y*width*channels bytes in; for example, width 3 with RGB puts row 2 at byte
        // 18.
        png_write_row(png, const_cast<png_bytep>(&pixels[size_t(y) * size_t(width) * size_t(channels)]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}
