/*
 * Provides colour helpers, hash-based value and cellular noise that repeats at given periods,
 * per-pixel shading of a Cairo image surface, chrome-ball sphere maps, edge bleeding for pictures
 * with alpha, and spaced lettering. Noise and Cellular both hash lattice coordinates after Wrap,
 * so cells that are a whole period apart get the same values, which makes the result tile. Shade
 * reads and rewrites the surface memory directly; Paint and ChromeBall are lambdas run through it.
 * PutOverlay bleeds the picture's colours before storing the picture and its alpha.
 */
#include "art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content.h"

namespace content {

Rgb Hex(uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

double Smoothstep(double edge0, double edge1, double x)
{
    const double t = Clamp((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

void SetSource(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Handles negative indices, e.g. Wrap(-1, 4) = ((-1 % 4) + 4) % 4 = 3; a period of 0 or less
// disables wrapping.
int Wrap(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

double Lattice(int ix, int iy, int px, int py, uint32_t seed)
{
    // The low 24 bits of the hash are scaled into 0..1, both ends included.
    return (Hash(uint32_t(Wrap(ix, px)), uint32_t(Wrap(iy, py)), seed) & 0xFFFFFF) / double(0xFFFFFF);
}

}  // namespace

double Noise(double x, double y, int periodX, int periodY, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // Quintic fade 6t^5 - 15t^4 + 10t^3: flat at the lattice points so cell edges show no creases;
    // t = 0.5 stays 0.5.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const double a = Lattice(ix, iy, periodX, periodY, seed);
    const double b = Lattice(ix + 1, iy, periodX, periodY, seed);
    const double c = Lattice(ix, iy + 1, periodX, periodY, seed);
    const double d = Lattice(ix + 1, iy + 1, periodX, periodY, seed);
    // Bilinear blend of the four corners: first along x on both rows, then along y between those
    // two results.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double Fbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed)
{
    double sum = 0, weight = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed so the octaves do not repeat one pattern; dividing by
        // total (0.75 for two octaves) keeps the sum near 0..1.
        sum += weight * Noise(x, y, periodX, periodY, seed + 1013u * uint32_t(o));
        total += weight;
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
        weight *= 0.5;
    }
    return sum / total;
}

Cells Cellular(double x, double y, int periodX, int periodY, uint32_t seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    // The large starting distances ensure the first point examined becomes the nearest.
    Cells result{1e9, 1e9, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const uint32_t h = Hash(uint32_t(Wrap(cx, periodX)), uint32_t(Wrap(cy, periodY)), seed);
            // The point's offset inside its cell comes from the low and high 16 bits of the cell's
            // hash.
            const double px = cx + (h & 0xFFFF) / 65536.0;
            const double py = cy + (h >> 16) / 65536.0;
            const double d = std::hypot(px - x, py - y);
            if (d < result.f1) {
                result.f2 = result.f1;
                result.f1 = d;
                result.id = h;
            } else if (d < result.f2) {
                result.f2 = d;
            }
        }
    }
    return result;
}

void Shade(Canvas& canvas, const ShadeFn& shade, int samples)
{
    cairo_surface_t* surface = canvas.surface();
    // Flushing is needed before touching the raw memory, and mark_dirty afterwards tells Cairo the
    // pixels changed behind its back.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Canvas units per pixel.
    const double sx = canvas.UnitX(), sy = canvas.UnitY();
    samples = std::max(1, samples);
    const double n = double(samples) * samples;
    for (int y = 0; y < canvas.Height(); ++y) {
        // Rows are addressed by stride, which may exceed width times 4; each pixel is read as a
        // 32-bit word with alpha in the top byte.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint32_t p = row[x];
            const double a0 = (p >> 24) / 255.0;
            Rgb c0;
            if (a0 > 0) {
                // Stored colours are premultiplied, so they are divided by alpha here; fully
                // transparent pixels start as black.
                c0 = {((p >> 16) & 0xFF) / 255.0 / a0, ((p >> 8) & 0xFF) / 255.0 / a0, (p & 0xFF) / 255.0 / a0};
            }
            Rgb sum;
            double alphaSum = 0;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    Rgb c = c0;
                    double a = a0;
                    // Sub-sample positions: with samples 3 the offsets are 1/6, 1/2 and 5/6 of a
                    // pixel, then scaled to canvas units.
                    shade((x + (i + 0.5) / samples) * sx, (y + (j + 0.5) / samples) * sy, c, a);
                    a = Clamp(a);
                    // Summing colour times alpha weights each sub-sample by its coverage and
                    // directly gives the premultiplied average.
                    sum = sum + Rgb{Clamp(c.r), Clamp(c.g), Clamp(c.b)} * a;
                    alphaSum += a;
                }
            }
            const double a = alphaSum / n;
            const auto level = [](double v) { return uint32_t(std::lround(Clamp(v) * 255.0)); };
            // Premultiplied, as Cairo keeps it.
            row[x] = (level(a) << 24) | (level(sum.r / n) << 16) | (level(sum.g / n) << 8) | level(sum.b / n);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void Paint(Canvas& canvas, const std::function<Rgb(double x, double y)>& colour, int samples)
{
    Shade(
        canvas,
        [&](double x, double y, Rgb& c, double& a) {
            c = colour(x, y);
            a = 1.0;
        },
        samples);
}

void ChromeBall(Canvas& canvas, const std::function<Rgb(double x, double y, double z)>& environment, int samples)
{
    const double w = canvas.Width(), h = canvas.Height();
    Shade(
        canvas,
        [&](double x, double y, Rgb& c, double& a) {
            // Maps the canvas onto -1..1 on both axes, so the inscribed disc is where nx² + ny² <
            // 1.
            const double nx = 2.0 * x / w - 1.0;
            const double ny = 2.0 * y / h - 1.0;  // t grows downwards in the picture, up in eye space
            const double rr = nx * nx + ny * ny;
            a = 1.0;
            if (rr >= 1.0) {
                c = {};
                return;
            }
            // At the centre nz = 1 and the ray reflects straight back along (0, 0, 1); towards the
            // rim nz approaches 0 and the ray turns to (0, 0, -1), behind the ball.
            const double nz = std::sqrt(1.0 - rr);
            // Reflection of the ray towards the viewer (0, 0, 1) about n.
            c = environment(2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1);
        },
        samples);
}

double Spot(double x, double y, double z, double dx, double dy, double dz, double radius, double softness)
{
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Only (dx, dy, dz) is normalised, so (x, y, z) must already be unit length, as ChromeBall's
    // reflected rays are. The clamp keeps acos defined when rounding passes ±1.
    const double cosine = Clamp((x * dx + y * dy + z * dz) / len, -1.0, 1.0);
    const double angle = std::acos(cosine);
    // E.g. radius 0.2 and softness 0.1: an angle of 0.25 gives Smoothstep 0.5, so brightness 0.5.
    return 1.0 - Smoothstep(radius, radius + softness, angle);
}

void BleedColours(datagen::RgbImage* image, const datagen::GreyImage& alpha, int passes)
{
    const int w = int(image->Width), h = int(image->Height);
    std::vector<uint8_t> known(size_t(w) * h);
    // Only fully opaque texels count as known colour sources.
    for (size_t i = 0; i < known.size(); ++i) known[i] = alpha.Levels[i] == 255;
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads the previous pass's image and known flags, so a texel filled in this
        // pass spreads only on the next one; each pass grows the filled area by one texel ring.
        std::vector<uint8_t> next = known;
        datagen::RgbImage out = *image;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[size_t(y) * w + x]) continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h || !known[size_t(yy) * w + xx]) continue;
                        const uint8_t* p = image->At(uint32_t(xx), uint32_t(yy));
                        for (int k = 0; k < 3; ++k) sum[k] += p[k];
                        ++count;
                    }
                }
                // A texel with no known neighbour is left for a later pass, or unchanged if the
                // passes run out.
                if (count == 0) continue;
                uint8_t* q = out.At(uint32_t(x), uint32_t(y));
                // Rounded mean: a sum of 5 over 2 neighbours gives (5 + 1) / 2 = 3.
                for (int k = 0; k < 3; ++k) q[k] = uint8_t((sum[k] + count / 2) / count);
                next[size_t(y) * w + x] = 1;
            }
        }
        *image = std::move(out);
        known = std::move(next);
    }
}

bool PutOverlay(Members* out, const std::string& name, const std::string& alphaName, const Canvas& canvas,
                std::string* error)
{
    datagen::RgbImage image = canvas.Rgb();
    const datagen::GreyImage alpha = canvas.Alpha();
    BleedColours(&image, alpha, 3);
    // The && short-circuits, so the alpha is not stored when storing the picture fails.
    return PutPicture(out, name, image, error) && PutAlpha(out, alphaName, alpha, error);
}

double LetterWidth(cairo_t* cr, const std::string& text, double spacing)
{
    double width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char one[2] = {text[i], 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        // Spacing goes only between letters: "AB" measures the advance of A, plus spacing, plus
        // the advance of B.
        width += e.x_advance + (i + 1 < text.size() ? spacing : 0);
    }
    return width;
}

double LetterPath(cairo_t* cr, const std::string& text, double x, double y, double spacing)
{
    const double width = LetterWidth(cr, text, spacing);
    // The pen starts half the total width left of x, which centres the text on x.
    double pen = x - width / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const char one[2] = {text[i], 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        cairo_move_to(cr, pen, y);
        cairo_text_path(cr, one);
        // Spacing is also added after the last letter, but it moves only the pen and not the
        // returned width.
        pen += e.x_advance + spacing;
    }
    return width;
}

}  // namespace content
