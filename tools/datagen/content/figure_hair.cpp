// cheveux.bmp: the winged figure's hair, laid on it by a side projection: u from the back
// of the hair (left) to the fringe (right), v up it (t = 0 the top row), the picture's
// height used twice through the repeat wrap (the tail below the nape shows it again). Fine
// strands of light golden auburn falling along v, nearly even along v (the projection
// ignores x, so the back of the hair shows one u and a run of v), tiling in v so the repeat
// shows no seam.
#include <cmath>
#include <cstdint>

#include "content.h"

namespace {

constexpr int kSize = 256;

double Hash(int x)
{
    uint32_t h = uint32_t(x) * 2654435761u;
    h = (h ^ (h >> 15)) * 2246822519u;
    return ((h ^ (h >> 13)) & 0xFFFF) / 65536.0;
}

bool MakeFigureHair(const content::Context&, content::Members* out, std::string* error)
{
    datagen::RgbImage image(kSize, kSize);
    for (int row = 0; row < kSize; ++row) {
        const double v = (row + 0.5) / kSize;
        for (int col = 0; col < kSize; ++col) {
            const double u = (col + 0.5) / kSize;
            // Strands: many thin waves across u, each bending gently with v (one period in v,
            // so that the picture tiles up and down), lighter and darker by turns.
            double light = 0;
            for (int k = 0; k < 5; ++k) {
                const double freq = 40 + 23 * k;
                const double bend = 0.003 * std::sin(2 * M_PI * (v + Hash(k)));
                light += (0.5 + 0.5 * std::sin(2 * M_PI * (u + bend) * freq + 6.28 * Hash(k + 7))) / 5;
            }
            const double sheen = 0.5 + 0.5 * std::cos(2 * M_PI * (v - 0.3));
            const double l = 0.74 + 0.2 * light + 0.05 * sheen;
            uint8_t* p = image.At(col, row);
            const double rgb[3] = {1.0 * l, 0.74 * l, 0.45 * l};
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::lround(std::fmin(1.0, rgb[k]) * 255));
        }
    }
    return content::PutPicture(out, "cheveux.bmp", image, error);
}

}  // namespace

CONTENT_GENERATOR(MakeFigureHair, "cheveux.bmp");
