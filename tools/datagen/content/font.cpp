// font.bmp and font_alpha.bmp: the bitmap font's glyph sheet.
#include <algorithm>

#include "content.h"
#include "font_sheet.h"

namespace {

bool MakeFont(const content::Context&, content::Members* out, std::string* error)
{
    datagen::FontSheet sheet;
    if (!datagen::RenderFontSheet(MO_FONT_SET0, MO_FONT_SET1, MO_FONT_SHEET_SIZE, &sheet, error)) return false;
    // Both pictures take their side from the rendered layout, so they match the size of the
    // sheet's alpha levels.
    const uint32_t size = uint32_t(sheet.Layout.Size);
    datagen::RgbImage white(size, size);
    // Every channel is 255, so the colour picture is plain white and the glyphs' shape lives only
    // in the alpha picture.
    std::fill(white.Pixels.begin(), white.Pixels.end(), uint8_t(255));
    datagen::GreyImage alpha(size, size);
    alpha.Levels = sheet.Alpha;
    return content::PutPicture(out, "font.bmp", white, error) && content::PutAlpha(out, "font_alpha.bmp", alpha, error);
}

}  // namespace

CONTENT_GENERATOR(MakeFont, "font.bmp", "font_alpha.bmp");
