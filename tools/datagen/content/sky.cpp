// The greetings scene (heaven palette): the sky the winged figure stands in,
// and the frame around it. The morph scene shows the same sky upright.
//
// super_ciel.bmp         1024 x 512: clouds in azure, peach and rose around a
//                        golden band in the middle. It wraps once around the
//                        sky sphere (tiles across) and lies there upside down,
//                        so the colours run azure - gold - rose - violet from
//                        the top and read as a sky either way up; the top and
//                        bottom rows fade to plain colour for the poles. Bright
//                        throughout: it colours the morph's lines.
// greetscreen.bmp (+ alpha) 512 x 512 screen picture: an ivory and gold
//                        letterbox with "GREETINGS" in a cartouche and feathers
//                        along the bottom; the middle is clear, and a ribbon of
//                        half-transparent night blue runs behind the names
//                        (screen y 312 to 380) so that their white letters read
//                        over the bright sky and the figure's pale gown.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

Rgb SkyGradient(double v)
{
    const struct {
        double at;
        uint32_t colour;
    } stops[] = {{0.0, 0x2a58c0}, {0.28, 0x4f94e4}, {0.46, 0xffbe7a}, {0.54, 0xffa868},
                 {0.72, 0xd86a8a}, {1.0, 0x4a3a9a}};
    for (size_t i = 1; i < sizeof(stops) / sizeof(stops[0]); ++i) {
        if (v <= stops[i].at) {
            const double t = (v - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(Hex(stops[i - 1].colour), Hex(stops[i].colour), content::Smoothstep(0.0, 1.0, t));
        }
    }
    return Hex(stops[5].colour);
}

bool MakeSky(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(1024, 512);
    content::Paint(
        canvas,
        [](double x, double y) {
            const double u = x / 1024.0, v = y / 512.0;
            Rgb c = SkyGradient(v);
            // The sun's glow in the golden band, wrapped across the seam.
            double du = std::fabs(u - 0.3);
            du = std::min(du, 1.0 - du);
            const double dv = (v - 0.5) * 0.6;
            const double sun = std::exp(-(du * du + dv * dv) / 0.012);
            c = c + Hex(0xfff0c8) * (0.45 * sun);
            // Cloud banks: stretched noise, thinned towards the poles.
            const double poles = content::Smoothstep(0.02, 0.16, v) * (1.0 - content::Smoothstep(0.84, 0.98, v));
            const double n = content::Fbm(u * 5, v * 9, 5, 0, 6, 51);
            const double density = content::Smoothstep(0.42, 0.72, n) * poles;
            // Light from the sun's side: compare with a sample shifted towards it.
            const double towards = u < 0.3 || u > 0.8 ? 0.004 : -0.004;
            const double lit = content::Fbm((u + towards) * 5, (v + (v < 0.5 ? 0.006 : -0.006)) * 9, 5, 0, 6, 51);
            const double shade = content::Clamp((n - lit) * 9.0 + 0.5);
            const Rgb bright = Mix(Hex(0xd4cceb), Hex(0xf6c49a), content::Smoothstep(0.3, 0.6, v));
            const Rgb dark = Mix(Hex(0x5a5ab4), Hex(0xa05480), content::Smoothstep(0.3, 0.8, v));
            const Rgb cloud = Mix(bright, dark, 0.15 + shade * 0.75);
            c = Mix(c, cloud, density * 0.75);
            // Wisps.
            const double wisp = content::Fbm(u * 12, v * 40, 12, 0, 4, 52);
            c = c + Hex(0xffffff) * (0.08 * content::Smoothstep(0.55, 0.75, wisp) * poles);
            // Plain colour at the very top and bottom rows (the sphere's poles).
            const double pole = 1.0 - content::Smoothstep(0.0, 0.05, std::min(v, 1.0 - v));
            return Mix(c, SkyGradient(v), pole);
        });
    return content::PutPicture(out, "super_ciel.bmp", canvas.Rgb(), error);
}

// One feather: a curved vane from its quill at (x, y), leaning by `lean`.
void Feather(cairo_t* cr, double x, double y, double length, double lean)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, lean);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -length * 0.22, -length * 0.3, -length * 0.2, -length * 0.75, 0, -length);
    cairo_curve_to(cr, length * 0.16, -length * 0.7, length * 0.2, -length * 0.3, 0, 0);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -length);
    AddStop(g, 0.0, Hex(0xc8963a));
    AddStop(g, 0.6, Hex(0xf6eedc));
    AddStop(g, 1.0, Hex(0xffffff));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 0.8);
    SetSource(cr, Hex(0x8a6420));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -length * 0.03, -length * 0.4, -length * 0.02, -length * 0.75, 0, -length * 0.97);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Band(cairo_t* cr, double y0, double y1, bool top)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(g, 0.0, top ? Hex(0x0a1230) : Hex(0x1e2e62));
    AddStop(g, 1.0, top ? Hex(0x1e2e62) : Hex(0x0a1230));
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, y0, 640, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Gold double rule on the inner edge and a soft shadow beyond it.
    const double edge = top ? y1 : y0, dir = top ? 1 : -1;
    SetSource(cr, Hex(0x9a7028));
    cairo_rectangle(cr, 0, edge - (top ? 4 : 0), 640, 4);
    cairo_fill(cr);
    SetSource(cr, Hex(0xe8c060));
    cairo_rectangle(cr, 0, edge + dir * 3 - (top ? 0 : 1.5), 640, 1.5);
    cairo_fill(cr);
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, edge, 0, edge + dir * 14);
    AddStop(shadow, 0.0, Hex(0x0a1230), 0.5);
    AddStop(shadow, 1.0, Hex(0x0a1230), 0.0);
    cairo_set_source(cr, shadow);
    cairo_rectangle(cr, 0, top ? edge + 4.5 : edge - 18.5, 640, 14);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    // Gold filigree: a running line of small arcs along the band.
    const double mid = (y0 + y1) / 2 + (top ? -4 : 4);
    cairo_set_line_width(cr, 1.1);
    SetSource(cr, Hex(0xc8a048), 0.8);
    for (double x = 6; x < 640; x += 24) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 6, mid, 6, M_PI, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, x + 18, mid, 6, M_PI, 0);
    }
    cairo_stroke(cr);
}

// The names' ribbon: night blue at half strength with soft edges, between
// gold hairlines.
void NameRibbon(cairo_t* cr)
{
    const double top = 302, bottom = 390, fade = 8 / (bottom - top);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    AddStop(g, 0.0, Hex(0x0a1230), 0.0);
    AddStop(g, fade, Hex(0x0a1230), 0.5);
    AddStop(g, 1.0 - fade, Hex(0x0a1230), 0.5);
    AddStop(g, 1.0, Hex(0x0a1230), 0.0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, top, 640, bottom - top);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1.2);
    SetSource(cr, Hex(0xe8c060), 0.75);
    for (const double y : {top + 6, bottom - 6}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 640, y);
    }
    cairo_stroke(cr);
}

bool MakeGreetScreen(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    NameRibbon(cr);
    Band(cr, 0, 38, true);
    Band(cr, 420, 480, false);

    // The cartouche with the word.
    cairo_new_path(cr);
    cairo_move_to(cr, 190, 0);
    cairo_line_to(cr, 450, 0);
    cairo_curve_to(cr, 446, 30, 430, 58, 400, 62);
    cairo_line_to(cr, 240, 62);
    cairo_curve_to(cr, 210, 58, 194, 30, 190, 0);
    cairo_close_path(cr);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, 62);
    AddStop(plate, 0.0, Hex(0xfffaf0));
    AddStop(plate, 1.0, Hex(0xe0c890));
    cairo_set_source(cr, plate);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(plate);
    cairo_set_line_width(cr, 2.5);
    SetSource(cr, Hex(0x9a7028));
    cairo_stroke(cr);
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 24);
    cairo_new_path(cr);
    content::LetterPath(cr, "GREETINGS", 320, 42, 7);
    SetSource(cr, Hex(0x1a2a5a));
    cairo_fill(cr);
    // Small wings either side of the word.
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 4; ++i) Feather(cr, 320 + side * 118, 40, 22 - 3 * i, side * (1.25 + 0.18 * i));
    }

    // Feathers rising from the bottom band at both corners, clear of the names.
    for (int i = 0; i < 9; ++i) {
        Feather(cr, 640 - 14 - i * 15, 428, 42 - i * 3, -0.12 - i * 0.09);
        Feather(cr, 14 + i * 15, 428, 34 - i * 2.5, 0.12 + i * 0.09);
    }
    // Thin gold rules down the sides, above the name area.
    cairo_set_line_width(cr, 2);
    SetSource(cr, Hex(0xd8b050));
    cairo_move_to(cr, 9, 46);
    cairo_line_to(cr, 9, 290);
    cairo_move_to(cr, 631, 46);
    cairo_line_to(cr, 631, 400);
    cairo_stroke(cr);
    for (const double x : {9.0, 631.0}) {
        cairo_arc(cr, x, 46, 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_arc(cr, 9, 290, 3.5, 0, 2 * M_PI);
    cairo_arc(cr, 631, 400, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    return content::PutOverlay(out, "greetscreen.bmp", "greetscreen_alpha.bmp", canvas, error);
}

}  // namespace

CONTENT_GENERATOR(MakeSky, "super_ciel.bmp");
CONTENT_GENERATOR(MakeGreetScreen, "greetscreen.bmp", "greetscreen_alpha.bmp");
