#include "font_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bmp_writer.h"

namespace datagen {

namespace {

const int kFirstChar = 32;
const int kLastChar = 126;
// Horizontal scale applied to every glyph: the advance is only two thirds of
// the cell, so the faces are drawn slightly condensed before any glyph that is
// still too wide is squeezed on its own.
const double kCondense = 0.88;

struct Library {
    FT_Library Handle = nullptr;
    ~Library()
    {
        if (Handle) {
            FT_Done_FreeType(Handle);
        }
    }
};

struct Face {
    FT_Face Handle = nullptr;
    ~Face()
    {
        if (Handle) {
            FT_Done_Face(Handle);
        }
    }
};

void SetError(std::string* error, const std::string& message)
{
    if (error) {
        *error = message;
    }
}

// Loads the unscaled, unhinted outline of a character; false when the face
// has no outline glyph for it.
bool LoadOutline(FT_Face face, int c)
{
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    if (index == 0) {
        return false;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// Vertical ink extent of the printable characters, in ems.
void InkExtent(FT_Face face, double* yMin, double* yMax)
{
    for (int c = kFirstChar + 1; c <= kLastChar; ++c) {
        if (!LoadOutline(face, c) || face->glyph->outline.n_points == 0) {
            continue;
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        *yMin = std::min(*yMin, double(box.yMin) / face->units_per_EM);
        *yMax = std::max(*yMax, double(box.yMax) / face->units_per_EM);
    }
}

// Renders character c of the face into a cell (Cell x Cell levels, top row
// first, upright), its baseline `baseline` pixels above the cell's bottom,
// its ink centred in the advance between the margins. False when FreeType
// cannot render it; a character the face lacks leaves the cell empty.
bool RenderGlyph(FT_Library library, FT_Face face, int c, const FontSheetLayout& layout, double em, double baseline,
                 std::vector<uint8_t>* cell)
{
    std::fill(cell->begin(), cell->end(), 0);
    if (!LoadOutline(face, c) || face->glyph->outline.n_points == 0) {
        return true;
    }
    FT_Outline* outline = &face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);

    const double unit = em / face->units_per_EM;
    const double room = layout.Advance - 2.0 * layout.Margin;
    double sx = unit * kCondense;
    const double inkWidth = (box.xMax - box.xMin) * sx;
    if (inkWidth > room) {
        sx *= room / inkWidth;
    }
    const double left = layout.Margin + (room - (box.xMax - box.xMin) * sx) * 0.5;

    // Font units to 26.6 pixels, then into place; y = 0 is the cell's bottom.
    FT_Matrix matrix;
    matrix.xx = FT_Fixed(std::lround(sx * 64.0 * 65536.0));
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = FT_Fixed(std::lround(unit * 64.0 * 65536.0));
    FT_Outline_Transform(outline, &matrix);
    FT_Outline_Translate(outline, FT_Pos(std::lround((left - box.xMin * sx) * 64.0)),
                         FT_Pos(std::lround(baseline * 64.0)));

    FT_Bitmap target;
    std::memset(&target, 0, sizeof target);
    target.rows = unsigned(layout.Cell);
    target.width = unsigned(layout.Cell);
    target.pitch = layout.Cell;
    target.buffer = cell->data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    return FT_Outline_Get_Bitmap(library, outline, &target) == 0;
}

}  // namespace

FontSheetLayout FontSheetLayoutFor(int size)
{
    FontSheetLayout layout;
    if (size != 512 && size != 1024) {
        return layout;
    }
    layout.Size = size;
    layout.Cell = size / 16;
    layout.Advance = layout.Cell - layout.Cell / 3;
    layout.Margin = layout.Cell / 32;
    return layout;
}

void FontSheetCellOrigin(const FontSheetLayout& layout, int glyph, int* x, int* y)
{
    *x = (glyph % 16) * layout.Cell;
    *y = layout.Size - (glyph / 16 + 1) * layout.Cell;
}

bool RenderFontSheet(const std::string& set0FontPath, const std::string& set1FontPath, int size, FontSheet* sheet,
                     std::string* error)
{
    const FontSheetLayout layout = FontSheetLayoutFor(size);
    if (layout.Size == 0) {
        SetError(error, "font sheet size must be 512 or 1024, not " + std::to_string(size));
        return false;
    }
    Library library;
    if (FT_Init_FreeType(&library.Handle) != 0) {
        library.Handle = nullptr;
        SetError(error, "cannot start FreeType");
        return false;
    }
    const std::string* paths[2] = {&set0FontPath, &set1FontPath};
    Face faces[2];
    for (int set = 0; set < 2; ++set) {
        if (FT_New_Face(library.Handle, paths[set]->c_str(), 0, &faces[set].Handle) != 0) {
            faces[set].Handle = nullptr;
            SetError(error, "cannot read the font " + *paths[set]);
            return false;
        }
        if (!FT_IS_SCALABLE(faces[set].Handle) || faces[set].Handle->units_per_EM == 0) {
            SetError(error, "the font " + *paths[set] + " has no outlines");
            return false;
        }
    }

    // One em size and baseline for both sets: the tallest ink of either face
    // fills the cell between the top and bottom margins.
    double yMin = 0.0;
    double yMax = 0.0;
    InkExtent(faces[0].Handle, &yMin, &yMax);
    InkExtent(faces[1].Handle, &yMin, &yMax);
    if (yMax - yMin <= 0.0) {
        SetError(error, "the fonts hold no printable characters");
        return false;
    }
    const double room = layout.Cell - 2.0 * layout.Margin;
    const double em = room / (yMax - yMin);
    const double baseline = layout.Margin - yMin * em;

    sheet->Layout = layout;
    sheet->Alpha.assign(size_t(size) * size, 0);
    std::vector<uint8_t> cell(size_t(layout.Cell) * layout.Cell);
    for (int set = 0; set < 2; ++set) {
        for (int c = kFirstChar; c <= kLastChar; ++c) {
            if (!RenderGlyph(library.Handle, faces[set].Handle, c, layout, em, baseline, &cell)) {
                SetError(error, std::string("cannot render '") + char(c) + "' of " + *paths[set]);
                return false;
            }
            const int glyph = set == 0 ? c - 32 : c + 96;
            int x0;
            int y0;
            FontSheetCellOrigin(layout, glyph, &x0, &y0);
            // The cell's top row goes to the bottom of its place in the picture.
            for (int row = 0; row < layout.Cell; ++row) {
                const uint8_t* src = &cell[size_t(row) * layout.Cell];
                uint8_t* dst = &sheet->Alpha[size_t(y0 + layout.Cell - 1 - row) * size + x0];
                std::memcpy(dst, src, size_t(layout.Cell));
            }
        }
    }
    return true;
}

bool WriteFontSheet(const FontSheet& sheet, const std::string& colourPath, const std::string& alphaPath,
                    std::string* error)
{
    const int size = sheet.Layout.Size;
    if (size <= 0 || sheet.Alpha.size() != size_t(size) * size) {
        SetError(error, "the font sheet is empty");
        return false;
    }
    RgbImage white(static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    std::fill(white.Pixels.begin(), white.Pixels.end(), uint8_t(255));
    GreyImage alpha(static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    alpha.Levels = sheet.Alpha;
    return WriteBmp(colourPath, white, error) && WriteAlphaBmp(alphaPath, alpha, error);
}

}  // namespace datagen
