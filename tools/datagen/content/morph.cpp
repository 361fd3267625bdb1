// The morph scene (the greetings' sky behind magenta and violet design, and
// brushed steel): the front copy's metal and chrome, and the design laid over
// the back copy.
//
// staticmetal.bmp     256 x 256: brushed steel with engraved panel lines and
//                     magenta anodised inlays (each face of the object shows it whole).
// steelchrome.bmp     256 x 256 sphere map: a cool sky over a dark ground with a
//                     sharp horizon, a white sun and a magenta fill light;
//                     added at three quarters.
// picdesign.bmp (+ alpha) 512 x 512 screen picture: halftone side panels, a
//                     ring around the middle, corner bars and a fine veil of
//                     lines over the back copy; clear elsewhere.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

bool MakeStaticMetal(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    content::Paint(canvas, [](double x, double y) {
        const double brush = content::Fbm(x / 256.0 * 48, y / 256.0 * 2, 48, 2, 3, 61);
        const double cloud = content::Fbm(x / 64.0, y / 64.0, 4, 4, 4, 62);
        const double sheen = 0.5 + 0.5 * std::cos((x + 0.4 * y) / 256.0 * 2 * M_PI);
        return Mix(Hex(0x5c6470), Hex(0xb4bcc8), 0.25 + 0.4 * brush + 0.2 * cloud + 0.15 * sheen);
    });
    // Engraved panel lines: a dark groove with a light lip below it.
    cairo_set_line_width(cr, 2);
    const double lines[][4] = {{16, 16, 240, 16},  {16, 240, 240, 240}, {16, 16, 16, 240}, {240, 16, 240, 240},
                               {16, 128, 240, 128}, {128, 16, 128, 128}, {72, 128, 72, 240}, {184, 128, 184, 240}};
    for (const auto& l : lines) {
        SetSource(cr, Hex(0x1a1e24), 0.85);
        cairo_move_to(cr, l[0], l[1]);
        cairo_line_to(cr, l[2], l[3]);
        cairo_stroke(cr);
        SetSource(cr, Hex(0xf0f4ff), 0.35);
        cairo_move_to(cr, l[0] + 1.5, l[1] + 1.5);
        cairo_line_to(cr, l[2] + 1.5, l[3] + 1.5);
        cairo_stroke(cr);
    }
    // Anodised inlays.
    const double inlays[][4] = {{34, 34, 76, 14}, {146, 34, 76, 14}, {34, 150, 22, 70}, {200, 150, 22, 70}};
    for (const auto& r : inlays) {
        cairo_pattern_t* g = cairo_pattern_create_linear(r[0], r[1], r[0] + r[2], r[1] + r[3]);
        AddStop(g, 0.0, Hex(0xff5ac8));
        AddStop(g, 1.0, Hex(0x8a20a0));
        cairo_set_source(cr, g);
        cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetSource(cr, Hex(0x2a0a30));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Screw heads.
    for (const double x : {28.0, 228.0}) {
        for (const double y : {28.0, 228.0}) {
            cairo_pattern_t* g = cairo_pattern_create_radial(x - 1, y - 1, 0.5, x, y, 4.5);
            AddStop(g, 0.0, Hex(0xffffff));
            AddStop(g, 1.0, Hex(0x3a4048));
            cairo_set_source(cr, g);
            cairo_arc(cr, x, y, 4.5, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            SetSource(cr, Hex(0x1a1e24));
            cairo_move_to(cr, x - 3, y + 3);
            cairo_line_to(cr, x + 3, y - 3);
            cairo_stroke(cr);
        }
    }
    return content::PutPicture(out, "staticmetal.bmp", canvas.Rgb(), error);
}

bool MakeSteelChrome(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    content::ChromeBall(canvas, [](double x, double y, double z) {
        Rgb c;
        if (y >= 0) {
            c = Mix(Hex(0x8ab0d8), Hex(0x2a4a80), content::Smoothstep(0.0, 0.9, y)) * 0.55;
        } else {
            c = Mix(Hex(0x2a2028), Hex(0x060406), content::Smoothstep(0.0, -0.4, y));
        }
        c = c + Hex(0xffffff) * (0.45 * (1.0 - content::Smoothstep(0.0, 0.025, std::fabs(y))));
        c = c + Hex(0xffffff) * (1.2 * content::Spot(x, y, z, -0.45, 0.6, 0.65, 0.05, 0.08));
        c = c + Hex(0xff40c0) * (0.45 * content::Spot(x, y, z, 0.9, -0.1, -0.2, 0.1, 0.5));
        return c;
    });
    return content::PutPicture(out, "steelchrome.bmp", canvas.Rgb(), error);
}

void HalftonePanel(cairo_t* cr, double x0, double x1, bool fromLeft)
{
    // A see-through violet panel whose dots shrink towards the middle.
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
    AddStop(g, 0.0, Hex(0x2a0a4a), fromLeft ? 0.7 : 0.0);
    AddStop(g, 1.0, Hex(0x2a0a4a), fromLeft ? 0.0 : 0.7);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, x0, 0, x1 - x0, 480);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    const double step = 12;
    for (double y = step / 2; y < 480; y += step) {
        for (double x = x0 + step / 2; x < x1; x += step) {
            const double t = (x - x0) / (x1 - x0);
            const double k = fromLeft ? 1.0 - t : t;
            const double r = 4.6 * k * (0.75 + 0.25 * std::sin(y / 60.0));
            if (r < 0.4) continue;
            const double ox = (int(y / step) % 2) ? step / 2 : 0;
            cairo_arc(cr, x + ox, y, r, 0, 2 * M_PI);
            cairo_close_path(cr);
        }
    }
    SetSource(cr, Hex(0xff4ab4));
    cairo_fill(cr);
}

bool MakePicDesign(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    HalftonePanel(cr, 0, 150, true);
    HalftonePanel(cr, 490, 640, false);

    // A veil of fine lines over the middle, where the back copy turns.
    for (double y = 60; y < 420; y += 5) {
        SetSource(cr, Hex(0x3a1060), 0.22);
        cairo_rectangle(cr, 150, y, 340, 1.6);
        cairo_fill(cr);
    }
    // The ring with ticks.
    cairo_set_line_width(cr, 3);
    SetSource(cr, Hex(0xff5ac8));
    cairo_arc(cr, 320, 240, 196, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2);
    SetSource(cr, Hex(0xffd0f0));
    cairo_arc(cr, 320, 240, 204, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * M_PI / 48, len = i % 4 == 0 ? 14 : 6;
        cairo_move_to(cr, 320 + 188 * std::cos(a), 240 + 188 * std::sin(a));
        cairo_line_to(cr, 320 + (188 - len) * std::cos(a), 240 + (188 - len) * std::sin(a));
    }
    SetSource(cr, Hex(0xff5ac8));
    cairo_stroke(cr);

    // Corner bars: three slanted bars at the top left and the bottom right.
    const Rgb bars[3] = {Hex(0xff4ab4), Hex(0x8a3ae0), Hex(0xf8f0ff)};
    for (int corner = 0; corner < 2; ++corner) {
        cairo_save(cr);
        if (corner == 1) {
            cairo_translate(cr, 640, 480);
            cairo_rotate(cr, M_PI);
        }
        for (int i = 0; i < 3; ++i) {
            const double o = i * 22;
            cairo_move_to(cr, 0, 70 + o);
            cairo_line_to(cr, 70 + o, 0);
            cairo_line_to(cr, 84 + o, 0);
            cairo_line_to(cr, 0, 84 + o);
            cairo_close_path(cr);
            SetSource(cr, bars[i]);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

    // A vertical word on the right panel and shape marks on the left.
    cairo_save(cr);
    cairo_translate(cr, 618, 130);
    cairo_rotate(cr, M_PI / 2);
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 22);
    cairo_new_path(cr);
    content::LetterPath(cr, "SHAPE SHIFT", 110, 0, 7);
    SetSource(cr, Hex(0xfff0fa));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 24, 420);
    cairo_text_path(cr, "A > B");
    SetSource(cr, Hex(0xfff0fa));
    cairo_fill(cr);
    return content::PutOverlay(out, "picdesign.bmp", "picdesign_alpha.bmp", canvas, error);
}

}  // namespace

CONTENT_GENERATOR(MakeStaticMetal, "staticmetal.bmp");
CONTENT_GENERATOR(MakeSteelChrome, "steelchrome.bmp");
CONTENT_GENERATOR(MakePicDesign, "picdesign.bmp", "picdesign_alpha.bmp");
