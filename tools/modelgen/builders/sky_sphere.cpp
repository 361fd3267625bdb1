// The sky sphere: a 12-segment sphere of six bands, tilted 2.5 degrees about x, wound
// to be seen from its centre.
#include "builders.h"

namespace mg {

namespace {

constexpr int kSegments = 12;
constexpr int kRings = 6; // ring 0 and ring 6 are the poles
const Vec3 kCentre{-0.5465, -5.5775, 0};
constexpr double kRadius = 1060.0335;
constexpr double kTiltDeg = 2.5;

double rad(double deg) { return deg * M_PI / 180.0; }

Vec3 direction(double thetaDeg, double phiDeg)
{
    const double t = rad(thetaDeg), p = rad(phiDeg);
    return {-std::sin(t) * std::sin(p), std::cos(t), -std::sin(t) * std::cos(p)};
}

// Position index of ring r, segment k (the seam copy k = 12 is segment 0).
int index(int r, int s) { return ringIndex(r, s, kRings, kSegments); }

} // namespace

Model buildSkySphere(const std::string&)
{
    // Untilted unit directions first: the normals are taken on the untilted sphere.
    Mesh unit;
    unit.pos.resize(2 + (kRings - 1) * kSegments);
    for (int r = 0; r <= kRings; ++r)
        for (int k = 0; k < kSegments; ++k)
            unit.pos[index(r, k)] = direction(30.0 * r, 30.0 * k);

    Model model;
    std::vector<Vec2>& tex = model.cornerTex;
    auto corner = [&](std::vector<Tri>& tris, int r, int k, double u, double v) {
        tris.back()[tex.size() % 3] = index(r, k);
        tex.push_back({u, v});
    };
    auto triangle = [&](std::vector<Tri>& tris) { tris.push_back({0, 0, 0}); };
    auto ringTex = [](int r, int k) { return Vec2{k / 12.0, 1.0 - r / 6.0}; };
    std::vector<Tri>& tris = unit.tri;
    for (int k = 0; k < kSegments; ++k) {
        triangle(tris);
        corner(tris, 1, k, ringTex(1, k).u, ringTex(1, k).v);
        corner(tris, 0, k, (k + 0.5) / 12.0, 1.0);
        corner(tris, 1, k + 1, ringTex(1, k + 1).u, ringTex(1, k + 1).v);
    }
    for (int b = 1; b <= 4; ++b)
        for (int k = 0; k < kSegments; ++k) {
            const int quad[2][3][2] = {{{b + 1, k}, {b, k}, {b + 1, k + 1}}, {{b + 1, k + 1}, {b, k}, {b, k + 1}}};
            for (const auto& t : quad) {
                triangle(tris);
                for (const auto& c : t)
                    corner(tris, c[0], c[1], ringTex(c[0], c[1]).u, ringTex(c[0], c[1]).v);
            }
        }
    for (int k = 0; k < kSegments; ++k) {
        triangle(tris);
        corner(tris, 5, k + 1, ringTex(5, k + 1).u, ringTex(5, k + 1).v);
        corner(tris, 6, k, (k + 0.5) / 12.0, 0.0);
        corner(tris, 5, k, ringTex(5, k).u, ringTex(5, k).v);
    }

    model.cornerNormal = angleWeightedNormals(unit);
    const Mat3 tilt = rotXDeg(kTiltDeg);
    model.mesh.tri = unit.tri;
    model.mesh.pos.reserve(unit.pos.size());
    for (const Vec3& d : unit.pos)
        model.mesh.pos.push_back(kCentre + tilt(d) * kRadius);
    return model;
}

} // namespace mg
