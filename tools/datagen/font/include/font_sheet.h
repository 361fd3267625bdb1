#pragma once
// The font sheet of the bitmap font: a 16 x 16 grid of glyph cells rendered
// with FreeType, white in colour, the glyph shapes in the grey alpha companion.
//
// Glyph g sits in column g % 16 and grid row g / 16, with grid row 0 in the
// bottom sixteenth of the picture and each glyph upside down, because the font
// reads the picture's top row at t = 0 and draws a cell's lower picture rows at
// the glyph's top. Character c (32..126) is glyph c - 32 in set 0 (bold face)
// and glyph c + 96 in set 1 (regular face); the other cells stay empty.
//
// Every glyph is drawn at the same advance, two thirds of the cell, so its ink
// is squeezed into that width when it is wider, and a margin of transparent
// texels surrounds the ink inside the advance, so that neighbouring glyphs never
// overlap and linear filtering never reaches a neighbouring cell's ink.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct FontSheetLayout {
    int Size = 0;     // picture width and height in pixels
    int Cell = 0;     // cell width and height
    int Advance = 0;  // Cell - Cell / 3: the width that holds the ink
    int Margin = 0;   // transparent texels around the ink
};

// The layout of a sheet of 512 x 512 or 1024 x 1024 pixels; Size 0 otherwise.
FontSheetLayout FontSheetLayoutFor(int size);

struct FontSheet {
    FontSheetLayout Layout;
    std::vector<uint8_t> Alpha;  // Size x Size coverage levels, top row first
};

// Renders the sheet from two font files (set 0 and set 1). False, with a
// message in *error, when a font cannot be read or the size is not supported.
bool RenderFontSheet(const std::string& set0FontPath, const std::string& set1FontPath, int size, FontSheet* sheet,
                     std::string* error);

// Top-left pixel (top row first) of the cell of glyph g in the picture.
void FontSheetCellOrigin(const FontSheetLayout& layout, int glyph, int* x, int* y);

// Writes the white colour picture and its grey alpha companion as 24-bit BMP
// files. False, with a message in *error, when a file cannot be written whole.
bool WriteFontSheet(const FontSheet& sheet, const std::string& colourPath, const std::string& alphaPath,
                    std::string* error);

}  // namespace datagen
