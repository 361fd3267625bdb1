// skin.bmp: the winged figure's skin and gown, laid on the figure by a front projection
// (s across the figure, t up it from the hem at the top row to the crown at the bottom).
// Warm, light skin on the head, neck and arms, with lips and brows; a pearl-white gown with soft vertical folds
// from the shoulders down. Bright: the figure is lit at about half strength.
#include <cmath>
#include <cstdint>

#include "content.h"

namespace {

constexpr int kSize = 512;
// The projection's extents: t runs from the hem (y -314.5937) to the crown (y 69.9743);
// s across x + 0.35 z, about -175 to 197.
constexpr double kYLow = -314.5937, kYHigh = 69.9743, kSLow = -175.0, kSHigh = 197.5;

double Smooth(double e0, double e1, double x)
{
    const double t = std::fmin(1.0, std::fmax(0.0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

// A small deterministic value noise in [0, 1).
double Hash(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

double Noise(double x, double y)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

bool MakeFigureSkin(const content::Context&, content::Members* out, std::string* error)
{
    datagen::RgbImage image(kSize, kSize);
    for (int row = 0; row < kSize; ++row) {
        const double t = (row + 0.5) / kSize;
        const double y = kYLow + (t - 0.0005) / 0.999 * (kYHigh - kYLow);
        for (int col = 0; col < kSize; ++col) {
            const double s = (col + 0.5) / kSize;
            const double x = kSLow + (s - 0.0005) / 0.9958 * (kSHigh - kSLow);
            // Skin: a warm peach, rosier toward the face, a little shading that breathes.
            const double grain = Noise(x * 0.35, y * 0.35) * 0.5 + Noise(x * 1.1, y * 1.1) * 0.5;
            double skin[3] = {1.0, 0.84, 0.72};
            const double blush = Smooth(38, 46, y) * (1 - Smooth(50, 58, y)) * (1 - Smooth(4, 14, std::fabs(std::fabs(x) - 9)));
            skin[1] -= 0.06 * blush;
            skin[2] -= 0.05 * blush;
            for (double& c : skin)
                c *= 0.95 + 0.05 * grain;
            // The face's few marks, soft: rose lips and light brows over the eyes (the back of
            // the head, which shares them, lies under the hair).
            const double lips = std::exp(-std::pow(x / 3.2, 2) - std::pow((y - 44.4) / 0.7, 2));
            const double brows = std::exp(-std::pow((std::fabs(x) - 7.6) / 3.0, 2) - std::pow((y - 54.6) / 0.45, 2));
            const double rose[3] = {0.93, 0.55, 0.55}, brow[3] = {0.72, 0.50, 0.32};
            for (int k = 0; k < 3; ++k)
                skin[k] = skin[k] * (1 - 0.8 * lips - 0.7 * brows) + rose[k] * 0.8 * lips + brow[k] * 0.7 * brows;
            // The gown: pearl white with folds running down, a faint blue in their shade,
            // below the shoulders and within the body's width; a gold hem and neckline.
            const double fold = 0.5 + 0.5 * std::sin(x * 0.42 + 1.3 * std::sin(y * 0.021) + 0.6 * Noise(x * 0.05, y * 0.02) * 6);
            double gown[3] = {0.97 - 0.08 * fold, 0.96 - 0.07 * fold, 0.99 - 0.03 * fold};
            const double halfWidth = y < -95 ? 200 : 37 - 0.09 * (y + 95);
            const double inGown = (1 - Smooth(17, 23, y)) * (1 - Smooth(halfWidth - 3, halfWidth + 1, std::fabs(x)));
            const double hem = Smooth(-314, -311, y) * (1 - Smooth(-309, -305, y));
            const double neckline = Smooth(14, 16, y) * (1 - Smooth(18.5, 20.5, y)) * (1 - Smooth(20, 24, std::fabs(x)));
            const double gold = std::fmax(hem, neckline * inGown);
            double rgb[3];
            for (int k = 0; k < 3; ++k) {
                const double g = gown[k] * (1 - gold) + (k == 0 ? 1.0 : k == 1 ? 0.86 : 0.52) * gold;
                rgb[k] = skin[k] * (1 - inGown) + g * inGown;
            }
            uint8_t* p = image.At(col, row);
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::lround(std::fmin(1.0, std::fmax(0.0, rgb[k])) * 255));
        }
    }
    return content::PutPicture(out, "skin.bmp", image, error);
}

}  // namespace

CONTENT_GENERATOR(MakeFigureSkin, "skin.bmp");
