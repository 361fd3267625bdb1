// Authoring of the machine piece: a thick, flattened body on a sphere grid of 16 rings of 32
// segments, with a notch in its rim and a dished end, shaped from data/machine_piece.txt into
// data/machine_piece_positions.txt, which the build reads.
// Every ring is fitted to its stated extents; x keeps the rule
// x(r, s) - x(r, 32 - s) = -6.4212 sin(theta) sin(phi); the body's fullness is chosen so
// that it encloses the stated volume. The rings next to the poles are then shaped for the
// stated normals there, and a last stage moves the free coordinates until the convex hull
// has its stated volume and the notch, the dished end and the other positions lie at their
// stated depths inside it. Last, small moves of the rings next to the poles, which keep the
// hull, lean each pole's surface normal to its stated angle from the pole line and raise the
// largest normal component to the stated one.
#include "author.h"
#include "authored.h"
#include "builders.h"
#include "content_file.h"
#include "stored.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <map>
#include <stdexcept>

namespace mg {

namespace {

constexpr int kSegments = 32;
constexpr int kHullRounds = 15, kHullSteps = 40; // rounds of steps that shape the hull
constexpr int kRings = 16;
constexpr int kNormalTerms = 6; // per position in the hull stage
constexpr double kHalfX = 3.2106; // x's odd part: -3.2106 sin(theta) sin(phi)

struct Params {
    Vec3 pole0, pole16;
    double fullness = 1;
    double flank = 1; // how much fuller the flanks (x) are than the faces (z)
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
    p.flank = f.one("flank").number(0);
    const ContentLine& reach = f.one("pinreach");
    f.need(reach, 2);
    p.pinRings = reach.number(0);
    p.pinSegs = reach.number(1);
    return p;
}

double& coord(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double cget(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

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
            // The flanks are fuller than the faces: x and z take their own fullness.
            const double sp = superSigned(std::sin(phi(s)), fullness);
            const double spx = superSigned(std::sin(phi(s)), fullness * p.flank);
            const double cpz = superSigned(std::cos(phi(s)), fullness / p.flank);
            Vec3 q{c.x - half.x * spx, c.y + half.y * sp, c.z + half.z * cpz};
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

std::vector<Vec3> withPoles(const Params& p, const std::vector<Vec3>& ringPos)
{
    std::vector<Vec3> all{p.pole0};
    all.insert(all.end(), ringPos.begin(), ringPos.end());
    all.push_back(p.pole16);
    return all;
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

// The stage that matches the stated normals (matchNormals): its free coordinates and the
// residuals, each of which can be taken alone.
struct NormalMatch {
    // A free coordinate and its bounds.
    struct Var {
        int point, axis;
        double lo, hi;
        int partner; // x moves with the mirror segment's x (-1: none)
    };
    // Three residuals per stated normal (kind 0: index of the target, component), one per
    // touched position (kind 1: turned too far).
    struct Term {
        int kind, index, component;
    };

    const Params& p;
    Mesh& mesh;
    const Mat3 frame = scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0);
    std::vector<std::vector<int>> fans;        // per position: its triangles
    std::vector<std::pair<int, Vec3>> targets; // the stated normals by position
    std::vector<Var> vars;
    std::set<int> touched;               // the positions whose normals the moves reach
    std::vector<Term> terms;
    std::vector<std::vector<int>> reach; // per variable: the terms it reaches

    NormalMatch(const Params& params, Mesh& m);
    void findFreeCoordinates();
    void move(const Var& v, double d);
    void findTerms();
    double term(const Term& t) const;
    std::vector<double> residuals() const;
    int broken() const;
    void descend();
};

NormalMatch::NormalMatch(const Params& params, Mesh& m) : p(params), mesh(m), fans(m.pos.size())
{
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
    for (const auto& [rs, n] : p.normals)
        targets.push_back({machinePieceIndex(rs.first, rs.second), n});
}

// The free coordinates and their bounds: y and z of the rings next to the poles and the
// ones after them, but for the positions that reach an extent; x of mirror pairs.
void NormalMatch::findFreeCoordinates()
{
    std::set<int> pinned;
    for (const auto& kv : p.pins)
        pinned.insert(machinePieceIndex(kv.first.first, kv.first.second));
    for (const auto& [r, s, axis, side] : p.extremes)
        pinned.insert(machinePieceIndex(r, s));
    for (int r : {1, 2, kRings - 2, kRings - 1})
        for (int axis = 1; axis < 3; ++axis) {
            int imin = machinePieceIndex(r, 0), imax = machinePieceIndex(r, 0);
            for (int s = 0; s < kSegments; ++s) {
                if (coord(mesh.pos[machinePieceIndex(r, s)], axis) < coord(mesh.pos[imin], axis))
                    imin = machinePieceIndex(r, s);
                if (coord(mesh.pos[machinePieceIndex(r, s)], axis) > coord(mesh.pos[imax], axis))
                    imax = machinePieceIndex(r, s);
            }
            for (int s = 0; s < kSegments; ++s) {
                const int i = machinePieceIndex(r, s);
                if (!pinned.count(i) && i != imin && i != imax)
                    vars.push_back({i, axis, p.extent[r][2 * axis], p.extent[r][2 * axis + 1], -1});
            }
        }
    // x of mirror pairs (the even part), within the ring's x extents on both sides.
    for (int r : {1, 2, kRings - 2, kRings - 1}) {
        int imin = machinePieceIndex(r, 0), imax = machinePieceIndex(r, 0);
        for (int s = 0; s < kSegments; ++s) {
            if (mesh.pos[machinePieceIndex(r, s)].x < mesh.pos[imin].x)
                imin = machinePieceIndex(r, s);
            if (mesh.pos[machinePieceIndex(r, s)].x > mesh.pos[imax].x)
                imax = machinePieceIndex(r, s);
        }
        for (int s = 1; s < kSegments / 2; ++s) {
            const int i = machinePieceIndex(r, s), j = machinePieceIndex(r, kSegments - s);
            if (pinned.count(i) || pinned.count(j) || i == imin || i == imax || j == imin || j == imax)
                continue;
            const double d = mesh.pos[j].x - mesh.pos[i].x; // x(j) = x(i) + d, kept
            const double lo = std::max(p.extent[r][0], p.extent[r][0] - d);
            const double hi = std::min(p.extent[r][1], p.extent[r][1] - d);
            vars.push_back({i, 0, lo, hi, j});
        }
    }
}

// Moves a variable by d, its mirror partner's x along; values stay on four decimals
// once they are there.
void NormalMatch::move(const Var& v, double d)
{
    coord(mesh.pos[v.point], v.axis) += d;
    if (v.partner >= 0)
        mesh.pos[v.partner].x += d;
}

// The terms, and which of them each variable reaches: those of the positions and
// triangles around it.
void NormalMatch::findTerms()
{
    for (const Var& v : vars)
        for (int t : fans[v.point])
            for (int c : mesh.tri[t])
                touched.insert(c);
    for (std::size_t k = 0; k < targets.size(); ++k)
        for (int c = 0; c < 3; ++c)
            terms.push_back({0, static_cast<int>(k), c});
    for (int v : touched)
        terms.push_back({1, v, 0});
    reach.resize(vars.size());
    for (std::size_t j = 0; j < vars.size(); ++j) {
        std::set<int> near{vars[j].point};
        for (int p0 : {vars[j].point, vars[j].partner})
            if (p0 >= 0)
                for (int t : fans[p0])
                    for (int c : mesh.tri[t])
                        near.insert(c);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Term& t = terms[i];
            if ((t.kind == 0 && near.count(targets[t.index].first)) || (t.kind == 1 && near.count(t.index)))
                reach[j].push_back(static_cast<int>(i));
        }
    }
}

double NormalMatch::term(const Term& t) const
{
    if (t.kind == 0) {
        const Vec3 d = ruleNormal(mesh, fans, targets[t.index].first, frame) - targets[t.index].second;
        return t.component == 0 ? d.x : t.component == 1 ? d.y : d.z;
    }
    // Every written normal stays within 21.7 degrees of the half-turned surface normal.
    const Vec3 g = ruleNormal(mesh, fans, t.index, Mat3{});
    return 0.1 * std::max(0.0, angleDeg(ruleNormal(mesh, fans, t.index, frame), {g.x, -g.y, -g.z}) - 21.4);
}

std::vector<double> NormalMatch::residuals() const
{
    std::vector<double> res;
    for (const Term& t : terms)
        res.push_back(term(t));
    return res;
}

// Normals turned too far, with no margin.
int NormalMatch::broken() const
{
    int n = 0;
    for (int v : touched) {
        const Vec3 g = ruleNormal(mesh, fans, v, Mat3{});
        n += angleDeg(ruleNormal(mesh, fans, v, frame), {g.x, -g.y, -g.z}) > 21.7;
    }
    return n;
}

// Levenberg-Marquardt steps over the free coordinates, each kept within the extents.
void NormalMatch::descend()
{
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
}

// Moves the free y and z of the rings next to the poles until the rule gives the stated
// normals there, keeping every normal near the half-turned surface normal and every ring within
// its extents (the positions that reach an extent stay).
void matchNormals(const Params& p, Mesh& mesh, const std::string& path)
{
    NormalMatch match(p, mesh);
    if (match.targets.empty())
        return;
    match.findFreeCoordinates();
    match.findTerms();
    match.descend();
    // Four decimals again.
    for (const NormalMatch::Var& v : match.vars)
        match.move(v, round4(coord(mesh.pos[v.point], v.axis)) - coord(mesh.pos[v.point], v.axis));
    // A stated normal that the rings' extents leave out of reach stays as near as it came
    // (the checker names it); a penalty is never left.
    if (match.broken() > 0)
        throw std::runtime_error(path + ": the rings next to the poles turn a normal too far");
}

// ---------------------------------------------------------------------------------------
// The convex hull: its volume, the notch and the dished end inside it.

struct HullSpec {
    double volume = 0;
    int notch[4] = {}; // rings from, to; segments from, to
    int notchCount = 0;
    double notchLo = 0, notchHi = 0;
    int dish[4] = {};
    int dishCount = 0;
    double dishLo = 0, dishHi = 0;
    double pole0 = 0;
    int deepR = 0, deepS = 0;
    double deep = 0;
    int insideCount = 0;
    double insideLo = 0, insideHi = 0;
    int outwardCount = 0;   // written normals pointing out of the body
    double outwardGx = 0;   // the least |gx| of the surface normal where they do
    double poleLean = 0;    // degrees between each pole's outward surface normal and the pole line
    double largest = 0;     // the largest normal component
};

HullSpec readHullSpec(const std::string& path)
{
    const ContentFile f(path);
    HullSpec h;
    h.volume = f.one("hull").number(0);
    auto window = [&](const char* key, int* w, int& count, double& lo, double& hi) {
        const ContentLine& l = f.one(key);
        f.need(l, 7);
        for (int i = 0; i < 4; ++i)
            w[i] = static_cast<int>(l.number(i));
        count = static_cast<int>(l.number(4));
        lo = l.number(5);
        hi = l.number(6);
    };
    window("hullnotch", h.notch, h.notchCount, h.notchLo, h.notchHi);
    window("hulldish", h.dish, h.dishCount, h.dishLo, h.dishHi);
    h.pole0 = f.one("hullpole").number(0);
    const ContentLine& d = f.one("hulldeepest");
    f.need(d, 3);
    h.deepR = static_cast<int>(d.number(0));
    h.deepS = static_cast<int>(d.number(1));
    h.deep = d.number(2);
    const ContentLine& in = f.one("hullinside");
    f.need(in, 3);
    h.insideCount = static_cast<int>(in.number(0));
    h.insideLo = in.number(1);
    h.insideHi = in.number(2);
    const ContentLine& o = f.one("outward");
    f.need(o, 2);
    h.outwardCount = static_cast<int>(o.number(0));
    h.outwardGx = o.number(1);
    h.poleLean = f.one("polelean").number(0);
    h.largest = f.one("largest").number(0);
    return h;
}

// One residual and its derivatives by the position coordinates (3 * position + axis).
struct Residual {
    double r = 0;
    int what = 0, at = 0; // kind (0 normal, 1 depth, 2 volume, 3 smooth) and position
    std::vector<std::pair<int, double>> d;
};

// The hull stage: moves the free ring coordinates until the hull of the positions has the
// stated volume and holds the notch, the dish, P(0) and the other positions at their stated
// depths, keeping the enclosed volume, the ring extents, the x rule, the fixed positions and
// the normals of the first and last triangle. Which positions lie on the hull and which
// inside is chosen once, from the starting shape. A damped Gauss-Newton descent over the
// residuals, in rounds that each measure smoothness from where they start; then four
// decimals, and the positions meant for the hull stepped out onto it.
struct HullStage {
    // A free coordinate: y or z of a ring position, or x of a mirror pair (the x rule moves
    // both alike), within the ring's extents.
    struct Var {
        int a, b, axis; // positions moved (b: the mirror partner for x, or -1)
        double lo, hi;
    };

    const Params& p;
    const HullSpec& h;
    Mesh& mesh;
    const std::string& path;
    const Mat3 frame = scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0);
    const int np;
    std::vector<std::vector<int>> fans, nbrs; // per position: its triangles, its next corners
    // Classes: 0 on the hull, 1 deep in the notch, 2 in the dish, 3 just inside, 4 P(0).
    std::vector<int> cls;
    std::vector<Var> vars;
    std::vector<std::vector<int>> varsOf; // coordinate (3 * position + axis) -> variables that move it
    std::vector<std::pair<int, Vec3>> stated; // positions with a stated normal
    std::vector<char> outward;                // positions whose written normal points out of the body
    std::vector<int> hullPts;                 // the positions meant to be on the hull
    // Smoothness is measured from the shape at the start of each round.
    std::vector<Vec3> start, startNormal, firstNormal;
    // Weights of the residuals; the depths of P(0), of the positions on the hull and of the
    // dish count more in the last rounds.
    double wPole = 1, wOn = 1, wDish = 1;
    static constexpr double wNormal = 100, wAngle = 0.05, wOut = 2, wOutward = 0.48, wDepth = 1, wVolume = 2,
                            wSmooth = 0.01, wFold = 1, minEdge = 0.06;

    HullStage(const Params& params, const HullSpec& spec, Mesh& m, const std::string& file);
    static int ringOf(int i) { return i == 0 ? 0 : i == 1 + (kRings - 1) * kSegments ? kRings : 1 + (i - 1) / kSegments; }
    static int segOf(int i) { return (i - 1) % kSegments; }
    void classify();
    void findFreeCoordinates();
    void markOutward();
    double get(const Var& v) const { return cget(mesh.pos[v.a], v.axis); }
    void set(const Var& v, double x);
    void newRound();
    void normalTerms(int v, double* out) const;
    double facetDepth(const Tri& f, Vec3 q) const;
    std::vector<Tri> hullOf() const;
    void band(int i, double& lo, double& hi) const;
    std::vector<Residual> residuals(bool withD);
    void normalResiduals(bool withD, std::vector<Residual>& res);
    void depthResiduals(const std::vector<Tri>& hull, bool withD, std::vector<Residual>& res);
    void foldResiduals(bool withD, std::vector<Residual>& res);
    void sliverResiduals(bool withD, std::vector<Residual>& res);
    void edgeResiduals(std::vector<Residual>& res) const;
    void volumeResidual(const std::vector<Tri>& tris, double want, bool withD, std::vector<Residual>& res) const;
    void smoothResiduals(bool withD, std::vector<Residual>& res) const;
    double cost();
    bool step(double& lambda);
    std::vector<double> solveStep(const std::vector<std::vector<std::pair<int, double>>>& J, const std::vector<double>& b,
                                  const std::vector<char>& held, double lambda) const;
    void roundAll();
    void stepOntoHull();
    void run();
};

HullStage::HullStage(const Params& params, const HullSpec& spec, Mesh& m, const std::string& file)
    : p(params), h(spec), mesh(m), path(file), np(static_cast<int>(m.pos.size())), fans(np), nbrs(np), cls(np, 0),
      varsOf(3 * np), outward(np, 0)
{
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            fans[mesh.tri[t][c]].push_back(static_cast<int>(t));
            nbrs[mesh.tri[t][c]].push_back(mesh.tri[t][(c + 1) % 3]);
        }
    for (const auto& [rs, n] : p.normals)
        stated.push_back({machinePieceIndex(rs.first, rs.second), n});
}

// Chooses the classes from the starting shape: the positions deepest inside its hull in the
// notch, the dish and elsewhere.
void HullStage::classify()
{
    const std::vector<Tri> hull = convexHull(mesh.pos);
    std::vector<double> d0(np);
    for (int i = 0; i < np; ++i)
        d0[i] = depthInHull(mesh.pos, hull, mesh.pos[i]);
    auto inWin = [&](int i, const int* w) {
        const int r = ringOf(i), s = segOf(i);
        return r >= 1 && r < kRings && r >= w[0] && r <= w[1] && s >= w[2] && s <= w[3];
    };
    auto pick = [&](std::vector<int> from, int count, int c) {
        std::stable_sort(from.begin(), from.end(), [&](int a, int b) { return d0[a] > d0[b]; });
        if (static_cast<int>(from.size()) < count)
            throw std::runtime_error(path + ": too few positions for the hull's classes");
        for (int k = 0; k < count; ++k)
            cls[from[k]] = c;
    };
    cls[0] = 4;
    const int deepest = machinePieceIndex(h.deepR, h.deepS);
    cls[deepest] = 1;
    std::vector<int> notch, dish;
    for (int i = 1; i < np - 1; ++i) {
        if (i != deepest && inWin(i, h.notch))
            notch.push_back(i);
        if (inWin(i, h.dish))
            dish.push_back(i);
    }
    // The notch's deep positions gather around its deepest one.
    for (int i : notch) {
        const double dr = (ringOf(i) - h.deepR) / 2.5, ds = (segOf(i) - h.deepS) / 4.5;
        d0[i] = -(dr * dr + ds * ds) + 0.01 * d0[i];
    }
    pick(notch, h.notchCount - 1, 1);
    pick(dish, h.dishCount, 2);
    std::vector<int> rest;
    for (int i = 1; i < np - 1; ++i)
        if (cls[i] == 0)
            rest.push_back(i);
    pick(rest, h.insideCount, 3);
}

// The free coordinates: y and z of each ring position, x of each mirror pair, within the
// ring's extents; a coordinate that reaches an extent, or belongs to a fixed position, stays.
void HullStage::findFreeCoordinates()
{
    std::set<int> pinned;
    for (const auto& kv : p.pins)
        pinned.insert(machinePieceIndex(kv.first.first, kv.first.second));
    // The positions next to a stated ring normal along its segment keep the place that gives it.
    for (const auto& kv : p.normals) {
        const int r0 = kv.first.first, s0 = kv.first.second;
        if (r0 == 1 || r0 == kRings - 1)
            pinned.insert(machinePieceIndex(r0 == 1 ? 2 : kRings - 2, s0));
    }
    const double margin = 0.0003;
    for (int r = 1; r < kRings; ++r) {
        const double* e = p.extent[r];
        auto reaches = [&](int i, int axis) {
            const double c = coord(mesh.pos[i], axis);
            return std::fabs(c - e[2 * axis]) < 1e-7 || std::fabs(c - e[2 * axis + 1]) < 1e-7;
        };
        for (int s = 0; s < kSegments; ++s) {
            const int i = machinePieceIndex(r, s);
            if (pinned.count(i))
                continue;
            for (int axis = 1; axis < 3; ++axis)
                if (!reaches(i, axis))
                    vars.push_back({i, -1, axis, e[2 * axis] + margin, e[2 * axis + 1] - margin});
        }
        for (int s = 0; s <= kSegments / 2; ++s) {
            const int i = machinePieceIndex(r, s), j = machinePieceIndex(r, (kSegments - s) % kSegments);
            if (pinned.count(i) || pinned.count(j) || reaches(i, 0) || reaches(j, 0))
                continue;
            // x(j) - x(i) stays; both within the extent.
            const double dji = mesh.pos[j].x - mesh.pos[i].x;
            vars.push_back({i, i == j ? -1 : j, 0, std::max(e[0], e[0] - dji) + margin, std::min(e[1], e[1] - dji) - margin});
        }
    }
    for (const Var& v : vars)
        set(v, std::clamp(get(v), v.lo, v.hi));
    for (int k = 0; k < static_cast<int>(vars.size()); ++k) {
        varsOf[3 * vars[k].a + vars[k].axis].push_back(k);
        if (vars[k].b >= 0)
            varsOf[3 * vars[k].b].push_back(k);
    }
}

void HullStage::set(const Var& v, double x)
{
    const double d = x - get(v);
    coord(mesh.pos[v.a], v.axis) += d;
    if (v.b >= 0)
        mesh.pos[v.b].x += d;
}

void HullStage::newRound()
{
    start = mesh.pos;
    startNormal.clear();
    for (const Tri& t : mesh.tri)
        startNormal.push_back(normalized(cross(start[t[1]] - start[t[0]], start[t[2]] - start[t[0]])));
    if (firstNormal.empty())
        firstNormal = startNormal;
}

// The positions whose written normal points out of the body: those where it leans furthest
// out in the starting shape.
void HullStage::markOutward()
{
    std::vector<std::pair<double, int>> lean;
    for (int v = 0; v < np; ++v)
        lean.push_back({-dot(ruleNormal(mesh, fans, v, frame), ruleNormal(mesh, fans, v, Mat3{})), v});
    std::stable_sort(lean.begin(), lean.end());
    for (int k = 0; k < h.outwardCount && k < np; ++k)
        outward[lean[k].second] = 1;
}

// The normal terms of one position (telling components, turned too far, into the body or
// out of it).
void HullStage::normalTerms(int v, double* out) const
{
    const Vec3 n = ruleNormal(mesh, fans, v, frame), g = ruleNormal(mesh, fans, v, Mat3{});
    out[0] = out[1] = out[2] = 0;
    for (const auto& [i, want] : stated)
        if (i == v) {
            out[0] = wNormal * (n.x - want.x);
            out[1] = wNormal * (n.y - want.y);
            out[2] = wNormal * (n.z - want.z);
        }
    out[3] = wAngle * std::max(0.0, angleDeg(n, {g.x, -g.y, -g.z}) - 21.2);
    // Into the body, or out of it where |gx| is large enough.
    if (outward[v]) {
        out[4] = wOutward * std::max(0.0, 0.01 - dot(n, g));
        out[5] = wOutward * std::max(0.0, h.outwardGx + 0.015 - std::fabs(g.x));
    } else {
        out[4] = wOut * std::max(0.0, dot(n, g) + 0.01);
        out[5] = 0;
    }
}

double HullStage::facetDepth(const Tri& f, Vec3 q) const
{
    const Vec3 n = normalized(cross(mesh.pos[f[1]] - mesh.pos[f[0]], mesh.pos[f[2]] - mesh.pos[f[0]]));
    return dot(n, mesh.pos[f[0]] - q);
}

std::vector<Tri> HullStage::hullOf() const
{
    std::vector<Vec3> pts;
    for (int i : hullPts)
        pts.push_back(mesh.pos[i]);
    std::vector<Tri> hull = convexHull(pts);
    for (Tri& t : hull)
        for (int& c : t)
            c = hullPts[c];
    return hull;
}

// The depths allowed to position i by its class.
void HullStage::band(int i, double& lo, double& hi) const
{
    switch (cls[i]) {
    case 0: lo = -1e300; hi = 0; break;
    case 1: lo = i == machinePieceIndex(h.deepR, h.deepS) ? h.deep - 0.0001 : h.notchLo;
            hi = i == machinePieceIndex(h.deepR, h.deepS) ? h.deep + 0.0001 : h.notchHi; break;
    case 2: lo = h.dishLo; hi = h.dishHi; break;
    case 3: lo = h.insideLo; hi = h.insideHi; break;
    default: lo = h.pole0 - 0.001; hi = h.pole0 + 0.001; break;
    }
}

// All residuals; with derivatives when asked.
std::vector<Residual> HullStage::residuals(bool withD)
{
    std::vector<Residual> res;
    normalResiduals(withD, res);
    const std::vector<Tri> hull = hullOf();
    depthResiduals(hull, withD, res);
    foldResiduals(withD, res);
    sliverResiduals(withD, res);
    edgeResiduals(res);
    // Volumes of the hull and of the body.
    volumeResidual(hull, h.volume, withD, res);
    volumeResidual(mesh.tri, p.volume, withD, res);
    smoothResiduals(withD, res);
    return res;
}

// The normal terms of every position, by differences.
void HullStage::normalResiduals(bool withD, std::vector<Residual>& res)
{
    std::vector<std::array<double, kNormalTerms>> nt(np);
    for (int v = 0; v < np; ++v)
        normalTerms(v, nt[v].data());
    std::vector<std::array<Residual, kNormalTerms>> nr(np);
    for (int v = 0; v < np; ++v)
        for (int k = 0; k < kNormalTerms; ++k)
        {
            nr[v][k].r = nt[v][k];
            nr[v][k].what = k;
            nr[v][k].at = v;
        }
    if (withD)
        for (int q = 0; q < np; ++q) {
            std::set<int> near{q};
            for (int m : nbrs[q])
                near.insert(m);
            for (int axis = 0; axis < 3; ++axis) {
                coord(mesh.pos[q], axis) += 1e-6;
                for (int v : near) {
                    double t[kNormalTerms];
                    normalTerms(v, t);
                    for (int k = 0; k < kNormalTerms; ++k)
                        if (t[k] != nt[v][k])
                            nr[v][k].d.push_back({3 * q + axis, (t[k] - nt[v][k]) / 1e-6});
                }
                coord(mesh.pos[q], axis) -= 1e-6;
            }
        }
    for (auto& a : nr)
        for (auto& r : a)
            if (r.r != 0 || !r.d.empty())
                res.push_back(std::move(r));
}

// Depths against the hull of the positions meant to be on it.
void HullStage::depthResiduals(const std::vector<Tri>& hull, bool withD, std::vector<Residual>& res)
{
    for (int i = 0; i < np; ++i) {
        double best = 1e300;
        const Tri* bf = nullptr;
        for (const Tri& f : hull) {
            const double d = facetDepth(f, mesh.pos[i]);
            if (d < best) {
                best = d;
                bf = &f;
            }
        }
        double lo, hi;
        band(i, lo, hi);
        if (best >= lo && best <= hi)
            continue;
        const double w = wDepth * (i == machinePieceIndex(h.deepR, h.deepS) ? 5 : cls[i] == 4 ? wPole : cls[i] == 0 ? wOn : cls[i] == 2 ? wDish : 1);
        const double sign = best > hi ? 1 : -1;
        Residual r;
        r.what = 10 + cls[i];
        r.at = i;
        r.r = w * (best > hi ? best - hi : lo - best);
        if (withD) {
            const Tri f = *bf;
            for (int c = -1; c < 3; ++c) {
                const int q = c < 0 ? i : f[c];
                if (c >= 0 && q == i)
                    continue;
                for (int axis = 0; axis < 3; ++axis) {
                    coord(mesh.pos[q], axis) += 1e-6;
                    const double d = facetDepth(f, mesh.pos[i]);
                    coord(mesh.pos[q], axis) -= 1e-6;
                    r.d.push_back({3 * q + axis, w * sign * (d - best) / 1e-6});
                }
            }
        }
        res.push_back(std::move(r));
    }
}

// No triangle turns over: each stays within 70 degrees of where the round started
// and within 80 degrees of where the first round started.
void HullStage::foldResiduals(bool withD, std::vector<Residual>& res)
{
    for (std::size_t t = 0; t < 2 * mesh.tri.size(); ++t) {
        const Tri& tr = mesh.tri[t % mesh.tri.size()];
        const Vec3 was = t < mesh.tri.size() ? startNormal[t] : firstNormal[t - mesh.tri.size()];
        const double least = t < mesh.tri.size() ? 0.35 : 0.17;
        auto turn = [&]() {
            return dot(normalized(cross(mesh.pos[tr[1]] - mesh.pos[tr[0]], mesh.pos[tr[2]] - mesh.pos[tr[0]])), was);
        };
        const double c = turn();
        if (c >= least)
            continue;
        Residual r;
        r.r = wFold * (least - c);
        r.what = 40;
        r.at = tr[0];
        if (withD)
            for (int q : tr)
                for (int axis = 0; axis < 3; ++axis) {
                    coord(mesh.pos[q], axis) += 1e-6;
                    const double c1 = turn();
                    coord(mesh.pos[q], axis) -= 1e-6;
                    r.d.push_back({3 * q + axis, -wFold * (c1 - c) / 1e-6});
                }
        res.push_back(std::move(r));
    }
}

// No triangle thins to a sliver: its lowest height stays above the least edge's tenth.
void HullStage::sliverResiduals(bool withD, std::vector<Residual>& res)
{
    for (const Tri& tr : mesh.tri) {
        auto height = [&]() {
            const Vec3 a = mesh.pos[tr[0]], b = mesh.pos[tr[1]], c = mesh.pos[tr[2]];
            const double twice = length(cross(b - a, c - a));
            return twice / std::max({length(b - a), length(c - b), length(a - c)});
        };
        const double hgt = height();
        if (hgt >= 0.1 * minEdge)
            continue;
        Residual r;
        r.r = 10 * wFold * (0.1 * minEdge - hgt);
        r.what = 43;
        r.at = tr[0];
        if (withD)
            for (int q : tr)
                for (int axis = 0; axis < 3; ++axis) {
                    coord(mesh.pos[q], axis) += 1e-6;
                    const double h1 = height();
                    coord(mesh.pos[q], axis) -= 1e-6;
                    r.d.push_back({3 * q + axis, -10 * wFold * (h1 - hgt) / 1e-6});
                }
        res.push_back(std::move(r));
    }
}

// No edge shrinks to nothing.
void HullStage::edgeResiduals(std::vector<Residual>& res) const
{
    for (int i = 0; i < np; ++i)
        for (int j : nbrs[i]) {
            const Vec3 e = mesh.pos[i] - mesh.pos[j];
            const double len = length(e);
            if (len >= minEdge)
                continue;
            Residual r;
            r.r = wFold * (minEdge - len);
            r.what = 41;
            r.at = i;
            const Vec3 g = e * (-wFold / len);
            r.d = {{3 * i, g.x}, {3 * i + 1, g.y}, {3 * i + 2, g.z}, {3 * j, -g.x}, {3 * j + 1, -g.y}, {3 * j + 2, -g.z}};
            res.push_back(std::move(r));
        }
}

void HullStage::volumeResidual(const std::vector<Tri>& tris, double want, bool withD, std::vector<Residual>& res) const
{
    Residual r;
    double vol = 0;
    for (const Tri& t : tris) {
        const Vec3 a = mesh.pos[t[0]], b = mesh.pos[t[1]], c = mesh.pos[t[2]];
        vol += dot(a, cross(b, c)) / 6;
        if (withD) {
            const Vec3 g[3] = {cross(b, c) * (1.0 / 6), cross(c, a) * (1.0 / 6), cross(a, b) * (1.0 / 6)};
            for (int k = 0; k < 3; ++k) {
                r.d.push_back({3 * t[k], wVolume * g[k].x});
                r.d.push_back({3 * t[k] + 1, wVolume * g[k].y});
                r.d.push_back({3 * t[k] + 2, wVolume * g[k].z});
            }
        }
    }
    r.r = wVolume * (vol - want);
    r.what = 20;
    res.push_back(std::move(r));
}

// Smooth changes: neighbours move alike.
void HullStage::smoothResiduals(bool withD, std::vector<Residual>& res) const
{
    for (int i = 0; i < np; ++i)
        for (int j : nbrs[i])
            if (i < j || std::find(nbrs[j].begin(), nbrs[j].end(), i) == nbrs[j].end())
                for (int axis = 0; axis < 3; ++axis) {
                    Residual r;
                    r.r = wSmooth * ((coord(mesh.pos[i], axis) - cget(start[i], axis)) -
                                     (coord(mesh.pos[j], axis) - cget(start[j], axis)));
                    if (r.r == 0 && !withD)
                        continue;
                    r.d = {{3 * i + axis, wSmooth}, {3 * j + axis, -wSmooth}};
                    r.what = 30;
                    r.at = i;
                    res.push_back(std::move(r));
                }
}

double HullStage::cost()
{
    double c = 0;
    for (const Residual& r : residuals(false))
        c += r.r * r.r;
    return c;
}

// One damped Gauss-Newton step over the free coordinates, taken when it lowers the cost;
// lambda follows. True when the cost is as good as nothing.
bool HullStage::step(double& lambda)
{
    const int nv = static_cast<int>(vars.size());
    const std::vector<Residual> res = residuals(true);
    double c0 = 0;
    for (const Residual& r : res)
        c0 += r.r * r.r;
    // Rows over variables.
    std::vector<std::vector<std::pair<int, double>>> J(res.size());
    std::vector<double> rv(res.size());
    for (std::size_t i = 0; i < res.size(); ++i) {
        rv[i] = res[i].r;
        std::map<int, double> row;
        for (const auto& [c, d] : res[i].d)
            for (int k : varsOf[c])
                row[k] += d;
        J[i].assign(row.begin(), row.end());
    }
    std::vector<double> b(nv, 0.0);
    for (std::size_t i = 0; i < J.size(); ++i)
        for (const auto& [k, d] : J[i])
            b[k] -= d * rv[i];
    // Coordinates held at a bound that the step would cross stay.
    std::vector<char> held(nv, 0);
    for (int k = 0; k < nv; ++k) {
        const double c = get(vars[k]);
        held[k] = (c <= vars[k].lo + 1e-12 && b[k] < 0) || (c >= vars[k].hi - 1e-12 && b[k] > 0);
        if (held[k])
            b[k] = 0;
    }
    const std::vector<double> x = solveStep(J, b, held, lambda);
    std::vector<double> keep(nv);
    for (int k = 0; k < nv; ++k) {
        keep[k] = get(vars[k]);
        set(vars[k], std::clamp(keep[k] + x[k], vars[k].lo, vars[k].hi));
    }
    const double c1 = cost();
    if (c1 > c0) {
        for (int k = 0; k < nv; ++k)
            set(vars[k], keep[k]);
        lambda *= 4;
    } else {
        lambda = std::max(1e-6, lambda * 0.4);
        if (c1 < 1e-12)
            return true;
    }
    return false;
}

// (J^T J + lambda) x = b by conjugate gradients, the held coordinates kept.
std::vector<double> HullStage::solveStep(const std::vector<std::vector<std::pair<int, double>>>& J,
                                         const std::vector<double>& b, const std::vector<char>& held, double lambda) const
{
    const int nv = static_cast<int>(vars.size());
    auto apply = [&](const std::vector<double>& x) {
        std::vector<double> y(nv, 0.0);
        for (const auto& row : J) {
            double s = 0;
            for (const auto& [k, d] : row)
                s += d * x[k];
            for (const auto& [k, d] : row)
                y[k] += d * s;
        }
        for (int k = 0; k < nv; ++k)
            y[k] = held[k] ? 0 : y[k] + lambda * x[k];
        return y;
    };
    std::vector<double> x(nv, 0.0), rr = b, pp = b;
    double rs = 0;
    for (double v : rr)
        rs += v * v;
    for (int it = 0; it < 200 && rs > 1e-24; ++it) {
        const std::vector<double> Ap = apply(pp);
        double pAp = 0;
        for (int k = 0; k < nv; ++k)
            pAp += pp[k] * Ap[k];
        const double alpha = rs / pAp;
        double rs1 = 0;
        for (int k = 0; k < nv; ++k) {
            x[k] += alpha * pp[k];
            rr[k] -= alpha * Ap[k];
            rs1 += rr[k] * rr[k];
        }
        for (int k = 0; k < nv; ++k)
            pp[k] = rr[k] + rs1 / rs * pp[k];
        rs = rs1;
    }
    return x;
}

// Four decimals, and no value exactly zero.
void HullStage::roundAll()
{
    for (Vec3& v : mesh.pos)
        for (int axis = 0; axis < 3; ++axis) {
            double& c = coord(v, axis);
            c = round4(c);
            if (c == 0)
                c = 0.0001;
        }
}

// A position meant for the hull that stays just inside it steps out onto it, along the
// nearest face's normal.
void HullStage::stepOntoHull()
{
    const int nv = static_cast<int>(vars.size());
    std::vector<std::vector<int>> varsAt(np);
    for (int k = 0; k < nv; ++k)
        varsAt[vars[k].a].push_back(k);
    for (int pass = 0; pass < 5; ++pass) {
        const std::vector<Tri> hull = convexHull(mesh.pos);
        for (int i = 0; i < np; ++i) {
            if (cls[i] != 0)
                continue;
            double best = 1e300;
            Vec3 n;
            for (const Tri& f : hull) {
                const double d = facetDepth(f, mesh.pos[i]);
                if (d < best) {
                    best = d;
                    n = normalized(cross(mesh.pos[f[1]] - mesh.pos[f[0]], mesh.pos[f[2]] - mesh.pos[f[0]]));
                }
            }
            if (best <= 0.00005)
                continue;
            for (int k : varsAt[i])
                set(vars[k], std::clamp(get(vars[k]) + cget(n, vars[k].axis) * (best + 0.001), vars[k].lo, vars[k].hi));
        }
        roundAll();
    }
}

void HullStage::run()
{
    classify();
    findFreeCoordinates();
    markOutward();
    for (int i = 0; i < np; ++i)
        if (cls[i] == 0)
            hullPts.push_back(i);
    double lambda = 1e-2;
    for (int iter = 0; iter < kHullRounds * kHullSteps; ++iter) {
        if (iter % kHullSteps == 0) {
            newRound();
            lambda = 1e-2;
            // The last rounds hold the counted facts harder.
            if (iter / kHullSteps >= kHullRounds - 2) {
                wPole = 40;
                wOn = 8;
                wDish = 3;
            }
        }
        if (step(lambda))
            break;
    }
    roundAll();
    stepOntoHull();
}

// Moves the free ring coordinates until the hull of the positions has the stated volume
// and holds its positions at their stated depths (HullStage).
void shapeHull(const Params& p, const HullSpec& h, Mesh& mesh, const std::string& path)
{
    HullStage(p, h, mesh, path).run();
}

// A sliver that the hull stage left turned over is turned back by the least move of one
// of its ring corners in y or z, in steps of the fourth decimal, within the ring's extents;
// every triangle around the moved corner must face out afterwards, and the convex hull
// keep the same positions.
void unfold(const Params& p, Mesh& mesh)
{
    std::vector<std::vector<int>> fans(mesh.pos.size());
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
    const int last = static_cast<int>(mesh.pos.size()) - 1;
    // The positions on the convex hull stay on it, and the others inside.
    auto onHull = [&]() {
        const std::vector<Tri> hull = convexHull(mesh.pos);
        std::vector<char> on(mesh.pos.size());
        for (std::size_t i = 0; i < mesh.pos.size(); ++i)
            on[i] = depthInHull(mesh.pos, hull, mesh.pos[i]) <= 0.0001;
        return on;
    };
    const std::vector<char> wasOn = onHull();
    for (std::size_t t = 0; t < mesh.tri.size(); ++t) {
        if (facesOut(mesh, mesh.tri[t]))
            continue;
        bool done = false;
        for (int step = 1; step <= 300 && !done; ++step)
            for (int q : mesh.tri[t]) {
                if (q == 0 || q == last || done)
                    continue;
                const int r = 1 + (q - 1) / kSegments, s = (q - 1) % kSegments;
                // x moves with the mirror segment's x, by the x rule.
                const int mirror = 1 + (r - 1) * kSegments + (kSegments - s) % kSegments;
                if (p.pins.count({r, s}) || p.pins.count({r, (kSegments - s) % kSegments}))
                    continue;
                for (int axis = 0; axis < 3 && !done; ++axis)
                    for (int sign : {-1, 1}) {
                        Vec3& a = mesh.pos[q];
                        Vec3& b = mesh.pos[mirror];
                        const Vec3 wasA = a, wasB = b;
                        bool ok = true;
                        for (int k : {q, mirror}) {
                            if (k == mirror && (k == q || axis != 0))
                                continue;
                            const double was = coord(mesh.pos[k], axis);
                            ok = ok && std::fabs(was - p.extent[r][2 * axis]) > 1e-9 && std::fabs(was - p.extent[r][2 * axis + 1]) > 1e-9;
                            const double c = round4(was + sign * step * 1e-4);
                            ok = ok && c > p.extent[r][2 * axis] && c < p.extent[r][2 * axis + 1] && c != 0;
                            coord(mesh.pos[k], axis) = c;
                        }
                        for (const auto& e : p.extremes)
                            ok = ok && !((std::get<0>(e) == r) && (std::get<1>(e) == s || (axis == 0 && std::get<1>(e) == (kSegments - s) % kSegments)));
                        for (int k : {q, mirror})
                            for (int u : fans[k])
                                ok = ok && facesOut(mesh, mesh.tri[u]);
                        ok = ok && onHull() == wasOn;
                        if (ok) {
                            done = true;
                            break;
                        }
                        a = wasA;
                        b = wasB;
                    }
            }
    }
}

// A position that the rounding left just inside the convex hull (within 0.001; the others
// meant to lie inside sit 0.008 or more deep) steps out onto it by the least move of its y
// or z in steps of the fourth decimal, within the ring's extents; no other position leaves
// or joins the hull, and every triangle around it still faces out.
void snapToHull(const Params& p, Mesh& mesh)
{
    std::vector<std::vector<int>> fans(mesh.pos.size());
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
    auto depths = [&]() {
        const std::vector<Tri> hull = convexHull(mesh.pos);
        std::vector<double> d(mesh.pos.size());
        for (std::size_t i = 0; i < mesh.pos.size(); ++i)
            d[i] = depthInHull(mesh.pos, hull, mesh.pos[i]);
        return d;
    };
    const int last = static_cast<int>(mesh.pos.size()) - 1;
    const std::vector<double> d0 = depths();
    for (int q = 1; q < last; ++q) {
        if (d0[q] <= 0.0001 || d0[q] > 0.001)
            continue;
        const int r = 1 + (q - 1) / kSegments, s = (q - 1) % kSegments;
        if (p.pins.count({r, s}))
            continue;
        bool done = false;
        for (int step = 1; step <= 30 && !done; ++step)
            for (int axis = 1; axis < 3 && !done; ++axis)
                for (int sign : {-1, 1}) {
                    double& c = coord(mesh.pos[q], axis);
                    const double was = c;
                    if (std::fabs(was - p.extent[r][2 * axis]) < 1e-9 || std::fabs(was - p.extent[r][2 * axis + 1]) < 1e-9)
                        break;
                    c = round4(was + sign * step * 1e-4);
                    bool ok = c > p.extent[r][2 * axis] && c < p.extent[r][2 * axis + 1] && c != 0;
                    if (ok) {
                        const std::vector<double> d = depths();
                        for (std::size_t i = 0; i < d.size(); ++i)
                            ok = ok && (static_cast<int>(i) == q ? d[i] <= 0.0001 : (d[i] <= 0.0001) == (d0[i] <= 0.0001));
                    }
                    for (int u : fans[q])
                        ok = ok && facesOut(mesh, mesh.tri[u]);
                    if (ok) {
                        done = true;
                        break;
                    }
                    c = was;
                }
    }
}

// The pole stage (leanPoles): its free coordinates, what it keeps of the hull and of the
// normals, and the residuals of the moves.
struct PoleLean {
    // A free coordinate: y or z of a position of ring 1 or 15, away from the ring's extents.
    struct Var {
        int point, axis;
        double lo, hi;
    };

    const Params& p;
    const HullSpec& h;
    Mesh& mesh;
    const Mat3 frame = scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0);
    const int np;
    std::vector<std::vector<int>> fans; // per position: its triangles
    const std::vector<Tri> hull;        // of the starting positions
    std::vector<Var> vars;
    // Kept of the hull: the depths of the positions inside it, the convexity across each
    // edge near a moved position (hull facet, opposite corner, its limit), the volume.
    std::map<int, double> startDepth;
    std::vector<std::pair<int, int>> convex;
    std::vector<double> convexLimit;
    double startHullVolume = 0;
    // Kept of the normals: those the moves reach, the largest rule component's position and
    // axis, the stated ones.
    std::set<int> reached;
    int largestAt = 0, largestAxis = 0;
    std::map<int, Vec3> keepN, keepG;
    std::map<int, double> keepSide;
    std::map<int, Vec3> stated;
    std::vector<Vec3> start;
    double startVolume = 0;
    Vec3 poleLine;
    static constexpr double wLean = 2, wLargest = 1000, wKeep = 5, wStated = 1000, wSurface = 0.5, wStep = 0.5,
                            wDepth = 20, wVolume = 10, wConvex = 1000, wHullVolume = 50, wSide = 100;

    PoleLean(const Params& params, const HullSpec& spec, Mesh& m);
    void findFreeCoordinates();
    void holdHull();
    void keepNormals();
    std::vector<double> residuals();
    void descend();
};

PoleLean::PoleLean(const Params& params, const HullSpec& spec, Mesh& m)
    : p(params), h(spec), mesh(m), np(static_cast<int>(m.pos.size())), fans(np), hull(convexHull(m.pos))
{
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
}

// The free coordinates: y and z of the positions of ring 1 inside the hull and of ring 15,
// away from the ring's extents.
void PoleLean::findFreeCoordinates()
{
    std::set<int> pinned;
    for (const auto& kv : p.pins)
        pinned.insert(machinePieceIndex(kv.first.first, kv.first.second));
    for (const auto& [r, s, axis, side] : p.extremes)
        pinned.insert(machinePieceIndex(r, s));
    for (int r : {1, kRings - 1})
        for (int s = 0; s < kSegments; ++s) {
            const int i = machinePieceIndex(r, s);
            const double d = depthInHull(mesh.pos, hull, mesh.pos[i]);
            if (pinned.count(i) || (d < 0.005 && r != kRings - 1))
                continue;
            for (int axis = 1; axis < 3; ++axis) {
                const double c = coord(mesh.pos[i], axis);
                if (std::fabs(c - p.extent[r][2 * axis]) > 0.002 && std::fabs(c - p.extent[r][2 * axis + 1]) > 0.002)
                    vars.push_back({i, axis, p.extent[r][2 * axis] + 0.0003, p.extent[r][2 * axis + 1] - 0.0003});
            }
        }
}

// Every position inside the hull keeps its depth; the hull keeps its volume, and its
// facets stay convex across each edge near a moved position.
void PoleLean::holdHull()
{
    for (int i = 0; i < np; ++i) {
        const double d = depthInHull(mesh.pos, hull, mesh.pos[i]);
        if (d >= 0.0002)
            startDepth[i] = d;
    }
    std::set<int> movedSet;
    for (const Var& v : vars)
        movedSet.insert(v.point);
    std::map<std::pair<int, int>, std::vector<int>> edgeFacets;
    for (std::size_t f = 0; f < hull.size(); ++f)
        for (int c = 0; c < 3; ++c) {
            const int a = hull[f][c], b = hull[f][(c + 1) % 3];
            edgeFacets[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(f));
        }
    for (const auto& [e, fs] : edgeFacets)
        if (fs.size() == 2)
            for (int k = 0; k < 2; ++k) {
                const Tri& f = hull[fs[k]];
                const Tri& o = hull[fs[1 - k]];
                bool near = false;
                for (int c : f)
                    near |= movedSet.count(c) > 0;
                for (int c : o)
                    near |= movedSet.count(c) > 0;
                if (!near)
                    continue;
                for (int c : o)
                    if (c != e.first && c != e.second) {
                        convex.push_back({fs[k], c});
                        const Vec3 fn = normalized(cross(mesh.pos[f[1]] - mesh.pos[f[0]], mesh.pos[f[2]] - mesh.pos[f[0]]));
                        convexLimit.push_back(std::max(-0.00005, dot(fn, mesh.pos[c] - mesh.pos[f[0]])));
                    }
            }
    startHullVolume = signedVolume(Mesh{mesh.pos, hull});
}

// What the moves keep of the normals they reach.
void PoleLean::keepNormals()
{
    // The positions whose normals the moves reach.
    for (const Var& v : vars)
        for (int t : fans[v.point])
            for (int c : mesh.tri[t])
                reached.insert(c);
    // The largest rule component, at which position and axis.
    double most = -1;
    for (int v = 0; v < np; ++v) {
        const Vec3 n = ruleNormal(mesh, fans, v, frame);
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(cget(n, axis)) > most) {
                most = std::fabs(cget(n, axis));
                largestAt = v;
                largestAxis = axis;
            }
    }
    for (int v : reached) {
        keepN[v] = ruleNormal(mesh, fans, v, frame);
        keepG[v] = ruleNormal(mesh, fans, v, Mat3{});
        keepSide[v] = dot(keepN[v], keepG[v]);
    }
    for (const auto& [rs, n] : p.normals)
        stated[machinePieceIndex(rs.first, rs.second)] = n;
    start = mesh.pos;
    startVolume = signedVolume(mesh);
    poleLine = normalized(mesh.pos[np - 1] - mesh.pos[0]);
}

std::vector<double> PoleLean::residuals()
{
    std::vector<double> res;
    res.push_back(wLean * (angleDeg(ruleNormal(mesh, fans, 0, Mat3{}), poleLine * -1.0) - h.poleLean));
    res.push_back(wLean * (angleDeg(ruleNormal(mesh, fans, np - 1, Mat3{}), poleLine) - h.poleLean));
    res.push_back(wLargest *
                  std::max(0.0, h.largest + 0.00002 - std::fabs(cget(ruleNormal(mesh, fans, largestAt, frame), largestAxis))));
    for (int v : reached) {
        const Vec3 n = ruleNormal(mesh, fans, v, frame), g = ruleNormal(mesh, fans, v, Mat3{});
        const auto it = stated.find(v);
        const Vec3 dn = it != stated.end() ? (n - it->second) * wStated : (n - keepN[v]) * wKeep;
        const Vec3 dg = (g - keepG[v]) * wSurface;
        for (double d : {dn.x, dn.y, dn.z, dg.x, dg.y, dg.z})
            res.push_back(d);
        // A written normal stays on its side of the surface.
        const double side = keepSide[v], margin = std::min(0.003, std::fabs(side));
        res.push_back(wSide * std::max(0.0, margin - (side < 0 ? -1 : 1) * dot(n, g)));
    }
    for (const Var& v : vars)
        res.push_back(wStep * (coord(mesh.pos[v.point], v.axis) - cget(start[v.point], v.axis)));
    for (const auto& [v, d] : startDepth)
        res.push_back(wDepth * (depthInHull(mesh.pos, hull, mesh.pos[v]) - d));
    res.push_back(wVolume * (signedVolume(mesh) - startVolume));
    for (std::size_t k = 0; k < convex.size(); ++k) {
        const Tri& t = hull[convex[k].first];
        const Vec3 fn = normalized(cross(mesh.pos[t[1]] - mesh.pos[t[0]], mesh.pos[t[2]] - mesh.pos[t[0]]));
        res.push_back(wConvex * std::max(0.0, dot(fn, mesh.pos[convex[k].second] - mesh.pos[t[0]]) - convexLimit[k]));
    }
    res.push_back(wHullVolume * (signedVolume(Mesh{mesh.pos, hull}) - startHullVolume));
    return res;
}

// Levenberg-Marquardt steps, each kept within the extents.
void PoleLean::descend()
{
    auto costOf = [](const std::vector<double>& r) {
        double c = 0;
        for (double v : r)
            c += v * v;
        return c;
    };
    const std::size_t n = vars.size();
    double lambda = 1e-3;
    for (int iter = 0; iter < 60; ++iter) {
        const std::vector<double> r0 = residuals();
        std::vector<std::vector<double>> J(n);
        for (std::size_t j = 0; j < n; ++j) {
            coord(mesh.pos[vars[j].point], vars[j].axis) += 1e-7;
            J[j] = residuals();
            coord(mesh.pos[vars[j].point], vars[j].axis) -= 1e-7;
            for (std::size_t i = 0; i < r0.size(); ++i)
                J[j][i] = (J[j][i] - r0[i]) / 1e-7;
        }
        std::vector<std::vector<double>> A(n, std::vector<double>(n, 0));
        std::vector<double> g(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t i = 0; i < r0.size(); ++i)
                g[j] -= J[j][i] * r0[i];
            for (std::size_t k = 0; k <= j; ++k) {
                double a = 0;
                for (std::size_t i = 0; i < r0.size(); ++i)
                    a += J[j][i] * J[k][i];
                A[j][k] = A[k][j] = a;
            }
            A[j][j] += lambda;
        }
        const std::vector<double> step = solveDense(A, g);
        std::vector<double> keep(n);
        for (std::size_t j = 0; j < n; ++j) {
            double& c = coord(mesh.pos[vars[j].point], vars[j].axis);
            keep[j] = c;
            c = std::clamp(c + step[j], vars[j].lo, vars[j].hi);
        }
        if (costOf(residuals()) > costOf(r0)) {
            for (std::size_t j = 0; j < n; ++j)
                coord(mesh.pos[vars[j].point], vars[j].axis) = keep[j];
            lambda *= 10;
        } else {
            lambda = std::max(1e-9, lambda * 0.3);
        }
    }
}

// The rings next to the poles lean each pole's outward surface normal (the drawn surface's,
// angle-weighted) toward the stated angle from the pole line, and bring the largest normal
// component up to the stated one, by small moves of the y and z of the positions of ring 1
// inside the convex hull and of ring 15 (which lies mostly on it): the hull keeps its positions
// and volume, every position inside it its depth. Every normal by the rule around them and every
// surface normal stays near where it was and on its side of the surface; the stated normals
// stay as stated. Where a pole cannot lean far enough, it stays as near as it came (the
// checker names it).
void leanPoles(const Params& p, const HullSpec& h, Mesh& mesh)
{
    PoleLean lean(p, h, mesh);
    lean.findFreeCoordinates();
    if (lean.vars.empty())
        return;
    lean.holdHull();
    lean.keepNormals();
    lean.descend();
    // Four decimals again.
    for (const PoleLean::Var& v : lean.vars)
        coord(mesh.pos[v.point], v.axis) = round4(coord(mesh.pos[v.point], v.axis));
}

// The finished positions, from the shape data: the rings fitted to their extents, the rings
// next to the poles shaped for their normals, the hull stage, the poles' lean. Floating-point optimisation
// throughout, so it runs only when the piece is authored, never in the build.
std::vector<Vec3> authorPositions(const std::string& path)
{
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
        return machinePieceMesh(withPoles(p, ring), nullptr);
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
    Mesh mesh = build(fullness);
    const HullSpec hullSpec = readHullSpec(path);
    shapeHull(p, hullSpec, mesh, path);
    leanPoles(p, hullSpec, mesh);
    unfold(p, mesh);
    snapToHull(p, mesh);
    return mesh.pos;
}

constexpr int kOffRounding = 5; // written normals one unit off their own rounded direction

// The normal rule's direction at every position: outward, in the frame turned 175 degrees
// about x and stretched along x and z.
std::vector<Vec3> ruleDirections(const Mesh& mesh)
{
    const std::vector<Vec3> corner = angleWeightedNormals(mesh, scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0));
    std::vector<Vec3> dir(mesh.pos.size());
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c)
            dir[mesh.tri[t][c]] = corner[3 * t + c];
    return dir;
}

// Rounded to four decimals, no zero value and no component of size 1 (such a component
// moves by one unit).
Vec3 written(Vec3 v)
{
    for (int axis = 0; axis < 3; ++axis) {
        double& c = coord(v, axis);
        c = round4(c);
        if (c == 0)
            c = 0.0001;
        c = std::clamp(c, -0.9999, 0.9999);
    }
    return v;
}

// How a written normal stands to its own direction rounded to four decimals: 0 equal,
// 1 one unit off in one component, 2 otherwise.
int roundingKind(Vec3 n)
{
    const Vec3 d = normalized(n);
    int same = 0, one = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double units = std::fabs(cget(n, axis) - round4(cget(d, axis))) * 1e4;
        same += units < 0.01;
        one += std::fabs(units - 1) < 0.01;
    }
    return same == 3 ? 0 : same == 2 && one == 1 ? 1 : 2;
}

// The written normals: each the rule's direction rounded, where that is its own rounded
// direction; elsewhere the nearest four-decimal neighbour that is. Exactly kOffRounding
// normals stay one unit off their own rounded direction: those whose repair would move
// them furthest (or, when too few are off, those where a unit off lies nearest the rule).
// Stated normals are kept as stated.
std::vector<Vec3> chooseNormals(const Mesh& mesh, const std::vector<std::pair<int, Vec3>>& stated)
{
    const std::vector<Vec3> dir = ruleDirections(mesh);
    const int np = static_cast<int>(dir.size());
    std::vector<Vec3> n(np);
    std::vector<char> fixedChoice(np, 0);
    for (int i = 0; i < np; ++i)
        n[i] = written(dir[i]);
    for (const auto& [i, v] : stated) {
        n[i] = v;
        fixedChoice[i] = 1;
    }
    // The best neighbour of each kind: within 0.0004 of the rule in every component.
    auto best = [&](int i, int kind, Vec3& out) {
        double bestAng = 1e300;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dz = -2; dz <= 2; ++dz) {
                    const Vec3 c = written(n[i] + Vec3{dx * 1e-4, dy * 1e-4, dz * 1e-4});
                    if (roundingKind(c) != kind)
                        continue;
                    bool near = true;
                    for (int axis = 0; axis < 3; ++axis)
                        near = near && std::fabs(cget(c, axis) - cget(dir[i], axis)) <= 0.0003;
                    const double ang = angleDeg(c, dir[i]);
                    if (near && ang < 0.015 && ang < bestAng) {
                        bestAng = ang;
                        out = c;
                    }
                }
        return bestAng;
    };
    // Off now: repair all but the kOffRounding that would move furthest.
    std::vector<std::pair<double, int>> off, on;
    for (int i = 0; i < np; ++i) {
        if (fixedChoice[i])
            continue;
        Vec3 c;
        if (roundingKind(n[i]) != 0)
            off.push_back({-best(i, 0, c), i});
        else if (best(i, 1, c) < 1e300)
            on.push_back({angleDeg(c, dir[i]), i});
    }
    int offCount = 0;
    for (int i = 0; i < np; ++i)
        offCount += roundingKind(n[i]) != 0;
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    int keep = std::min<int>(kOffRounding - (offCount - static_cast<int>(off.size())), static_cast<int>(off.size()));
    for (std::size_t k = 0; k < off.size(); ++k) {
        const int i = off[k].second;
        Vec3 c;
        if (roundingKind(n[i]) == 1 && keep > 0) {
            --keep;
            continue;
        }
        if (best(i, 0, c) >= 1e300)
            throw std::runtime_error("machine piece: no four-decimal normal near the rule at position " + std::to_string(i));
        n[i] = c;
    }
    offCount = 0;
    for (int i = 0; i < np; ++i)
        offCount += roundingKind(n[i]) != 0;
    for (std::size_t k = 0; k < on.size() && offCount < kOffRounding; ++k, ++offCount)
        best(on[k].second, 1, n[on[k].second]);
    return n;
}

} // namespace

std::string authorMachinePiece(const std::string& dataDir)
{
    const std::string path = dataDir + "/machine_piece.txt";
    const Params p = readParams(path);
    const Mesh mesh = machinePieceMesh(authorPositions(path), nullptr);
    std::vector<std::pair<int, Vec3>> stated;
    for (const auto& [rs, v] : p.normals)
        stated.push_back({machinePieceIndex(rs.first, rs.second), v});
    const std::vector<Vec3> normal = chooseNormals(mesh, stated);
    std::string text =
        "# Machine piece: the finished positions and their written normals, written by\n"
        "# `modelgen_author machine_piece` from machine_piece.txt. The build reads only this\n"
        "# file. The normals follow from the positions by the normal rule (outward, in the frame\n"
        "# turned 175 degrees about x and stretched along x and z), rounded to four decimals.\n"
        "#\n";
    text += madeFromLine(dataDir, "machine_piece.txt");
    text += "#\n# at ring segment  x y z  nx ny nz (the poles are ring 0 and ring 16, segment 0)\n";
    char line[160];
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s < ((r == 0 || r == kRings) ? 1 : kSegments); ++s) {
            const int i = machinePieceIndex(r, s);
            const Vec3 v = mesh.pos[i], n = normal[i];
            std::snprintf(line, sizeof line, "at %d %d  %.4f %.4f %.4f  %.4f %.4f %.4f\n", r, s, v.x, v.y, v.z, n.x, n.y,
                          n.z);
            text += line;
        }
    return text;
}

} // namespace mg
