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
#include "machine_piece_stages.h"
#include "stored.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace mg {

namespace piece {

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

std::set<int> fixedPositions(const Params& p)
{
    std::set<int> fixed;
    for (const auto& kv : p.pins)
        fixed.insert(machinePieceIndex(kv.first.first, kv.first.second));
    for (const auto& [r, s, axis, side] : p.extremes)
        fixed.insert(machinePieceIndex(r, s));
    return fixed;
}

} // namespace piece

namespace {

using namespace piece;

constexpr double kHalfX = 3.2106; // x's odd part: -3.2106 sin(theta) sin(phi)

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
