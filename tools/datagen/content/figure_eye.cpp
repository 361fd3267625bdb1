// eye.bmp: the winged figure's eyes. The eye's layout lays the picture on it by a planar
// projection nearly along the figure's z axis, the front cap (the dome's top) about
// (0.40, 0.53), u from the outer to the inner corner and v up the eye (t = 0 the top row,
// so the eye's top is at the bottom). A clear white with a violet-blue iris and a pupil on
// the front cap, darker toward the lids; bright, as the figure is lit at about half strength.
#include <cmath>

#include "canvas.h"
#include "content.h"

namespace {

constexpr int kSize = 256;
// The front cap's centre in the picture, and the iris and pupil radii (texture units).
constexpr double kIrisU = 0.40, kIrisV = 0.53, kIrisRadius = 0.21, kPupilRadius = 0.08;

bool MakeFigureEye(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(kSize, kSize, 1.0, 1.0);
    cairo_t* cr = canvas.cr();
    // The white, shaded toward the lids (the rows of v below 0.2 and above 0.85) and the corners.
    cairo_pattern_t* white = cairo_pattern_create_linear(0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgb(white, 0.0, 0.80, 0.78, 0.86);
    cairo_pattern_add_color_stop_rgb(white, 0.25, 0.97, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(white, 0.75, 0.98, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(white, 1.0, 0.78, 0.75, 0.84);
    cairo_set_source(cr, white);
    cairo_paint(cr);
    cairo_pattern_destroy(white);
    // The iris: a violet-blue ring with streaks toward the pupil and a dark edge.
    cairo_pattern_t* iris = cairo_pattern_create_radial(kIrisU, kIrisV, kPupilRadius, kIrisU, kIrisV, kIrisRadius);
    cairo_pattern_add_color_stop_rgb(iris, 0.0, 0.95, 0.80, 0.45);
    cairo_pattern_add_color_stop_rgb(iris, 0.25, 0.55, 0.62, 0.95);
    cairo_pattern_add_color_stop_rgb(iris, 0.85, 0.36, 0.40, 0.86);
    cairo_pattern_add_color_stop_rgb(iris, 1.0, 0.16, 0.14, 0.36);
    cairo_set_source(cr, iris);
    cairo_arc(cr, kIrisU, kIrisV, kIrisRadius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(iris);
    cairo_set_line_width(cr, 0.004);
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * M_PI * i / 48 + 0.05 * std::sin(i * 2.3);
        const double r0 = kPupilRadius * 1.15, r1 = kIrisRadius * (0.82 + 0.1 * std::sin(i * 1.7));
        cairo_set_source_rgba(cr, i % 2 ? 0.85 : 0.30, i % 2 ? 0.88 : 0.34, 1.0, 0.35);
        cairo_move_to(cr, kIrisU + r0 * std::cos(a), kIrisV + r0 * std::sin(a));
        cairo_line_to(cr, kIrisU + r1 * std::cos(a), kIrisV + r1 * std::sin(a));
        cairo_stroke(cr);
    }
    // The pupil and a highlight above it toward the inner corner.
    cairo_set_source_rgb(cr, 0.05, 0.04, 0.10);
    cairo_arc(cr, kIrisU, kIrisV, kPupilRadius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_arc(cr, kIrisU + 0.05, kIrisV + 0.05, 0.028, 0, 2 * M_PI);
    cairo_fill(cr);
    return content::PutPicture(out, "eye.bmp", canvas.Rgb(), error);
}

}  // namespace

CONTENT_GENERATOR(MakeFigureEye, "eye.bmp");
