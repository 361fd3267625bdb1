/*
 * Lists the garment cage's faces as lattice points and derives from them the grid point of every
 * emitted row, the figures of one cage section and how far an end section reaches. garmentRowGrid
 * walks garmentCageFaces and expands each quad into 24 rows of one subdivision step.
 * garmentSection and garmentEndReach read cage positions through the file-local at, which needs
 * the cage in garmentCageIndex order.
 */
#include "garment_cage.h"

namespace mg {

// The 78 cage faces in emission order, each counter-clockwise seen from outside.
std::vector<std::array<GarmentCagePoint, 4>> garmentCageFaces()
{
    std::vector<std::array<GarmentCagePoint, 4>> f;
    // The order goes strip by strip across j: caps and sides of j = 0..1 with the j = 3 and j = 0
    // sides, then j = 1..2, then j = 2..3, whose i = 0 and i = 1 sides interleave; its i = 1 face
    // at k = 8 comes last, after the k = 9 cap.
    f.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    f.push_back({{{1, 1, 9}, {1, 0, 9}, {0, 0, 9}, {0, 1, 9}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 1, k}, {1, 0, k}, {1, 0, k + 1}, {1, 1, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 3, k}, {1, 3, k}, {1, 3, k + 1}, {0, 3, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 0, k}, {0, 1, k}, {0, 1, k + 1}, {0, 0, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 0, k}, {0, 0, k}, {0, 0, k + 1}, {1, 0, k + 1}}});
    f.push_back({{{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}});
    f.push_back({{{1, 1, 9}, {0, 1, 9}, {0, 2, 9}, {1, 2, 9}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 1, k}, {1, 1, k + 1}, {1, 2, k + 1}, {1, 2, k}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 1, k + 1}, {0, 1, k}, {0, 2, k}, {0, 2, k + 1}}});
    f.push_back({{{0, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}}});
    for (int k = 0; k < 9; ++k) {
        f.push_back({{{0, 2, k + 1}, {0, 2, k}, {0, 3, k}, {0, 3, k + 1}}});
        if (k < 8)
            f.push_back({{{1, 2, k}, {1, 2, k + 1}, {1, 3, k + 1}, {1, 3, k}}});
    }
    f.push_back({{{1, 2, 9}, {0, 2, 9}, {0, 3, 9}, {1, 3, 9}}});
    f.push_back({{{1, 2, 8}, {1, 2, 9}, {1, 3, 9}, {1, 3, 8}}});
    return f;
}

}  // namespace mg

namespace mg {

namespace {
Vec3 at(const std::vector<Vec3>& cage, int i, int j, int k) { return cage[garmentCageIndex({i, j, k})]; }
} // namespace

std::vector<std::array<int, 3>> garmentRowGrid()
{
    std::vector<std::array<int, 3>> rows;
    for (const auto& f : garmentCageFaces()) {
        std::array<int, 3> c[4], e[4], F{};
        for (int n = 0; n < 4; ++n)
            for (int a = 0; a < 3; ++a) {
                // Doubled coordinates keep edge and face points integral: the face point is half
                // the four corners' sum, which is even here because each axis holds one value four
                // times or two values twice each.
                c[n][a] = 2 * f[n][a];
                e[n][a] = f[n][a] + f[(n + 1) % 4][a];
                F[a] += f[n][a];
            }
        for (int& v : F)
            v /= 2;
        // Around corner n the rows form two triangles, (corner, next edge point, face point) and
        // (face point, previous edge point, corner), so 4 × 6 = 24 rows per face.
        for (int n = 0; n < 4; ++n)
            rows.insert(rows.end(), {c[n], e[n], F, F, e[(n + 3) % 4], c[n]});
    }
    return rows;
}

GarmentSectionFigures garmentSection(const std::vector<Vec3>& cage, int k)
{
    GarmentSectionFigures s{};
    for (int j = 0; j < 4; ++j) {
        const Vec3 d = at(cage, 1, j, k) - at(cage, 0, j, k);
        s.height[j] = length(d);
        s.down[j] = normalized(d);
        for (int i = 0; i < 2; ++i)
            s.centre = s.centre + at(cage, i, j, k) * 0.125;
    }
    for (int i = 0; i < 2; ++i) {
        s.width[i] = length(at(cage, i, 3, k) - at(cage, i, 0, k));
        s.gap[i] = length(at(cage, i, 2, k) - at(cage, i, 1, k));
    }
    return s;
}

GarmentEndReach garmentEndReach(const std::vector<Vec3>& cage, bool freeEnd)
{
    // k is the end section and n its neighbour; out points from the neighbour's outer-point mean
    // to the end's, so positive reaches lie beyond the end along the band.
    const int k = freeEnd ? 0 : 9, n = freeEnd ? 1 : 8;
    auto mean = [&](int kk, std::initializer_list<int> is, std::initializer_list<int> js) {
        Vec3 m;
        for (int i : is)
            for (int j : js)
                m = m + at(cage, i, j, kk) * (1.0 / (is.size() * js.size()));
        return m;
    };
    const Vec3 out = normalized(mean(k, {0, 1}, {0, 3}) - mean(n, {0, 1}, {0, 3}));
    GarmentEndReach r{};
    for (int i = 0; i < 2; ++i)
        r.middle[i] = dot(mean(k, {i}, {1, 2}) - mean(k, {i}, {0, 3}), out);
    r.upper = dot(mean(k, {0}, {0, 1, 2, 3}) - mean(k, {1}, {0, 1, 2, 3}), out);
    return r;
}

} // namespace mg
