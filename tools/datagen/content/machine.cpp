// The machine scene (engine hall palette): a riveted bulkhead with a fan, pipes
// and hazard marks; the turning piece sits in a lit bay right of the middle.
//
// machineslavation.bmp  1024 x 512 screen picture: gunmetal panels, a great
//                       vent, pipes, verdigris lamps, amber stripes; a darker
//                       eight-sided bay framed by hazard tape round the whole
//                       path of the turning piece (top right, running off
//                       the screen).
// texturepiece_2.bmp    256 x 256, tiles both ways (the piece repeats it twice
//                       around and twice from pole to pole): riveted plates.
// chrometxtround.bmp    256 x 256 sphere map: a round ring light, amber and
//                       teal side lights in a dark hall.
#include <cmath>
#include <vector>

#include "art.h"
#include "canvas.h"
#include "content.h"

namespace {

using content::Hex;
using content::Mix;
using content::Rgb;

void Rivet(cairo_t* cr, double x, double y, double r, Rgb light, Rgb dark)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
    AddStop(g, 0.0, light);
    AddStop(g, 1.0, dark);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A bevelled plate: the fill, a light upper-left edge and a dark lower-right one.
void Plate(cairo_t* cr, double x, double y, double w, double h, Rgb fill, double bevel)
{
    SetSource(cr, fill);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_set_line_width(cr, bevel);
    SetSource(cr, fill * 1.6, 0.7);
    cairo_move_to(cr, x + bevel / 2, y + h);
    cairo_line_to(cr, x + bevel / 2, y + bevel / 2);
    cairo_line_to(cr, x + w, y + bevel / 2);
    cairo_stroke(cr);
    SetSource(cr, fill * 0.35, 0.8);
    cairo_move_to(cr, x + w - bevel / 2, y);
    cairo_line_to(cr, x + w - bevel / 2, y + h - bevel / 2);
    cairo_line_to(cr, x, y + h - bevel / 2);
    cairo_stroke(cr);
}

void Lamp(cairo_t* cr, double x, double y, double r)
{
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, r * 0.5, x, y, r * 6);
    AddStop(glow, 0.0, Hex(0x40ffc8), 0.45);
    AddStop(glow, 1.0, Hex(0x10a080), 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x, y, r * 6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    SetSource(cr, Hex(0x101418));
    cairo_arc(cr, x, y, r * 1.35, 0, 2 * M_PI);
    cairo_fill(cr);
    Rivet(cr, x, y, r, Hex(0xe0fff4), Hex(0x18b090));
}

void Stencil(cairo_t* cr, const char* text, double x, double y, double size, Rgb colour)
{
    cairo_set_font_face(cr, content::BoldFace());
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    SetSource(cr, colour, 0.8);
    cairo_fill(cr);
}

struct Point {
    double x, y;
};

// The bay, in screen units (origin top left), drawn around the path the piece
// takes on the screen over the whole scene. Measured on the deterministic run
// (the piece drawn alone every 50 ms), that path spans x 257 to 612 and y 14
// to 341 about a centre near (434, 178). The bay's edges keep at least 10
// units from it, measured across the screen; its four corners are cut along
// 45 degree lines, and it runs off the top and the right of the screen, where
// the path comes closest. tests/show/machine_test.cpp checks the piece inside.
const Point kBayCentre = {434, 178};
std::vector<Point> Bay()
{
    return {{394, -30}, {504, -30}, {650, 116}, {650, 217}, {516, 351}, {348, 351}, {247, 250}, {247, 117}};
}
// The dark lip round the bay, and the outer edge of the hazard tape beyond it.
constexpr double kBayLip = 6;
constexpr double kTapeOuter = 14;

void PolygonPath(cairo_t* cr, const std::vector<Point>& polygon)
{
    cairo_new_path(cr);
    for (const Point& p : polygon) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

// The unit normal of the edge a -> b that points away from `inside`.
Point OutwardNormal(Point a, Point b, Point inside)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    Point n = {(b.y - a.y) / length, -(b.x - a.x) / length};
    if (n.x * (inside.x - a.x) + n.y * (inside.y - a.y) > 0) n = {-n.x, -n.y};
    return n;
}

Point Centre(const std::vector<Point>& polygon)
{
    Point centre = {0, 0};
    for (const Point& p : polygon) centre = {centre.x + p.x / polygon.size(), centre.y + p.y / polygon.size()};
    return centre;
}

// A convex polygon with every edge moved `distance` outwards (inwards when
// negative), its corners mitred: corner i joins the edges that meet there.
std::vector<Point> Offset(const std::vector<Point>& polygon, double distance)
{
    const Point centre = Centre(polygon);
    const size_t n = polygon.size();
    std::vector<Point> out;
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = polygon[(i + n - 1) % n];
        const Point& at = polygon[i];
        const Point& next = polygon[(i + 1) % n];
        const Point n0 = OutwardNormal(prev, at, centre), n1 = OutwardNormal(at, next, centre);
        // The corner moves along n0 + n1 so that it stays `distance` from both edges.
        const double k = distance / (1 + n0.x * n1.x + n0.y * n1.y);
        out.push_back({at.x + (n0.x + n1.x) * k, at.y + (n0.y + n1.y) * k});
    }
    return out;
}

// Amber and black tape round a convex polygon, from kBayLip to kTapeOuter
// outside it: one band per edge, mitred at the corners, its stripes leaning
// 45 degrees to the edge and running on round the corners.
void HazardTape(cairo_t* cr, const std::vector<Point>& polygon)
{
    const std::vector<Point> inner = Offset(polygon, kBayLip), outer = Offset(polygon, kTapeOuter);
    const Point centre = Centre(polygon);
    const size_t n = polygon.size();
    double along = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Point a = polygon[i], b = polygon[j];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const Point u = {(b.x - a.x) / length, (b.y - a.y) / length};
        const Point normal = OutwardNormal(a, b, centre);
        cairo_save(cr);
        PolygonPath(cr, {inner[i], inner[j], outer[j], outer[i]});
        cairo_clip(cr);
        SetSource(cr, Hex(0xd89a20));
        cairo_paint(cr);
        // Local frame: x along the edge from a, y outwards.
        cairo_matrix_t frame;
        cairo_matrix_init(&frame, u.x, u.y, normal.x, normal.y, a.x, a.y);
        cairo_transform(cr, &frame);
        SetSource(cr, Hex(0x141414));
        const double period = 22, stripe = 11;
        for (double s = -std::fmod(along, period) - 2 * period; s < length + 2 * period; s += period) {
            cairo_move_to(cr, s, 0);
            cairo_line_to(cr, s + stripe, 0);
            cairo_line_to(cr, s + stripe + 2 * kTapeOuter, 2 * kTapeOuter);
            cairo_line_to(cr, s + 2 * kTapeOuter, 2 * kTapeOuter);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        along += length;
    }
}

bool MakeMachineHall(const content::Context&, content::Members* out, std::string* error)
{
    content::ScreenCanvas canvas;
    cairo_t* cr = canvas.cr();
    SetSource(cr, Hex(0x0c0f12));
    cairo_paint(cr);

    // Wall panels.
    content::Random random(0x3ac41);
    const double cols[] = {0, 150, 300, 470, 640}, rows[] = {0, 118, 250, 340};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const double x = cols[c] + 3, y = rows[r] + 3, w = cols[c + 1] - cols[c] - 6, h = rows[r + 1] - rows[r] - 6;
            const Rgb fill = Mix(Hex(0x2c343a), Hex(0x3a4248), random.Next()) * (r == 2 ? 0.8 : 1.0);
            Plate(cr, x, y, w, h, fill, 2.5);
            for (double rx = x + 10; rx < x + w - 5; rx += 22) {
                Rivet(cr, rx, y + 9, 2.6, Hex(0x9aa4aa), Hex(0x1a2024));
                Rivet(cr, rx, y + h - 9, 2.6, Hex(0x9aa4aa), Hex(0x1a2024));
            }
        }
    }

    // The recessed bay behind the piece, lit from within: eight-sided, a dark
    // lip, then the hazard tape.
    const std::vector<Point> bay = Bay();
    SetSource(cr, Hex(0x06080a));
    PolygonPath(cr, Offset(bay, kBayLip));
    cairo_fill(cr);
    cairo_pattern_t* depth = cairo_pattern_create_radial(kBayCentre.x, kBayCentre.y, 10, kBayCentre.x, kBayCentre.y, 260);
    AddStop(depth, 0.0, Hex(0x1e3a3c));
    AddStop(depth, 0.6, Hex(0x0f1a1e));
    AddStop(depth, 1.0, Hex(0x080b0e));
    cairo_set_source(cr, depth);
    PolygonPath(cr, bay);
    cairo_fill(cr);
    cairo_pattern_destroy(depth);
    // Ribs across the back wall of the bay.
    cairo_save(cr);
    PolygonPath(cr, Offset(bay, -8));
    cairo_clip(cr);
    cairo_set_line_width(cr, 2);
    SetSource(cr, Hex(0x2a4a4c), 0.35);
    for (double y = 20; y < 360; y += 40) {
        cairo_move_to(cr, 240, y);
        cairo_line_to(cr, 660, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    HazardTape(cr, bay);

    // The great vent on the left.
    const double vx = 120, vy = 186, vr = 92;
    SetSource(cr, Hex(0x050607));
    cairo_arc(cr, vx, vy, vr, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * M_PI / 9;
        cairo_move_to(cr, vx + 14 * std::cos(a), vy + 14 * std::sin(a));
        cairo_curve_to(cr, vx + 50 * std::cos(a + 0.2), vy + 50 * std::sin(a + 0.2), vx + 80 * std::cos(a + 0.5),
                       vy + 80 * std::sin(a + 0.5), vx + 86 * std::cos(a + 0.75), vy + 86 * std::sin(a + 0.75));
        cairo_line_to(cr, vx + 86 * std::cos(a + 0.42), vy + 86 * std::sin(a + 0.42));
        cairo_curve_to(cr, vx + 70 * std::cos(a + 0.2), vy + 70 * std::sin(a + 0.2), vx + 40 * std::cos(a - 0.1),
                       vy + 40 * std::sin(a - 0.1), vx + 14 * std::cos(a - 0.3), vy + 14 * std::sin(a - 0.3));
        cairo_close_path(cr);
    }
    cairo_pattern_t* blades = cairo_pattern_create_linear(vx - vr, vy - vr, vx + vr, vy + vr);
    AddStop(blades, 0.0, Hex(0x6a767c));
    AddStop(blades, 1.0, Hex(0x20282c));
    cairo_set_source(cr, blades);
    cairo_fill(cr);
    cairo_pattern_destroy(blades);
    Rivet(cr, vx, vy, 16, Hex(0xb0b8bc), Hex(0x20282c));
    cairo_set_line_width(cr, 12);
    cairo_pattern_t* rim = cairo_pattern_create_linear(vx - vr, vy - vr, vx + vr, vy + vr);
    AddStop(rim, 0.0, Hex(0x8a949a));
    AddStop(rim, 1.0, Hex(0x1a2024));
    cairo_set_source(cr, rim);
    cairo_arc(cr, vx, vy, vr + 4, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    for (int i = 0; i < 16; ++i) {
        const double a = i * 2 * M_PI / 16;
        Rivet(cr, vx + (vr + 4) * std::cos(a), vy + (vr + 4) * std::sin(a), 3, Hex(0xc0c8cc), Hex(0x20282c));
    }

    // Pipes, below the bay's tape.
    const double pipes[][2] = {{381, 12}, {404, 8}};
    for (const auto& p : pipes) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, p[0] - p[1], 0, p[0] + p[1]);
        AddStop(g, 0.0, Hex(0x2a2018));
        AddStop(g, 0.3, Hex(0xb08050));
        AddStop(g, 0.55, Hex(0x6a4a2a));
        AddStop(g, 1.0, Hex(0x140e08));
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, p[0] - p[1], 640, 2 * p[1]);
        cairo_fill(cr);
        for (double x = 60; x < 640; x += 150) {
            cairo_set_source(cr, g);
            cairo_rectangle(cr, x - 6, p[0] - p[1] - 4, 12, 2 * p[1] + 8);
            cairo_fill(cr);
            SetSource(cr, Hex(0x0a0806), 0.8);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, x - 6, p[0] - p[1] - 4, 12, 2 * p[1] + 8);
            cairo_stroke(cr);
        }
        cairo_pattern_destroy(g);
    }

    // Hazard stripes along the floor.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 432, 640, 48);
    cairo_clip(cr);
    SetSource(cr, Hex(0x9a6a14));
    cairo_paint(cr);
    SetSource(cr, Hex(0x121212));
    for (double x = -60; x < 700; x += 40) {
        cairo_move_to(cr, x, 432);
        cairo_line_to(cr, x + 20, 432);
        cairo_line_to(cr, x - 40, 480);
        cairo_line_to(cr, x - 60, 480);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    SetSource(cr, Hex(0x000000), 0.6);
    cairo_rectangle(cr, 0, 430, 640, 3);
    cairo_fill(cr);

    Lamp(cr, 40, 26, 6);
    Lamp(cr, 240, 26, 6);
    Lamp(cr, 624, 22, 6);
    Lamp(cr, 622, 332, 5);
    Lamp(cr, 40, 306, 5);
    Stencil(cr, "UNIT 07", 34, 332, 15, Hex(0xd89a20));
    Stencil(cr, "KEEP CLEAR", 540, 425, 11, Hex(0xd89a20));
    Stencil(cr, "P-4", 168, 60, 12, Hex(0x9aa4aa));

    // Grime and wear.
    content::Shade(canvas, [](double x, double y, Rgb& c, double&) {
        const double grime = content::Fbm(x / 60.0, y / 60.0, 0, 0, 5, 91);
        const double streak = content::Fbm(x / 12.0, y / 140.0, 0, 0, 3, 92);
        c = c * (0.72 + 0.45 * grime) * (0.9 + 0.2 * streak);
        c = c + Hex(0x0a1a14) * (0.4 * content::Smoothstep(300, 480, y));
    });
    return content::PutPicture(out, "machineslavation.bmp", canvas.Rgb(), error);
}

bool MakePieceTexture(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    content::Random random(0x91ece);
    // Two by two plates; each is drawn at the nine wrapped offsets so that
    // the seams at the edges meet the other side.
    Rgb fills[4];
    for (Rgb& f : fills) f = Mix(Hex(0x46505a), Hex(0x5a646c), random.Next());
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            for (int p = 0; p < 4; ++p) {
                const double x = (p % 2) * 128 + ox * 256, y = (p / 2) * 128 + oy * 256;
                Plate(cr, x + 1, y + 1, 126, 126, fills[p], 3);
                for (double t = 10; t < 124; t += 19) {
                    Rivet(cr, x + t, y + 9, 3, Hex(0xe0c080), Hex(0x4a3010));
                    Rivet(cr, x + t, y + 119, 3, Hex(0xe0c080), Hex(0x4a3010));
                    if (t > 20 && t < 110) {
                        Rivet(cr, x + 9, y + t, 3, Hex(0xe0c080), Hex(0x4a3010));
                        Rivet(cr, x + 119, y + t, 3, Hex(0xe0c080), Hex(0x4a3010));
                    }
                }
            }
            // A hatch on one plate and a gauge-like disc on another.
            cairo_set_line_width(cr, 2);
            SetSource(cr, Hex(0x1a1e22), 0.8);
            cairo_rectangle(cr, 160 + ox * 256, 30 + oy * 256, 64, 64);
            cairo_stroke(cr);
            SetSource(cr, Hex(0xa0aab0), 0.35);
            cairo_rectangle(cr, 162 + ox * 256, 32 + oy * 256, 64, 64);
            cairo_stroke(cr);
            SetSource(cr, Hex(0x1a1e22), 0.8);
            cairo_arc(cr, 64 + ox * 256, 192 + oy * 256, 30, 0, 2 * M_PI);
            cairo_stroke(cr);
            SetSource(cr, Hex(0x40e0b0), 0.8);
            cairo_arc(cr, 64 + ox * 256, 192 + oy * 256, 6, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    // Brushing, stains and verdigris under the rivets, all on the repeating lattice.
    content::Shade(canvas, [](double x, double y, Rgb& c, double&) {
        const double u = x / 256.0, v = y / 256.0;
        const double brush = content::Fbm(u * 64, v * 4, 64, 4, 2, 41);
        const double stain = content::Fbm(u * 4, v * 4, 4, 4, 4, 42);
        const double green = content::Smoothstep(0.55, 0.8, content::Fbm(u * 6, v * 2, 6, 2, 3, 43));
        c = c * (0.85 + 0.3 * brush) * (0.75 + 0.4 * stain);
        c = Mix(c, Hex(0x3a8a70), 0.35 * green);
    });
    return content::PutPicture(out, "texturepiece_2.bmp", canvas.Rgb(), error);
}

bool MakeChromeRound(const content::Context&, content::Members* out, std::string* error)
{
    content::Canvas canvas(256, 256);
    content::ChromeBall(canvas, [](double x, double y, double z) {
        Rgb c = Mix(Hex(0x050708), Hex(0x10161a), content::Smoothstep(-0.5, 0.5, y));
        // A ring light around the viewer.
        const double angle = std::acos(content::Clamp(z, -1.0, 1.0));
        c = c + Hex(0xfff0d8) * (0.85 * std::exp(-std::pow((angle - 0.62) / 0.05, 2)));
        c = c + Hex(0xffb060) * (0.18 * std::exp(-std::pow((angle - 0.62) / 0.25, 2)));
        // Teal lamp to the left, amber to the right, both behind the piece.
        c = c + Hex(0x30e0b0) * (0.7 * content::Spot(x, y, z, -0.9, 0.2, -0.4, 0.08, 0.3));
        c = c + Hex(0xffa020) * (0.6 * content::Spot(x, y, z, 0.9, -0.3, -0.3, 0.06, 0.3));
        return c;
    });
    return content::PutPicture(out, "chrometxtround.bmp", canvas.Rgb(), error);
}

}  // namespace

CONTENT_GENERATOR(MakeMachineHall, "machineslavation.bmp");
CONTENT_GENERATOR(MakePieceTexture, "texturepiece_2.bmp");
CONTENT_GENERATOR(MakeChromeRound, "chrometxtround.bmp");
