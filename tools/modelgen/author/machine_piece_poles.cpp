// The machine piece's authoring: the poles' lean, by small moves of the rings next to them.
#include "machine_piece_stages.h"

#include "builders.h"
#include "stored.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg::piece {

namespace {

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
    const std::set<int> pinned = fixedPositions(p);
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
        std::vector<double> step = g;
        if (!solveLinear(A, step))
            throw std::runtime_error("machine piece: the damped normal equations are singular");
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

} // namespace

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

} // namespace mg::piece
