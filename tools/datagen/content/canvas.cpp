/*
 * Wraps a Cairo ARGB32 image surface and its drawing context, whose user space is scaled onto the
 * pixels, and reads the drawn pixels back as an RGB image and a grey alpha image. Font faces are
 * loaded through FreeType once per file path and cached for the process behind a mutex. Drawing
 * goes through cr(); Rgb and Alpha flush the surface before reading it.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

namespace content {

Canvas::Canvas(int width, int height, double unitsWide, double unitsHigh)
    : width_(width),
      height_(height),
      unitX_(unitsWide / width),
      unitY_(unitsHigh / height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    // Maps user units onto pixels: a 640 x 480 screen on 1024 x 512 scales by 1.6 across, so
    // unitX_ is 0.625 units per pixel.
    cairo_scale(cr_, width / unitsWide, height / unitsHigh);
}

Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

datagen::RgbImage Canvas::Rgb() const
{
    cairo_surface_flush(surface_);
    datagen::RgbImage image{uint32_t(width_), uint32_t(height_)};
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // Rows are stride bytes apart, which may exceed width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = row[x];
            // Each ARGB32 pixel is one native 32-bit word with alpha in the top byte and colours
            // premultiplied by it.
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Un-premultiplies with rounding, e.g. a = 128, r = 64 gives (16320 + 64) / 128 = 128;
            // alpha 0 keeps black.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            uint8_t* out = image.At(uint32_t(x), uint32_t(y));
            out[0] = uint8_t(r > 255 ? 255 : r);
            out[1] = uint8_t(g > 255 ? 255 : g);
            out[2] = uint8_t(b > 255 ? 255 : b);
        }
    }
    return image;
}

datagen::GreyImage Canvas::Alpha() const
{
    cairo_surface_flush(surface_);
    datagen::GreyImage alpha{uint32_t(width_), uint32_t(height_)};
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width_; ++x) alpha.At(uint32_t(x), uint32_t(y)) = uint8_t(row[x] >> 24);
    }
    return alpha;
}

cairo_font_face_t* FontFace(const std::string& path)
{
    static std::mutex mutex;
    static FT_Library library = nullptr;
    static std::map<std::string, cairo_font_face_t*> faces;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faces.find(path);
    // Failed loads are not cached, so a bad path is retried on each call.
    if (it != faces.end()) return it->second;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    faces[path] = cairoFace;
    return cairoFace;
}

cairo_font_face_t* BoldFace() { return FontFace(MO_FONT_SET0); }
cairo_font_face_t* RegularFace() { return FontFace(MO_FONT_SET1); }

void CentredText(cairo_t* cr, const std::string& text, double x, double y)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Starts half the advance left so the text's advance is centred on x.
    cairo_move_to(cr, x - extents.x_advance / 2.0, y);
    cairo_show_text(cr, text.c_str());
}

}  // namespace content
