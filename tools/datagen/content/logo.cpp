// logo_ferrum.bmp: the makers' logo, shown full screen under the intro's
// captions and under the end scroller. A marble orb in gilded orbits over a
// deep indigo night, the group's name below it, all in low tones: the lowest
// fifth of the screen stays dark for the captions, and nothing is bright enough
// to drown the white text of the end scroller.
#include <cmath>
#include <cstdint>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

// Paints the whole canvas with a radial gradient whose small inner circle sits 45 units above the
// outer one's centre, so the sky is lightest just above the middle and near black at the corners,
// then scatters stars over it.
void Background(cairo_t* cr)
{
    cairo_pattern_t* sky = cairo_pattern_create_radial(320, 175, 10, 320, 220, 420);
    cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.16, 0.12, 0.30);
    cairo_pattern_add_color_stop_rgb(sky, 0.45, 0.07, 0.06, 0.16);
    cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.01, 0.01, 0.03);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // A constant seed gives the same stars on every run. The radius, 0.35 plus 1.3 times the
    // product of two draws, lies between 0.35 and 1.65 but leans small.
    content::Random random(0x0badcafe);
    for (int i = 0; i < 260; ++i) {
        const double x = random.Next() * 640, y = random.Next() * 480;
        const double r = 0.35 + random.Next() * random.Next() * 1.3;
        const double level = 0.25 + 0.6 * random.Next();
        cairo_set_source_rgba(cr, 0.75 * level + 0.2, 0.8 * level + 0.15, level, 0.9);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// Draws only the back halves or only the front halves of the three rings, so MakeLogo can layer
// them under and over the orb.
void Orbits(cairo_t* cr, bool front)
{
    // Three tilted ellipses around the orb; the half in front is drawn after it.
    const double tilts[3] = {-0.35, 0.2, 0.62};
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 320, 170);
        cairo_rotate(cr, tilts[i]);
        // Radii 150, 164 and 178 are flattened to 0.26, 0.31 and 0.36 of their height in the
        // rotated frame.
        cairo_scale(cr, 1.0, 0.26 + 0.05 * i);
        cairo_new_path(cr);
        // With y running down, 0 to pi traces the lower, nearer half, and pi to 2 pi traces the
        // upper half that lies behind the orb.
        if (front)
            cairo_arc(cr, 0, 0, 150 + 14 * i, 0, M_PI);
        else
            cairo_arc(cr, 0, 0, 150 + 14 * i, M_PI, 2 * M_PI);
        // The path is already fixed in device space, so restoring first keeps the 1.3 line width
        // even instead of squashed by the scale.
        cairo_restore(cr);
        cairo_set_line_width(cr, 1.3);
        cairo_set_source_rgba(cr, 0.80, 0.60, 0.28, front ? 0.60 : 0.30);
        cairo_stroke(cr);
    }
}

void Orb(cairo_t* cr)
{
    const double cx = 320, cy = 170, r = 96;
    // Glow behind the orb.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.8, cx, cy, r * 1.9);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 0.35, 0.30, 0.70, 0.30);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.10, 0.05, 0.30, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, r * 1.9, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    // Marble body: a shaded sphere.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - 34, cy - 40, 6, cx, cy, r);
    // The focus, 34 left of and 40 above the centre, makes the upper left the lit side.
    cairo_pattern_add_color_stop_rgb(body, 0.0, 0.46, 0.42, 0.62);
    cairo_pattern_add_color_stop_rgb(body, 0.35, 0.28, 0.24, 0.44);
    cairo_pattern_add_color_stop_rgb(body, 0.8, 0.13, 0.10, 0.25);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.06, 0.04, 0.12);
    cairo_set_source(cr, body);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Veins, clipped to the sphere.
    cairo_save(cr);
    // The clip, one unit inside the sphere, keeps veins off its edge. It stays in force for the
    // rim and the spot until the final restore.
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
    cairo_clip(cr);
    content::Random random(0x5eed1234);
    for (int i = 0; i < 14; ++i) {
        // Veins start within 40 units of the sphere's left edge, and four segments of 40 to 80
        // each carry them 160 to 320 across the 192-wide body, drifting slightly downward.
        double x = cx - r + random.Next() * 40, y = cy - r + random.Next() * 2 * r;
        cairo_move_to(cr, x, y);
        for (int k = 0; k < 4; ++k) {
            const double x3 = x + 40 + random.Next() * 40, y3 = y + (random.Next() - 0.45) * 70;
            cairo_curve_to(cr, x + 15, y + (random.Next() - 0.5) * 60, x3 - 15, y3 + (random.Next() - 0.5) * 60, x3, y3);
            x = x3;
            y = y3;
        }
        cairo_set_line_width(cr, 0.6 + random.Next() * 1.8);
        cairo_set_source_rgba(cr, 0.55, 0.45, 0.75, 0.18 + 0.2 * random.Next());
        cairo_stroke(cr);
    }
    // Rim light and specular spot.
    cairo_pattern_t* rim = cairo_pattern_create_radial(cx, cy, r * 0.82, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 0.85, 0.60, 0.35, 0.0);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, 0.85, 0.60, 0.35, 0.35);
    cairo_set_source(cr, rim);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    // Painted rather than filled, the spot is bounded only by the sphere's clip.
    cairo_pattern_t* spot = cairo_pattern_create_radial(cx - 36, cy - 44, 0, cx - 36, cy - 44, 18);
    cairo_pattern_add_color_stop_rgba(spot, 0.0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(spot, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, spot);
    cairo_paint(cr);
    cairo_pattern_destroy(spot);
    cairo_restore(cr);
}

void Lettering(cairo_t* cr)
{
    // The group's name in wide-spaced capitals with a gilded gradient.
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 70);
    const char* letters = "ORYX";
    const double spacing = 22;
    double width = 0;
    // A first pass sums the advances plus the spacing between letters, skipping it after the last,
    // so the name can be centred on x 320.
    for (const char* p = letters; *p; ++p) {
        const char one[2] = {*p, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        width += e.x_advance + (p[1] ? spacing : 0);
    }
    double x = 320 - width / 2;
    const double baseline = 352;
    cairo_new_path(cr);
    for (const char* p = letters; *p; ++p) {
        const char one[2] = {*p, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        cairo_move_to(cr, x, baseline);
        cairo_text_path(cr, one);
        x += e.x_advance + spacing;
    }
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, baseline - 52, 0, baseline + 4);
    cairo_pattern_add_color_stop_rgb(gold, 0.0, 0.66, 0.52, 0.30);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, 0.46, 0.30, 0.12);
    // The 0.5 and 0.52 stops sit about one unit apart near y 328, giving a sharp horizon line
    // across the letters.
    cairo_pattern_add_color_stop_rgb(gold, 0.52, 0.32, 0.19, 0.07);
    cairo_pattern_add_color_stop_rgb(gold, 1.0, 0.50, 0.36, 0.16);
    cairo_set_source(cr, gold);
    // fill_preserve keeps the letter outlines so the stroke below can edge them.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gold);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0.85, 0.64, 0.32, 0.7);
    cairo_stroke(cr);

    // A hairline under the name, fading at both ends.
    cairo_pattern_t* line = cairo_pattern_create_linear(170, 0, 470, 0);
    cairo_pattern_add_color_stop_rgba(line, 0.0, 0.95, 0.74, 0.36, 0.0);
    cairo_pattern_add_color_stop_rgba(line, 0.5, 0.95, 0.74, 0.36, 0.9);
    cairo_pattern_add_color_stop_rgba(line, 1.0, 0.95, 0.74, 0.36, 0.0);
    cairo_set_source(cr, line);
    cairo_rectangle(cr, 170, 366, 300, 1.2);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
}

bool MakeLogo(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas;
    cairo_t* cr = canvas.cr();
    // Order matters: the back orbit halves come first, then the orb over them, then the front
    // halves, then the name on top.
    Background(cr);
    Orbits(cr, false);
    Orb(cr);
    Orbits(cr, true);
    Lettering(cr);
    return content::PutPicture(out, "logo_ferrum.bmp", canvas.Rgb(), error);
}

}  // namespace

CONTENT_GENERATOR(MakeLogo, "logo_ferrum.bmp");
