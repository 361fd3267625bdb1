// The cubes scene (forge palette): a glowing cube of ember inside a chrome
// shell, over a dark crimson hall of blocks; the tunnel reuses the chrome.
//
// fond01.bmp          512 x 512 screen picture: a dark lattice of isometric
//                     blocks lit red from the middle, a few sparks. Dark, since
//                     the chrome core is added over all of it.
// texelradial.bmp     128 x 128: a soft square glow with a bright rim line; each
//                     of 21 nested shells adds it times (0.1, 0.07, 0.03).
// ken_gatchaman.bmp   256 x 256: the face of the picture cube, a framed emblem
//                     of a stooping firebird.
// chrometxt.bmp       512 x 512 sphere map: cold steel studio, dark with long
//                     strip lights; covers the whole screen in two scenes.
// cubetext.bmp (+ alpha) 512 x 512 screen picture: the words "CUBE OF EMBERS" on
//                     a dark strip at the bottom, a chapter mark at the top right.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

bool MakeFond(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* base = cairo_pattern_create_radial(320, 240, 10, 320, 240, 420);
    AddStop(base, 0.0, Hex(0x3c0c0c));
    AddStop(base, 0.5, Hex(0x1a0608));
    AddStop(base, 1.0, Hex(0x050204));
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);

    // Isometric blocks: each cell shows a top, a left and a right face, their
    // shade falling off away from the middle.
    const double s = 34, h = s * std::sqrt(3.0) / 2;
    for (int row = -1; row < 480 / (1.5 * s) + 2; ++row) {
        for (int col = -1; col < 640 / (2 * h) + 2; ++col) {
            const double cx = col * 2 * h + (row % 2 ? h : 0), cy = row * 1.5 * s;
            const double d = std::hypot(cx - 320, (cy - 240) * 1.3) / 420;
            const double light = 0.9 * (1.0 - content::Smoothstep(0.0, 1.0, d)) + 0.1;
            const Rgb top = Hex(0x5a1a14) * light, left = Hex(0x2e0c0e) * light, right = Hex(0x180608) * light;
            cairo_move_to(cr, cx, cy - s);
            cairo_line_to(cr, cx + h, cy - s / 2);
            cairo_line_to(cr, cx, cy);
            cairo_line_to(cr, cx - h, cy - s / 2);
            cairo_close_path(cr);
            SetSource(cr, top, 0.85);
            cairo_fill(cr);
            cairo_move_to(cr, cx - h, cy - s / 2);
            cairo_line_to(cr, cx, cy);
            cairo_line_to(cr, cx, cy + s);
            cairo_line_to(cr, cx - h, cy + s / 2);
            cairo_close_path(cr);
            SetSource(cr, left, 0.85);
            cairo_fill(cr);
            cairo_move_to(cr, cx + h, cy - s / 2);
            cairo_line_to(cr, cx, cy);
            cairo_line_to(cr, cx, cy + s);
            cairo_line_to(cr, cx + h, cy + s / 2);
            cairo_close_path(cr);
            SetSource(cr, right, 0.85);
            cairo_fill(cr);
            // Glowing seams on the top faces.
            cairo_move_to(cr, cx - h, cy - s / 2);
            cairo_line_to(cr, cx, cy - s);
            cairo_line_to(cr, cx + h, cy - s / 2);
            cairo_set_line_width(cr, 0.8);
            SetSource(cr, Hex(0xff5a20), 0.35 * light);
            cairo_stroke(cr);
        }
    }
    // A haze over the lattice so it stays in the background.
    cairo_pattern_t* haze = cairo_pattern_create_radial(320, 240, 30, 320, 240, 360);
    AddStop(haze, 0.0, Hex(0x200608), 0.55);
    AddStop(haze, 1.0, Hex(0x000000), 0.45);
    cairo_set_source(cr, haze);
    cairo_paint(cr);
    cairo_pattern_destroy(haze);

    content::Random random(0xe11b);
    for (int i = 0; i < 60; ++i) {
        const double x = random.Next() * 640, y = random.Next() * 480, r = 0.6 + random.Next() * 1.4;
        cairo_pattern_t* spark = cairo_pattern_create_radial(x, y, 0, x, y, r * 4);
        AddStop(spark, 0.0, Hex(0xffc060), 0.9);
        AddStop(spark, 0.25, Hex(0xff6a20), 0.5);
        AddStop(spark, 1.0, Hex(0xff3000), 0.0);
        cairo_set_source(cr, spark);
        cairo_arc(cr, x, y, r * 4, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(spark);
    }
    return content::PutPicture(out, "fond01.bmp", canvas.Rgb(), error);
}

bool MakeTexelRadial(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(128, 128);
    content::Paint(
        canvas,
        [](double x, double y) {
            const double dx = std::fabs(x / 64.0 - 1.0), dy = std::fabs(y / 64.0 - 1.0);
            // A blend of round and square distance, so the glow follows the cube.
            const double square = std::max(dx, dy), round = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0);
            const double d = 0.65 * square + 0.35 * round;
            const double glow = std::pow(1.0 - content::Smoothstep(0.0, 1.0, d), 1.6);
            const double rim = 0.55 * std::exp(-std::pow((square - 0.93) / 0.025, 2));
            const double v = (0.85 * glow + rim) * (1.0 - content::Smoothstep(0.96, 0.995, square));
            return Rgb{1.0, 0.95, 0.9} * v;
        },
        2);
    return content::PutPicture(out, "texelradial.bmp", canvas.Rgb(), error);
}

bool MakePictureCube(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    // Field and bevelled frame.
    cairo_pattern_t* field = cairo_pattern_create_radial(128, 110, 10, 128, 128, 180);
    AddStop(field, 0.0, Hex(0x2a1450));
    AddStop(field, 1.0, Hex(0x0a0418));
    cairo_set_source(cr, field);
    cairo_paint(cr);
    cairo_pattern_destroy(field);
    cairo_set_line_width(cr, 10);
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, 0, 256, 256);
    AddStop(frame, 0.0, Hex(0xffe2a0));
    AddStop(frame, 0.5, Hex(0xc07a30));
    AddStop(frame, 1.0, Hex(0x5a2a10));
    cairo_set_source(cr, frame);
    cairo_rectangle(cr, 5, 5, 246, 246);
    cairo_stroke(cr);
    cairo_pattern_destroy(frame);
    cairo_set_line_width(cr, 1.5);
    SetSource(cr, Hex(0x1a0a04));
    cairo_rectangle(cr, 10.5, 10.5, 235, 235);
    cairo_stroke(cr);

    // Ring behind the bird.
    cairo_set_line_width(cr, 7);
    SetSource(cr, Hex(0xd8402a));
    cairo_arc(cr, 128, 126, 88, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    SetSource(cr, Hex(0xffc860));
    cairo_arc(cr, 128, 126, 80, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 128, 126, 96, 0, 2 * M_PI);
    cairo_stroke(cr);

    // The firebird, rising: wings raised in a wide V with scalloped feathers,
    // a small head, three tongues of flame for a tail.
    cairo_new_path(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 128 + side * 8, 104);
        cairo_curve_to(cr, 128 + side * 30, 84, 128 + side * 60, 56, 128 + side * 92, 44);
        // Scalloped trailing edge back towards the body.
        const double tips[5][2] = {{86, 64}, {78, 80}, {66, 96}, {50, 110}, {30, 120}};
        double px = 92, py = 44;
        for (const auto& t : tips) {
            cairo_curve_to(cr, 128 + side * px, py + 10, 128 + side * (t[0] + 8), t[1] - 2, 128 + side * t[0], t[1]);
            px = t[0];
            py = t[1];
        }
        cairo_line_to(cr, 128 + side * 8, 122);
        cairo_close_path(cr);
    }
    // Body and head.
    cairo_move_to(cr, 128, 66);
    cairo_curve_to(cr, 142, 66, 144, 84, 138, 96);
    cairo_curve_to(cr, 146, 112, 142, 134, 128, 146);
    cairo_curve_to(cr, 114, 134, 110, 112, 118, 96);
    cairo_curve_to(cr, 112, 84, 114, 66, 128, 66);
    cairo_close_path(cr);
    // Tail flames.
    const double flames[3][3] = {{-18, 196, -10}, {0, 210, 0}, {18, 196, 10}};
    for (const auto& f : flames) {
        cairo_move_to(cr, 120, 136);
        cairo_curve_to(cr, 118 + f[0], 160, 128 + f[0] * 1.4 - f[2], 180, 128 + f[0] * 1.2, f[1]);
        cairo_curve_to(cr, 132 + f[0], 178, 140 + f[2] * 0.3, 160, 136, 136);
        cairo_close_path(cr);
    }
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 40, 0, 210);
    AddStop(body, 0.0, Hex(0xfff4c0));
    AddStop(body, 0.4, Hex(0xffa030));
    AddStop(body, 1.0, Hex(0xc02818));
    cairo_set_source(cr, body);
    cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr);
    cairo_set_fill_rule(cr, rule);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 2.2);
    SetSource(cr, Hex(0x2a0808));
    cairo_stroke(cr);
    // Feather lines, the beak and the eye.
    cairo_set_line_width(cr, 1.4);
    SetSource(cr, Hex(0x9a2a10), 0.85);
    for (int side = -1; side <= 1; side += 2) {
        const double tips[4][2] = {{86, 64}, {78, 80}, {66, 96}, {50, 110}};
        for (const auto& t : tips) {
            cairo_move_to(cr, 128 + side * t[0], t[1]);
            cairo_line_to(cr, 128 + side * 22, 104);
        }
    }
    cairo_stroke(cr);
    cairo_move_to(cr, 124, 80);
    cairo_line_to(cr, 128, 92);
    cairo_line_to(cr, 132, 80);
    cairo_close_path(cr);
    SetSource(cr, Hex(0x2a0808));
    cairo_fill(cr);
    cairo_arc(cr, 122.5, 76, 2.0, 0, 2 * M_PI);
    cairo_arc(cr, 133.5, 76, 2.0, 0, 2 * M_PI);
    cairo_fill(cr);

    // Corner studs.
    const double studs[4][2] = {{22, 22}, {234, 22}, {22, 234}, {234, 234}};
    for (const auto& p : studs) {
        cairo_pattern_t* stud = cairo_pattern_create_radial(p[0] - 1.5, p[1] - 1.5, 0.5, p[0], p[1], 5);
        AddStop(stud, 0.0, Hex(0xfff0c0));
        AddStop(stud, 1.0, Hex(0x6a3a10));
        cairo_set_source(cr, stud);
        cairo_arc(cr, p[0], p[1], 5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(stud);
    }
    return content::PutPicture(out, "ken_gatchaman.bmp", canvas.Rgb(), error);
}

// Strip light in a chrome environment: a long soft bar across the given
// elevation band, between two azimuths.
double Strip(double x, double y, double z, double az0, double az1, double el0, double el1, double soft)
{
    const double az = std::atan2(x, z), el = std::asin(content::Clamp(y, -1.0, 1.0));
    const double inAz = content::Smoothstep(az0 - soft, az0, az) * (1.0 - content::Smoothstep(az1, az1 + soft, az));
    const double inEl = content::Smoothstep(el0 - soft, el0, el) * (1.0 - content::Smoothstep(el1, el1 + soft, el));
    return inAz * inEl;
}

bool MakeChromeCubes(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(512, 512);
    content::ChromeBall(canvas, [](double x, double y, double z) {
        // A dark steel room: slightly lighter floor, a thin horizon, long
        // strip lights overhead and one to the side.
        Rgb c = Mix(Hex(0x04060a), Hex(0x0a0e14), content::Smoothstep(0.6, -0.4, y));
        c = c + Hex(0x4a6a88) * (0.22 * (1.0 - content::Smoothstep(0.0, 0.04, std::fabs(y + 0.05))));
        c = c + Hex(0xdfefff) * (0.55 * Strip(x, y, z, -1.4, -0.4, 0.58, 0.63, 0.03));
        c = c + Hex(0xdfefff) * (0.45 * Strip(x, y, z, 0.4, 1.5, 0.34, 0.38, 0.03));
        c = c + Hex(0x8aa8c8) * (0.30 * Strip(x, y, z, 2.0, 2.3, -0.2, 0.4, 0.05));
        c = c + Hex(0xffc890) * (0.30 * Strip(x, y, z, -2.5, -2.3, 0.0, 0.6, 0.04));
        // Small hot spots for sparkles.
        c = c + Hex(0xffffff) * (0.9 * content::Spot(x, y, z, -0.2, 0.3, -0.93, 0.03, 0.06));
        c = c + Hex(0xffffff) * (0.8 * content::Spot(x, y, z, 0.6, 0.5, 0.62, 0.02, 0.05));
        return c;
    });
    return content::PutPicture(out, "chrometxt.bmp", canvas.Rgb(), error);
}

bool MakeCubeText(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    // The dark strip, see-through, with hard bright rules.
    cairo_pattern_t* strip = cairo_pattern_create_linear(0, 382, 0, 468);
    AddStop(strip, 0.0, Hex(0x120406), 0.55);
    AddStop(strip, 1.0, Hex(0x050102), 0.75);
    cairo_set_source(cr, strip);
    cairo_rectangle(cr, 0, 384, 640, 84);
    cairo_fill(cr);
    cairo_pattern_destroy(strip);
    SetSource(cr, Hex(0xff7a30));
    cairo_rectangle(cr, 0, 382, 640, 2);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 468, 640, 1.5);
    cairo_fill(cr);

    // The word, ember hot.
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 48);
    cairo_new_path(cr);
    content::LetterPath(cr, "CUBE OF EMBERS", 320, 445, 4);
    cairo_pattern_t* fire = cairo_pattern_create_linear(0, 409, 0, 447);
    AddStop(fire, 0.0, Hex(0xfff2b0));
    AddStop(fire, 0.45, Hex(0xffa030));
    AddStop(fire, 1.0, Hex(0xc02010));
    cairo_set_source(cr, fire);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fire);
    cairo_set_line_width(cr, 1.6);
    SetSource(cr, Hex(0x2a0404));
    cairo_stroke(cr);

    // Chapter mark at the top right: an outlined cube and a number.
    cairo_set_line_width(cr, 2);
    SetSource(cr, Hex(0xff7a30));
    const double cx = 580, cy = 44, r = 18;
    for (int k = 0; k < 6; ++k) {
        const double a = M_PI / 6 + k * M_PI / 3;
        if (k == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy + r);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * std::cos(-M_PI / 6), cy + r * std::sin(-M_PI / 6));
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * std::cos(7 * M_PI / 6), cy + r * std::sin(7 * M_PI / 6));
    cairo_stroke(cr);
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, 26);
    cairo_move_to(cr, 520, 54);
    cairo_text_path(cr, "IV");
    SetSource(cr, Hex(0xffd8a0));
    cairo_fill(cr);
    return content::PutOverlay(out, "cubetext.bmp", "cubetext_alpha.bmp", canvas, error);
}

}  // namespace

CONTENT_GENERATOR(MakeFond, "fond01.bmp");
CONTENT_GENERATOR(MakeTexelRadial, "texelradial.bmp");
CONTENT_GENERATOR(MakePictureCube, "ken_gatchaman.bmp");
CONTENT_GENERATOR(MakeChromeCubes, "chrometxt.bmp");
CONTENT_GENERATOR(MakeCubeText, "cubetext.bmp", "cubetext_alpha.bmp");
