// The machine piece: a thick, flattened body on a sphere grid of 16 rings of 32
// segments, with a notch in its rim and a dished end, from data/machine_piece.txt.
// Every ring is fitted to its stated extents; x keeps the rule
// x(r, s) - x(r, 32 - s) = -6.4212 sin(theta) sin(phi); the body's fullness is chosen so
// that it encloses the stated volume.
#include "content_file.h"
#include "models.h"

#include <algorithm>
#include <set>
#include <map>
#include <stdexcept>

namespace mg {

namespace {

constexpr int kSegments = 32;
constexpr int kRings = 16;
constexpr double kHalfX = 3.2106; // x's odd part: -3.2106 sin(theta) sin(phi)

struct Params {
    Vec3 pole0, pole16;
    double fullness = 1;
    double pinRings = 1, pinSegs = 1;
    double notchRing = 0, notchSeg = 0, notchRings = 1, notchSegs = 1, notchDepth = 0;
    double dishDepth = 0, dishCentre = 0, dishSegs = 1;
    double extent[kRings][6] = {};
    std::map<std::pair<int, int>, Vec3> pins;
    // (ring, segment) -> axis and side (0: min, 1: max)
    std::vector<std::tuple<int, int, int, int>> extremes;
    // Stated normals: (ring, segment) -> normal as written.
    std::map<std::pair<int, int>, Vec3> normals;
    double volume = 0;
};

double theta(int r) { return M_PI * r / kRings; }
double phi(int s) { return 2 * M_PI * s / kSegments; }
double odd(int r, int s) { return -kHalfX * std::sin(theta(r)) * std::sin(phi(s)); }
double round4(double v) { return std::round(v * 1e4) / 1e4; }

// A smooth window: 1 at the centre, 0 at distance w and beyond.
double window(double d, double w)
{
    const double t = std::fabs(d) / w;
    return t >= 1 ? 0 : 0.5 + 0.5 * std::cos(M_PI * t);
}

double superSigned(double t, double fullness) { return (t < 0 ? -1 : 1) * std::pow(std::fabs(t), 1.0 / fullness); }

Params readParams(const std::string& path)
{
    const ContentFile f(path);
    Params p;
    for (const ContentLine* l : f.all("pole")) {
        f.need(*l, 4);
        (l->number(0) == 0 ? p.pole0 : p.pole16) = {l->number(1), l->number(2), l->number(3)};
    }
    const ContentLine& n = f.one("notch");
    f.need(n, 5);
    p.notchRing = n.number(0);
    p.notchSeg = n.number(1);
    p.notchRings = n.number(2);
    p.notchSegs = n.number(3);
    p.notchDepth = n.number(4);
    const ContentLine& d = f.one("dish");
    f.need(d, 3);
    p.dishDepth = d.number(0);
    p.dishCentre = d.number(1);
    p.dishSegs = d.number(2);
    int extents = 0;
    for (const ContentLine* l : f.all("extent")) {
        f.need(*l, 7);
        const int r = static_cast<int>(l->number(0));
        if (r < 1 || r >= kRings)
            f.fail(*l, "ring out of range");
        for (int i = 0; i < 6; ++i)
            p.extent[r][i] = l->number(1 + i);
        ++extents;
    }
    if (extents != kRings - 1)
        throw std::runtime_error(path + ": expected extents for rings 1 to 15");
    for (const ContentLine* l : f.all("pin")) {
        f.need(*l, 5);
        p.pins[{static_cast<int>(l->number(0)), static_cast<int>(l->number(1))}] = {l->number(2), l->number(3),
                                                                                   l->number(4)};
    }
    for (const ContentLine* l : f.all("extreme")) {
        f.need(*l, 4);
        const int axis = l->words[2] == "x" ? 0 : l->words[2] == "y" ? 1 : l->words[2] == "z" ? 2 : -1;
        if (axis < 0 || (l->words[3] != "min" && l->words[3] != "max"))
            f.fail(*l, "expected an axis x, y or z and min or max");
        p.extremes.emplace_back(static_cast<int>(l->number(0)), static_cast<int>(l->number(1)), axis,
                                l->words[3] == "max" ? 1 : 0);
    }
    p.volume = f.one("volume").number(0);
    for (const ContentLine* l : f.all("normal")) {
        f.need(*l, 5);
        p.normals[{static_cast<int>(l->number(0)), static_cast<int>(l->number(1))}] = {l->number(2), l->number(3),
                                                                                      l->number(4)};
    }
    const ContentLine& reach = f.one("pinreach");
    f.need(reach, 2);
    p.pinRings = reach.number(0);
    p.pinSegs = reach.number(1);
    return p;
}

double& coord(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Where fixed values of a ring already reach lo or hi, the free ones keep a margin.
void freeRange(const std::vector<double>& values, const std::vector<char>& fixed, double lo, double hi,
               const std::string& what, double& flo, double& fhi)
{
    const double margin = 0.002;
    flo = lo;
    fhi = hi;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (fixed[i]) {
            if (values[i] < lo - 1e-9 || values[i] > hi + 1e-9)
                throw std::runtime_error(what + ": a fixed position lies outside the ring's extent");
            if (std::fabs(values[i] - lo) < 1e-9)
                flo = lo + margin;
            if (std::fabs(values[i] - hi) < 1e-9)
                fhi = hi - margin;
        }
}

// Maps the free values of one ring affinely so that the ring spans lo to hi.
void fitRange(std::vector<double>& values, const std::vector<char>& fixed, double lo, double hi, const std::string& what)
{
    double flo, fhi;
    freeRange(values, fixed, lo, hi, what, flo, fhi);
    double vmin = 1e300, vmax = -1e300;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!fixed[i]) {
            vmin = std::min(vmin, values[i]);
            vmax = std::max(vmax, values[i]);
        }
    if (vmax - vmin < 1e-12)
        throw std::runtime_error(what + ": the ring cannot be fitted");
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!fixed[i])
            values[i] = flo + (values[i] - vmin) * (fhi - flo) / (vmax - vmin);
}

// x of one ring: x = odd + even, the even part the same for segments s and 32 - s. The free
// even parts become a * even + c * cos(phi) + b, so that the ring spans lo to hi.
void fitRingX(int r, std::vector<double>& even, const std::vector<char>& fixed, double lo, double hi,
              const std::string& what)
{
    std::vector<double> x(even.size());
    for (std::size_t s = 0; s < even.size(); ++s)
        x[s] = odd(r, static_cast<int>(s)) + even[s];
    double flo, fhi;
    freeRange(x, fixed, lo, hi, what, flo, fhi);
    auto mapped = [&](double a, double c, std::size_t s) {
        return odd(r, static_cast<int>(s)) + a * even[s] + c * std::cos(phi(static_cast<int>(s)));
    };
    auto range = [&](double a, double c, double* mn = nullptr) {
        double lo2 = 1e300, hi2 = -1e300;
        for (std::size_t s = 0; s < even.size(); ++s)
            if (!fixed[s]) {
                lo2 = std::min(lo2, mapped(a, c, s));
                hi2 = std::max(hi2, mapped(a, c, s));
            }
        if (mn)
            *mn = lo2;
        return hi2 - lo2;
    };
    const double want = fhi - flo;
    double a = 1, c = 0;
    if (range(1, 0) >= want) {
        // Too wide: scale the even part down. A ring whose width is the x rule's alone (to
        // the four decimals of its extents) keeps none beyond its offset.
        if (range(0, 0) > want + 0.0002)
            throw std::runtime_error(what + ": the ring is narrower than its x rule allows");
        double l = 0, h = 1;
        for (int i = 0; i < 80 && range(0, 0) < want; ++i)
            ((range(0.5 * (l + h), 0) < want) ? l : h) = 0.5 * (l + h);
        a = range(0, 0) < want ? 0.5 * (l + h) : 0;
    } else {
        // Too narrow: lean the ring toward +x on its +z face, the same way on every ring.
        double l = 0, h = 8;
        if (range(1, h) < want)
            throw std::runtime_error(what + ": the ring cannot be fitted");
        for (int i = 0; i < 80; ++i)
            ((range(1, 0.5 * (l + h)) < want) ? l : h) = 0.5 * (l + h);
        c = 0.5 * (l + h);
    }
    double mn = 0;
    range(a, c, &mn);
    const double b = flo - mn;
    for (std::size_t s = 0; s < even.size(); ++s)
        if (!fixed[s])
            even[s] = a * even[s] + c * std::cos(phi(static_cast<int>(s))) + b;
}

// The ring positions (P(r, s) at index (r - 1) * 32 + s) for one fullness.
std::vector<Vec3> shape(const Params& p, double fullness)
{
    // Each ring starts as a rounded loop inscribed in its extents: +z face at segment 0,
    // -x flank at 8, -z face at 16, +x flank at 24, falling in y toward +x.
    const Vec3 axis = normalized(p.pole16 - p.pole0);
    std::vector<Vec3> raw(kSegments * (kRings - 1));
    for (int r = 1; r < kRings; ++r) {
        const double* e = p.extent[r];
        const Vec3 c{0.5 * (e[0] + e[1]), 0.5 * (e[2] + e[3]), 0.5 * (e[4] + e[5])};
        const Vec3 half{0.5 * (e[1] - e[0]), 0.5 * (e[3] - e[2]), 0.5 * (e[5] - e[4])};
        for (int s = 0; s < kSegments; ++s) {
            const double sp = superSigned(std::sin(phi(s)), fullness), cp = superSigned(std::cos(phi(s)), fullness);
            Vec3 q{c.x - half.x * sp, c.y + half.y * sp, c.z + half.z * cp};
            // The notch pushes the +x, +y rim in, down and toward -x.
            const double wn = window(r - p.notchRing, p.notchRings) * window(s - p.notchSeg, p.notchSegs);
            q = q - normalized(Vec3{1, 0.6, 0}) * (p.notchDepth * wn);
            // The dish pushes the end face around P(0) in along the axis.
            const double wd = (r <= 3 ? (4 - r) / 3.0 : 0) * window(s - p.dishCentre, p.dishSegs);
            q = q + axis * (p.dishDepth * wd);
            raw[(r - 1) * kSegments + s] = q;
        }
    }
    // Fixed positions pull their neighbourhood along, so that they do not stand out alone.
    for (const auto& [rs, v] : p.pins) {
        const int r0 = rs.first, s0 = rs.second;
        if (r0 < 1 || r0 >= kRings || s0 < 0 || s0 >= kSegments)
            throw std::runtime_error("machine piece: pin out of the grid");
        const Vec3 delta = v - raw[(r0 - 1) * kSegments + s0];
        for (int r = 1; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                int ds = std::abs(s - s0);
                ds = std::min(ds, kSegments - ds);
                raw[(r - 1) * kSegments + s] =
                    raw[(r - 1) * kSegments + s] + delta * (window(r - r0, p.pinRings) * window(ds, p.pinSegs));
            }
    }
    // x: the odd part by the rule, the even part the mean of the two mirror segments.
    std::vector<Vec3> pos = raw;
    for (int r = 1; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int i = (r - 1) * kSegments + s, j = (r - 1) * kSegments + (kSegments - s) % kSegments;
            pos[i].x = odd(r, s) + 0.5 * (raw[i].x - odd(r, s) + raw[j].x - odd(r, (kSegments - s) % kSegments));
        }
    // Fixed positions; a fixed x fixes the even part of its mirror segment too.
    std::vector<std::array<char, 3>> fixed(pos.size(), {0, 0, 0});
    for (const auto& [rs, v] : p.pins) {
        const int r = rs.first, s = rs.second;
        if (r < 1 || r >= kRings || s < 0 || s >= kSegments)
            throw std::runtime_error("machine piece: pin out of the grid");
        const int i = (r - 1) * kSegments + s, j = (r - 1) * kSegments + (kSegments - s) % kSegments;
        pos[i] = v;
        fixed[i] = {1, 1, 1};
        pos[j].x = odd(r, (kSegments - s) % kSegments) + (v.x - odd(r, s));
        fixed[j][0] = 1;
    }
    for (const auto& [r, s, axis, side] : p.extremes) {
        const int i = (r - 1) * kSegments + s;
        coord(pos[i], axis) = p.extent[r][2 * axis + side];
        fixed[i][axis] = 1;
    }
    // Fit each ring to its extents.
    for (int r = 1; r < kRings; ++r)
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> values;
            std::vector<char> fix;
            for (int s = 0; s < kSegments; ++s) {
                const int i = (r - 1) * kSegments + s;
                values.push_back(coord(pos[i], axis) - (axis == 0 ? odd(r, s) : 0));
                fix.push_back(fixed[i][axis]);
            }
            const std::string what = "machine piece ring " + std::to_string(r);
            if (axis == 0)
                fitRingX(r, values, fix, p.extent[r][0], p.extent[r][1], what);
            else
                fitRange(values, fix, p.extent[r][2 * axis], p.extent[r][2 * axis + 1], what);
            for (int s = 0; s < kSegments; ++s)
                coord(pos[(r - 1) * kSegments + s], axis) = values[s] + (axis == 0 ? odd(r, s) : 0);
        }
    // Four decimals, and no value exactly zero.
    for (Vec3& v : pos)
        for (int axis = 0; axis < 3; ++axis) {
            double& c = coord(v, axis);
            c = round4(c);
            if (c == 0)
                c = 0.0001;
        }
    return pos;
}

Mesh gridMesh(const Params& p, const std::vector<Vec3>& ringPos, std::vector<Vec2>* tex)
{
    Mesh mesh;
    mesh.pos.push_back(p.pole0);
    mesh.pos.insert(mesh.pos.end(), ringPos.begin(), ringPos.end());
    mesh.pos.push_back(p.pole16);
    const int last = static_cast<int>(mesh.pos.size()) - 1;
    auto at = [&](int r, int s) { return r == 0 ? 0 : r == kRings ? last : 1 + (r - 1) * kSegments + s % kSegments; };
    auto v = [](int r) { return round4(2.01 * (1.0 - r / 16.0) - 0.50576); };
    auto u = [](double c) { return round4(2.01 * c / 32.0 - 0.48009); };
    auto tri = [&](int r0, int s0, double c0, int r1, int s1, double c1, int r2, int s2, double c2) {
        mesh.tri.push_back({at(r0, s0), at(r1, s1), at(r2, s2)});
        if (tex)
            tex->insert(tex->end(), {{u(c0), v(r0)}, {u(c1), v(r1)}, {u(c2), v(r2)}});
    };
    for (int s = 0; s < kSegments; ++s)
        tri(0, 0, s + 0.5, 1, s, s, 1, s + 1, s + 1);
    for (int r = 1; r < kRings - 1; ++r)
        for (int s = 0; s < kSegments; ++s) {
            tri(r, s, s, r + 1, s, s, r + 1, s + 1, s + 1);
            tri(r, s, s, r + 1, s + 1, s + 1, r, s + 1, s + 1);
        }
    for (int s = 0; s < kSegments; ++s)
        tri(kRings, 0, s + 0.5, kRings - 1, s + 1, s + 1, kRings - 1, s, s);
    return mesh;
}

// A position's normal by the rule, in the turned and stretched frame, from its own fan.
Vec3 ruleNormal(const Mesh& mesh, const std::vector<std::vector<int>>& fans, int v, const Mat3& frame)
{
    Vec3 sum;
    for (int t : fans[v]) {
        const Tri& tr = mesh.tri[t];
        const int c = tr[0] == v ? 0 : tr[1] == v ? 1 : 2;
        const Vec3 p0 = frame(mesh.pos[tr[c]]), p1 = frame(mesh.pos[tr[(c + 1) % 3]]), p2 = frame(mesh.pos[tr[(c + 2) % 3]]);
        const Vec3 e1 = p1 - p0, e2 = p2 - p0;
        const Vec3 n = normalized(c == 0 ? cross(e1, e2) : c == 1 ? cross(p0 - p2, p1 - p2) : cross(p2 - p1, p0 - p1));
        sum = sum + n * std::atan2(length(cross(e1, e2)), dot(e1, e2));
    }
    return normalized(sum);
}

// Solves A x = b (n by n) by elimination with partial pivoting.
std::vector<double> solveDense(std::vector<std::vector<double>> A, std::vector<double> b)
{
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t i = c + 1; i < n; ++i)
            if (std::fabs(A[i][c]) > std::fabs(A[piv][c]))
                piv = i;
        std::swap(A[c], A[piv]);
        std::swap(b[c], b[piv]);
        for (std::size_t i = c + 1; i < n; ++i) {
            const double f = A[i][c] / A[c][c];
            for (std::size_t j = c; j < n; ++j)
                A[i][j] -= f * A[c][j];
            b[i] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (std::size_t c = n; c-- > 0;) {
        double v = b[c];
        for (std::size_t j = c + 1; j < n; ++j)
            v -= A[c][j] * x[j];
        x[c] = v / A[c][c];
    }
    return x;
}

// Moves the free y and z of the rings next to the poles until the rule gives the stated
// normals there, keeping every triangle turned away from the origin and every ring within
// its extents (the positions that reach an extent stay).
void matchNormals(const Params& p, Mesh& mesh, const std::string& path)
{
    const Mat3 frame = scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0);
    std::vector<std::vector<int>> fans(mesh.pos.size());
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
    auto index = [](int r, int s) { return r == 0 ? 0 : r == kRings ? 1 + (kRings - 1) * kSegments : 1 + (r - 1) * kSegments + s; };
    std::vector<std::pair<int, Vec3>> targets;
    for (const auto& [rs, n] : p.normals)
        targets.push_back({index(rs.first, rs.second), n});
    if (targets.empty())
        return;
    // The free coordinates and their bounds.
    struct Var {
        int point, axis;
        double lo, hi;
        int partner; // x moves with the mirror segment's x (-1: none)
    };
    std::vector<Var> vars;
    std::set<int> pinned;
    for (const auto& kv : p.pins)
        pinned.insert(index(kv.first.first, kv.first.second));
    for (const auto& [r, s, axis, side] : p.extremes)
        pinned.insert(index(r, s));
    for (int r : {1, 2, kRings - 2, kRings - 1})
        for (int axis = 1; axis < 3; ++axis) {
            int imin = index(r, 0), imax = index(r, 0);
            for (int s = 0; s < kSegments; ++s) {
                if (coord(mesh.pos[index(r, s)], axis) < coord(mesh.pos[imin], axis))
                    imin = index(r, s);
                if (coord(mesh.pos[index(r, s)], axis) > coord(mesh.pos[imax], axis))
                    imax = index(r, s);
            }
            for (int s = 0; s < kSegments; ++s) {
                const int i = index(r, s);
                if (!pinned.count(i) && i != imin && i != imax)
                    vars.push_back({i, axis, p.extent[r][2 * axis], p.extent[r][2 * axis + 1], -1});
            }
        }
    // x of mirror pairs (the even part), within the ring's x extents on both sides.
    for (int r : {1, 2, kRings - 2, kRings - 1}) {
        int imin = index(r, 0), imax = index(r, 0);
        for (int s = 0; s < kSegments; ++s) {
            if (mesh.pos[index(r, s)].x < mesh.pos[imin].x)
                imin = index(r, s);
            if (mesh.pos[index(r, s)].x > mesh.pos[imax].x)
                imax = index(r, s);
        }
        for (int s = 1; s < kSegments / 2; ++s) {
            const int i = index(r, s), j = index(r, kSegments - s);
            if (pinned.count(i) || pinned.count(j) || i == imin || i == imax || j == imin || j == imax)
                continue;
            const double d = mesh.pos[j].x - mesh.pos[i].x; // x(j) = x(i) + d, kept
            const double lo = std::max(p.extent[r][0], p.extent[r][0] - d);
            const double hi = std::min(p.extent[r][1], p.extent[r][1] - d);
            vars.push_back({i, 0, lo, hi, j});
        }
    }
    // Moves a variable by d, its mirror partner's x along; values stay on four decimals
    // once they are there.
    auto move = [&](const Var& v, double d) {
        coord(mesh.pos[v.point], v.axis) += d;
        if (v.partner >= 0)
            mesh.pos[v.partner].x += d;
    };
    std::set<int> watched, touched;
    for (const Var& v : vars)
        for (int t : fans[v.point]) {
            watched.insert(t);
            for (int c : mesh.tri[t])
                touched.insert(c);
        }
    // The residuals: three per stated normal, one per touched position (turned too far),
    // one per watched triangle (toward the origin). Each can be taken alone.
    struct Term {
        int kind, index, component;
    };
    std::vector<Term> terms;
    for (std::size_t k = 0; k < targets.size(); ++k)
        for (int c = 0; c < 3; ++c)
            terms.push_back({0, static_cast<int>(k), c});
    for (int v : touched)
        terms.push_back({1, v, 0});
    for (int t : watched)
        terms.push_back({2, t, 0});
    auto term = [&](const Term& t) {
        if (t.kind == 0) {
            const Vec3 d = ruleNormal(mesh, fans, targets[t.index].first, frame) - targets[t.index].second;
            return t.component == 0 ? d.x : t.component == 1 ? d.y : d.z;
        }
        if (t.kind == 1) {
            // Every written normal stays within 21.7 degrees of the half-turned surface normal.
            const Vec3 g = ruleNormal(mesh, fans, t.index, Mat3{});
            return 0.1 * std::max(0.0, angleDeg(ruleNormal(mesh, fans, t.index, frame), {g.x, -g.y, -g.z}) - 21.4);
        }
        const Tri& tr = mesh.tri[t.index];
        const Vec3 p0 = mesh.pos[tr[0]];
        const Vec3 n = normalized(cross(mesh.pos[tr[1]] - p0, mesh.pos[tr[2]] - p0));
        return 3 * std::max(0.0, dot(n, Vec3{} - p0) + 0.002);
    };
    auto residuals = [&]() {
        std::vector<double> res;
        for (const Term& t : terms)
            res.push_back(term(t));
        return res;
    };
    // The terms that a variable reaches: those of the positions and triangles around it.
    std::vector<std::vector<int>> reach(vars.size());
    for (std::size_t j = 0; j < vars.size(); ++j) {
        std::set<int> near{vars[j].point}, tris;
        for (int p0 : {vars[j].point, vars[j].partner})
            if (p0 >= 0)
                for (int t : fans[p0]) {
                    tris.insert(t);
                    for (int c : mesh.tri[t])
                        near.insert(c);
                }
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Term& t = terms[i];
            if ((t.kind == 0 && near.count(targets[t.index].first)) || (t.kind == 1 && near.count(t.index)) ||
                (t.kind == 2 && tris.count(t.index)))
                reach[j].push_back(static_cast<int>(i));
        }
    }
    // Triangles toward the origin and normals turned too far, with no margin.
    auto broken = [&]() {
        int n = 0;
        for (int v : touched) {
            const Vec3 g = ruleNormal(mesh, fans, v, Mat3{});
            n += angleDeg(ruleNormal(mesh, fans, v, frame), {g.x, -g.y, -g.z}) > 21.7;
        }
        for (int t : watched) {
            const Tri& tr = mesh.tri[t];
            n += dot(cross(mesh.pos[tr[1]] - mesh.pos[tr[0]], mesh.pos[tr[2]] - mesh.pos[tr[0]]), Vec3{} - mesh.pos[tr[0]]) > 0;
        }
        return n;
    };
    const std::size_t n = vars.size();
    double lambda = 1e-3;
    for (int iter = 0; iter < 150; ++iter) {
        const std::vector<double> r0 = residuals();
        double cost0 = 0;
        for (double v : r0)
            cost0 += v * v;
        std::vector<std::vector<double>> J(r0.size(), std::vector<double>(n, 0));
        for (std::size_t j = 0; j < n; ++j) {
            move(vars[j], 1e-6);
            for (int i : reach[j])
                J[i][j] = (term(terms[i]) - r0[i]) / 1e-6;
            move(vars[j], -1e-6);
        }
        std::vector<std::vector<double>> A(n, std::vector<double>(n, 0));
        std::vector<double> g(n, 0);
        for (std::size_t i = 0; i < r0.size(); ++i)
            for (std::size_t j = 0; j < n; ++j) {
                if (J[i][j] == 0)
                    continue;
                g[j] -= J[i][j] * r0[i];
                for (std::size_t k = 0; k < n; ++k)
                    A[j][k] += J[i][j] * J[i][k];
            }
        for (std::size_t j = 0; j < n; ++j)
            A[j][j] += lambda;
        const std::vector<double> step = solveDense(A, g);
        std::vector<double> keep(n);
        for (std::size_t j = 0; j < n; ++j) {
            const double c = coord(mesh.pos[vars[j].point], vars[j].axis);
            keep[j] = c;
            move(vars[j], std::clamp(c + step[j], vars[j].lo, vars[j].hi) - c);
        }
        double cost1 = 0;
        for (double v : residuals())
            cost1 += v * v;
        if (cost1 > cost0) {
            for (std::size_t j = 0; j < n; ++j)
                move(vars[j], keep[j] - coord(mesh.pos[vars[j].point], vars[j].axis));
            lambda *= 10;
        } else {
            lambda = std::max(1e-9, lambda * 0.3);
        }
    }
    // Four decimals again.
    for (const Var& v : vars)
        move(v, round4(coord(mesh.pos[v.point], v.axis)) - coord(mesh.pos[v.point], v.axis));
    // A stated normal that the rings' extents leave out of reach stays as near as it came
    // (the checker names it); a penalty is never left.
    if (broken() > 0)
        throw std::runtime_error(path + ": the rings next to the poles turn a triangle toward the origin or a normal too far");
}

} // namespace

Model buildMachinePiece(const std::string& dataDir)
{
    const std::string path = dataDir + "/machine_piece.txt";
    const Params p = readParams(path);
    // The rings next to the poles are shaped for their stated normals once; the fullness of
    // the rings between them then gives the stated volume (the volume grows with it).
    std::vector<Vec3> caps;
    auto build = [&](double f) {
        std::vector<Vec3> ring = shape(p, f);
        if (!caps.empty())
            for (int r : {1, 2, kRings - 2, kRings - 1})
                for (int s = 0; s < kSegments; ++s)
                    ring[(r - 1) * kSegments + s] = caps[(r - 1) * kSegments + s];
        return gridMesh(p, ring, nullptr);
    };
    auto fullnessFor = [&]() {
        double lo = 0.6, hi = 3.0;
        if (signedVolume(build(lo)) > p.volume || signedVolume(build(hi)) < p.volume)
            throw std::runtime_error(path + ": no fullness gives the stated volume");
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (lo + hi);
            (signedVolume(build(mid)) < p.volume ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    Mesh first = build(fullnessFor());
    matchNormals(p, first, path);
    caps.assign(first.pos.begin() + 1, first.pos.end() - 1);
    const double fullness = fullnessFor();
    if (std::fabs(signedVolume(build(fullness)) - p.volume) > 0.004)
        throw std::runtime_error(path + ": the volume cannot be met");
    Model model;
    std::vector<Vec3> ring = shape(p, fullness);
    for (int r : {1, 2, kRings - 2, kRings - 1})
        for (int s = 0; s < kSegments; ++s)
            ring[(r - 1) * kSegments + s] = caps[(r - 1) * kSegments + s];
    model.mesh = gridMesh(p, ring, &model.cornerTex);
    // Normals: outward, in the frame turned 175 degrees about x and stretched along x and z.
    std::vector<Vec3> n = angleWeightedNormals(model.mesh, scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0));
    for (Vec3& v : n)
        for (int axis = 0; axis < 3; ++axis) {
            double& c = coord(v, axis);
            c = round4(c);
            // No zero value and no component of size 1: such a component moves by one unit.
            if (c == 0)
                c = 0.0001;
            c = std::clamp(c, -0.9999, 0.9999);
        }
    model.cornerNormal = n;
    return model;
}

} // namespace mg
