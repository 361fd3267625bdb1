#pragma once
// Shared tools of the picture generators: colours, a seeded random source,
// tileable noise, per-pixel shading of a canvas, chrome-ball sphere maps and
// the clean-up of pictures with an alpha companion.
//
// Art direction: each scene is a chapter with a palette of its own.
//   intro, end   night: deep indigo, gilded orbits, pale stars (logo_ferrum).
//   neurons      abyss: black-teal water, cyan membranes, violet sparks; the title
//                in pearl and cyan (text_synaspe, chrome_spot, screen_mask, mtitle).
//   wave         desert dusk: ochre dunes, coral and violet sky, gold sun halo,
//                turquoise water sphere (desertgirl, halo, flottewave, wavechrome).
//   cubes        forge: black-crimson, ember orange glow, cold steel chrome
//                (fond01, texelradial, ken_gatchaman, chrometxt, cubetext).
//   machine      engine hall: gunmetal, verdigris lamps, amber hazard marks
//                (machineslavation, texturepiece_2, chrometxtround).
//   greetings    heaven: azure, peach and gold clouds, ivory and gold frame
//                (super_ciel, greetscreen).
//   morph        the same sky behind magenta and violet design, brushed steel
//                (staticmetal, steelchrome, picdesign).
//   tunnel       electric: deep blue and violet, cyan circuitry (text_tunnel,
//                twirl; the chrome is the forge's cold steel, chrometxt).
#include <cairo.h>

#include <cstdint>
#include <functional>

#include "bmp_writer.h"
#include "canvas.h"
#include "content.h"

namespace content {

// A colour with channels in 0..1 (values above 1 are clipped when stored).
struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
// 0xRRGGBB.
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);

double Clamp(double x, double lo = 0.0, double hi = 1.0);
double Smoothstep(double edge0, double edge1, double x);

// Cairo shorthands.
void SetSource(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha = 1.0);

// A small deterministic random source (xorshift32); the same seed gives the
// same sequence on every machine.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    uint32_t NextBits()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    double Next() { return (NextBits() & 0xFFFFFF) / double(0x1000000); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t state_;
};

// Value noise in 0..1 on a lattice of one cell per unit, repeating every
// periodX cells across and periodY cells down, so a picture that samples one
// period tiles without seams.
double Noise(double x, double y, int periodX, int periodY, uint32_t seed);
// Octaves of Noise, each twice the frequency and half the weight of the one
// before (the periods double too, so the sum still tiles); about 0..1.
double Fbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed);
// Distances to the nearest and second nearest of one random point per cell,
// on the same repeating lattice (cellular noise).
struct Cells {
    double f1, f2;
    uint32_t id;  // a hash of the nearest point's cell
};
Cells Cellular(double x, double y, int periodX, int periodY, uint32_t seed);

// Rewrites every pixel of the canvas: shade(x, y, colour, alpha) gets the
// pixel's centre in canvas units and its current colour and alpha, and
// changes them. With samples > 1 each pixel averages samples x samples
// sub-pixel calls (all starting from the pixel's current value).
using ShadeFn = std::function<void(double x, double y, Rgb& colour, double& alpha)>;
void Shade(Canvas& canvas, const ShadeFn& shade, int samples = 1);
// Shade that paints an opaque colour per pixel.
void Paint(Canvas& canvas, const std::function<Rgb(double x, double y)>& colour, int samples = 1);

// A chrome ball: the canvas (square) is filled as a sphere map. For each
// texel inside the inscribed disc the surface normal is found as GL's
// sphere-map generation reads it back (s = 0.5 + nx / 2, t = 0.5 + ny / 2,
// with t = 0 on the picture's top row), the view ray is reflected about it
// and environment(x, y, z) gives the colour seen along the reflected ray
// (eye space: +y up, +z towards the viewer). Outside the disc: black.
void ChromeBall(Canvas& canvas, const std::function<Rgb(double x, double y, double z)>& environment,
                int samples = 3);

// A soft light in the environment of a chrome ball: brightness 1 within
// `radius` (radians) of the direction (dx, dy, dz), falling to 0 over
// `softness` more.
double Spot(double x, double y, double z, double dx, double dy, double dz, double radius, double softness);

// Pictures with an alpha companion: colours of the transparent and
// half-transparent texels are replaced by those of their opaque neighbours
// (a few texels deep), so linear filtering does not blend the picture's edges
// with black.
void BleedColours(datagen::RgbImage* image, const datagen::GreyImage& alpha, int passes);
// The picture and alpha companion of a canvas, bled, under their two names.
bool PutOverlay(Members* out, const std::string& name, const std::string& alphaName, const Canvas& canvas,
                std::string* error);

// Lettering: text drawn centred on x with the baseline at y, with extra
// spacing between letters; the outline is added to the current path, no
// painting. Returns the width.
double LetterPath(cairo_t* cr, const std::string& text, double x, double y, double spacing);
double LetterWidth(cairo_t* cr, const std::string& text, double spacing);

}  // namespace content
