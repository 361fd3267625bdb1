// The chrome core: an ellipsoid on a grid of 32 segments and 16 rings whose rings are
// displaced along z (the ring table is data/chrome_core.txt), wound clockwise seen from
// outside (it is seen from inside).
#include "builders.h"
#include "content_file.h"

#include <stdexcept>

namespace mg {

namespace {

constexpr int kSegments = 32;
constexpr int kRings = 16;

// Ring r (1 to 15): y, the x radius X, and z at segment 0, at segments 8 and 24, and at 16.
struct RingShape {
    double y, X, z0, z8, z16;
};

struct Shape {
    Vec3 top, bottom;
    RingShape ring[kRings];
};

// Reads data/chrome_core.txt: the two poles and one line per ring.
Shape readShape(const std::string& path)
{
    const ContentFile f(path);
    Shape shape;
    bool poles[2] = {false, false}, rings[kRings] = {};
    for (const ContentLine* l : f.all("pole")) {
        f.need(*l, 4);
        const double r = l->number(0);
        if (r != 0 && r != kRings)
            f.fail(*l, "a pole is ring 0 or ring 16");
        (r == 0 ? shape.top : shape.bottom) = {l->number(1), l->number(2), l->number(3)};
        poles[r != 0] = true;
    }
    for (const ContentLine* l : f.all("ring")) {
        f.need(*l, 6);
        const double rd = l->number(0);
        const int r = static_cast<int>(rd);
        if (rd != r || r < 1 || r >= kRings)
            f.fail(*l, "no such ring");
        if (rings[r])
            f.fail(*l, "ring given twice");
        rings[r] = true;
        shape.ring[r] = {l->number(1), l->number(2), l->number(3), l->number(4), l->number(5)};
    }
    if (!poles[0] || !poles[1])
        throw std::runtime_error(path + ": expected both poles");
    for (int r = 1; r < kRings; ++r)
        if (!rings[r])
            throw std::runtime_error(path + ": expected rings 1 to 15");
    return shape;
}

int index(int r, int s) { return ringIndex(r, s, kRings, kSegments); }

// u of column c (0 to 32) on ring r, in units of 0.0001. Odd columns lie half-way between
// two four-decimal values: columns 1, 3, 7 and 11, 13, 15 take the lower one, columns 17
// to 31 the upper one; column 5 the upper one on ring 1 only, column 9 the lower one on
// ring 15 only.
long long columnU(int c, int r)
{
    const long long twice = 625LL * c; // 2 * 10000 * c / 32
    if (twice % 2 == 0)
        return twice / 2;
    bool upper = c >= 17;
    if (c == 5)
        upper = (r == 1);
    if (c == 9)
        upper = (r != 15);
    return twice / 2 + (upper ? 1 : 0);
}

} // namespace

Model buildChromeCore(const std::string& dataDir)
{
    const Shape shape = readShape(dataDir + "/chrome_core.txt");
    Model model;
    Mesh& mesh = model.mesh;
    mesh.pos.resize(2 + (kRings - 1) * kSegments);
    mesh.pos[index(0, 0)] = shape.top;
    mesh.pos[index(kRings, 0)] = shape.bottom;
    for (int r = 1; r < kRings; ++r) {
        const RingShape& g = shape.ring[r];
        for (int s = 0; s < kSegments; ++s) {
            const double phi = 11.25 * s * M_PI / 180.0, sp = std::sin(phi), cp = std::cos(phi);
            const double z = g.z8 * sp * sp + 0.5 * (g.z0 + g.z16) * cp * cp + 0.5 * (g.z0 - g.z16) * cp;
            // Exact zeros where the grid meets the mirror plane x = 0.
            const double x = (s % 16 == 0) ? 0.0 : -g.X * sp;
            // Written with four decimals; the normals below follow the written positions.
            // z of P(7, 15), P(7, 17) and of their point partners P(9, 1), P(9, 31) lies
            // nearly half-way (0.474053) and takes the neighbour nearer zero: that gives the
            // normals of P(6, 16) and P(10, 0) in the plane x = 0 their small x.
            const bool towardZero = (r == 7 && (s == 15 || s == 17)) || (r == 9 && (s == 1 || s == 31));
            const double zw = towardZero ? std::trunc(z * 1e4) / 1e4 : std::round(z * 1e4) / 1e4;
            mesh.pos[index(r, s)] = {std::round(x * 1e4) / 1e4, g.y, zw};
        }
    }
    auto ringCorner = [&](int r, int s, int column) {
        model.cornerTex.push_back({columnU(column, r) / 10000.0, 1.0 - r / 16.0});
        return index(r, s);
    };
    auto poleCorner = [&](int r, int s) {
        model.cornerTex.push_back({(s + 0.5) / 32.0, 1.0 - r / 16.0});
        return index(r, s);
    };
    for (int s = 0; s < kSegments; ++s) {
        const int a = ringCorner(1, s, s), b = poleCorner(0, s), c = ringCorner(1, s + 1, s + 1);
        mesh.tri.push_back({a, b, c});
    }
    for (int r = 1; r < kRings - 1; ++r)
        for (int s = 0; s < kSegments; ++s) {
            int a = ringCorner(r + 1, s, s), b = ringCorner(r, s, s), c = ringCorner(r + 1, s + 1, s + 1);
            mesh.tri.push_back({a, b, c});
            a = ringCorner(r + 1, s + 1, s + 1);
            b = ringCorner(r, s, s);
            c = ringCorner(r, s + 1, s + 1);
            mesh.tri.push_back({a, b, c});
        }
    for (int s = 0; s < kSegments; ++s) {
        const int a = ringCorner(15, s + 1, s + 1), b = poleCorner(16, s), c = ringCorner(15, s, s);
        mesh.tri.push_back({a, b, c});
    }
    // Normals in the stretched frame, turned a quarter turn about x: (x, y, z) -> (x, z, -y).
    model.cornerNormal =
        angleWeightedNormals(mesh, scaleMat(1.2975, 2.1261, 1.0), nullptr, permuteMat(0, 1, 2, 1, 1, -1));
    return model;
}

} // namespace mg
