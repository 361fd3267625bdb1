// The tunnel scene (electric palette): the wall of the torus and the twirls in
// the corners of the screen around the credits. The chrome is the cubes
// scene's (chrometxt.bmp).
//
// text_tunnel.bmp  512 x 512, tiles both ways (the torus repeats it about two
//                  times each way): glowing cyan circuitry on deep blue and violet.
// twirl.bmp (+ alpha) 512 x 512 screen picture: spiral arms from the top left
//                  and bottom right corners and hairlines round the band of
//                  the credits (screen y 126 to 362), which stays clear but
//                  for two dark ribbons under the role lines of the thin
//                  glyph set, so they read over the wall streaming past.
#include <cmath>
#include <vector>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

struct Trace {
    std::vector<std::pair<double, double>> points;
    double width;
};

bool MakeTunnelWall(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    content::Paint(canvas, [](double x, double y) {
        const double u = x / 512.0, v = y / 512.0;
        const double cloud = content::Fbm(u * 4, v * 4, 4, 4, 5, 71);
        return Mix(Hex(0x040820), Hex(0x281050), content::Smoothstep(0.35, 0.75, cloud));
    });

    // Circuit traces: walks on a 32-pixel grid, straight or diagonal.
    content::Random random(0xc1c017);
    std::vector<Trace> traces;
    for (int i = 0; i < 46; ++i) {
        Trace t;
        double x = 16 + 32 * int(random.Next() * 16), y = 16 + 32 * int(random.Next() * 16);
        t.points.push_back({x, y});
        int dir = int(random.Next() * 8);
        const int steps = 3 + int(random.Next() * 6);
        for (int s = 0; s < steps; ++s) {
            if (random.Next() < 0.35) dir = (dir + (random.Next() < 0.5 ? 1 : 7)) % 8;
            const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
            const double len = 32 * (1 + int(random.Next() * 2));
            x += dx[dir] * len;
            y += dy[dir] * len;
            t.points.push_back({x, y});
        }
        t.width = random.Next() < 0.3 ? 3.0 : 1.8;
        traces.push_back(t);
    }
    auto drawAll = [&](double width, Rgb colour, double alpha, bool pads) {
        for (int oy = -1; oy <= 1; ++oy) {
            for (int ox = -1; ox <= 1; ++ox) {
                for (const Trace& t : traces) {
                    cairo_new_path(cr);
                    for (size_t k = 0; k < t.points.size(); ++k) {
                        const double px = t.points[k].first + ox * 512, py = t.points[k].second + oy * 512;
                        if (k == 0)
                            cairo_move_to(cr, px, py);
                        else
                            cairo_line_to(cr, px, py);
                    }
                    cairo_set_line_width(cr, width * t.width);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    SetSource(cr, colour, alpha);
                    cairo_stroke(cr);
                    if (!pads) continue;
                    for (const auto& end : {t.points.front(), t.points.back()}) {
                        cairo_arc(cr, end.first + ox * 512, end.second + oy * 512, 2.2 * t.width + 1, 0, 2 * M_PI);
                        SetSource(cr, Hex(0x0a1030));
                        cairo_fill_preserve(cr);
                        cairo_set_line_width(cr, 1.6);
                        SetSource(cr, colour, alpha);
                        cairo_stroke(cr);
                    }
                }
            }
        }
    };
    drawAll(5.0, Hex(0x20a0ff), 0.12, false);
    drawAll(2.5, Hex(0x40d0ff), 0.25, false);
    drawAll(1.0, Hex(0x80e0ff), 0.85, true);

    // Chips: dark blocks with pins, wrapped too.
    for (int i = 0; i < 7; ++i) {
        const double x = 32 * int(random.Next() * 16), y = 32 * int(random.Next() * 16);
        const double w = 32 * (1 + int(random.Next() * 2)), h = 32;
        for (int oy = -1; oy <= 1; ++oy) {
            for (int ox = -1; ox <= 1; ++ox) {
                const double cx = x + ox * 512 + 4, cy = y + oy * 512 + 4;
                SetSource(cr, Hex(0x7a40ff), 0.6);
                for (double p = cx + 4; p < cx + w - 8; p += 6) {
                    cairo_rectangle(cr, p, cy - 4, 2.5, h);
                }
                cairo_fill(cr);
                cairo_pattern_t* g = cairo_pattern_create_linear(cx, cy, cx, cy + h - 8);
                AddStop(g, 0.0, Hex(0x2a2a48));
                AddStop(g, 1.0, Hex(0x0a0a18));
                cairo_set_source(cr, g);
                cairo_rectangle(cr, cx, cy, w - 8, h - 8);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                SetSource(cr, Hex(0xff50d0), 0.9);
                cairo_arc(cr, cx + 5, cy + 5, 1.6, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
    }
    return content::PutPicture(out, "text_tunnel.bmp", canvas.Rgb(), error);
}

// One spiral arm as a tapered ribbon from (cx, cy): radius r0 e^(k a) for the
// angle a from a0 to a1.
void SpiralArm(cairo_t* cr, double cx, double cy, double r0, double k, double a0, double a1, double width)
{
    const int n = 120;
    std::vector<std::pair<double, double>> left, right;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, a = a0 + (a1 - a0) * t;
        const double r = r0 * std::exp(k * (a - a0));
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        // Normal of the curve from the derivative.
        const double dx = r * (k * std::cos(a) - std::sin(a)), dy = r * (k * std::sin(a) + std::cos(a));
        const double len = std::hypot(dx, dy);
        const double w = width * std::sin(M_PI * std::min(1.0, t * 1.15)) + 0.4;
        left.push_back({x - dy / len * w, y + dx / len * w});
        right.push_back({x + dy / len * w, y - dx / len * w});
    }
    cairo_move_to(cr, left[0].first, left[0].second);
    for (const auto& p : left) cairo_line_to(cr, p.first, p.second);
    for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
}

void Twirl(cairo_t* cr, double cx, double cy, double turn, double size)
{
    const Rgb colours[3] = {Hex(0x30e0ff), Hex(0x8a50ff), Hex(0xe0f8ff)};
    // Glow first, then the arms.
    for (int pass = 0; pass < 2; ++pass) {
        for (int arm = 0; arm < 4; ++arm) {
            const double a0 = turn + arm * M_PI / 2;
            cairo_new_path(cr);
            SpiralArm(cr, cx, cy, 16 * size, 0.38, a0, a0 + 2.2 * M_PI, (pass == 0 ? 13 : 4.5 - (arm % 2)) * size);
            if (pass == 0) {
                SetSource(cr, Hex(0x5a30d0), 0.25);
                cairo_fill(cr);
            } else {
                cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 280 * size);
                AddStop(g, 0.0, colours[2]);
                AddStop(g, 0.4, colours[arm % 2]);
                AddStop(g, 1.0, Hex(0x2a1070));
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        }
    }
}

// The role lines' ink lies at screen y 140 to 174 (the first, across the
// middle, and the second, at the left edge; never at the same time) and at y
// 277 to 298 from x 398 to 614 (the third). Behind them the wall's glowing
// traces stream past; a ribbon of smoked glass under each keeps only a trace
// of that motion: the upper one hangs from the band's top hairline across the
// whole width, the lower one comes in from the right edge with a cut end.
void Ribbons(cairo_t* cr)
{
    const double opacity = 0.86;
    auto smoke = [&](double y0, double y1) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
        AddStop(g, 0.0, Hex(0x0c0a26), opacity);
        AddStop(g, 0.5, Hex(0x05061a), opacity);
        AddStop(g, 1.0, Hex(0x0c0a26), opacity);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    // Upper ribbon.
    cairo_rectangle(cr, 0, 127, 640, 52);
    smoke(127, 179);
    SetSource(cr, Hex(0x8a50ff), 0.55);
    cairo_rectangle(cr, 0, 179, 640, 1);
    cairo_fill(cr);
    // Lower ribbon, its left end cut at 45 degrees with a cyan edge.
    const double top = 270, bottom = 303, cut = 398;
    cairo_move_to(cr, cut, top);
    cairo_line_to(cr, 640, top);
    cairo_line_to(cr, 640, bottom);
    cairo_line_to(cr, cut - (bottom - top), bottom);
    cairo_close_path(cr);
    smoke(top, bottom);
    cairo_move_to(cr, cut - 4, top);
    cairo_line_to(cr, cut - 1, top);
    cairo_line_to(cr, cut - 1 - (bottom - top), bottom);
    cairo_line_to(cr, cut - 4 - (bottom - top), bottom);
    cairo_close_path(cr);
    SetSource(cr, Hex(0x40e0ff), 0.9);
    cairo_fill(cr);
}

bool MakeTwirl(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas(512, 512);
    cairo_t* cr = canvas.cr();
    // Keep the arms out of the credits' band.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, 640, 122);
    cairo_rectangle(cr, 0, 368, 640, 112);
    cairo_clip(cr);
    Twirl(cr, 66, 58, 0.3, 0.8);
    Twirl(cr, 574, 422, 0.3 + M_PI, 0.8);
    Twirl(cr, 600, 34, 2.0, 0.4);
    Twirl(cr, 40, 446, 2.0 + M_PI, 0.4);
    cairo_restore(cr);
    Ribbons(cr);
    // Hairlines bounding the band, fading towards the open corners.
    for (const double y : {126.0, 362.0}) {
        const bool top = y < 240;
        cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, 640, 0);
        AddStop(line, 0.0, Hex(0x40e0ff), top ? 1.0 : 0.0);
        AddStop(line, 0.5, Hex(0xa080ff), 0.8);
        AddStop(line, 1.0, Hex(0x40e0ff), top ? 0.0 : 1.0);
        cairo_set_source(cr, line);
        cairo_rectangle(cr, 0, y - 1, 640, 2);
        cairo_fill(cr);
        cairo_pattern_destroy(line);
    }
    // Small diamonds along the hairlines.
    SetSource(cr, Hex(0xe0f8ff));
    for (int i = 0; i < 5; ++i) {
        const double x = 200 + i * 60, y = 126;
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 4, y);
        cairo_line_to(cr, x, y + 4);
        cairo_line_to(cr, x - 4, y);
        cairo_close_path(cr);
        cairo_move_to(cr, 640 - x, 362 - 4);
        cairo_line_to(cr, 640 - x + 4, 362);
        cairo_line_to(cr, 640 - x, 362 + 4);
        cairo_line_to(cr, 640 - x - 4, 362);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    return content::PutOverlay(out, "twirl.bmp", "twirl_alpha.bmp", canvas, error);
}

}  // namespace

CONTENT_GENERATOR(MakeTunnelWall, "text_tunnel.bmp");
CONTENT_GENERATOR(MakeTwirl, "twirl.bmp", "twirl_alpha.bmp");
