// plume.bmp: shared by the winged figure's garment and wings (t = 0 the top row). The band
// v 0.18 to 0.59 is the garment's: a sky-blue sash with gold borders and a running motif,
// u around the band once (so it tiles across). The band above v 0.59 is the wings':
// pearl-white feathers in rows, u from the root to the tip, lower v at the lower edge,
// each feather pointing out and down with a quill and a faint gold rim. Bright: the
// figure is lit at about half strength.
#include <cmath>

#include "canvas.h"
#include "content.h"

namespace {

constexpr int kSize = 512;
constexpr double kGarmentTop = 0.17, kGarmentBottom = 0.59;

void Garment(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.62, 0.80, 0.98);
    cairo_rectangle(cr, 0, kGarmentTop, 1, kGarmentBottom - kGarmentTop);
    cairo_fill(cr);
    // Soft stripes along the band.
    for (int i = 0; i < 6; ++i) {
        const double v = kGarmentTop + 0.07 + i * 0.055;
        cairo_set_source_rgba(cr, 0.85, 0.93, 1.0, 0.35);
        cairo_rectangle(cr, 0, v, 1, 0.012);
        cairo_fill(cr);
    }
    // Gold borders at both edges.
    for (double v : {kGarmentTop + 0.012, kGarmentBottom - 0.042}) {
        cairo_set_source_rgb(cr, 1.0, 0.85, 0.45);
        cairo_rectangle(cr, 0, v, 1, 0.03);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.85, 0.62, 0.25);
        cairo_rectangle(cr, 0, v + 0.012, 1, 0.005);
        cairo_fill(cr);
    }
    // A running motif of diamonds, 16 around the band so it meets itself at u = 0 and 1.
    const double mid = 0.5 * (kGarmentTop + kGarmentBottom);
    for (int i = 0; i < 16; ++i) {
        const double u = (i + 0.5) / 16;
        cairo_move_to(cr, u, mid - 0.05);
        cairo_line_to(cr, u + 0.02, mid);
        cairo_line_to(cr, u, mid + 0.05);
        cairo_line_to(cr, u - 0.02, mid);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1.0, 0.88, 0.52);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.003);
        cairo_set_source_rgb(cr, 0.80, 0.58, 0.22);
        cairo_stroke(cr);
    }
}

void Feather(cairo_t* cr, double u, double v, double length, double width, double turn, double shade)
{
    cairo_save(cr);
    cairo_translate(cr, u, v);
    cairo_rotate(cr, turn);
    cairo_scale(cr, length, width);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(u, v - width, u, v + width);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, 0.93 * shade, 0.94 * shade, 1.0 * shade);
    cairo_pattern_add_color_stop_rgb(fill, 0.5, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, 0.88 * shade, 0.9 * shade, 0.98 * shade);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 0.0022);
    cairo_set_source_rgba(cr, 0.95, 0.78, 0.40, 0.8);
    cairo_stroke(cr);
    // The quill.
    cairo_set_source_rgba(cr, 0.70, 0.72, 0.82, 0.9);
    cairo_set_line_width(cr, 0.0018);
    cairo_move_to(cr, u - 0.9 * length * std::cos(turn), v - 0.9 * length * std::sin(turn));
    cairo_line_to(cr, u + 0.9 * length * std::cos(turn), v + 0.9 * length * std::sin(turn));
    cairo_stroke(cr);
}

void Wings(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.86, 0.88, 0.96);
    cairo_rectangle(cr, 0, kGarmentBottom, 1, 1 - kGarmentBottom);
    cairo_fill(cr);
    // Rows of feathers from the top of the wing (v near 1) down to its lower edge, longer
    // toward the tip and the lower edge, each pointing out (toward u = 1) and down (toward
    // lower v), drawn from the top row down so the lower ones overlap the upper.
    const int rows = 9;
    for (int r = rows - 1; r >= 0; --r) {
        const double v = kGarmentBottom + 0.02 + (1.0 - kGarmentBottom - 0.03) * (r + 0.5) / rows;
        const int count = 14 + 2 * r;
        for (int i = 0; i < count; ++i) {
            const double u = (i + 0.5 * (r % 2)) / count;
            const double length = 0.035 + 0.05 * u + 0.02 * (rows - r) / rows;
            Feather(cr, u, v, length, 0.012 + 0.004 * (rows - r) / rows, -0.35 - 0.25 * u, 0.9 + 0.08 * ((i + r) % 3) / 2);
        }
    }
}

bool MakeFigurePlume(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(kSize, kSize, 1.0, 1.0);
    cairo_t* cr = canvas.cr();
    cairo_set_source_rgb(cr, 0.86, 0.88, 0.96);
    cairo_paint(cr);
    Wings(cr);
    Garment(cr);
    return content::PutPicture(out, "plume.bmp", canvas.Rgb(), error);
}

}  // namespace

CONTENT_GENERATOR(MakeFigurePlume, "plume.bmp");
