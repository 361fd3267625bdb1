// The neurons scene (abyss palette): the cells' skin, their chrome, the mask
// added over the view and the title laid on top.
//
// text_synaspe.bmp   256 x 256, tiles both ways (the neuron wraps it once around
//                    its vertical axis): a membrane of cells with glowing nuclei.
// chrome_spot.bmp    256 x 256 sphere map: a dark field with one cold spot
//                    light and a faint violet rim; added 131 times per frame.
// screen_mask.bmp    512 x 512 screen picture, added over the view: black in the
//                    middle, a teal vignette and a lens reticle.
// mtitle.bmp (+ alpha) 512 x 512 screen picture: "MARBLE ORCHESTRA" in pearl
//                    letters on the lower third; clear everywhere else.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

bool MakeSynapse(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    const Rgb deep = Hex(0x06222c), tissue = Hex(0x17606a), membrane = Hex(0x8ff4f0), nucleus = Hex(0xb46cff);
    content::Paint(
        canvas,
        [&](double x, double y) {
            const double u = x / 256.0, v = y / 256.0;
            // Warp the cells a little so they look grown, not drawn.
            const double wx = content::Fbm(u * 4, v * 4, 4, 4, 3, 11) - 0.5;
            const double wy = content::Fbm(u * 4 + 7.3, v * 4 + 2.1, 4, 4, 3, 12) - 0.5;
            const content::Cells c = content::Cellular(u * 7 + wx * 0.9, v * 7 + wy * 0.9, 7, 7, 21);
            const double shade = content::Fbm(u * 8, v * 8, 8, 8, 4, 13);
            const double tint = (c.id & 0xFF) / 255.0;
            Rgb colour = Mix(deep, tissue, 0.35 + 0.65 * content::Smoothstep(0.0, 0.55, c.f1) * shade * 1.4);
            colour = Mix(colour, Hex(0x1f4a78), 0.35 * tint);
            const double wall = 1.0 - content::Smoothstep(0.0, 0.09, c.f2 - c.f1);
            const double halo = 1.0 - content::Smoothstep(0.0, 0.3, c.f2 - c.f1);
            colour = colour + membrane * (0.75 * wall + 0.18 * halo);
            const double core = 1.0 - content::Smoothstep(0.06, 0.16, c.f1);
            colour = Mix(colour, nucleus, 0.8 * core) + Rgb{0.2, 0.1, 0.3} * (1.0 - content::Smoothstep(0.0, 0.07, c.f1));
            // Fine fibres.
            const double fibre = std::fabs(content::Fbm(u * 16, v * 16, 16, 16, 3, 14) - 0.5);
            colour = colour + membrane * 0.12 * (1.0 - content::Smoothstep(0.0, 0.04, fibre));
            return colour;
        },
        2);
    return content::PutPicture(out, "text_synaspe.bmp", canvas.Rgb(), error);
}

bool MakeChromeSpot(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    content::ChromeBall(canvas, [](double x, double y, double z) {
        Rgb c = Mix(Hex(0x020a10), Hex(0x0b2a34), content::Smoothstep(-0.6, 0.8, y)) * 0.9;
        // One cold key light, up and to the right behind the viewer.
        const double key = content::Spot(x, y, z, 0.45, 0.55, 0.7, 0.10, 0.22);
        c = c + Hex(0xe8ffff) * (1.1 * key);
        // Its soft surround.
        c = c + Hex(0x2a9cb0) * (0.35 * content::Spot(x, y, z, 0.45, 0.55, 0.7, 0.0, 0.7));
        // A violet rim from behind the cell.
        c = c + Hex(0x8a3cff) * (0.45 * content::Smoothstep(-0.55, -0.95, z));
        return c;
    });
    return content::PutPicture(out, "chrome_spot.bmp", canvas.Rgb(), error);
}

bool MakeScreenMask(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    SetSource(cr, Rgb{});
    cairo_paint(cr);
    // Vignette: dark middle, teal edges, violet corners.
    content::Shade(canvas, [](double x, double y, Rgb& c, double&) {
        const double dx = (x - 320) / 320, dy = (y - 240) / 240;
        const double r = std::sqrt(dx * dx * 0.9 + dy * dy);
        const double edge = content::Smoothstep(0.62, 1.25, r);
        c = Hex(0x0e5660) * (0.55 * edge * edge) + Hex(0x4a1a70) * (0.5 * content::Smoothstep(1.05, 1.35, r));
    });
    // Lens reticle: a thin ring, ticks and corner marks.
    cairo_set_line_width(cr, 1.2);
    SetSource(cr, Hex(0x1d8a94), 0.55);
    cairo_arc(cr, 320, 240, 214, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (int i = 0; i < 72; ++i) {
        const double a = i * 2 * M_PI / 72;
        const double len = i % 6 == 0 ? 12 : 5;
        cairo_move_to(cr, 320 + 214 * std::cos(a), 240 + 214 * std::sin(a));
        cairo_line_to(cr, 320 + (214 + len) * std::cos(a), 240 + (214 + len) * std::sin(a));
    }
    cairo_stroke(cr);
    SetSource(cr, Hex(0x3ad0d8), 0.5);
    cairo_set_line_width(cr, 2);
    const double m = 22, l = 46;
    const double corners[4][2] = {{m, m}, {640 - m, m}, {m, 480 - m}, {640 - m, 480 - m}};
    for (const auto& p : corners) {
        const double sx = p[0] < 320 ? 1 : -1, sy = p[1] < 240 ? 1 : -1;
        cairo_move_to(cr, p[0], p[1] + sy * l);
        cairo_line_to(cr, p[0], p[1]);
        cairo_line_to(cr, p[0] + sx * l, p[1]);
    }
    cairo_stroke(cr);
    // Depth scale along the right edge.
    cairo_set_line_width(cr, 1);
    SetSource(cr, Hex(0x1d8a94), 0.45);
    for (int i = 0; i <= 20; ++i) {
        const double y = 120 + i * 12;
        cairo_move_to(cr, 612, y);
        cairo_line_to(cr, i % 5 == 0 ? 596 : 604, y);
    }
    cairo_stroke(cr);
    return content::PutPicture(out, "screen_mask.bmp", canvas.Rgb(), error);
}

bool MakeTitle(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    const double big = 400, small = 440;

    // Faint violet glow under the letters.
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 78);
    cairo_new_path(cr);
    content::LetterPath(cr, "MARBLE", 320, big, 10);
    cairo_set_font_size(cr, 30);
    content::LetterPath(cr, "ORCHESTRA", 320, small, 19);
    cairo_path_t* letters = cairo_copy_path(cr);
    for (int i = 6; i >= 1; --i) {
        cairo_new_path(cr);
        cairo_append_path(cr, letters);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, i * 3.0);
        SetSource(cr, Hex(0x6a2cc8), 0.10);
        cairo_stroke(cr);
    }

    // Rules beside the small line.
    cairo_pattern_t* rule = cairo_pattern_create_linear(60, 0, 580, 0);
    AddStop(rule, 0.0, Hex(0x7fe8f0), 0.0);
    AddStop(rule, 0.3, Hex(0x7fe8f0), 1.0);
    AddStop(rule, 0.7, Hex(0x7fe8f0), 1.0);
    AddStop(rule, 1.0, Hex(0x7fe8f0), 0.0);
    cairo_set_source(cr, rule);
    cairo_rectangle(cr, 60, 410, 520, 1.5);
    cairo_fill(cr);
    cairo_pattern_destroy(rule);

    // Pearl letters: a chrome-like ramp with a horizon line across the middle.
    cairo_new_path(cr);
    cairo_append_path(cr, letters);
    cairo_pattern_t* pearl = cairo_pattern_create_linear(0, big - 60, 0, big + 2);
    AddStop(pearl, 0.0, Hex(0xffffff));
    AddStop(pearl, 0.45, Hex(0xbfe9f2));
    AddStop(pearl, 0.52, Hex(0x2e6f86));
    AddStop(pearl, 0.60, Hex(0x5fc3d0));
    AddStop(pearl, 1.0, Hex(0xe9fbff));
    cairo_set_source(cr, pearl);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pearl);
    cairo_set_line_width(cr, 1.6);
    SetSource(cr, Hex(0x0b2f3c));
    cairo_stroke(cr);

    // The small line in plain cyan on top of the pearl ramp.
    cairo_set_font_size(cr, 30);
    cairo_new_path(cr);
    content::LetterPath(cr, "ORCHESTRA", 320, small, 19);
    SetSource(cr, Hex(0x9ff4f4));
    cairo_fill_preserve(cr);
    SetSource(cr, Hex(0x0b2f3c));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_path_destroy(letters);
    return content::PutOverlay(out, "mtitle.bmp", "mtitle_alpha.bmp", canvas, error);
}

}  // namespace

CONTENT_GENERATOR(MakeSynapse, "text_synaspe.bmp");
CONTENT_GENERATOR(MakeChromeSpot, "chrome_spot.bmp");
CONTENT_GENERATOR(MakeScreenMask, "screen_mask.bmp");
CONTENT_GENERATOR(MakeTitle, "mtitle.bmp", "mtitle_alpha.bmp");
