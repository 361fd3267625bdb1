#include "array_mesh_check.h"

#include "../emit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace mg {

double storedValue(double v)
{
    return static_cast<double>(std::strtof(literal(quantize(v)).c_str(), nullptr));
}

namespace {

constexpr double kSlack = 1e-6; // a stored float against its decimal, |v| < 100

std::string fmt(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

struct Facts {
    std::string name;
    std::vector<std::string> failures;
    void expect(bool ok, const std::string& what)
    {
        if (!ok)
            failures.push_back(name + " " + what);
    }
    void count(long long actual, long long expected, const std::string& what)
    {
        if (actual != expected)
            failures.push_back(name + " " + what + ": " + std::to_string(actual) + " instead of " + std::to_string(expected));
    }
    void near(double actual, double expected, double tol, const std::string& what)
    {
        if (!(std::fabs(actual - expected) <= tol))
            failures.push_back(name + " " + what + ": " + fmt(actual) + " instead of " + fmt(expected) +
                               " (tolerance " + fmt(tol) + ")");
    }
};

Vec3 at3(const std::vector<double>& t, int v) { return {t[3 * v], t[3 * v + 1], t[3 * v + 2]}; }
Vec2 at2(const std::vector<double>& t, int v) { return {t[2 * v], t[2 * v + 1]}; }

// Values that are not the float of a four-decimal number.
int notStored(const std::vector<double>& table)
{
    int bad = 0;
    for (double v : table)
        bad += !(storedValue(v) == v) || (v == 0 && std::signbit(v));
    return bad;
}

Mesh meshOf(const std::vector<double>& positions, const std::vector<unsigned>& indices)
{
    Mesh m;
    for (std::size_t v = 0; v + 2 < positions.size(); v += 3)
        m.pos.push_back({positions[v], positions[v + 1], positions[v + 2]});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        m.tri.push_back({int(indices[i]), int(indices[i + 1]), int(indices[i + 2])});
    return m;
}

// Index i of the mesh's triangle list holds vertices below n.
bool indicesInRange(const std::vector<unsigned>& indices, std::size_t n)
{
    return std::all_of(indices.begin(), indices.end(), [&](unsigned i) { return i < n; });
}

// Triangles not counter-clockwise seen from outside (the closed surface's winding).
std::vector<int> notFacingOut(const Mesh& m)
{
    std::vector<int> out;
    for (std::size_t t = 0; t < m.tri.size(); ++t)
        if (!facesOut(m, m.tri[t]))
            out.push_back(int(t));
    return out;
}

std::string listed(const std::vector<int>& v, std::size_t most = 8)
{
    std::string s;
    for (std::size_t i = 0; i < v.size() && i < most; ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    if (v.size() > most)
        s += ", ...";
    return s;
}

// ---------------------------------------------------------------------------------------
// Wave sphere

constexpr int kWaveVertices = 762, kWaveIndices = 4560;

int waveVertex(int r, int j) { return ringIndex(r, ((j % 40) + 40) % 40, 20, 40); }

std::vector<unsigned> waveIndexRule()
{
    std::vector<unsigned> idx;
    auto tri = [&](int a, int b, int c) { idx.insert(idx.end(), {unsigned(a), unsigned(b), unsigned(c)}); };
    for (int j = 0; j < 40; ++j)
        tri(0, waveVertex(1, j), waveVertex(1, j + 1));
    for (int r = 1; r <= 18; ++r)
        for (int j = 0; j < 40; ++j) {
            tri(waveVertex(r, j), waveVertex(r + 1, j), waveVertex(r + 1, j + 1));
            tri(waveVertex(r, j), waveVertex(r + 1, j + 1), waveVertex(r, j + 1));
        }
    for (int j = 0; j < 40; ++j)
        tri(761, waveVertex(19, j + 1), waveVertex(19, j));
    return idx;
}

struct WaveAngles {
    int ring, segment;
};
WaveAngles waveAngles(int v)
{
    if (v == 0)
        return {0, 0};
    if (v == kWaveVertices - 1)
        return {20, 0};
    return {1 + (v - 1) / 40, (v - 1) % 40};
}

double rad(double deg) { return deg * M_PI / 180.0; }

} // namespace

std::vector<std::string> checkWaveSphere(const ArrayMesh& w)
{
    Facts f{"wave sphere", {}};
    f.count(long(w.indices.size()), kWaveIndices, "indices");
    f.count(long(w.positions.size()), 3 * kWaveVertices, "base position values");
    f.count(long(w.normals.size()), 3 * kWaveVertices, "normal values");
    f.count(long(w.texcoords.size()), 2 * kWaveVertices, "texture coordinate values");
    f.expect(w.shapeB.empty(), "has a second shape");
    if (!f.failures.empty() || !indicesInRange(w.indices, kWaveVertices)) {
        f.expect(false, "tables cannot be read further");
        return f.failures;
    }
    f.count(notStored(w.positions), 0, "base values that are not four-decimal floats");
    f.count(notStored(w.normals), 0, "normal values that are not four-decimal floats");
    f.count(notStored(w.texcoords), 0, "texture values that are not four-decimal floats");

    // Index order: top cap, bands, bottom cap.
    {
        const std::vector<unsigned> rule = waveIndexRule();
        int off = 0, first = -1;
        for (std::size_t i = 0; i < rule.size(); ++i)
            if (rule[i] != w.indices[i]) {
                ++off;
                if (first < 0)
                    first = int(i);
            }
        f.count(off, 0, "indices out of the cap-band-cap order (first at " + std::to_string(first) + ")");
    }

    // Every table against its rule, to one unit of the fourth decimal.
    const double tol = 0.0001 + kSlack;
    int posOff = 0, texOff = 0, normalOff = 0, sideOff = 0;
    Mesh unit;
    unit.pos.resize(kWaveVertices);
    for (int v = 0; v < kWaveVertices; ++v) {
        const WaveAngles a = waveAngles(v);
        const double th = rad(9.0 * a.ring), ph = rad(9.0 * a.segment);
        const Vec3 p{-0.00507 - 28.61285 * std::sin(th) * std::sin(ph), 28.61285 * std::cos(th),
                     -0.56713 - 23.77479 * std::sin(th) * std::cos(ph)};
        const Vec3 d = at3(w.positions, v) - p;
        posOff += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > tol;
        const Vec2 t = at2(w.texcoords, v);
        texOff += std::fabs(t.u - (1.5 - 0.075 * a.ring * std::cos(ph))) > tol ||
                  std::fabs(t.v - (1.5 - 0.075 * a.ring * std::sin(ph))) > tol;
        unit.pos[v] = {-std::sin(th) * std::sin(ph), std::cos(th), -std::sin(th) * std::cos(ph)};
        // Segments 0, 10, 20 and 30 of a ring lie on the -z, -x, +z and +x sides of the axis.
        if (a.ring > 0 && a.ring < 20 && a.segment % 10 == 0) {
            const Vec3 q = at3(w.positions, v);
            const double side[4] = {-(q.z + 0.5671), -(q.x + 0.0051), q.z + 0.5671, q.x + 0.0051};
            sideOff += !(side[a.segment / 10] > 1);
        }
    }
    f.count(posOff, 0, "base positions off the ellipsoid rule");
    f.count(texOff, 0, "texture coordinates off the polar projection");
    f.count(sideOff, 0, "ring vertices 0, 10, 20, 30 off the -z, -x, +z, +x sides");
    unit.tri = meshOf(w.positions, w.indices).tri;
    const std::vector<Vec3> corner = angleWeightedNormals(unit);
    std::vector<Vec3> ruleNormal(kWaveVertices);
    for (std::size_t k = 0; k < corner.size(); ++k)
        ruleNormal[unit.tri[k / 3][k % 3]] = corner[k];
    for (int v = 0; v < kWaveVertices; ++v) {
        const Vec3 d = at3(w.normals, v) - ruleNormal[v];
        normalOff += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > tol;
    }
    f.count(normalOff, 0, "normals off the angle-weighted normals of the unsquashed sphere");

    // The normals lean toward the equator: 0.21 to 0.23 degrees on the rings next to the
    // poles, about 0.037 on rings 9 and 11, none on the equator; the poles point along y.
    {
        auto lean = [&](int r) {
            double worst = 0;
            for (int j = 0; j < 40; ++j) {
                const int v = waveVertex(r, j);
                const Vec3 n = at3(w.normals, v), radial = unit.pos[v];
                // Positive when the normal lies nearer the equator than the radial direction.
                const double s = std::fabs(n.y) < std::fabs(radial.y) ? 1 : -1;
                worst = std::max(worst, s * angleDeg(n, radial));
            }
            return worst;
        };
        for (int r : {1, 2, 18, 19}) {
            const double l = lean(r);
            f.expect(l > 0.2 && l < 0.235, "normals of ring " + std::to_string(r) + " lean " + fmt(l) +
                                               " degrees toward the equator, not about 0.213");
        }
        // The four-decimal rounding of a unit normal turns it by up to about 0.004 degrees.
        for (int r : {9, 11})
            f.near(lean(r), 0.037, 0.005, "normal lean on ring " + std::to_string(r) + " in degrees");
        f.near(lean(10), 0, 0.005, "normal lean on the equator in degrees");
        f.expect(at3(w.normals, 0).x == 0 && at3(w.normals, 0).y == 1 && at3(w.normals, 0).z == 0,
                 "top pole normal is not (0, 1, 0)");
        f.expect(at3(w.normals, 761).x == 0 && at3(w.normals, 761).y == -1 && at3(w.normals, 761).z == 0,
                 "bottom pole normal is not (0, -1, 0)");
    }

    // Telling rows, exact.
    struct Tell {
        int v;
        Vec3 p, n;
        Vec2 t;
    };
    const Tell tell[] = {
        {0, {-0.0051, 28.6129, -0.5671}, {0, 1, 0}, {1.5, 1.5}},
        {1, {-0.0051, 28.2606, -4.2863}, {0, 0.9871, -0.1603}, {1.425, 1.5}},
        {2, {-0.7053, 28.2606, -4.2405}, {-0.0251, 0.9871, -0.1583}, {1.4259, 1.4883}},
        {11, {}, {}, {1.5, 1.425}},
        {371, {-28.6179, 0, -0.5671}, {-1, 0, 0}, {1.5, 0.75}},
        {381, {-0.0051, 0, 23.2077}, {0, 0, 1}, {2.25, 1.5}},
        {761, {-0.0051, -28.6129, -0.5671}, {0, -1, 0}, {0, 1.5}},
    };
    for (const Tell& t : tell) {
        const std::string w0 = "vertex " + std::to_string(t.v);
        const bool texOnly = t.v == 11;
        for (int c = 0; c < 3 && !texOnly; ++c) {
            const double pv[3] = {t.p.x, t.p.y, t.p.z}, nv[3] = {t.n.x, t.n.y, t.n.z};
            f.expect(w.positions[3 * t.v + c] == storedValue(pv[c]), w0 + " position " + "xyz"[c] + " is " +
                                                                         fmt(w.positions[3 * t.v + c]) + ", not " + fmt(pv[c]));
            f.expect(w.normals[3 * t.v + c] == storedValue(nv[c]), w0 + " normal " + "xyz"[c] + " is " +
                                                                       fmt(w.normals[3 * t.v + c]) + ", not " + fmt(nv[c]));
        }
        f.expect(w.texcoords[2 * t.v] == storedValue(t.t.u) && w.texcoords[2 * t.v + 1] == storedValue(t.t.v),
                 w0 + " texture coordinate is not (" + fmt(t.t.u) + ", " + fmt(t.t.v) + ")");
    }

    // Bounds of the positions and the texture coordinates.
    {
        double lo[5] = {1e300, 1e300, 1e300, 1e300, 1e300}, hi[5] = {-1e300, -1e300, -1e300, -1e300, -1e300};
        for (int v = 0; v < kWaveVertices; ++v) {
            const double x[5] = {w.positions[3 * v], w.positions[3 * v + 1], w.positions[3 * v + 2],
                                 w.texcoords[2 * v], w.texcoords[2 * v + 1]};
            for (int i = 0; i < 5; ++i) {
                lo[i] = std::min(lo[i], x[i]);
                hi[i] = std::max(hi[i], x[i]);
            }
        }
        const double want[5][2] = {{-28.6179, 28.6078}, {-28.6129, 28.6129}, {-24.3419, 23.2077}, {0, 2.925}, {0.075, 2.925}};
        const char* axis[5] = {"x", "y", "z", "u", "v"};
        for (int i = 0; i < 5; ++i) {
            f.near(lo[i], want[i][0], kSlack, std::string("smallest ") + axis[i]);
            f.near(hi[i], want[i][1], kSlack, std::string("largest ") + axis[i]);
        }
    }

    // One closed surface of 762 distinct points, every triangle counter-clockwise seen
    // from outside.
    {
        const Mesh m = meshOf(w.positions, w.indices);
        std::set<std::tuple<double, double, double>> distinct;
        for (const Vec3& p : m.pos)
            distinct.insert({p.x, p.y, p.z});
        f.count(long(distinct.size()), kWaveVertices, "distinct positions (a seam vertex repeated)");
        const std::vector<Edge> es = edges(m);
        int notPaired = 0;
        for (const Edge& e : es)
            notPaired += !(e.forward == 1 && e.backward == 1);
        f.count(notPaired, 0, "edges not shared by two triangles running opposite ways");
        f.count(long(m.pos.size()) - long(es.size()) + long(m.tri.size()), 2, "Euler number V - E + F");
        const std::vector<int> in = notFacingOut(m);
        f.count(long(in.size()), 0, "triangles not counter-clockwise seen from outside (" + listed(in) + ")");
    }
    return f.failures;
}

// ---------------------------------------------------------------------------------------
// Morph object

namespace {

constexpr int kMorphVertices = 146, kMorphIndices = 669;

struct MorphBar {
    double xPlus, xMinus, yc, zc, r;
};
// The stated bars: [bar][shape].
const MorphBar kBars[2][2] = {{{5.4565, -5.1164, -9.9451, 0.0018, 4.4882}, {4.6626, -5.2392, -2.874, -0.2456, 2.2265}},
                              {{5.4565, -5.1164, 10.2171, 0.0018, 4.4882}, {4.6626, -5.2392, 3.039, -0.2456, 2.2265}}};

// The rim vertices by the layout: bar (0, 1), side (0 = +x rim, 1 = -x rim), angle.
struct RimAt {
    int v, bar, side;
    double angle;
};
std::vector<RimAt> layoutRims()
{
    std::vector<RimAt> r = {{16, 0, 0, 0}, {17, 0, 0, 20}, {18, 0, 1, 20}, {19, 0, 1, 0}};
    for (int k = 0; k <= 10; ++k) {
        r.push_back({20 + 2 * k, 0, 0, 40.0 + 20 * k});
        r.push_back({21 + 2 * k, 0, 1, 40.0 + 20 * k});
    }
    for (int k = 0; k <= 4; ++k) {
        r.push_back({43 + 2 * k, 0, 0, 260.0 + 20 * k});
        r.push_back({44 + 2 * k, 0, 1, 260.0 + 20 * k});
    }
    for (int j = 0; j < 9; ++j) {
        r.push_back({86 + 2 * j, 1, 0, 20.0 + 40 * j});
        r.push_back({87 + 2 * j, 1, 0, 40.0 * j});
    }
    for (int j = 0; j < 18; ++j)
        r.push_back({104 + j, 1, 1, 20.0 * j});
    return r;
}

// Angle of a point around a bar's axis, 0 at +z, 90 at -y, in [0, 360).
double rimAngle(const MorphBar& b, Vec3 p, double* radius)
{
    const double dy = p.y - b.yc, dz = p.z - b.zc;
    if (radius)
        *radius = std::sqrt(dy * dy + dz * dz);
    double a = std::atan2(-dy, dz) * 180.0 / M_PI;
    return a < 0 ? a + 360 : a;
}

bool triUses(const Tri& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

} // namespace

std::vector<std::string> checkMorph(const ArrayMesh& m)
{
    Facts f{"morph", {}};
    f.count(long(m.indices.size()), kMorphIndices, "indices");
    f.count(long(m.positions.size()), 3 * kMorphVertices, "shape A values");
    f.count(long(m.shapeB.size()), 3 * kMorphVertices, "shape B values");
    f.count(long(m.normals.size()), 3 * kMorphVertices, "normal values");
    f.count(long(m.texcoords.size()), 2 * kMorphVertices, "texture coordinate values");
    if (!f.failures.empty() || !indicesInRange(m.indices, kMorphVertices)) {
        f.expect(false, "tables cannot be read further");
        return f.failures;
    }
    f.count(notStored(m.positions), 0, "shape A values that are not four-decimal floats");
    f.count(notStored(m.shapeB), 0, "shape B values that are not four-decimal floats");
    f.count(notStored(m.normals), 0, "normal values that are not four-decimal floats");
    f.count(notStored(m.texcoords), 0, "texture values that are not four-decimal floats");

    const std::vector<double>* shape[2] = {&m.positions, &m.shapeB};
    const char* shapeName[2] = {"A", "B"};
    const Mesh meshA = meshOf(m.positions, m.indices), meshB = meshOf(m.shapeB, m.indices);
    const std::vector<Tri>& tris = meshA.tri;
    auto eq = [](double a, double decimal) { return a == storedValue(decimal); };

    // Every vertex used; the list's head.
    {
        std::vector<char> used(kMorphVertices, 0);
        for (unsigned i : m.indices)
            used[i] = 1;
        f.count(std::count(used.begin(), used.end(), 0), 0, "vertices no triangle uses");
        const unsigned head[12] = {145, 143, 142, 142, 144, 145, 5, 4, 0, 0, 1, 5};
        f.expect(std::equal(head, head + 12, m.indices.begin()), "index list does not begin 145, 143, 142, 142, 144, 145, 5, 4, 0, 0, 1, 5");
    }

    // Bounding boxes.
    {
        const double want[2][3][2] = {{{-14.9545, 15.2945}, {-29.9942, 30.0176}, {-9.7169, 10.2051}},
                                      {{-43.5339, 41.6457}, {-13.8602, 13.4195}, {-12.9289, 12.8648}}};
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 3; ++a) {
                double lo = 1e300, hi = -1e300;
                for (int v = 0; v < kMorphVertices; ++v) {
                    lo = std::min(lo, (*shape[s])[3 * v + a]);
                    hi = std::max(hi, (*shape[s])[3 * v + a]);
                }
                const std::string w = std::string("shape ") + shapeName[s] + " bounding box " + "xyz"[a];
                f.near(lo, storedValue(want[s][a][0]), 0, w + " low");
                f.near(hi, storedValue(want[s][a][1]), 0, w + " high");
            }
    }

    // Blocks: corner 4 L + 2 Y + Z at the face levels of the two blocks.
    {
        const double level[2][4] = {{15.2945, 5.4565, -5.1164, -14.9544}, {19.5302, 9.6922, -10.2687, -20.1067}};
        const double y[2][2] = {{-29.9942, 30.0176}, {-13.8602, 13.4195}};
        const double z[2][2] = {{-9.7169, 10.2051}, {-12.9289, 12.8648}};
        int off = 0;
        for (int s = 0; s < 2; ++s)
            for (int v = 0; v < 16; ++v) {
                const Vec3 p = at3(*shape[s], v);
                const double x = (s == 0 && v == 15) ? -14.9545 : level[s][v / 4];
                off += !(eq(p.x, x) && eq(p.y, y[s][(v / 2) % 2]) && eq(p.z, z[s][v % 2]));
            }
        f.count(off, 0, "block corners off their places (4 L + 2 Y + Z)");
    }

    // Bars: every rim vertex on its rim, by the rim rule, within a unit of the stated
    // constants' last place.
    const std::vector<RimAt> rims = layoutRims();
    {
        int off = 0;
        for (int s = 0; s < 2; ++s)
            for (const RimAt& r : rims) {
                const MorphBar& b = kBars[r.bar][s];
                const double a = r.angle * M_PI / 180.0;
                const Vec3 p = at3(*shape[s], r.v);
                off += !eq(p.x, r.side == 0 ? b.xPlus : b.xMinus) || std::fabs(p.y - (b.yc - b.r * std::sin(a))) > 0.0002 ||
                       std::fabs(p.z - (b.zc + b.r * std::cos(a))) > 0.0002;
            }
        f.count(off, 0, "rim vertices off the rim rule");
        // Vertex 42 on the +x rim of bar 1, on the edge from 220 to 240 degrees, at 220.57.
        for (int s = 0; s < 2; ++s) {
            const MorphBar& b = kBars[0][s];
            const Vec3 p = at3(*shape[s], 42), p0 = at3(*shape[s], 38), p1 = at3(*shape[s], 40);
            double radius = 0;
            const double angle = rimAngle(b, p, &radius);
            f.expect(eq(p.x, b.xPlus), std::string("vertex 42 is off the +x rim in shape ") + shapeName[s]);
            f.near(angle, 220.57, 0.005, std::string("vertex 42's angle in shape ") + shapeName[s]);
            const Vec3 e = normalized(p1 - p0);
            const Vec3 q = p - p0;
            f.near(length(q - e * dot(q, e)), 0, 0.0002, std::string("vertex 42's distance from the edge 220-240 in shape ") + shapeName[s]);
            f.expect(radius < b.r - 0.001, std::string("vertex 42 is not inside the circle in shape ") + shapeName[s]);
        }
        // Bar 2 as the inner faces use it: 16 on the +x rim (none at 220 and 260), 17 on the
        // -x rim (none at 220, the one near 260 at 259.77), each where the bar has its own.
        std::vector<double> angles[2];
        int missed = 0, bare = 0;
        for (int v = 53; v <= 85; ++v)
            for (int s = 0; s < 2; ++s) {
                const Vec3 p = at3(*shape[s], v);
                const int side = eq(p.x, kBars[1][s].xPlus) ? 0 : eq(p.x, kBars[1][s].xMinus) ? 1 : -1;
                double radius = 0;
                const double a = rimAngle(kBars[1][s], p, &radius);
                if (side < 0 || std::fabs(radius - kBars[1][s].r) > 0.0002) {
                    ++missed;
                    continue;
                }
                if (s == 0)
                    angles[side].push_back(a);
                bool own = false;
                for (const RimAt& r : rims)
                    if (r.bar == 1 && r.side == side && at3(*shape[s], r.v).y == p.y && at3(*shape[s], r.v).z == p.z)
                        own = true;
                bare += !own && std::fabs(a - 259.77) > 0.005;
            }
        f.count(missed, 0, "inner-face rim vertices of bar 2 off its rims");
        f.count(bare, 0, "inner-face rim vertices of bar 2 away from the bar's own");
        auto count = [&](int side, double a) {
            return std::count_if(angles[side].begin(), angles[side].end(), [&](double x) { return std::fabs(x - a) < 0.005; });
        };
        f.count(long(angles[0].size()), 16, "inner-face vertices on the +x rim of bar 2");
        f.count(long(angles[1].size()), 17, "inner-face vertices on the -x rim of bar 2");
        f.expect(count(0, 220) == 0 && count(0, 260) == 0 && count(1, 220) == 0 && count(1, 260) == 0 &&
                     count(1, 259.77) == 1,
                 "inner-face rims of bar 2 do not skip 220 and 260 (the -x one at 259.77)");
    }

    // Caps: three nested steps of four corners at the stated depths, shrinking toward the tip.
    {
        const double capX[2][2][3] = {{{14.5420, 14.6114, 14.6221}, {25.4434, 29.8334, 41.6457}},
                                      {{-14.0316, -14.1237, -14.1443}, {-24.7171, -28.8836, -43.5339}}};
        int off = 0, outside = 0;
        for (int side = 0; side < 2; ++side)
            for (int s = 0; s < 2; ++s)
                for (int step = 0; step < 3; ++step) {
                    const int base = (side == 0 ? 134 : 122) + 4 * step;
                    const Vec3 c[4] = {at3(*shape[s], base), at3(*shape[s], base + 1), at3(*shape[s], base + 2),
                                       at3(*shape[s], base + 3)};
                    for (const Vec3& p : c)
                        off += !eq(p.x, capX[side][s][step]);
                    // (low y, low z), (low y, high z), (high y, low z), (high y, high z)
                    off += !(c[0].y == c[1].y && c[2].y == c[3].y && c[0].z == c[2].z && c[1].z == c[3].z &&
                             c[0].y < c[2].y && c[0].z < c[1].z);
                    // inside the step before (or the block's outer face)
                    const int prev = step == 0 ? (side == 0 ? 0 : 12) : base - 4;
                    outside += !(c[0].y > at3(*shape[s], prev).y && c[3].y < at3(*shape[s], prev + 3).y &&
                                 c[0].z > at3(*shape[s], prev).z && c[3].z < at3(*shape[s], prev + 3).z);
                }
        f.count(off, 0, "cap corners off their steps");
        f.count(outside, 0, "cap steps not inside the step before");
        const double span[3][5] = {{134, -24.8008, 26.0032, -7.5475, 7.9683},
                                   {138, -18.1679, 19.8977, -2.5330, 2.4320},
                                   {142, -15.2789, 18.0472, -1.4219, 1.1470}};
        for (int k = 0; k < 3; ++k) {
            const int b = int(span[k][0]);
            f.expect(eq(m.positions[3 * b + 1], span[k][1]) && eq(m.positions[3 * (b + 3) + 1], span[k][2]) &&
                         eq(m.positions[3 * b + 2], span[k][3]) && eq(m.positions[3 * (b + 3) + 2], span[k][4]),
                     "+x cap step " + std::to_string(k + 1) + " of shape A off its span");
        }
        f.expect(eq(m.shapeB[3 * 142 + 1], -1.0062) && eq(m.shapeB[3 * 145 + 1], 1.2779) &&
                     eq(m.shapeB[3 * 142 + 2], -1.6894) && eq(m.shapeB[3 * 145 + 2], 0.8794),
                 "+x cap step 3 of shape B off its span");
    }

    // Triangle layout: which part each run of triangles draws.
    {
        auto inRange = [&](int t, int lo, int hi) {
            for (int v : tris[t])
                if (v < lo || v > hi)
                    return false;
            return true;
        };
        auto run = [&](int from, int to, const std::function<bool(int)>& ok, const std::string& what) {
            int bad = 0;
            for (int t = from; t <= to; ++t)
                bad += !ok(t);
            f.count(bad, 0, "triangles " + std::to_string(from) + "-" + std::to_string(to) + " not all " + what);
        };
        run(0, 1, [&](int t) { return inRange(t, 142, 145); }, "+x cap step 3");
        run(10, 11, [&](int t) { return inRange(t, 130, 133); }, "-x cap step 3");
        // Block faces: low y, high z, high y, low z, two triangles each.
        for (int side = 0; side < 2; ++side) {
            const int first = side == 0 ? 2 : 12, lo = side == 0 ? 0 : 8;
            const int axis[4] = {1, 2, 1, 2};
            const int bound[4] = {0, 1, 1, 0}; // Y or Z bit
            run(first, first + 7,
                [&](int t) {
                    if (!inRange(t, lo, lo + 7))
                        return false;
                    const int k = (t - first) / 2;
                    for (int v : tris[t])
                        if (((axis[k] == 1 ? v / 2 : v) & 1) != bound[k])
                            return false;
                    return true;
                },
                side == 0 ? "+x block faces at low y, high z, high y, low z" : "-x block faces at low y, high z, high y, low z");
        }
        auto onInner = [&](int t, double x) {
            for (int v : tris[t])
                if (!eq(m.positions[3 * v], x))
                    return false;
            return true;
        };
        run(20, 55, [&](int t) { return onInner(t, -5.1164); }, "on the -x block's inner face");
        run(170, 174, [&](int t) { return onInner(t, -5.1164); }, "on the -x block's inner face");
        run(129, 169, [&](int t) { return onInner(t, 5.4565); }, "on the +x block's inner face");
        // Bar facets: facet f spans the rim angles 20 f to 20 f + 20 on both rims.
        // A rim vertex at angle a borders facets a / 20 - 1 and a / 20; vertex 42 lies on facet 11.
        auto facetOf = [&](int t, int bar) {
            std::set<int> common;
            for (int c = 0; c < 3; ++c) {
                std::set<int> of;
                const int v = tris[t][c];
                if (v == 42 && bar == 0)
                    of = {11};
                for (const RimAt& r : rims)
                    if (r.v == v && r.bar == bar)
                        of = {int(r.angle / 20) % 18, (int(r.angle / 20) + 17) % 18};
                if (c == 0)
                    common = of;
                std::set<int> both;
                for (int x : of)
                    if (common.count(x))
                        both.insert(x);
                common = both;
            }
            return common.size() == 1 ? *common.begin() : -1;
        };
        auto facets = [&](int from, int to, int bar, int parity, const std::string& what) {
            std::set<int> seen;
            int bad = 0;
            for (int t = from; t <= to; ++t) {
                const int fc = facetOf(t, bar);
                bad += fc < 0 || fc % 2 != parity;
                seen.insert(fc);
            }
            f.count(bad, 0, "triangles " + std::to_string(from) + "-" + std::to_string(to) + " not all " + what);
            f.count(long(seen.size()), 9, "facets drawn by triangles " + std::to_string(from) + "-" + std::to_string(to));
        };
        facets(56, 73, 0, 0, "even facets of bar 1");
        facets(74, 91, 1, 0, "even facets of bar 2");
        facets(92, 110, 0, 1, "odd facets of bar 1");
        facets(111, 128, 1, 1, "odd facets of bar 2");
        {
            int with42 = 0;
            for (int t = 92; t <= 110; ++t)
                with42 += facetOf(t, 0) == 11;
            f.count(with42, 3, "triangles of bar 1's facet holding vertex 42");
        }
        for (int side = 0; side < 2; ++side) {
            const int first = side == 0 ? 199 : 175, outer = side == 0 ? 0 : 12, step = side == 0 ? 134 : 122;
            for (int ring = 0; ring < 3; ++ring) {
                const int lo = ring == 0 ? outer : step + 4 * (ring - 1), hi2 = step + 4 * ring;
                run(first + 8 * ring, first + 8 * ring + 7,
                    [&](int t) {
                        for (int v : tris[t])
                            if (!((v >= lo && v < lo + 4) || (v >= hi2 && v < hi2 + 4)))
                                return false;
                        return true;
                    },
                    std::string(side == 0 ? "+x" : "-x") + " cap ring " + std::to_string(ring + 1));
            }
        }
        // Quads split as (a, b, c), (c, d, a).
        int unsplit = 0;
        for (int t : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18})
            unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
        for (int t = 56; t < 92; t += 2)
            unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
        for (int t = 175; t < 223; t += 2)
            unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
        f.count(unsplit, 0, "faces of blocks, caps and even bar facets not split as (a, b, c), (c, d, a)");
        // Bar 1 shares its rim vertices with the inner faces; bar 2's own are its alone.
        int unshared = 0, strayed = 0;
        for (const RimAt& r : rims) {
            bool inner = false;
            for (int t : {20, 129, 170})
                for (int u = t; u < (t == 20 ? 56 : t == 129 ? 170 : 175); ++u)
                    inner |= triUses(tris[u], r.v);
            if (r.bar == 0)
                unshared += !inner;
            else
                strayed += inner;
        }
        f.count(unshared, 0, "rim vertices of bar 1 the inner faces do not use");
        f.count(strayed, 0, "rim vertices of bar 2's own the inner faces use");
    }

    // Open only where bar 2 meets the inner faces: by index, its two rims and the inner
    // faces' two rims around it are the only borders.
    {
        std::vector<int> loops;
        for (const auto& l : boundaryLoops(meshA))
            loops.push_back(int(l.size()));
        std::sort(loops.begin(), loops.end());
        f.expect(loops == std::vector<int>({16, 17, 18, 18}), "borders are not the rims of bar 2 (16, 17, 18, 18 edges)");
        int wrong = 0;
        for (const Edge& e : edges(meshA))
            wrong += e.forward > 1 || e.backward > 1;
        f.count(wrong, 0, "edges run twice the same way (inconsistent winding)");
    }

    // Windings: shape A all counter-clockwise seen from outside; shape B all but two
    // triangles of the inner faces, folded over in the funnels.
    {
        const std::vector<int> inA = notFacingOut(meshA), inB = notFacingOut(meshB);
        f.count(long(inA.size()), 0, "shape A triangles not counter-clockwise seen from outside (" + listed(inA) + ")");
        const bool innerOnly = std::all_of(inB.begin(), inB.end(), [](int t) {
            return (t >= 20 && t <= 55) || (t >= 129 && t <= 174);
        });
        f.expect(inB.size() == 2 && innerOnly,
                 "shape B triangles not counter-clockwise seen from outside are not two of the inner faces (" + listed(inB) + ")");
    }

    // Normals and texture coordinates from the first triangle that uses each vertex.
    {
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], m.positions[i]);
            hi[i % 3] = std::max(hi[i % 3], m.positions[i]);
        }
        const double ext[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        f.near(ext[0], 30.2490, 1e-4, "shape A extent x");
        f.near(ext[1], 60.0118, 1e-4, "shape A extent y");
        f.near(ext[2], 19.9220, 1e-4, "shape A extent z");
        int badN = 0, badT = 0, outside = 0;
        std::vector<char> done(kMorphVertices, 0);
        for (int t = 0; t < int(tris.size()); ++t)
            for (int v : tris[t]) {
                if (done[v])
                    continue;
                done[v] = 1;
                const Vec3 p0 = at3(m.positions, tris[t][0]), p1 = at3(m.positions, tris[t][1]), p2 = at3(m.positions, tris[t][2]);
                const Vec3 fn = cross(p1 - p0, p2 - p0);
                Vec3 n = normalized(fn);
                if (t >= 56 && t <= 128) {
                    double a = 230;
                    for (const RimAt& r : rims)
                        if (r.v == v)
                            a = r.angle;
                    n = {0, -std::sin(a * M_PI / 180), std::cos(a * M_PI / 180)};
                }
                badN += !(m.normals[3 * v] == storedValue(n.z) && m.normals[3 * v + 1] == storedValue(-n.x) &&
                          m.normals[3 * v + 2] == storedValue(-n.y));
                const double e[3] = {fn.x / ext[0], fn.y / ext[1], fn.z / ext[2]};
                int axis = 0;
                for (int k = 1; k < 3; ++k)
                    if (std::fabs(e[k]) > std::fabs(e[axis]))
                        axis = k;
                const Vec3 q = at3(m.positions, v);
                const double X = (q.x - lo[0]) / ext[0], Y = (q.y - lo[1]) / ext[1], Z = (q.z - lo[2]) / ext[2];
                const bool pos = e[axis] > 0;
                const double uv[3][2] = {{pos ? Z : 1 - Z, 1 - Y}, {pos ? 1 - Z : Z, 1 - X}, {pos ? 1 - X : X, 1 - Y}};
                badT += !(m.texcoords[2 * v] == storedValue(0.0005 + 0.999 * uv[axis][0]) &&
                          m.texcoords[2 * v + 1] == storedValue(0.0005 + 0.999 * uv[axis][1]));
                for (int k = 0; k < 2; ++k)
                    outside += m.texcoords[2 * v + k] < storedValue(0.0005) || m.texcoords[2 * v + k] > storedValue(0.9995);
            }
        f.count(badN, 0, "normals other than their first triangle's, stored (nz, -nx, -ny)");
        f.count(badT, 0, "texture coordinates other than the box projection of their first triangle");
        f.count(outside, 0, "texture coordinates outside 0.0005 to 0.9995");
    }

    // Telling rows.
    {
        struct Tell {
            int v;
            double a[3], b[3], n[3], t[2];
        };
        const Tell tell[] = {
            {0, {15.2945, -29.9942, -9.7169}, {19.5302, -13.8602, -12.9289}, {0, 0, 1}, {0.0005, 0.0005}},
            {16, {5.4565, -9.9451, 4.4900}, {4.6626, -2.8741, 1.9808}, {1, 0, 0}, {0.3254, 0.6657}},
            {17, {5.4565, -11.4801, 4.2193}, {4.6626, -3.6355, 1.8465}, {0.9397, 0, 0.3420}, {0.3254, 0.6913}},
            {42, {5.4565, -7.0310, -3.4016}, {4.6626, -1.4285, -1.9339}, {-0.6428, 0, -0.7660}, {0.6746, 0.6172}},
            {122, {-14.0316, -24.9848, -6.8557}, {-24.7171, -10.1164, -10.0678}, {0.3070, 0.9517, 0}, {0.8560, 0.9161}},
            {133, {-14.1443, 16.9712, 1.2928}, {-43.5339, 0.9052, 1.0252}, {0, 1, 0}, {0.4474, 0.2177}},
            {145, {14.6221, 18.0472, 1.1470}, {41.6457, 1.2779, 0.8794}, {0, -1, 0}, {0.5453, 0.1998}},
        };
        for (const Tell& t : tell) {
            const std::string w = "vertex " + std::to_string(t.v);
            for (int c = 0; c < 3; ++c) {
                f.expect(eq(m.positions[3 * t.v + c], t.a[c]), w + " shape A " + "xyz"[c] + " is " + fmt(m.positions[3 * t.v + c]) + ", not " + fmt(t.a[c]));
                f.expect(eq(m.shapeB[3 * t.v + c], t.b[c]), w + " shape B " + "xyz"[c] + " is " + fmt(m.shapeB[3 * t.v + c]) + ", not " + fmt(t.b[c]));
                f.expect(eq(m.normals[3 * t.v + c], t.n[c]), w + " normal " + "xyz"[c] + " is " + fmt(m.normals[3 * t.v + c]) + ", not " + fmt(t.n[c]));
            }
            f.expect(eq(m.texcoords[2 * t.v], t.t[0]) && eq(m.texcoords[2 * t.v + 1], t.t[1]),
                     w + " texture coordinate is not (" + fmt(t.t[0]) + ", " + fmt(t.t[1]) + ")");
        }
    }

    // How far the vertices move between the shapes: vertex 133 farthest (33.50), every
    // vertex at least 4.85 (to two places).
    {
        int farthest = 0;
        double most = 0, least = 1e300;
        for (int v = 0; v < kMorphVertices; ++v) {
            const double d = length(at3(m.shapeB, v) - at3(m.positions, v));
            if (d > most) {
                most = d;
                farthest = v;
            }
            least = std::min(least, d);
        }
        f.count(farthest, 133, "vertex moving farthest between the shapes");
        f.near(most, 33.50, 0.005, "farthest move between the shapes");
        f.near(least, 4.85, 0.005, "shortest move between the shapes");
    }

    // The line pass pairs consecutive indices: 334 segments, 284 edges of the mesh, 35 from
    // a vertex to itself, 15 across a face.
    {
        std::set<std::pair<unsigned, unsigned>> meshEdges;
        for (const Tri& t : tris)
            for (int c = 0; c < 3; ++c) {
                const unsigned a = unsigned(t[c]), b = unsigned(t[(c + 1) % 3]);
                meshEdges.insert({std::min(a, b), std::max(a, b)});
            }
        int edgesDrawn = 0, selfJoins = 0, across = 0;
        for (std::size_t i = 0; i + 1 < m.indices.size(); i += 2) {
            const unsigned a = m.indices[i], b = m.indices[i + 1];
            if (a == b)
                ++selfJoins;
            else if (meshEdges.count({std::min(a, b), std::max(a, b)}))
                ++edgesDrawn;
            else
                ++across;
        }
        f.count(edgesDrawn, 284, "line segments along mesh edges");
        f.count(selfJoins, 35, "line segments from a vertex to itself");
        f.count(across, 15, "line segments across a face");
    }
    return f.failures;
}

} // namespace mg
