// The wave scene (desert dusk palette): a desert at sunset behind a sphere of
// water ringed by golden halos.
//
// desertgirl.bmp  512 x 512 screen picture: dunes under a coral and violet
//                 sky, a low sun to the right, a wanderer with a scarf on the
//                 crest at the left. The middle stays calm for the sphere.
// halo.bmp        256 x 256: a thin gold ring with a faint core and rays, black
//                 at the edges; about 30 of them are added at the screen's
//                 centre, so each is very dark.
// flottewave.bmp  256 x 256, tiles both ways (the sphere repeats it about three
//                 times): turquoise water with caustic light.
// wavechrome.bmp  256 x 256 sphere map: dusk sky reflections, a gold sun and a
//                 dark ground; added at full strength.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

void DuneSky(cairo_t* cr)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 300);
    AddStop(sky, 0.0, Hex(0x150c2e));
    AddStop(sky, 0.30, Hex(0x3b1b55));
    AddStop(sky, 0.58, Hex(0x923d66));
    AddStop(sky, 0.78, Hex(0xe0705a));
    AddStop(sky, 0.93, Hex(0xffb070));
    AddStop(sky, 1.0, Hex(0xffd08a));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    content::Random random(0x5a11d);
    for (int i = 0; i < 90; ++i) {
        const double x = random.Next() * 640, y = random.Next() * random.Next() * 150;
        SetSource(cr, Hex(0xfff0e0), 0.25 + 0.5 * random.Next() * (1 - y / 150));
        cairo_arc(cr, x, y, 0.5 + 0.7 * random.Next(), 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // The low sun and its glow.
    const double sx = 488, sy = 272;
    cairo_pattern_t* glow = cairo_pattern_create_radial(sx, sy, 20, sx, sy, 230);
    AddStop(glow, 0.0, Hex(0xffd890), 0.7);
    AddStop(glow, 0.3, Hex(0xff9a60), 0.25);
    AddStop(glow, 1.0, Hex(0xff7050), 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_pattern_t* disc = cairo_pattern_create_linear(0, sy - 36, 0, sy + 36);
    AddStop(disc, 0.0, Hex(0xfff6d0));
    AddStop(disc, 1.0, Hex(0xffb45a));
    cairo_set_source(cr, disc);
    cairo_arc(cr, sx, sy, 36, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);

    // Long thin clouds lit from below: violet up high, gold near the sun.
    const double clouds[][4] = {{60, 206, 250, 4},  {250, 232, 300, 3}, {410, 250, 230, 2.6},
                                {-20, 150, 220, 5}, {420, 176, 260, 4}, {140, 262, 160, 2.4},
                                {520, 226, 180, 3.4}};
    for (const auto& c : clouds) {
        const double warm = content::Smoothstep(140, 265, c[1]);
        for (int k = 0; k < 7; ++k) {
            const double w = c[2] * random.Range(0.35, 0.75), h = c[3] * random.Range(0.6, 1.2);
            const double x = c[0] + random.Next() * (c[2] - w) + w / 2, y = c[1] + random.Range(-1.5, 1.5) * c[3];
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, w / 2, h);
            cairo_pattern_t* lit = cairo_pattern_create_radial(0, -0.3, 0, 0, 0, 1);
            AddStop(lit, 0.0, Mix(Hex(0xa04a78), Hex(0xffb888), warm), 0.45);
            AddStop(lit, 0.6, Mix(Hex(0x6a2a60), Hex(0xe07a5a), warm), 0.25);
            AddStop(lit, 1.0, Mix(Hex(0x3a1a4e), Hex(0x8a3050), warm), 0.0);
            cairo_set_source(cr, lit);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(lit);
        }
    }
}

// A dune band: a wavy top edge from x = -20 to 660, filled down to the bottom.
void DunePath(cairo_t* cr, const double (*points)[2], int count)
{
    cairo_move_to(cr, -20, 500);
    cairo_line_to(cr, points[0][0], points[0][1]);
    for (int i = 1; i < count; ++i) {
        const double mx = (points[i - 1][0] + points[i][0]) / 2;
        cairo_curve_to(cr, mx, points[i - 1][1], mx, points[i][1], points[i][0], points[i][1]);
    }
    cairo_line_to(cr, 660, 500);
    cairo_close_path(cr);
}

void FillDune(cairo_t* cr, const double (*points)[2], int count, double top, double bottom, Rgb lit, Rgb low)
{
    DunePath(cr, points, count);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    AddStop(g, 0.0, lit);
    AddStop(g, 1.0, low);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Wanderer(cairo_t* cr, double x, double feet)
{
    // A small figure in a long dress, her scarf blown out towards the sun.
    cairo_save(cr);
    cairo_translate(cr, x, feet);
    cairo_scale(cr, 1.3, 1.3);
    cairo_new_path(cr);
    cairo_arc(cr, 0.5, -55, 5.2, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -2.2, -50);
    cairo_line_to(cr, 2.6, -50);
    cairo_curve_to(cr, 6.5, -47, 7, -40, 6, -30);
    cairo_curve_to(cr, 9, -18, 14, -6, 17, 0);
    cairo_curve_to(cr, 6, 1.5, -6, 1.5, -13, 0);
    cairo_curve_to(cr, -9, -10, -6, -20, -5.5, -30);
    cairo_curve_to(cr, -6.5, -40, -6, -47, -2.2, -50);
    cairo_close_path(cr);
    // The arm held out a little.
    cairo_move_to(cr, 5, -44);
    cairo_curve_to(cr, 10, -38, 13, -33, 15, -29);
    cairo_line_to(cr, 13.2, -28);
    cairo_curve_to(cr, 10, -33, 7, -37, 4, -41);
    cairo_close_path(cr);
    // The scarf.
    cairo_move_to(cr, 1, -50);
    cairo_curve_to(cr, 18, -56, 30, -46, 46, -52);
    cairo_curve_to(cr, 56, -56, 64, -50, 72, -55);
    cairo_curve_to(cr, 64, -47, 56, -50, 46, -47);
    cairo_curve_to(cr, 30, -41, 16, -49, 2, -46);
    cairo_close_path(cr);
    SetSource(cr, Hex(0x1e0c18));
    cairo_fill_preserve(cr);
    // Rim light on the sun's side.
    cairo_set_line_width(cr, 0.9);
    SetSource(cr, Hex(0xff9a6a), 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
}

bool MakeDesert(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    DuneSky(cr);

    const double far[][2] = {{-20, 292}, {60, 286}, {150, 293}, {260, 284}, {380, 291}, {470, 287}, {560, 292}, {660, 286}};
    FillDune(cr, far, 8, 284, 330, Hex(0x8a4660), Hex(0x5a2a4a));
    const double middle[][2] = {{-20, 322}, {90, 306}, {200, 318}, {330, 300}, {450, 316}, {560, 302}, {660, 312}};
    FillDune(cr, middle, 7, 300, 400, Hex(0xd8804a), Hex(0x8a3e34));
    // Shadowed slip faces of the middle dunes.
    const double slip[][3] = {{90, 306, 1}, {330, 300, 1}, {560, 302, 1}};
    for (const auto& s : slip) {
        // A crescent of shade under each crest, its sharp edge curving down to the left.
        cairo_move_to(cr, s[0], s[1]);
        cairo_curve_to(cr, s[0] - 40, s[1] + 10, s[0] - 80, s[1] + 34, s[0] - 130, s[1] + 62);
        cairo_curve_to(cr, s[0] - 90, s[1] + 52, s[0] - 50, s[1] + 46, s[0] - 20, s[1] + 40);
        cairo_curve_to(cr, s[0] - 8, s[1] + 26, s[0] - 2, s[1] + 12, s[0], s[1]);
        SetSource(cr, Hex(0x4e1e30), 0.42);
        cairo_fill(cr);
    }
    const double front[][2] = {{-20, 372}, {70, 356}, {150, 344}, {250, 366}, {380, 392}, {520, 382}, {660, 400}};
    FillDune(cr, front, 7, 340, 480, Hex(0xc8683a), Hex(0x5a2226));
    // The front dune's shadow side, left of the crest.
    cairo_move_to(cr, 150, 344);
    cairo_curve_to(cr, 110, 380, 60, 420, -20, 450);
    cairo_line_to(cr, -20, 372);
    cairo_curve_to(cr, 40, 364, 100, 350, 150, 344);
    SetSource(cr, Hex(0x3a1424), 0.6);
    cairo_fill(cr);

    // Ripples in the sand.
    content::Random random(0xd00e);
    cairo_set_line_width(cr, 0.8);
    for (int i = 0; i < 70; ++i) {
        const double y = 330 + random.Next() * 150, x = random.Next() * 700 - 30;
        const double len = 30 + random.Next() * 70;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + len / 3, y - 3, x + 2 * len / 3, y + 3, x + len, y - 1);
        SetSource(cr, random.Next() < 0.5 ? Hex(0xffb27a) : Hex(0x3a1424), 0.12 + 0.12 * random.Next());
        cairo_stroke(cr);
    }
    Wanderer(cr, 150, 345);

    return content::PutPicture(out, "desertgirl.bmp", canvas.Rgb(), error);
}

bool MakeHalo(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    const Rgb gold = Hex(0xffc070);
    content::Paint(
        canvas,
        [&](double x, double y) {
            const double dx = x / 128.0 - 1.0, dy = y / 128.0 - 1.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            const double core = 0.006 * std::exp(-(d / 0.22) * (d / 0.22));
            const double ring = 0.035 * std::exp(-std::pow((d - 0.30) / 0.012, 2)) +
                                0.005 * std::exp(-std::pow((d - 0.30) / 0.06, 2));
            const double outer = 0.012 * std::exp(-std::pow((d - 0.50) / 0.008, 2));
            const double rays = 0.006 * std::pow(0.5 + 0.5 * std::cos(a * 12), 8.0) * std::exp(-d / 0.35);
            const double fade = 1.0 - content::Smoothstep(0.7, 0.95, d);
            return gold * ((core + ring + outer + rays) * fade);
        },
        2);
    return content::PutPicture(out, "halo.bmp", canvas.Rgb(), error);
}

bool MakeFlotte(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    const Rgb deep = Hex(0x064a5e), shallow = Hex(0x1aa0a8), light = Hex(0xcafcff);
    content::Paint(
        canvas,
        [&](double x, double y) {
            const double u = x / 256.0, v = y / 256.0;
            const double wx = content::Fbm(u * 3, v * 3, 3, 3, 3, 31) - 0.5;
            const double wy = content::Fbm(u * 3 + 5.2, v * 3 + 1.7, 3, 3, 3, 32) - 0.5;
            const content::Cells a = content::Cellular(u * 5 + wx, v * 5 + wy, 5, 5, 33);
            const content::Cells b = content::Cellular(u * 8 - wy * 1.3, v * 8 + wx * 1.3, 8, 8, 34);
            const double lineA = std::pow(1.0 - content::Smoothstep(0.0, 0.22, a.f2 - a.f1), 2.2);
            const double lineB = std::pow(1.0 - content::Smoothstep(0.0, 0.18, b.f2 - b.f1), 2.5);
            const double depth = content::Fbm(u * 2, v * 2, 2, 2, 3, 35);
            Rgb c = Mix(deep, shallow, 0.25 + 0.75 * depth);
            c = c + light * (0.55 * lineA + 0.3 * lineB);
            return c;
        },
        2);
    return content::PutPicture(out, "flottewave.bmp", canvas.Rgb(), error);
}

bool MakeWaveChrome(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    content::ChromeBall(canvas, [](double x, double y, double z) {
        // Dusk above, a bright horizon, dark sand below.
        Rgb c;
        if (y > 0) {
            c = Mix(Hex(0x3a1c40), Hex(0x120820), content::Smoothstep(0.0, 0.8, y)) * 0.5;
            c = c + Hex(0xff8a5a) * (0.35 * (1.0 - content::Smoothstep(0.0, 0.25, y)));
        } else {
            c = Mix(Hex(0x2a1208), Hex(0x080302), content::Smoothstep(0.0, -0.5, y));
        }
        c = c + Hex(0xffd8a0) * (0.3 * (1.0 - content::Smoothstep(0.0, 0.05, std::fabs(y))));
        // The sun, low and to the right.
        c = c + Hex(0xfff0c0) * (1.2 * content::Spot(x, y, z, 0.55, 0.12, 0.8, 0.06, 0.10));
        c = c + Hex(0xff9a50) * (0.35 * content::Spot(x, y, z, 0.55, 0.12, 0.8, 0.0, 0.55));
        // Turquoise water light from the left.
        c = c + Hex(0x30d0d0) * (0.35 * content::Spot(x, y, z, -0.8, 0.3, 0.5, 0.05, 0.35));
        return c;
    });
    return content::PutPicture(out, "wavechrome.bmp", canvas.Rgb(), error);
}

}  // namespace

CONTENT_GENERATOR(MakeDesert, "desertgirl.bmp");
CONTENT_GENERATOR(MakeHalo, "halo.bmp");
CONTENT_GENERATOR(MakeFlotte, "flottewave.bmp");
CONTENT_GENERATOR(MakeWaveChrome, "wavechrome.bmp");
