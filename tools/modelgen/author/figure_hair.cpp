// The hair's authoring: the draft its cage and pins give (hairDraft), then a solve on the
// positions themselves, written to data/figure_hair_shape.txt.
//
// The texture coordinates follow the cage, so the heights and depths of the positions move
// only with the cage's (y, z): each position keeps its offset from the division (its texture
// offset, or where the data sets it off the symmetry). Across x every left-half position not
// pinned is free, and its partner follows the mirror, keeping its own distance from the
// mirror image. The pinned and tied positions hold.
//
// The solve brings the surface area, the enclosed volume and the height and depth of the
// volume's centre to their stated values and flattens the cap's back (no position above y 44
// behind the depth of the cap's smallest u), and brings no position of the tail or the cap
// farther into the band between them than it stands, while it keeps the shape near the draft's: every edge's
// vector near the draft's, the locks, the fringe, the tail's tips, the back of the head and
// the heights where the horizontal sections change their loops where they are, no new pit or
// peak in height, every
// position on its side of the skin, the reaches and bounds the draft holds, and every
// triangle's angles within the stated range, its area no larger and its edges no shorter than
// the stated largest and shortest (or the draft's). Penalties grow round by round; a last step
// meets the four values exactly by the least change. A later stage (figure_hair_polish.cpp)
// brings the telling rows' normals to their four-decimal values; then the data's placed
// positions are brought to their places and the texture offset regions take their offsets
// (figure_hair_place.cpp); the last one (leaveSkin) takes
// the underside's positions nearest the skin out of the head, a pair at a time, while no fact
// that held is lost; and the very last (figure_hair_unfold.cpp) eases the surface's sharp folds
// by steps across x under the same guard.
#include "author.h"
#include "authored.h"
#include "builders.h"
#include "figure_hair.h"
#include "figure_hair_place.h"
#include "figure_hair_polish.h"
#include "figure_hair_unfold.h"
#include "check/figure_check.h"
#include "emit.h"
#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

const Vec3 kCentre{0.101, 45.635, -16.665};
constexpr double kArea = 8391.8, kVolume = 26862.17;
// The cap's smallest u (0.2076, from 0.20755) as the depth its texture stands for.
constexpr double kCapTexBack = (0.20755 - 0.7058125) / 0.0187969;
// The tail (v < 0) and the cap apart: the tail's positions up to y 37.2914 with v up to
// -0.0297, the cap's from y 39.4854 with v from 0.0132, as heights (the texture's for v).
constexpr double kTailTop = 37.2914, kCapBottom = 39.4854;
constexpr double kTailTexTop = (-0.02965 + 1.2008774) / 0.0303851;
constexpr double kCapTexBottom = (0.01315 + 1.2008774) / 0.0303851;
// The tail's largest u (0.472, below 0.47205) as a depth.
constexpr double kTailTexFront = (0.47205 - 0.7058125) / 0.0187969;

Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec3 bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double den = 1 / (va + vb + vc);
    return a + ab * (vb * den) + ac * (vc * den);
}

// w * max(0, h)^2 for a value h that should stay at or below 0; adds its slope to grad.
double hinge(double h, double w, double& grad)
{
    if (h <= 0)
        return 0;
    grad += 2 * w * h;
    return w * h * h;
}

// The same for a value that should stay within [lo, hi].
double within(double v, double lo, double hi, double w, double& grad)
{
    double down = 0;
    const double e = hinge(lo - v, w, down) + hinge(v - hi, w, grad);
    grad -= down;
    return e;
}

// The side of the skin a position keeps: the plane through its nearest skin point, facing the
// side it stands on (none kept when it stands far outside).
struct SkinSide {
    bool kept = false;
    Vec3 at, out;
    double clear = 0; // how far on that side, at least
};

// The surface area, the enclosed volume and its moments, with their gradients over the
// positions.
struct Measures {
    double area = 0, volume = 0;
    Vec3 moment;
    std::vector<Vec3> gArea, gVolume, gMoment[3];
};

Measures measure(const std::vector<Vec3>& p, const std::vector<Tri>& tris)
{
    Measures r;
    r.gArea.assign(p.size(), Vec3{});
    r.gVolume.assign(p.size(), Vec3{});
    for (auto& g : r.gMoment)
        g.assign(p.size(), Vec3{});
    for (const Tri& tr : tris) {
        const Vec3 a = p[tr[0]], b = p[tr[1]], c = p[tr[2]];
        const Vec3 n = cross(b - a, c - a);
        const double l = length(n);
        r.area += 0.5 * l;
        if (l > 0) {
            const Vec3 u = n * (0.5 / l);
            r.gArea[tr[0]] = r.gArea[tr[0]] + cross(u, c - b);
            r.gArea[tr[1]] = r.gArea[tr[1]] + cross(u, a - c);
            r.gArea[tr[2]] = r.gArea[tr[2]] + cross(u, b - a);
        }
        const double tv = dot(a, cross(b, c)) / 6;
        r.volume += tv;
        const Vec3 dv[3] = {cross(b, c) * (1.0 / 6), cross(c, a) * (1.0 / 6), cross(a, b) * (1.0 / 6)};
        const Vec3 sum = a + b + c;
        r.moment = r.moment + sum * (tv / 4);
        const double sc[3] = {sum.x / 4, sum.y / 4, sum.z / 4};
        for (int k = 0; k < 3; ++k) {
            r.gVolume[tr[k]] = r.gVolume[tr[k]] + dv[k];
            for (int ax = 0; ax < 3; ++ax) {
                Vec3 add = dv[k] * sc[ax];
                (ax == 0 ? add.x : ax == 1 ? add.y : add.z) += tv / 4;
                r.gMoment[ax][tr[k]] = r.gMoment[ax][tr[k]] + add;
            }
        }
    }
    return r;
}

// The gradient of one coordinate of the volume's centre over the positions.
std::vector<Vec3> centreGradient(const Measures& m, int axis)
{
    const double c = (axis == 0 ? m.moment.x : axis == 1 ? m.moment.y : m.moment.z) / m.volume;
    std::vector<Vec3> g(m.gVolume.size());
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] = (m.gMoment[axis][i] - m.gVolume[i] * c) * (1 / m.volume);
    return g;
}

struct Solve {
    const HairSurface& s;
    const HairDraft& d;
    int np = 0, nL = 0, nVar = 0; // variables: the cage's (y, z), then the free x
    std::vector<char> heldX, heldYZ;
    std::vector<int> xVar;     // the position's own x variable, or -1
    std::vector<int> xMirror;  // a right-half position's partner's x variable, or -1
    std::vector<Vec2> off;     // (y, z) beyond the division
    // Each position's side of v = 0 kept, no farther into the band between the tail and the
    // cap than the draft stands: a tail position's highest (y, texture y), a cap position's
    // lowest; and a tail position no farther forward in its texture than the tail's largest u
    // or where it stands.
    std::vector<char> tail;
    std::vector<Vec2> sideLimit;
    std::vector<double> tailFront;
    std::vector<double> delta; // a mirrored x beyond the mirror image
    std::vector<std::pair<int, int>> edgeList;
    std::vector<Vec3> edge0;
    std::vector<std::vector<double>> basis; // orthonormal rows of the held (y, z)
    std::vector<double> largestArea;        // each triangle's: the stated largest, or the draft's
    std::vector<char> anchored, capBack, aboveEars, lowTail, fringe, lockPos;
    // Per position, the draft's lowest and highest neighbour (-1 where the draft has none
    // below or above it): the solve makes no new pit or peak in height, since each would
    // change the loops of a horizontal section.
    std::vector<int> lowest, highest;
    std::vector<double> slopeMargin;
    std::vector<SkinSide> skin;
    // A skin position of the back and top of the head kept behind the hair's outer wall: the
    // point of a hair triangle (its corners' weights) its outward line meets, at least
    // kCover out along that line.
    struct Cover {
        Vec3 at, out;
        int corner[3];
        double w[3];
    };
    std::vector<Cover> covers;
    static constexpr double kCover = 0.3;
    double wArea = 1e-2, wVolume = 1e-3, wCentre = 1e2, wBack = 10, wSkin = 10, wBound = 10, wAnchor = 30;
    // A lock's anchored positions hold their drafted section that many times harder: a thin
    // tube gives up the most area for the least move, so the area's pull would flatten the
    // locks before the shell.
    static constexpr double kLockHold = 30;
    double clearance; // outside the skin, no nearer it than this share of where it stands
    static constexpr double wShape = 1;
    const HairNormalTerms* normals = nullptr; // the telling rows' normals
    std::vector<Vec3> shift; // after the polish: its last digits beyond the values, per position
    double wNormal = 10;

    Solve(const HairSurface& surface, const HairDraft& draft, const Mesh& skinMesh, double clear)
        : s(surface), d(draft), clearance(clear)
    {
        np = static_cast<int>(s.keys.size());
        nL = s.nLeft;
        nVar = 2 * nL;
        heldX = d.heldX;
        heldYZ = d.heldYZ;
        anchored.assign(np, 0);
        capBack.assign(np, 0);
        aboveEars.assign(np, 0);
        lowTail.assign(np, 0);
        fringe.assign(np, 0);
        lockPos.assign(np, 0);
        for (int i = 0; i < np; ++i) {
            const Vec3 p = d.pos[i];
            const bool seam = s.partner[i] == i;
            fringe[i] = p.z > 9.5 && p.y < 60;
            aboveEars[i] = p.y > 50;
            lowTail[i] = p.y < 37.1;
            capBack[i] = p.y > 44;
            // Held: the profile down the back of the head, and beside the face where the locks
            // join the shell (y 53.13), the fringe closes the cap (56.13) and the inner wall
            // meets a pinned point (60.5). Anchored: the locks, the fringe, the tail's tips and
            // the heights where the sections change their loops.
            bool saddle = false;
            for (double y : {53.12, 56.13, 60.5})
                saddle |= std::fabs(p.y - y) < 0.4 && p.z > -15;
            const bool profile = seam && p.y > 44 && p.y < 66 && p.z < -18;
            const bool lock = p.z > -7 && std::fabs(p.x - s.mirror) > 11 && p.y < 56.5 && p.y > 38;
            bool edge = p.y < 7.5;
            for (double y : {39.75, 53.12, 56.13, 66.6})
                edge |= std::fabs(p.y - y) < 0.3;
            lockPos[i] = lock;
            if (saddle || profile)
                heldX[i] = heldYZ[i] = 1;
            else if (lock || fringe[i] || edge)
                anchored[i] = 1;
        }
        // Where the draft leaves the skin bare, the x of the nearest corner of the hair's
        // triangle there is anchored instead of held (the shell just above the locks' join
        // thickens to cover the temple).
        keepCovered(skinMesh);
        for (const Cover& c : covers) {
            Vec3 q;
            for (int k = 0; k < 3; ++k)
                q = q + d.pos[c.corner[k]] * c.w[k];
            if (dot(q - c.at, c.out) >= kCover)
                continue;
            const int i = c.corner[std::max_element(c.w, c.w + 3) - c.w];
            if (heldX[i] && !d.heldX[i] && s.partner[i] != i)
                heldX[i] = 0, anchored[i] = 1;
        }
        xVar.assign(np, -1);
        xMirror.assign(np, -1);
        for (int i = 0; i < np; ++i)
            if (s.partner[i] != i && s.keys[i].compare(0, 6, "right ") != 0 && !heldX[i])
                xVar[i] = nVar++;
        for (int i = 0; i < np; ++i)
            if (s.partner[i] != i && xVar[s.partner[i]] >= 0 && xVar[i] < 0)
                xMirror[i] = xVar[s.partner[i]];
        const std::vector<Vec2> t = division(start());
        tail.assign(np, 0);
        sideLimit.resize(np);
        tailFront.resize(np);
        for (int i = 0; i < np; ++i) {
            tail[i] = round4(s.tex[2] * t[i].u + s.tex[3]) < 0;
            sideLimit[i] = tail[i] ? Vec2{std::max(kTailTop, d.pos[i].y), std::max(kTailTexTop, t[i].u)}
                                   : Vec2{std::min(kCapBottom, d.pos[i].y), std::min(kCapTexBottom, t[i].u)};
            tailFront[i] = std::max(kTailTexFront, t[i].v);
        }
        off.resize(np);
        delta.assign(np, 0);
        for (int i = 0; i < np; ++i) {
            off[i] = {d.pos[i].y - t[i].u, d.pos[i].z - t[i].v};
            if (xMirror[i] >= 0)
                delta[i] = d.pos[i].x - (2 * s.mirror - d.pos[s.partner[i]].x);
        }
        std::set<std::pair<int, int>> seen;
        for (const Tri& tr : s.tris)
            for (int k = 0; k < 3; ++k) {
                const int a = std::min(tr[k], tr[(k + 1) % 3]), b = std::max(tr[k], tr[(k + 1) % 3]);
                if (seen.insert({a, b}).second) {
                    edgeList.push_back({a, b});
                    edge0.push_back(d.pos[a] - d.pos[b]);
                }
            }
        for (const Tri& tr : s.tris)
            largestArea.push_back(std::max(36.13, 0.5 * length(cross(d.pos[tr[1]] - d.pos[tr[0]], d.pos[tr[2]] - d.pos[tr[0]]))));
        lowest.assign(np, -1);
        highest.assign(np, -1);
        slopeMargin.assign(np, 0);
        std::vector<std::set<int>> around(np);
        for (const Tri& tr : s.tris)
            for (int k = 0; k < 3; ++k) {
                around[tr[k]].insert(tr[(k + 1) % 3]);
                around[tr[k]].insert(tr[(k + 2) % 3]);
            }
        for (int i = 0; i < np; ++i) {
            double gap = 1e300;
            for (int j : around[i]) {
                const double dy = d.pos[j].y - d.pos[i].y;
                if (dy < 0 && (lowest[i] < 0 || d.pos[j].y < d.pos[lowest[i]].y))
                    lowest[i] = j;
                if (dy > 0 && (highest[i] < 0 || d.pos[j].y > d.pos[highest[i]].y))
                    highest[i] = j;
            }
            if (lowest[i] >= 0)
                gap = d.pos[i].y - d.pos[lowest[i]].y;
            if (highest[i] >= 0)
                gap = std::min(gap, d.pos[highest[i]].y - d.pos[i].y);
            slopeMargin[i] = std::min(0.02, gap / 2);
        }
        holdHeights();
        keepSides(skinMesh);
    }

    // The held heights and depths as rows over the cage's (y, z), made orthonormal.
    void holdHeights()
    {
        for (int i = 0; i < np; ++i) {
            if (!heldYZ[i] || s.keys[i].compare(0, 6, "right ") == 0)
                continue;
            for (int axis = 0; axis < 2; ++axis) {
                std::vector<double> row(2 * nL, 0);
                for (const auto& [q, w] : s.weights[i])
                    row[2 * s.leftOf[q] + axis] += w;
                addOrthonormal(basis, row, 1e-9);
            }
        }
    }

    // Every position near the skin keeps its side of it; those inside are also anchored (the
    // underside stays where it lies in the head).
    void keepSides(const Mesh& skinMesh)
    {
        skin.assign(np, SkinSide{});
        for (int i = 0; i < np; ++i) {
            const Vec3 p = d.pos[i];
            double best = 1e300;
            Vec3 at;
            for (const Tri& tr : skinMesh.tri) {
                const Vec3 a = skinMesh.pos[tr[0]];
                if (a.y < 20)
                    continue;
                const Vec3 c = closestOnTriangle(p, a, skinMesh.pos[tr[1]], skinMesh.pos[tr[2]]);
                if (dot(c - p, c - p) < best) {
                    best = dot(c - p, c - p);
                    at = c;
                }
            }
            const bool in = windingNumber(skinMesh, p) > 0.5;
            // Toward the side it stands on; outside, no nearer the skin than its share of where
            // it stands, so the skin does not come through between the positions.
            const double dist = std::sqrt(best);
            skin[i] = {in || dist < 3, at, normalized(p - at), in ? 0.08 : std::max(0.08, clearance * dist)};
            if (in)
                anchored[i] = 1;
        }
    }

    // Every skin position of the back and top of the head (as the figure's check takes them),
    // and every skin triangle's centre there, stays behind the outer wall: the outermost hair
    // triangle facing out that its outward line meets, in the draft, keeps that point at least
    // kCover beyond the skin.
    void keepCovered(const Mesh& skinMesh)
    {
        std::vector<std::pair<Vec3, Vec3>> points; // skin point, outward direction
        const std::vector<Vec3> normal = areaWeightedNormalSums(skinMesh);
        for (std::size_t v = 0; v < skinMesh.pos.size(); ++v)
            points.push_back({skinMesh.pos[v], normalized(normal[v])});
        for (const Tri& tr : skinMesh.tri) {
            const Vec3 a = skinMesh.pos[tr[0]], b = skinMesh.pos[tr[1]], c = skinMesh.pos[tr[2]];
            points.push_back({(a + b + c) * (1.0 / 3), normalized(cross(b - a, c - a))});
        }
        for (const auto& point : points) {
            const Vec3 p = point.first, n = point.second;
            if (!coveredByHair(p))
                continue;
            double far = -1e300;
            Cover c{p, n, {0, 0, 0}, {0, 0, 0}};
            for (const Tri& tr : s.tris) {
                const Vec3 a = d.pos[tr[0]], b = d.pos[tr[1]], cc = d.pos[tr[2]];
                const Vec3 e1 = b - a, e2 = cc - a, h = cross(n, e2);
                const double det = dot(e1, h);
                if (std::fabs(det) < 1e-12 || dot(cross(e1, e2), n) <= 0)
                    continue;
                const Vec3 q = cross(p - a, e1);
                const double u = dot(p - a, h) / det, w = dot(n, q) / det, t = dot(e2, q) / det;
                if (u < 0 || w < 0 || u + w > 1 || t < -6 || t <= far)
                    continue;
                far = t;
                c.corner[0] = tr[0];
                c.corner[1] = tr[1];
                c.corner[2] = tr[2];
                c.w[0] = 1 - u - w;
                c.w[1] = u;
                c.w[2] = w;
            }
            if (far > -1e300)
                covers.push_back(c);
        }
    }

    std::vector<double> start() const
    {
        std::vector<double> v(nVar, 0);
        for (int q = 0; q < nL; ++q) {
            v[2 * q] = d.cage[q].u;
            v[2 * q + 1] = d.cage[q].v;
        }
        for (int i = 0; i < np; ++i)
            if (xVar[i] >= 0)
                v[xVar[i]] = d.pos[i].x;
        return v;
    }

    // The division's (y, z) of every position.
    std::vector<Vec2> division(const std::vector<double>& v) const
    {
        std::vector<Vec2> t(np);
        for (int i = 0; i < np; ++i)
            for (const auto& [q, w] : s.weights[i]) {
                t[i].u += w * v[2 * s.leftOf[q]];
                t[i].v += w * v[2 * s.leftOf[q] + 1];
            }
        return t;
    }

    std::vector<Vec3> positions(const std::vector<double>& v) const
    {
        const std::vector<Vec2> t = division(v);
        std::vector<Vec3> p(np);
        for (int i = 0; i < np; ++i) {
            const double x = xVar[i] >= 0 ? v[xVar[i]] : xMirror[i] >= 0 ? 2 * s.mirror - v[xMirror[i]] + delta[i] : d.pos[i].x;
            p[i] = {x, t[i].u + off[i].u, t[i].v + off[i].v};
            if (!shift.empty())
                p[i] = p[i] + shift[i];
        }
        return p;
    }

    std::vector<Vec2> cageOf(const std::vector<double>& v) const
    {
        std::vector<Vec2> c(nL);
        for (int q = 0; q < nL; ++q)
            c[q] = {v[2 * q], v[2 * q + 1]};
        return c;
    }

    // The penalties on one position: its side of v = 0, the cap's back, the bounds and reaches
    // and its side of the skin. Adds to g and gt (the division's (y, z)).
    double positionTerms(int i, Vec3 q, Vec2 t, Vec3& g, Vec2& gt) const
    {
        double e = 0;
        if (!heldYZ[i]) {
            const double sign = tail[i] ? 1 : -1; // the side's limit from above or below
            double dy = 0, dty = 0;
            e += hinge(sign * (q.y - sideLimit[i].u), wBack, dy) + hinge(sign * (t.u - sideLimit[i].v), wBack, dty);
            g.y += sign * dy;
            gt.u += sign * dty;
            if (tail[i])
                e += hinge(t.v - tailFront[i], wBack, gt.v);
        }
        if (capBack[i] && !heldYZ[i]) {
            double up = 0;
            e += hinge(kCapTexBack + 0.02 - t.v, wBack, up);
            gt.v -= up;
            up = 0;
            e += hinge(-26.70 - q.z, wBack, up);
            g.z -= up;
        }
        e += within(q.y, 5.8264 + 0.001, 71.7244 - 0.02, wBound * 1000, g.y);
        e += within(q.z, -35.7035 + 0.02, 14.8212 - 0.05, wBound * 1000, g.z);
        if (xVar[i] >= 0 || xMirror[i] >= 0) {
            e += within(q.x, -20.7127 + 0.01, 20.5405 - 0.01, wBound, g.x);
            if (aboveEars[i])
                e += within(q.x, -18.31 + 0.01, 18.5066 - 0.01, wBound, g.x);
            if (lowTail[i])
                e += within(q.x, -16.4801 + 0.01, 16.6768 - 0.01, wBound, g.x);
            if (fringe[i])
                e += within(q.x, -7.7 + 0.01, 8.9 - 0.01, wBound, g.x);
        }
        if (skin[i].kept) {
            // The distance on the side the position keeps.
            double away = 0;
            e += hinge(skin[i].clear - dot(q - skin[i].at, skin[i].out), wSkin, away);
            g = g - skin[i].out * away;
        }
        return e;
    }

    // Every triangle's angles within 5.7 to 164.9 degrees (the stated 5.59 to 164.76, with
    // room), and its area no larger than the stated largest or the draft's.
    double triangleTerms(const std::vector<Vec3>& p, std::vector<Vec3>& g) const
    {
        const double cosLo = std::cos(164.9 * M_PI / 180), cosHi = std::cos(5.7 * M_PI / 180), w = wBound * 100;
        double e = 0;
        for (std::size_t t = 0; t < s.tris.size(); ++t) {
            const Tri& tr = s.tris[t];
            const Vec3 a = p[tr[0]], b = p[tr[1]], c = p[tr[2]], n = cross(b - a, c - a);
            double f = 0;
            e += hinge(0.5 * length(n) - largestArea[t], wBound, f);
            if (f > 0) {
                const Vec3 u = normalized(n) * (0.5 * f);
                g[tr[0]] = g[tr[0]] + cross(u, c - b);
                g[tr[1]] = g[tr[1]] + cross(u, a - c);
                g[tr[2]] = g[tr[2]] + cross(u, b - a);
            }
        }
        for (const Tri& tr : s.tris)
            for (int k = 0; k < 3; ++k) {
                const int ia = tr[k], ib = tr[(k + 1) % 3], ic = tr[(k + 2) % 3];
                const Vec3 u = p[ib] - p[ia], v = p[ic] - p[ia];
                const double lu = length(u), lv = length(v);
                if (lu <= 0 || lv <= 0)
                    continue;
                const double cs = dot(u, v) / (lu * lv);
                double f = 0;
                e += within(cs, cosLo, cosHi, w, f);
                if (f == 0)
                    continue;
                const Vec3 du = v * (1 / (lu * lv)) - u * (cs / (lu * lu)), dv = u * (1 / (lu * lv)) - v * (cs / (lv * lv));
                g[ib] = g[ib] + du * f;
                g[ic] = g[ic] + dv * f;
                g[ia] = g[ia] - (du + dv) * f;
            }
        return e;
    }

    // The energy and its gradient over the positions (g) and the division's (y, z) (gt).
    double energy(const std::vector<Vec3>& p, const std::vector<Vec2>& t, std::vector<Vec3>& g, std::vector<Vec2>& gt) const
    {
        g.assign(np, Vec3{});
        gt.assign(np, Vec2{});
        const Measures m = measure(p, s.tris);
        const double dA = m.area - kArea, dV = m.volume - kVolume;
        double e = wArea * dA * dA + wVolume * dV * dV;
        for (int ax = 0; ax < 3; ++ax) {
            const double c = (ax == 0 ? m.moment.x : ax == 1 ? m.moment.y : m.moment.z) / m.volume;
            const double dc = c - (ax == 0 ? kCentre.x : ax == 1 ? kCentre.y : kCentre.z);
            e += wCentre * dc * dc;
            const std::vector<Vec3> gc = centreGradient(m, ax);
            for (int i = 0; i < np; ++i)
                g[i] = g[i] + gc[i] * (2 * wCentre * dc);
        }
        for (int i = 0; i < np; ++i) {
            g[i] = g[i] + m.gArea[i] * (2 * wArea * dA) + m.gVolume[i] * (2 * wVolume * dV);
            e += positionTerms(i, p[i], t[i], g[i], gt[i]);
            if (anchored[i]) {
                const Vec3 dl = p[i] - d.pos[i];
                const double wA = wAnchor * (lockPos[i] ? kLockHold : 1);
                e += wA * dot(dl, dl);
                g[i] = g[i] + dl * (2 * wA);
            }
        }
        for (int i = 0; i < np; ++i) {
            double f = 0;
            if (lowest[i] >= 0) {
                e += hinge(p[lowest[i]].y - p[i].y + slopeMargin[i], wBound, f);
                g[lowest[i]].y += f;
                g[i].y -= f;
            }
            f = 0;
            if (highest[i] >= 0) {
                e += hinge(p[i].y - p[highest[i]].y + slopeMargin[i], wBound, f);
                g[i].y += f;
                g[highest[i]].y -= f;
            }
        }
        e += triangleTerms(p, g);
        if (normals)
            e += normals->energy(p, g, wNormal);
        for (const Cover& c : covers) {
            Vec3 q;
            for (int k = 0; k < 3; ++k)
                q = q + p[c.corner[k]] * c.w[k];
            double f = 0;
            e += hinge(kCover - dot(q - c.at, c.out), wSkin, f);
            for (int k = 0; k < 3; ++k)
                g[c.corner[k]] = g[c.corner[k]] - c.out * (f * c.w[k]);
        }
        for (std::size_t k = 0; k < edgeList.size(); ++k) {
            const auto [a, b] = edgeList[k];
            const Vec3 dl = (p[a] - p[b]) - edge0[k];
            e += wShape * dot(dl, dl);
            g[a] = g[a] + dl * (2 * wShape);
            g[b] = g[b] - dl * (2 * wShape);
            // No shorter than the stated shortest edge, or the draft's.
            const double len = length(p[a] - p[b]);
            double f = 0;
            e += hinge(std::min(0.66, length(edge0[k])) - len, wBound, f);
            if (f > 0 && len > 0) {
                const Vec3 dir = (p[a] - p[b]) * (f / len);
                g[a] = g[a] - dir;
                g[b] = g[b] + dir;
            }
        }
        return e;
    }

    double value(const std::vector<double>& v, std::vector<double>& grad) const
    {
        std::vector<Vec3> g;
        std::vector<Vec2> gt;
        const double e = energy(positions(v), division(v), g, gt);
        grad = overVariables(g, gt);
        return e;
    }

    // A gradient over the positions (and the division's (y, z)) carried to the variables, off
    // the held heights and depths.
    std::vector<double> overVariables(const std::vector<Vec3>& g, const std::vector<Vec2>& gt) const
    {
        std::vector<double> grad(nVar, 0);
        for (int i = 0; i < np; ++i) {
            for (const auto& [q, w] : s.weights[i]) {
                grad[2 * s.leftOf[q]] += w * (g[i].y + gt[i].u);
                grad[2 * s.leftOf[q] + 1] += w * (g[i].z + gt[i].v);
            }
            if (xVar[i] >= 0)
                grad[xVar[i]] += g[i].x;
            else if (xMirror[i] >= 0)
                grad[xMirror[i]] -= g[i].x;
        }
        offHeld(grad);
        return grad;
    }

    // Takes out of a change of the cage's values (the first 2 nL) what moves a held position.
    void offHeld(std::vector<double>& v) const { removeAlong(basis, v); }

    // Limited-memory BFGS with a backtracking line search.
    std::vector<double> minimise(std::vector<double> x, int iterations) const
    {
        const int memory = 12;
        auto dot = [&](const std::vector<double>& a, const std::vector<double>& b) {
            double r = 0;
            for (int j = 0; j < nVar; ++j)
                r += a[j] * b[j];
            return r;
        };
        std::vector<std::vector<double>> S, Y;
        std::vector<double> g;
        double f = value(x, g);
        for (int it = 0; it < iterations; ++it) {
            std::vector<double> dir = g, alpha(S.size());
            for (int k = static_cast<int>(S.size()) - 1; k >= 0; --k) {
                alpha[k] = dot(S[k], dir) / dot(S[k], Y[k]);
                for (int j = 0; j < nVar; ++j)
                    dir[j] -= alpha[k] * Y[k][j];
            }
            if (!S.empty()) {
                const double scale = dot(S.back(), Y.back()) / dot(Y.back(), Y.back());
                for (double& r : dir)
                    r *= scale;
            }
            for (std::size_t k = 0; k < S.size(); ++k) {
                const double b = dot(Y[k], dir) / dot(S[k], Y[k]);
                for (int j = 0; j < nVar; ++j)
                    dir[j] += S[k][j] * (alpha[k] - b);
            }
            double slope = -dot(g, dir);
            if (slope >= 0) {
                dir = g;
                slope = -dot(g, g);
                S.clear();
                Y.clear();
            }
            double step = 1, nf = f;
            std::vector<double> nx(nVar), ng;
            bool ok = false;
            for (int tries = 0; tries < 40 && !ok; ++tries, step *= 0.5) {
                for (int j = 0; j < nVar; ++j)
                    nx[j] = x[j] - step * dir[j];
                nf = value(nx, ng);
                ok = nf <= f + 1e-4 * step * slope;
            }
            if (!ok)
                break;
            std::vector<double> sv(nVar), yv(nVar);
            for (int j = 0; j < nVar; ++j) {
                sv[j] = nx[j] - x[j];
                yv[j] = ng[j] - g[j];
            }
            if (dot(sv, yv) > 1e-12) {
                S.push_back(sv);
                Y.push_back(yv);
                if (static_cast<int>(S.size()) > memory) {
                    S.erase(S.begin());
                    Y.erase(Y.begin());
                }
            }
            const double before = f;
            x = nx;
            g = ng;
            f = nf;
            if (before - f < 1e-10 * std::max(1.0, std::fabs(f)))
                break;
        }
        return x;
    }

    // Brings the area, the volume and the height and depth of the volume's centre (and its x,
    // when asked) to their stated values by the least change of the free x (Gauss-Newton).
    std::vector<double> exact(std::vector<double> v, const std::set<int>& frozen = {}, bool centreX = false) const
    {
        for (int it = 0; it < 8; ++it) {
            const Measures m = measure(positions(v), s.tris);
            std::vector<double> r = {m.area - kArea, m.volume - kVolume, m.moment.y / m.volume - kCentre.y,
                                     m.moment.z / m.volume - kCentre.z};
            const std::vector<Vec2> none(np);
            std::vector<std::vector<double>> J = {overVariables(m.gArea, none), overVariables(m.gVolume, none),
                                                  overVariables(centreGradient(m, 1), none),
                                                  overVariables(centreGradient(m, 2), none)};
            if (centreX) {
                r.push_back(m.moment.x / m.volume - kCentre.x);
                J.push_back(overVariables(centreGradient(m, 0), none));
            }
            const int nr = static_cast<int>(r.size());
            for (auto& row : J) { // across x only: the heights, depths and texture stay
                std::fill(row.begin(), row.begin() + 2 * nL, 0.0);
                for (int k : frozen) // and those asked to
                    row[k] = 0;
            }
            // and not the positions at a reach the draft holds (the tail's, above the ears,
            // the fringe's and the widest).
            const std::vector<Vec3> p = positions(v);
            for (int i = 0; i < np; ++i) {
                const int k = xVar[i] >= 0 ? xVar[i] : xMirror[i];
                if (k < 0)
                    continue;
                auto near = [&](double lo, double hi) { return p[i].x < lo + 0.05 || p[i].x > hi - 0.05; };
                if (near(-20.7127, 20.5405) || (aboveEars[i] && near(-18.31, 18.5066)) ||
                    (lowTail[i] && near(-16.4801, 16.6768)) || (fringe[i] && near(-7.7, 8.9)))
                    for (auto& row : J)
                        row[k] = 0;
            }
            std::vector<std::vector<double>> A(nr, std::vector<double>(nr, 0));
            for (int a = 0; a < nr; ++a)
                for (int b = 0; b < nr; ++b)
                    for (int j = 0; j < nVar; ++j)
                        A[a][b] += J[a][j] * J[b][j];
            std::vector<double> rhs = r;
            if (!solveLinear(A, rhs))
                break;
            for (int j = 0; j < nVar; ++j)
                for (int a = 0; a < nr; ++a)
                    v[j] -= J[a][j] * rhs[a];
        }
        return v;
    }
};

// The solve's values of a shape: the cage as it stands, each free x where its position is; the
// solve's shift takes the last digits of the positions beyond them, so that the values give
// the positions exactly.
std::vector<double> valuesOf(Solve& solve, const std::pair<std::vector<Vec2>, std::vector<Vec3>>& shape)
{
    const std::vector<Vec3>& pos = shape.second;
    std::vector<double> v(solve.nVar, 0);
    for (int q = 0; q < solve.nL; ++q) {
        v[2 * q] = shape.first[q].u;
        v[2 * q + 1] = shape.first[q].v;
    }
    for (int i = 0; i < solve.np; ++i)
        if (solve.xVar[i] >= 0)
            v[solve.xVar[i]] = pos[i].x;
    solve.shift.clear();
    solve.shift = solve.positions(v);
    for (int i = 0; i < solve.np; ++i)
        solve.shift[i] = pos[i] - solve.shift[i];
    return v;
}

// How many of the positions lie inside the skin.
int insideSkin(const Mesh& skin, const std::vector<Vec3>& p)
{
    int n = 0;
    for (const Vec3& q : p)
        n += windingNumber(skin, q) > 0.5;
    return n;
}

// The values left alone by the last stages: the x of the telling rows' positions and of those
// around them (given the positions, only of the rows they meet).
std::set<int> besideTellingValues(const Solve& solve, const std::vector<Vec3>* metAt = nullptr)
{
    std::set<int> frozen;
    for (int i : besideTellingRows(solve.s, metAt)) {
        const int k = solve.xVar[i] >= 0 ? solve.xVar[i] : solve.xMirror[i];
        if (k >= 0)
            frozen.insert(k);
    }
    return frozen;
}

// The underside keeps in the head only as much as it should: after the polish, inside positions
// nearest the skin across x (away from the mirror plane) leave it, a mirror pair together,
// where the hair's own wall lies beyond the skin there, until kInside stay; the neighbours
// inside the skin go half as far with it (where the hair's own wall stays beyond them too),
// so that the wall moves as a whole rather than one position alone. The area, the volume and
// the centre come back by the least change across x of the others (those around the telling
// rows that hold left as they are). A move is kept only if no fact that held is lost and no
// fewer than kInside stay inside; the positions are taken over again (kPasses times), since a
// move refused at first may hold after the others and the others' moves carry some positions
// into the head.
std::pair<std::vector<Vec2>, std::vector<Vec3>> leaveSkin(Solve& solve,
                                                          std::pair<std::vector<Vec2>, std::vector<Vec3>> shape,
                                                          const Mesh& skin, const HairBroken& broken)
{
    constexpr int kInside = 109;
    constexpr double kLeave = 0.1, kAlong = 0.5, kNear = 2;
    constexpr int kPasses = 3;
    const HairSurface& s = solve.s;
    const int np = solve.np;
    auto insideCount = [&skin](const std::vector<Vec3>& p) { return insideSkin(skin, p); };
    std::vector<Vec3> pos = shape.second;
    int inside = insideCount(pos);
    if (inside <= kInside || !broken(shape.first, pos).empty())
        return shape;
    std::vector<double> v = valuesOf(solve, shape);
    // Left alone: the positions of the telling rows that hold and those around them.
    std::set<int> frozen = besideTellingValues(solve, &pos);
    // Nor do the positions outside the skin within kNear of it take part in the least change:
    // moved across x, their triangles would let the skin come through between them.
    std::set<int> nearOutside;
    for (int i = 0; i < np; ++i) {
        const int k = solve.xVar[i] >= 0 ? solve.xVar[i] : solve.xMirror[i];
        if (k < 0 || windingNumber(skin, pos[i]) > 0.5)
            continue;
        double nearest = 1e300;
        for (const Tri& t : skin.tri)
            nearest = std::min(nearest, distanceToTriangle(pos[i], skin.pos[t[0]], skin.pos[t[1]], skin.pos[t[2]]));
        if (nearest < kNear)
            nearOutside.insert(k);
    }
    std::vector<std::set<int>> around(np);
    for (const Tri& tr : s.tris)
        for (int a : tr)
            around[a].insert(tr.begin(), tr.end());
    // How far across x, away from the mirror plane, a position inside stands from the skin's
    // surface, where the hair's own wall lies beyond it there (else none: a large value).
    auto exitOf = [&](int i, const std::vector<Vec3>& at) {
        const Vec3 out{at[i].x < s.mirror ? -1.0 : 1.0, 0, 0};
        if (windingNumber(skin, at[i]) < 0.5)
            return 1e300;
        const double exit = rayHit(skin, at[i], out);
        return exit > 1e299 || rayHit(Mesh{at, s.tris}, at[i], out) < exit + 2 * kLeave ? 1e300 : exit;
    };
    for (int pass = 0; pass < kPasses && inside > kInside; ++pass) {
        // The free x of the positions inside (their partners follow), nearest the surface
        // first, as they stand after the moves before.
        std::vector<std::pair<double, int>> order;
        for (int i = 0; i < np; ++i) {
            const int k = solve.xVar[i];
            const double exit = k < 0 || frozen.count(k) ? 1e300 : exitOf(i, pos);
            if (exit < 1e299)
                order.push_back({exit, i});
        }
        std::sort(order.begin(), order.end());
        for (const auto& [nearest, i] : order) {
            const int k = solve.xVar[i];
            if (inside <= kInside)
                break;
            // From where it stands now: the moves before may have carried it.
            const double exit = exitOf(i, pos);
            if (exit > 1e299)
                continue;
            const double dx = (pos[i].x < s.mirror ? -1 : 1) * (exit + kLeave);
            std::vector<double> nv = v;
            nv[k] += dx;
            std::set<int> hold = frozen;
            hold.insert(k);
            const Mesh hair{pos, s.tris};
            for (int j : around[i]) {
                const int kj = solve.xVar[j];
                if (kj < 0 || hold.count(kj) || windingNumber(skin, pos[j]) < 0.5 ||
                    rayHit(hair, pos[j], {dx < 0 ? -1.0 : 1.0, 0, 0}) < std::fabs(dx) * kAlong + 2 * kLeave)
                    continue;
                nv[kj] += dx * kAlong;
                hold.insert(kj);
            }
            // The least change, taken again from where it lands (large moves need it).
            std::set<int> kept = hold;
            kept.insert(nearOutside.begin(), nearOutside.end());
            for (int again = 0; again < 4; ++again)
                nv = solve.exact(nv, kept, true);
            std::vector<Vec3> p = solve.positions(nv);
            for (Vec3& q : p)
                q = {round4(q.x), round4(q.y), round4(q.z)};
            const int n = insideCount(p);
            if (n >= inside || n < kInside)
                continue;
            // Every position the move carries keeps the hair's own wall beyond it, so that no
            // wall comes through the other.
            const Mesh moved{p, s.tris};
            bool through = false;
            for (int j = 0; j < np && !through; ++j) {
                const int kj = solve.xVar[j];
                if (kj >= 0 && hold.count(kj) && !frozen.count(kj))
                    through = rayHit(moved, p[j], {dx < 0 ? -1.0 : 1.0, 0, 0}) < kLeave;
            }
            if (through)
                continue;
            if (!broken(shape.first, p).empty())
                continue;
            v = nv;
            pos = p;
            inside = n;
            frozen.insert(k);
        }
    }
    std::fprintf(stderr, "modelgen_author: figure hair: %d positions inside the skin after the underside's nearest left it\n",
                 inside);
    return {shape.first, pos};
}

// The hair solved with a clearance from the skin: its cage's (y, z) and its positions.
std::pair<std::vector<Vec2>, std::vector<Vec3>> solved(const HairSurface& s, const HairDraft& draft, const Mesh& skin,
                                                       double clearance, const std::vector<HairPlace>& places,
                                                       const std::vector<HairRegion>& regions, const HairBroken& broken)
{
    Solve solve(s, draft, skin, clearance);
    const HairNormalTerms normals(s, hairNormalTargets(s));
    solve.normals = &normals;
    std::vector<double> x = solve.start();
    for (int round = 0; round < 12; ++round) {
        if (round)
            for (double* w : {&solve.wSkin, &solve.wBound, &solve.wArea, &solve.wVolume, &solve.wCentre, &solve.wBack, &solve.wNormal})
                *w *= 2;
        x = solve.minimise(x, 1500);
    }
    x = solve.exact(x);
    // The telling rows' normals to their last digit.
    HairSolveAccess access;
    access.nCage = 2 * solve.nL;
    for (int i = 0; i < solve.np; ++i)
        access.xOf.push_back(solve.xVar[i] >= 0 ? solve.xVar[i] : solve.xMirror[i]);
    access.positions = [&solve](const std::vector<double>& v) { return solve.positions(v); };
    access.cage = [&solve](const std::vector<double>& v) { return solve.cageOf(v); };
    access.exact = [&solve](const std::vector<double>& v, const std::set<int>& frozen) { return solve.exact(v, frozen); };
    access.offHeld = [&solve](std::vector<double>& d) { solve.offHeld(d); };
    const auto polished = polishHairNormals(s, access, hairNormalTargets(s), x, broken);
    auto offsetBy = [&solve](int i, Vec2 o) { solve.off[i] = {solve.off[i].u + o.u, solve.off[i].v + o.v}; };
    const auto shape = leaveSkin(
        solve, placeHairPositions(s, draft, access, places, regions, offsetBy, x, polished, broken), skin, broken);
    // Then the folds eased across x, nothing near the telling rows moved.
    HairUnfoldAccess unfold{solve.xVar, access.positions, access.exact};
    auto inside = [&skin](const std::vector<Vec3>& p) { return insideSkin(skin, p); };
    const std::vector<double> v = valuesOf(solve, shape);
    return {shape.first, unfoldHair(s, unfold, v, shape.second, shape.first, besideTellingValues(solve), inside, broken)};
}

} // namespace

std::string authorFigureHair(const std::string& dataDir)
{
    const HairSurface s = hairSurface(dataDir);
    const HairDraft draft = hairDraft(dataDir);
    const std::vector<HairPlace> places = hairPlaces(dataDir, s);
    const std::vector<HairRegion> regions = hairRegions(dataDir, s);
    // The other models of the figure, as sent, for the facts between them.
    std::map<std::string, std::vector<FRow>> sent;
    const Model skin = buildFigureSkin(dataDir);
    const std::pair<const char*, Model> others[] = {{"DrawMeshFigureSkin", skin},
                                                    {"DrawMeshFigureEyes", buildFigureEyes(dataDir)},
                                                    {"DrawMeshFigureGarment", buildFigureGarment(dataDir)},
                                                    {"DrawMeshFigureWings", buildFigureWings(dataDir)}};
    for (const auto& [name, model] : others)
        modelSource(name, toRows(model), &sent[name]);
    // The first clearance from the skin (the widest first) whose solve meets every fact of the
    // hair's table and between the models that is not a known gap.
    auto brokenBy = [&](const std::vector<Vec2>& cage, const std::vector<Vec3>& pos) {
        sent["DrawMeshFigureHair"].clear();
        modelSource("DrawMeshFigureHair", toRows(hairModel(s, cage, pos)), &sent["DrawMeshFigureHair"]);
        std::vector<std::string> gaps;
        std::vector<std::string> b = checkModel(*findModel("DrawMeshFigureHair"), sent["DrawMeshFigureHair"], &gaps);
        for (const std::string& f : checkFigure(sent, &gaps))
            b.push_back(f);
        return b;
    };
    std::vector<std::string> broken;
    for (double clearance : {0.5, 0.25, 0.0}) {
        const auto [cage, pos] = solved(s, draft, skin.mesh, clearance, places, regions, brokenBy);
        broken = brokenBy(cage, pos);
        if (!broken.empty())
            continue;
        std::string text = "# Figure hair: the shaped positions, written by `modelgen_author figure_hair` from\n"
                           "# figure_hair.txt. The build reads the cage's heights and depths and the positions from\n"
                           "# here, and the cage's faces from figure_hair.txt.\n"
                           "#\n";
        text += madeFromLine(dataDir, "figure_hair.txt");
        return text + hairShapeText(s, cage, pos);
    }
    // Every fact the last solve missed, not only the first: a data change often breaks several.
    for (const std::string& b : broken)
        std::fprintf(stderr, "modelgen_author: figure hair: missed: %s\n", b.c_str());
    throw std::runtime_error("figure hair: no solve meets every fact that is not a known gap; the last missed " +
                             std::to_string(broken.size()) + ", the first: " + broken.front());
}

} // namespace mg
