// The machine piece's authoring: the convex hull stage, and the turned slivers and the
// positions just inside the hull that the rounding leaves, mended.
#include "machine_piece_stages.h"

#include "builders.h"
#include "content_file.h"
#include "stored.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

namespace mg::piece {

namespace {

constexpr int kHullRounds = 15, kHullSteps = 40; // rounds of steps that shape the hull
constexpr int kNormalTerms = 6;                  // per position in the hull stage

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

} // namespace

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

} // namespace mg::piece
