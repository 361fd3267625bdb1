// The figure's skin, from data/figure_skin.txt: a trunk of superelliptic rings from the
// hem of the gown (closed by a hub) to the crown, at the waist and hips wider on one side
// and locally swollen or hollowed to carry the garment; two arms that leave it through
// windows at the shoulders and run through shoulder, elbow and wrist to a flat hand; and
// two sockets whose openings hug the eyes of buildFigureEyes (fitted to them by the
// authoring step, data/figure_skin_openings.txt). Edges of the gown are split
// until the surface holds the stated number of positions, and edges of the trunk flipped
// until the stated share of positions has 4 to 8 rows; the first triangle is placed as
// drawn, and one edge and one triangle settled at the stated least length and area.
// Normals lie about the mean of the triangles around as stated, stored turned,
// (gz, gx, -gy); texture coordinates are a front projection with per-corner departures.
#include "builders.h"
#include "content_file.h"
#include "figure_skin_openings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

double round4(double v) { return std::round(v * 1e4) / 1e4; }
double rad(double deg) { return deg * M_PI / 180.0; }

struct Profile {
    double y, X, zc, zf, zb, e;
    double Xr; // the half-width on the -x side (the figure's right)
};
// A local swelling (or, with a negative amount, a hollow) of the trunk: its rings' points
// within three radii move outward across the body by amount exp(-(d / radius)^2), d their
// distance from the centre.
struct Bump {
    Vec3 centre;
    double radius, amount;
};
struct Joint {
    Vec3 p;
    double across, up;
    double thumb = 0; // how far the upper front of the section stands out (the thumb)
};
struct Arm {
    int segment = 0;
    double ringY = 0;
    std::vector<Joint> joints;
};
struct Window {
    int segment = 0;
    double ringY = 0;
};
struct First {
    Vec3 p, n;
    Vec2 t;
};

struct SkinData {
    int segments = 36;
    double segmentWarpDeg = 0;
    std::vector<Profile> profile;
    std::vector<double> rings;
    std::vector<Bump> bumps;
    double crown = 0;
    std::vector<Arm> arms;
    int armSegments = 12, armRings = 12;
    double armSpacing = 1;
    std::vector<Window> sockets;
    Vec3 openingCentre;
    Vec2 openingTilt;
    double openingInset = 0.05;
    // Per opening (first eye, second eye): per axis the least, the greatest and the mean.
    double openingSpan[2][3][3] = {};
    std::vector<First> first;
    int positions = 0, texMulti = 0, texExtra = 0, texShared = 0;
    int hemHub = 16;
    // Rows per position: how many positions lie outside 4 to 8; the most texture
    // coordinates at one position; the shortest edge and the smallest triangle.
    int offUsual = 0, mostTex = 8;
    Vec2 texStep;
    double texWidest = 0;
    // Normals off the mean of the triangles around: median, ninth decile, largest angle
    // (degrees), and the largest for the few turned behind a triangle; rows so turned.
    double normalSpread[4] = {};
    int rowsBehind = 0;
    double shortest = 0, smallest = 0;
};

Vec3 vec(const ContentLine& l, std::size_t at) { return {l.number(at), l.number(at + 1), l.number(at + 2)}; }

SkinData readSkin(const std::string& path)
{
    const ContentFile f(path);
    SkinData d;
    d.segments = static_cast<int>(f.one("segments").number(0));
    d.segmentWarpDeg = f.one("segmentwarp").number(0);
    for (const ContentLine* l : f.all("profile")) {
        f.need(*l, 6);
        d.profile.push_back({l->number(0), l->number(1), l->number(2), l->number(3), l->number(4), l->number(5),
                             l->words.size() > 6 ? l->number(6) : l->number(1)});
        if (d.profile.size() > 1 && d.profile.back().y <= d.profile[d.profile.size() - 2].y)
            f.fail(*l, "profile rows run upward");
    }
    for (const ContentLine* l : f.all("rings")) {
        f.need(*l, 3);
        const double from = l->number(0), to = l->number(1);
        const int n = static_cast<int>(l->number(2));
        if (n < 1 || to <= from)
            f.fail(*l, "expected a run upward of at least one interval");
        for (int i = d.rings.empty() || d.rings.back() != from ? 0 : 1; i <= n; ++i)
            d.rings.push_back(from + (to - from) * i / n);
    }
    for (const ContentLine* l : f.all("bump")) {
        f.need(*l, 5);
        d.bumps.push_back({vec(*l, 0), l->number(3), l->number(4)});
        if (d.bumps.back().radius <= 0)
            f.fail(*l, "a bump's radius must be positive");
    }
    d.crown = f.one("crown").number(0);
    std::map<std::string, std::size_t> armOf;
    for (const ContentLine* l : f.all("arm")) {
        f.need(*l, 3);
        armOf[l->words[0]] = d.arms.size();
        d.arms.push_back({static_cast<int>(l->number(1)), l->number(2), {}});
    }
    for (const ContentLine* l : f.all("joint")) {
        f.need(*l, 6);
        const auto it = armOf.find(l->words[0]);
        if (it == armOf.end())
            f.fail(*l, "no arm \"" + l->words[0] + "\"");
        d.arms[it->second].joints.push_back({vec(*l, 1), l->number(4), l->number(5), l->words.size() > 6 ? l->number(6) : 0});
    }
    d.armSegments = static_cast<int>(f.one("armsegments").number(0));
    d.armRings = static_cast<int>(f.one("armrings").number(0));
    d.armSpacing = f.one("armspacing").number(0);
    for (const ContentLine* l : f.all("socket")) {
        f.need(*l, 2);
        d.sockets.push_back({static_cast<int>(l->number(0)), l->number(1)});
    }
    const ContentLine& oc = f.one("openingcentre");
    f.need(oc, 3);
    d.openingCentre = vec(oc, 0);
    const ContentLine& ot = f.one("openingtilt");
    f.need(ot, 2);
    d.openingTilt = {ot.number(0), ot.number(1)};
    d.openingInset = f.one("openinginset").number(0);
    for (const ContentLine* l : f.all("openingspan")) {
        f.need(*l, 10);
        const int eye = l->words[0] == "first" ? 0 : l->words[0] == "second" ? 1 : -1;
        if (eye < 0)
            f.fail(*l, "expected first or second");
        for (int k = 0; k < 9; ++k)
            d.openingSpan[eye][k / 3][k % 3] = l->number(1 + k);
    }
    for (const ContentLine* l : f.all("first")) {
        f.need(*l, 8);
        d.first.push_back({vec(*l, 0), vec(*l, 3), {l->number(6), l->number(7)}});
    }
    if (d.first.size() != 3)
        throw std::runtime_error(path + ": expected the three corners of the first triangle");
    d.positions = static_cast<int>(f.one("positions").number(0));
    const ContentLine& tv = f.one("texvariants");
    f.need(tv, 2);
    d.texMulti = static_cast<int>(tv.number(0));
    d.texExtra = static_cast<int>(tv.number(1));
    d.texShared = static_cast<int>(f.one("texshared").number(0));
    d.hemHub = static_cast<int>(f.one("hemhub").number(0));
    d.offUsual = static_cast<int>(f.one("offusual").number(0));
    d.mostTex = static_cast<int>(f.one("mosttex").number(0));
    const ContentLine& ts = f.one("texstep");
    f.need(ts, 2);
    d.texStep = {ts.number(0), ts.number(1)};
    d.texWidest = f.one("texwidest").number(0);
    const ContentLine& ns = f.one("normalspread");
    f.need(ns, 4);
    for (int k = 0; k < 4; ++k)
        d.normalSpread[k] = ns.number(k);
    d.rowsBehind = static_cast<int>(f.one("rowsbehind").number(0));
    d.shortest = f.one("shortest").number(0);
    d.smallest = f.one("smallest").number(0);
    if (d.segments % 4 != 0 || d.profile.size() < 2 || d.rings.size() < 4)
        throw std::runtime_error(path + ": expected segments in fours, a profile and rings");
    return d;
}

// The cross-section at height y: the profile rows joined by a smooth curve (Catmull-Rom in
// each value), so that no two rings share a slope.
Profile profileAt(const SkinData& d, double y)
{
    const auto& p = d.profile;
    const int n = static_cast<int>(p.size());
    if (y <= p.front().y)
        return p.front();
    if (y >= p.back().y)
        return p.back();
    int i = 1;
    while (y > p[i].y)
        ++i;
    const Profile &a = p[std::max(0, i - 2)], &b = p[i - 1], &c = p[i], &e = p[std::min(n - 1, i + 1)];
    const double t = (y - b.y) / (c.y - b.y), t2 = t * t, t3 = t2 * t;
    // Hermite with tangents from the neighbouring rows, per unit of y.
    const double hb = c.y - b.y;
    auto value = [&](double va, double vb, double vc, double ve) {
        const double mb = (vc - va) / (c.y - a.y) * hb, mc = (ve - vb) / (e.y - b.y) * hb;
        return (2 * t3 - 3 * t2 + 1) * vb + (t3 - 2 * t2 + t) * mb + (-2 * t3 + 3 * t2) * vc + (t3 - t2) * mc;
    };
    return {y,
            value(a.X, b.X, c.X, e.X),
            value(a.zc, b.zc, c.zc, e.zc),
            value(a.zf, b.zf, c.zf, e.zf),
            value(a.zb, b.zb, c.zb, e.zb),
            value(a.e, b.e, c.e, e.e),
            value(a.Xr, b.Xr, c.Xr, e.Xr)};
}

// The heights of the waist and hips, where the garment sits.
constexpr double kHips[2] = {-125, -25};

double signedPower(double c, double e) { return (c < 0 ? -1 : 1) * std::pow(std::fabs(c), e); }

// A polygon mesh under construction: faces counter-clockwise seen from outside.
struct Builder {
    std::vector<Vec3> pos;
    std::vector<std::vector<int>> faces;
    int add(Vec3 p)
    {
        pos.push_back(p);
        return static_cast<int>(pos.size()) - 1;
    }
};

// Turning sense of a loop seen along axis: positive when counter-clockwise.
double turning(const std::vector<Vec3>& pos, const std::vector<int>& loop, Vec3 axis)
{
    Vec3 s;
    for (std::size_t i = 0; i < loop.size(); ++i)
        s = s + cross(pos[loop[i]], pos[loop[(i + 1) % loop.size()]]);
    return dot(s, axis);
}

// Joins loop p (which the new faces run forward) to loop q (listed in the same turning
// sense, run backward) by triangles, advancing along whichever loop is behind.
void zipper(Builder& b, const std::vector<int>& p, std::vector<int> q)
{
    // Start q at the point nearest p's first.
    std::size_t best = 0;
    for (std::size_t k = 1; k < q.size(); ++k)
        if (length(b.pos[q[k]] - b.pos[p[0]]) < length(b.pos[q[best]] - b.pos[p[0]]))
            best = k;
    std::rotate(q.begin(), q.begin() + best, q.end());
    const std::size_t n = p.size(), m = q.size();
    std::size_t i = 0, k = 0;
    while (i < n || k < m) {
        const bool advanceP = k == m || (i < n && (double(i) + 0.5) / n <= (double(k) + 0.5) / m);
        if (advanceP) {
            b.faces.push_back({p[i % n], p[(i + 1) % n], q[k % m]});
            ++i;
        } else {
            b.faces.push_back({p[i % n], q[(k + 1) % m], q[k % m]});
            ++k;
        }
    }
}

// A convex polygon (counter-clockwise) as a strip of triangles.
void strip(std::vector<Tri>& out, const std::vector<int>& poly, int start)
{
    const int n = static_cast<int>(poly.size());
    auto p = [&](int i) { return poly[((i % n) + n) % n]; };
    int lo = start - 1, hi = start + 1;
    out.push_back({p(start), p(hi), p(lo)});
    for (int k = 1; k < n - 2; ++k) {
        if (k % 2) {
            out.push_back({p(lo), p(hi), p(hi + 1)});
            ++hi;
        } else {
            out.push_back({p(lo), p(hi), p(lo - 1)});
            --lo;
        }
    }
}

// The opening around one eye: points of the eye's surface in a plane through the centre
// (a, b, h in the eye's frame) that rises by the tilt's slopes along a and b, moved inward
// by the inset, as many as asked, evenly along the cut.
std::vector<Vec3> opening(const Mesh& eye, int firstTri, int tris, Vec3 origin, Vec3 n0, Vec3 e10, Vec3 e20, Vec3 at,
                          Vec2 tilt, double inset, int count)
{
    const Vec3 centre = origin + e10 * at.x + e20 * at.y + n0 * at.z;
    // The plane h = h0 + tilt.u a + tilt.v b, and directions within it.
    const Vec3 n = normalized(n0 - e10 * tilt.u - e20 * tilt.v);
    const Vec3 e1 = normalized(e10 - n * dot(n, e10)), e2 = cross(n, e1);
    // The cut of the surface by the plane, traced by many rays from the centre.
    const int rays = 720;
    std::vector<Vec3> cut;
    for (int k = 0; k < rays; ++k) {
        const double a = 2 * M_PI * k / rays;
        const Vec3 dir = e1 * std::cos(a) + e2 * std::sin(a);
        double far = 0; // the farthest crossing of the ray with the surface
        for (int t = firstTri; t < firstTri + tris; ++t) {
            const Tri& tr = eye.tri[t];
            Vec3 ends[2];
            int ne = 0;
            for (int c = 0; c < 3 && ne < 2; ++c) {
                const Vec3 p = eye.pos[tr[c]], q = eye.pos[tr[(c + 1) % 3]];
                const double hp = dot(p - centre, n), hq = dot(q - centre, n);
                if ((hp > 0) != (hq > 0) && hp != hq)
                    ends[ne++] = p + (q - p) * (hp / (hp - hq)) - centre;
            }
            if (ne < 2)
                continue;
            const Vec3 u = ends[1] - ends[0], side = cross(n, dir);
            const double du = dot(u, side);
            if (std::fabs(du) < 1e-12)
                continue;
            const double t01 = -dot(ends[0], side) / du;
            if (t01 >= 0 && t01 <= 1)
                far = std::max(far, dot(ends[0] + u * t01, dir));
        }
        cut.push_back(centre + dir * (far - inset));
    }
    // As many points, evenly along it.
    std::vector<double> along{0};
    for (int k = 1; k <= rays; ++k)
        along.push_back(along.back() + length(cut[k % rays] - cut[k - 1]));
    std::vector<Vec3> out;
    for (int k = 0; k < count; ++k) {
        const double want = along.back() * (k + 0.5) / count;
        int i = 1;
        while (along[i] < want)
            ++i;
        const double t = (want - along[i - 1]) / (along[i] - along[i - 1]);
        out.push_back(cut[i - 1] + (cut[i % rays] - cut[i - 1]) * t);
    }
    return out;
}

// Brings the points' least, greatest and mean value on each axis to those given: each axis
// stretched between its ends, then bent (t to t^g on 0 .. 1) until the mean is met.
void spanAs(std::vector<Vec3>& pts, const double span[3][3])
{
    for (int k = 0; k < 3; ++k) {
        auto get = [&](const Vec3& p) { return k == 0 ? p.x : k == 1 ? p.y : p.z; };
        double lo = 1e300, hi = -1e300;
        for (const Vec3& p : pts) {
            lo = std::min(lo, get(p));
            hi = std::max(hi, get(p));
        }
        auto mapped = [&](double v, double g) { return span[k][0] + (span[k][1] - span[k][0]) * std::pow((v - lo) / (hi - lo), g); };
        auto mean = [&](double g) {
            double m = 0;
            for (const Vec3& p : pts)
                m += mapped(get(p), g) / pts.size();
            return m;
        };
        // The mean falls as g grows.
        double g0 = 0.2, g1 = 5;
        if (mean(g0) < span[k][2] || mean(g1) > span[k][2])
            throw std::runtime_error("figure skin: an opening cannot take its stated mean");
        for (int it = 0; it < 60; ++it) {
            const double g = 0.5 * (g0 + g1);
            (mean(g) > span[k][2] ? g0 : g1) = g;
        }
        for (Vec3& p : pts) {
            const double v = mapped(get(p), 0.5 * (g0 + g1));
            (k == 0 ? p.x : k == 1 ? p.y : p.z) = v;
        }
    }
}

// The skin's normals, written turned, (gx, gy, gz) as (gz, gx, -gy). Each lies off the mean
// of the unit normals of the triangles around its position by an angle taken, in the order
// of a smooth field over the figure, from a spread whose median and ninth decile are stated,
// turned from that mean toward one direction of the figure frame. A few then turn farther,
// away from their steepest triangle, until exactly the stated number of rows have their
// normal behind their triangle. The first triangle's are as drawn.
std::vector<Vec3> skinNormals(const Mesh& m, const SkinData& d, const int firstCorner[3])
{
    const int np = static_cast<int>(m.pos.size());
    std::vector<Vec3> mean(np);
    std::vector<std::vector<Vec3>> faces(np);
    for (std::size_t t = 0; t < m.tri.size(); ++t) {
        const Vec3 f = normalized(cross(m.pos[m.tri[t][1]] - m.pos[m.tri[t][0]], m.pos[m.tri[t][2]] - m.pos[m.tri[t][0]]));
        for (int c = 0; c < 3; ++c) {
            const int i = m.tri[t][c];
            mean[i] = mean[i] + f;
            faces[i].push_back(f);
        }
    }
    std::vector<char> pinned(np, 0);
    for (int c = 0; c < 3; ++c)
        pinned[firstCorner[c]] = 1;
    // A direction square to a, toward b (or any, when b lies along a).
    auto away = [](Vec3 a, Vec3 b) {
        Vec3 w = b - a * dot(a, b);
        if (length(w) < 1e-9)
            w = cross(a, std::fabs(a.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
        return normalized(w);
    };
    std::vector<int> order;
    for (int i = 0; i < np; ++i)
        if (!pinned[i])
            order.push_back(i);
    // Ranked by a smooth field over the figure, so that neighbours lean alike and the
    // shading varies gently rather than speckled.
    auto field = [&](int i) {
        const Vec3 p = m.pos[i];
        return std::sin(0.11 * p.x + 0.07 * p.y) + std::sin(0.09 * p.y - 0.13 * p.z + 1) + std::sin(0.1 * p.z + 0.05 * p.x + 2);
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return field(x) < field(y); });
    // The spread: linear from 0 to the median, to the ninth decile, to the largest.
    auto spread = [&](double q) {
        const double (&p)[4] = d.normalSpread;
        return q < 0.5 ? p[0] * q / 0.5 : q < 0.9 ? p[0] + (p[1] - p[0]) * (q - 0.5) / 0.4 : p[1] + (p[2] - p[1]) * (q - 0.9) / 0.1;
    };
    // They lean toward one direction of the figure frame, taken along the surface.
    const Vec3 kLean = normalized(Vec3{0.3, 1, 0.2});
    std::vector<Vec3> g(np);
    std::vector<double> angle(np, 0);
    auto behind = [&](int i) {
        int n = 0;
        for (const Vec3& f : faces[i])
            n += dot(g[i], f) <= 0;
        return n;
    };
    // The turned ones take the top of the spread; the others its quantiles below them.
    std::set<int> turned;
    int rowsBehind = 0;
    for (int pass = 0; pass < 4; ++pass) {
        std::size_t k = 0;
        for (const int i : order) {
            if (turned.count(i))
                continue;
            const Vec3 a = normalized(mean[i]);
            angle[i] = rad(spread((k + 0.5) / order.size()));
            g[i] = a * std::cos(angle[i]) + away(a, kLean) * std::sin(angle[i]);
            ++k;
        }
        for (int c = 0; c < 3; ++c) {
            const Vec3 n = d.first[c].n;
            g[firstCorner[c]] = {n.y, -n.z, n.x};
        }
        rowsBehind = 0;
        for (int i = 0; i < np; ++i)
            rowsBehind += behind(i);
        if (rowsBehind == d.rowsBehind)
            break;
        // A few more turn farther, steepest first: away from their steepest triangle, just
        // past square to it.
        std::vector<std::pair<double, int>> steep;
        for (const int i : order) {
            const Vec3 a = normalized(mean[i]);
            double most = 0;
            for (const Vec3& f : faces[i])
                most = std::max(most, angleDeg(a, f));
            steep.push_back({-most, i});
        }
        std::sort(steep.begin(), steep.end());
        for (const auto& [negMost, i] : steep) {
            if (rowsBehind >= d.rowsBehind)
                break;
            if (turned.count(i))
                continue;
            const Vec3 a = normalized(mean[i]);
            Vec3 f = faces[i][0];
            for (const Vec3& h : faces[i])
                if (angleDeg(a, h) > angleDeg(a, f))
                    f = h;
            const double need = rad(90 - angleDeg(a, f) + 0.5);
            if (need > rad(d.normalSpread[3]) || need < angle[i])
                continue;
            const Vec3 was = g[i];
            const int before = behind(i);
            g[i] = a * std::cos(need) - away(a, f) * std::sin(need);
            const int now = rowsBehind - before + behind(i);
            if (now > d.rowsBehind || behind(i) == 0) {
                g[i] = was;
                continue;
            }
            rowsBehind = now;
            turned.insert(i);
        }
    }
    if (rowsBehind != d.rowsBehind)
        throw std::runtime_error("figure skin: " + std::to_string(rowsBehind) + " rows with the normal behind their triangle");
    std::vector<Vec3> out(np);
    for (int i = 0; i < np; ++i)
        out[i] = {g[i].z, g[i].x, -g[i].y};
    for (int c = 0; c < 3; ++c)
        out[firstCorner[c]] = d.first[c].n;
    return out;
}

// Triangles at each position.
std::vector<std::vector<int>> trianglesAt(const Mesh& m)
{
    std::vector<std::vector<int>> at(m.pos.size());
    for (std::size_t t = 0; t < m.tri.size(); ++t)
        for (int c : m.tri[t])
            at[c].push_back(static_cast<int>(t));
    return at;
}

Vec3 faceNormal(const Mesh& m, const Tri& t)
{
    return cross(m.pos[t[1]] - m.pos[t[0]], m.pos[t[2]] - m.pos[t[0]]);
}

// Rows per position: the trunk's positions below y -56 (off the hem and the arms) gain triangles by
// edge flips, one position at a time up to 9, until exactly `offUsual` positions lie
// outside 4 to 8 rows. A flip turns the edge a-b shared by (v, a, b) and (b, a, c) into
// v-c; it is taken only where both new triangles face as the old ones did and a and b keep
// 4 rows or more.
void shapeValences(Mesh& m, double hemY, int offUsual)
{
    auto gown = [&](int i) { return m.pos[i].y < -56 && std::fabs(m.pos[i].x) < 45 && m.pos[i].y > hemY + 1e-9; };
    auto countOff = [&](const std::vector<std::vector<int>>& at) {
        int off = 0;
        for (const auto& a : at)
            off += a.size() < 4 || a.size() > 8;
        return off;
    };
    std::vector<std::vector<int>> at = trianglesAt(m);
    int off = countOff(at);
    // Candidates in a fixed scattered order.
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(m.pos.size()); ++i)
        if (gown(i))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [](int x, int y) { return (x * 2654435761u) % 1000003 < (y * 2654435761u) % 1000003; });
    for (int v : order) {
        if (off >= offUsual)
            break;
        if (at[v].size() < 6 || at[v].size() > 8)
            continue;
        const Mesh before = m;
        bool failed = false;
        std::set<int> touched;
        while (!failed && at[v].size() < 9) {
            failed = true;
            for (int t : at[v]) {
                const Tri tr = m.tri[t];
                const int c0 = tr[0] == v ? 0 : tr[1] == v ? 1 : 2;
                const int a = tr[(c0 + 1) % 3], b = tr[(c0 + 2) % 3];
                if (!gown(a) || !gown(b) || at[a].size() < 5 || at[b].size() < 5 || touched.count(a) || touched.count(b))
                    continue;
                // The triangle on the other side of a-b.
                int other = -1, c = -1;
                for (int u : at[a])
                    if (u != t)
                        for (int k = 0; k < 3; ++k)
                            if (m.tri[u][k] == b && m.tri[u][(k + 1) % 3] == a) {
                                other = u;
                                c = m.tri[u][(k + 2) % 3];
                            }
                if (other < 0 || !gown(c) || at[c].size() >= 9)
                    continue;
                bool joined = false;
                for (int u : at[v])
                    for (int k : m.tri[u])
                        joined |= k == c;
                if (joined)
                    continue;
                const Tri n1{v, a, c}, n2{v, c, b};
                const Vec3 f0 = faceNormal(m, tr) + faceNormal(m, m.tri[other]);
                if (dot(faceNormal(m, n1), f0) <= 0 || dot(faceNormal(m, n2), f0) <= 0 ||
                    triangleArea(m, n1) < 1 || triangleArea(m, n2) < 1)
                    continue;
                m.tri[t] = n1;
                m.tri[other] = n2;
                at = trianglesAt(m);
                touched.insert(c);
                failed = false;
                break;
            }
        }
        const int now = countOff(at);
        if (failed || now > offUsual || now <= off) {
            m = before;
            at = trianglesAt(m);
            continue;
        }
        off = now;
    }
    if (off != offUsual)
        throw std::runtime_error("figure skin: cannot bring " + std::to_string(offUsual) +
                                 " positions outside 4 to 8 rows (" + std::to_string(off) + ")");
}

// The shortest edge and the smallest triangle as stated: a position of the shortest edge
// (off `keep`) slides along it until the edge has the stated length, then the apex of the
// smallest triangle moves toward its base until the triangle has the stated area; each
// written with four decimals, the nearest of the written neighbours that meets both.
void settleSmallest(Mesh& m, double shortest, double smallest, const std::set<int>& keep)
{
    const std::vector<std::vector<int>> at = trianglesAt(m);
    auto leastEdge = [&]() {
        double best = 1e300;
        for (const Tri& t : m.tri)
            for (int c = 0; c < 3; ++c)
                best = std::min(best, length(m.pos[t[c]] - m.pos[t[(c + 1) % 3]]));
        return best;
    };
    auto leastArea = [&]() {
        double best = 1e300;
        for (const Tri& t : m.tri)
            best = std::min(best, triangleArea(m, t));
        return best;
    };
    auto facesKept = [&](int p, const std::vector<Vec3>& was) {
        for (std::size_t k = 0; k < at[p].size(); ++k)
            if (dot(faceNormal(m, m.tri[at[p][k]]), was[k]) <= 0)
                return false;
        return true;
    };
    // Tries the written positions around `target` for p until `ok` holds.
    auto settle = [&](int p, Vec3 target, const std::function<bool()>& ok) {
        const Vec3 old = m.pos[p];
        std::vector<Vec3> was;
        for (int t : at[p])
            was.push_back(faceNormal(m, m.tri[t]));
        const Vec3 r{round4(target.x), round4(target.y), round4(target.z)};
        for (int k = 0; k < 27 * 9; ++k) {
            const int dx = k % 3 - 1, dy = k / 3 % 3 - 1, dz = k / 9 % 3 - 1, far = k / 27 + 1;
            m.pos[p] = {round4(r.x + 1e-4 * dx * far), round4(r.y + 1e-4 * dy * far), round4(r.z + 1e-4 * dz * far)};
            if (facesKept(p, was) && ok())
                return true;
        }
        m.pos[p] = old;
        return false;
    };
    auto near = [](double v, double want) { return std::fabs(v - want) <= 0.00005; };
    // The edge: the shortest edges first, moving one end off `keep` whose other triangles
    // stay larger than the smallest stated.
    {
        std::vector<std::pair<double, std::pair<int, int>>> es;
        for (const Tri& t : m.tri)
            for (int c = 0; c < 3; ++c)
                es.push_back({length(m.pos[t[c]] - m.pos[t[(c + 1) % 3]]), {t[c], t[(c + 1) % 3]}});
        std::sort(es.begin(), es.end());
        bool done = false;
        for (std::size_t k = 0; k < es.size() && k < 400 && !done; ++k) {
            const int p = es[k].second.first, q = es[k].second.second;
            if (keep.count(p))
                continue;
            const Vec3 target = m.pos[q] + normalized(m.pos[p] - m.pos[q]) * shortest;
            done = settle(p, target, [&] {
                return near(length(m.pos[p] - m.pos[q]), shortest) && near(leastEdge(), shortest) &&
                       leastArea() >= smallest + 0.0001;
            });
        }
        if (!done)
            throw std::runtime_error("figure skin: no edge takes the stated shortest length");
    }
    // The triangle: the smallest first, its apex off `keep` toward the base.
    {
        std::vector<std::pair<double, int>> ts;
        for (std::size_t t = 0; t < m.tri.size(); ++t)
            ts.push_back({triangleArea(m, m.tri[t]), static_cast<int>(t)});
        std::sort(ts.begin(), ts.end());
        bool done = false;
        for (std::size_t k = 0; k < ts.size() && k < 400 && !done; ++k) {
            const Tri t = m.tri[ts[k].second];
            for (int c = 0; c < 3 && !done; ++c) {
                const int p = t[c];
                if (keep.count(p))
                    continue;
                const Vec3 a = m.pos[t[(c + 1) % 3]], b = m.pos[t[(c + 2) % 3]];
                const Vec3 dir = normalized(b - a), foot = a + dir * dot(m.pos[p] - a, dir);
                const double h = length(m.pos[p] - foot), want = 2 * smallest / length(b - a);
                if (want > h)
                    continue;
                const Vec3 target = foot + (m.pos[p] - foot) * (want / h);
                const int tri = ts[k].second;
                done = settle(p, target, [&] {
                    return near(triangleArea(m, m.tri[tri]), smallest) && near(leastArea(), smallest) &&
                           near(leastEdge(), shortest);
                });
            }
        }
        if (!done)
            throw std::runtime_error("figure skin: no triangle takes the stated smallest area");
    }
}

} // namespace

EyeFrame figureEyeFrame(bool firstEye)
{
    const Vec3 n1 = normalized(Vec3{-0.4005, -0.1223, 0.9081}), e11 = normalized(Vec3{0.9163, -0.0599, 0.3960});
    auto side = [&](Vec3 v) { return firstEye ? v : Vec3{-v.x, v.y, v.z}; };
    return {{firstEye ? -7.3705 : 7.3705, 50.8981, 7.6644}, side(n1), side(e11), side(cross(n1, e11))};
}

std::array<std::vector<Vec3>, 2> figureSkinOpeningCuts(const std::string& dataDir, const Model& eyes)
{
    const SkinData d = readSkin(dataDir + "/figure_skin.txt");
    std::array<std::vector<Vec3>, 2> out;
    for (int k = 0; k < 2; ++k) {
        const EyeFrame f = figureEyeFrame(k == 0);
        out[k] = opening(eyes.mesh, k == 0 ? 0 : 332, 332, f.o, f.n, f.e1, f.e2, d.openingCentre, d.openingTilt,
                         d.openingInset, 19);
        spanAs(out[k], d.openingSpan[k]);
    }
    return out;
}

Model buildFigureSkin(const std::string& dataDir)
{
    const SkinData d = readSkin(dataDir + "/figure_skin.txt");
    const int S = d.segments, R = static_cast<int>(d.rings.size());
    Builder b;

    // The trunk's rings.
    std::vector<std::vector<int>> ring(R);
    for (int r = 0; r < R; ++r) {
        const Profile p = profileAt(d, d.rings[r]);
        for (int s = 0; s < S; ++s) {
            const double even = 2 * M_PI * s / S;
            const double phi = even - d.segmentWarpDeg * M_PI / 180.0 * std::sin(2 * even);
            const double sn = std::sin(phi), cs = std::cos(phi);
            Vec3 q{(sn < 0 ? p.Xr : p.X) * signedPower(sn, p.e), d.rings[r],
                   p.zc + (cs >= 0 ? p.zf : p.zb) * signedPower(cs, p.e)};
            if (s % (S / 2) == 0)
                q.x = 0;
            for (const Bump& bump : d.bumps) {
                const Vec3 off = q - bump.centre;
                const double d2 = dot(off, off) / (bump.radius * bump.radius);
                if (d2 < 9)
                    q = q + normalized(Vec3{q.x, 0, q.z - p.zc}) * (bump.amount * std::exp(-d2));
            }
            if (r == R - 1)
                q.y -= d.crown * cs * cs;
            ring[r].push_back(b.add(q));
        }
    }
    auto ringAt = [&](double y) {
        int best = 0;
        for (int r = 1; r < R; ++r)
            if (std::fabs(d.rings[r] - y) < std::fabs(d.rings[best] - y))
                best = r;
        return best;
    };
    // Windows of `columns` by 3 quads: cut out, their boundary returned in the turning of the quads.
    std::set<std::pair<int, int>> cut; // (ring, segment) of removed quads
    auto window = [&](int r0, int s0, int columns) {
        for (int r = r0; r < r0 + 3; ++r)
            for (int s = s0; s < s0 + columns; ++s)
                cut.insert({r, (s + S) % S});
        std::vector<int> loop;
        for (int s = s0; s < s0 + columns; ++s)
            loop.push_back(ring[r0][(s + S) % S]);
        for (int r = r0; r < r0 + 3; ++r)
            loop.push_back(ring[r][(s0 + columns + S) % S]);
        for (int s = s0 + columns; s > s0; --s)
            loop.push_back(ring[r0 + 3][(s + S) % S]);
        for (int r = r0 + 3; r > r0; --r)
            loop.push_back(ring[r][(s0 + S) % S]);
        return loop;
    };

    // Arms: the window's loop joined to the arm's first ring, the rings along the path, a cap.
    for (const Arm& arm : d.arms) {
        const std::vector<int> loop = window(ringAt(arm.ringY), arm.segment, 3);
        Vec3 root;
        for (int i : loop)
            root = root + b.pos[i] * (1.0 / loop.size());
        // The path: a Catmull-Rom curve through the window's centre and the joints.
        std::vector<Joint> js{{root, arm.joints.front().across, arm.joints.front().up}};
        js.insert(js.end(), arm.joints.begin(), arm.joints.end());
        auto at = [&](double u) {
            const double f = u * (js.size() - 1);
            const int i = std::min(static_cast<int>(f), static_cast<int>(js.size()) - 2);
            const double t = f - i;
            auto P = [&](int k) { return js[std::clamp(k, 0, static_cast<int>(js.size()) - 1)]; };
            const Vec3 p0 = P(i - 1).p, p1 = P(i).p, p2 = P(i + 1).p, p3 = P(i + 2).p;
            const Vec3 p = (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (t * t) +
                            (p1 * 3 - p0 - p2 * 3 + p3) * (t * t * t)) *
                           0.5;
            return Joint{p, P(i).across + (P(i + 1).across - P(i).across) * t, P(i).up + (P(i + 1).up - P(i).up) * t,
                         P(i).thumb + (P(i + 1).thumb - P(i).thumb) * t};
        };
        // Rings from the first joint, outside the trunk, to the fingertip.
        std::vector<std::vector<int>> rings;
        const int K = d.armRings, M = d.armSegments;
        const double u0 = 1.0 / (js.size() - 1);
        // Rings spaced along the path in proportion to the arm's thickness there (no closer
        // than for a radius of armSpacing), so that the hand gets as many as the upper arm.
        std::vector<double> ringU;
        {
            const int samples = 4000;
            std::vector<double> along{0}, us{u0};
            for (int i = 1; i <= samples; ++i) {
                const double u = u0 + (1 - u0) * i / samples, w = u - (1 - u0) / samples;
                const Joint j = at(0.5 * (u + w));
                const double r = std::max(d.armSpacing, 0.5 * (j.across + j.up));
                along.push_back(along.back() + length(at(u).p - at(w).p) / r);
                us.push_back(u);
            }
            for (int k = 0; k < K; ++k) {
                const double want = along.back() * k / (K - 1);
                const std::size_t i = std::lower_bound(along.begin(), along.end(), want) - along.begin();
                ringU.push_back(i == 0 ? u0 : us[i - 1] + (us[i] - us[i - 1]) * (want - along[i - 1]) / (along[i] - along[i - 1]));
            }
            ringU.back() = 1;
        }
        for (int k = 0; k < K; ++k) {
            const double u = ringU[k];
            const Joint j = at(u);
            const Vec3 tangent = normalized(at(std::min(1.0, u + 0.01)).p - at(std::max(0.0, u - 0.01)).p);
            // Up: across the path in the xy plane, on the upper side.
            Vec3 upDir = normalized(cross(Vec3{0, 0, 1}, tangent));
            if (upDir.y < 0)
                upDir = upDir * -1.0;
            std::vector<int> r;
            for (int i = 0; i < M; ++i) {
                const double a = 2 * M_PI * i / M;
                // The thumb: the section's upper front pushed out.
                const double bump = j.thumb * std::pow(std::max(0.0, std::cos(a - 0.6)), 6);
                r.push_back(b.add(j.p + upDir * ((j.up + bump) * std::cos(a)) + Vec3{0, 0, 1} * ((j.across + bump) * std::sin(a))));
            }
            // Every ring turns with the window's loop about the path.
            if (turning(b.pos, r, tangent) * turning(b.pos, loop, tangent) < 0)
                std::reverse(r.begin() + 1, r.end());
            rings.push_back(r);
        }
        // The fingertip's joint is the arm's reach: the arm is drawn out along x about its root
        // until its farthest point lies there.
        {
            const double tip = js.back().p.x;
            double reach = 0;
            for (const auto& r : rings)
                for (int i : r)
                    reach = std::fabs(b.pos[i].x) > std::fabs(reach) ? b.pos[i].x : reach;
            const double k = (tip - root.x) / (reach - root.x);
            for (const auto& r : rings)
                for (int i : r)
                    b.pos[i].x = root.x + (b.pos[i].x - root.x) * k;
        }
        zipper(b, loop, rings[0]);
        for (int k = 0; k + 1 < K; ++k)
            for (int i = 0; i < M; ++i)
                b.faces.push_back({rings[k][i], rings[k][(i + 1) % M], rings[k + 1][(i + 1) % M], rings[k + 1][i]});
        b.faces.push_back(rings.back());
    }

    // Sockets: the window's loop joined to the opening around the eye, as fitted to it.
    const std::array<std::vector<Vec3>, 2> openings = readFigureSkinOpenings(dataDir);
    for (const Window& w : d.sockets) {
        const std::vector<int> loop = window(ringAt(w.ringY), w.segment, 4);
        Vec3 c;
        for (int i : loop)
            c = c + b.pos[i] * (1.0 / loop.size());
        const bool firstEye = c.x < 0;
        const Vec3 n = figureEyeFrame(firstEye).n;
        std::vector<int> open;
        for (const Vec3& p : openings[firstEye ? 0 : 1])
            open.push_back(b.add(p));
        if (turning(b.pos, open, n) * turning(b.pos, loop, n) < 0)
            std::reverse(open.begin(), open.end());
        zipper(b, loop, open);
    }

    // The trunk's quads, less the windows; the hem and the crown as strips. Those of the
    // waist and hips, where the garment sits, are cut along one diagonal whatever their shape,
    // so that the surface there follows the rings smoothly as they are reshaped.
    std::set<std::size_t> fixedDiagonal;
    for (int r = 0; r + 1 < R; ++r)
        for (int s = 0; s < S; ++s)
            if (!cut.count({r, s})) {
                if (d.rings[r] >= kHips[0] && d.rings[r + 1] <= kHips[1])
                    fixedDiagonal.insert(b.faces.size());
                b.faces.push_back({ring[r][s], ring[r][(s + 1) % S], ring[r + 1][(s + 1) % S], ring[r + 1][s]});
            }
    // The hem: a hub in its middle fans out to `hemHub` chords of the ring; what lies beyond
    // each chord is cut as it is.
    {
        const std::vector<int> hem(ring[0].rbegin(), ring[0].rend());
        Vec3 c;
        for (int i : hem)
            c = c + b.pos[i] * (1.0 / hem.size());
        const int hub = b.add(c);
        const int n = static_cast<int>(hem.size());
        for (int k = 0; k < d.hemHub; ++k) {
            const int from = k * n / d.hemHub, to = (k + 1) * n / d.hemHub;
            b.faces.push_back({hub, hem[from], hem[to % n]});
            std::vector<int> ear;
            for (int i = from; i <= to; ++i)
                ear.push_back(hem[i % n]);
            if (ear.size() >= 3)
                b.faces.push_back(ear);
        }
    }
    b.faces.push_back(ring[R - 1]);

    // The first triangle: the corners at the back of the head nearest to it take its
    // positions, and its quad is cut along the diagonal that makes it.
    int firstCorner[3];
    {
        const int hi = ringAt(d.first[0].p.y), lo = ringAt(d.first[2].p.y);
        auto nearest = [&](int r, Vec3 p) {
            int best = ring[r][0];
            for (int i : ring[r])
                if (length(b.pos[i] - p) < length(b.pos[best] - p))
                    best = i;
            return best;
        };
        for (int c = 0; c < 3; ++c) {
            firstCorner[c] = nearest(c < 2 ? hi : lo, d.first[c].p);
            b.pos[firstCorner[c]] = d.first[c].p;
        }
    }
    auto isFirstQuad = [&](const std::vector<int>& f) {
        return f.size() == 4 && f[0] == firstCorner[2] && f[2] == firstCorner[0] && f[3] == firstCorner[1];
    };

    // Triangles: quads along their shorter diagonal, polygons as strips from their first corner.
    Mesh mesh;
    mesh.pos = b.pos;
    for (std::size_t k = 0; k < b.faces.size(); ++k) {
        const auto& f = b.faces[k];
        if (f.size() == 3) {
            mesh.tri.push_back({f[0], f[1], f[2]});
        } else if (f.size() == 4) {
            const Vec3 p0 = b.pos[f[0]], p1 = b.pos[f[1]], p2 = b.pos[f[2]], p3 = b.pos[f[3]];
            if (isFirstQuad(f) || fixedDiagonal.count(k) || length(p2 - p0) <= length(p3 - p1)) {
                mesh.tri.push_back({f[0], f[1], f[2]});
                mesh.tri.push_back({f[0], f[2], f[3]});
            } else {
                mesh.tri.push_back({f[0], f[1], f[3]});
                mesh.tri.push_back({f[1], f[2], f[3]});
            }
        } else {
            strip(mesh.tri, f, 0);
        }
    }

    // The windows' inner points are gone.
    {
        const std::vector<int> map = compact(mesh);
        for (int& c : firstCorner)
            c = map[c];
    }
    // The stated number of positions: the gown's longest edges (above the hem) are split in two.
    const double hemY = d.rings.front();
    const std::size_t beforeSplits = mesh.pos.size();
    while (static_cast<int>(mesh.pos.size()) < d.positions) {
        std::pair<int, int> longest{-1, -1};
        double len = 0;
        for (const Tri& t : mesh.tri)
            for (int c = 0; c < 3; ++c) {
                const int u = t[c], v = t[(c + 1) % 3];
                if (mesh.pos[u].y > -150 || mesh.pos[v].y > -150 || mesh.pos[u].y == hemY || mesh.pos[v].y == hemY)
                    continue;
                const double l = length(mesh.pos[u] - mesh.pos[v]);
                if (l > len + 1e-9 || (std::fabs(l - len) <= 1e-9 && std::make_pair(std::min(u, v), std::max(u, v)) < longest)) {
                    len = l;
                    longest = {std::min(u, v), std::max(u, v)};
                }
            }
        splitEdge(mesh, longest.first, longest.second, (mesh.pos[longest.first] + mesh.pos[longest.second]) * 0.5);
    }
    if (static_cast<int>(mesh.pos.size()) != d.positions)
        throw std::runtime_error("figure skin: more positions than stated before any split (" + std::to_string(beforeSplits) + ")");
    shapeValences(mesh, hemY, d.offUsual);

    // Written with four decimals; the normals follow the written positions.
    for (Vec3& p : mesh.pos)
        p = {round4(p.x), round4(p.y), round4(p.z)};
    {
        std::set<int> keep(firstCorner, firstCorner + 3);
        for (const auto& loop : boundaryLoops(mesh))
            keep.insert(loop.begin(), loop.end());
        settleSmallest(mesh, d.shortest, d.smallest, keep);
    }
    Model model;
    model.mesh = mesh;
    const int np = static_cast<int>(mesh.pos.size());
    {
        // Normals (gx, gy, gz) stored as (gz, gx, -gy); the first triangle's as drawn.
        const std::vector<Vec3> normal = skinNormals(mesh, d, firstCorner);
        for (const Tri& t : mesh.tri)
            for (int c : t)
                model.cornerNormal.push_back(normal[c]);
    }

    // Texture coordinates: a front projection over the whole figure (t up the figure, s across
    // it, a little of z in s so that front and back differ), then small departures per corner.
    std::vector<Vec2> base(np);
    {
        double lo = 1e300, hi = -1e300, ylo = 1e300, yhi = -1e300;
        std::vector<double> raw(np);
        for (int i = 0; i < np; ++i) {
            raw[i] = mesh.pos[i].x + 0.35 * mesh.pos[i].z;
            lo = std::min(lo, raw[i]);
            hi = std::max(hi, raw[i]);
            ylo = std::min(ylo, mesh.pos[i].y);
            yhi = std::max(yhi, mesh.pos[i].y);
        }
        for (int i = 0; i < np; ++i)
            base[i] = {round4(0.0005 + 0.9958 * (raw[i] - lo) / (hi - lo)),
                       round4(0.0005 + 0.999 * (mesh.pos[i].y - ylo) / (yhi - ylo))};
        for (int c = 0; c < 3; ++c)
            base[firstCorner[c]] = d.first[c].t;
    }
    // Which triangles meet at each position.
    std::vector<std::vector<int>> around(np);
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c)
            around[mesh.tri[t][c]].push_back(static_cast<int>(t));
    // Per corner: variant k of its position (0: the base).
    std::vector<int> variant(mesh.tri.size() * 3, 0);
    std::vector<int> variants(np, 1);
    {
        // The positions with departures: every position but the first triangle's and those
        // at an edge of the picture, taken in a fixed scattered order; each gets as many
        // coordinates as the shares ask, at most 8 and no more than it has triangles.
        std::vector<int> order;
        for (int i = 0; i < np; ++i) {
            const bool pinned = i == firstCorner[0] || i == firstCorner[1] || i == firstCorner[2] || around[i].size() > 8;
            const Vec2 t = base[i];
            if (!pinned && t.u > 0.01 && t.u < 0.99 && t.v > 0.01 && t.v < 0.99)
                order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(), [](int x, int y) {
            return (x * 2654435761u) % 1000003 < (y * 2654435761u) % 1000003;
        });
        if (static_cast<int>(order.size()) < d.texMulti)
            throw std::runtime_error("figure skin: too few positions for the texture departures");
        order.resize(d.texMulti);
        int extra = d.texExtra;
        for (int i : order) {
            variants[i] = 2;
            --extra;
        }
        // The first that has room takes the most.
        for (int i : order)
            if (static_cast<int>(around[i].size()) >= d.mostTex && base[i].u > 0.25 && base[i].u < 0.75 &&
                base[i].v > 0.25 && base[i].v < 0.75) {
                extra -= d.mostTex - variants[i];
                variants[i] = d.mostTex;
                break;
            }
        for (int round = 0; extra > 0 && round < 6; ++round)
            for (int i : order)
                if (extra > 0 && variants[i] < std::min<int>(d.mostTex - 1, around[i].size())) {
                    ++variants[i];
                    --extra;
                }
        if (extra > 0)
            throw std::runtime_error("figure skin: the texture departures do not fit");
        for (int i = 0; i < np; ++i)
            for (std::size_t k = 0; k < around[i].size(); ++k) {
                const Tri& t = mesh.tri[around[i][k]];
                const int c = t[0] == i ? 0 : t[1] == i ? 1 : 2;
                variant[3 * around[i][k] + c] = static_cast<int>(k % variants[i]);
            }
    }
    // Variant k departs by a few units of the fourth decimal, alternating in direction.
    // (The position with the most departs farther, its coordinates texWidest apart at most.)
    auto depart = [&](Vec2 t, int k, double scale) {
        if (k == 0)
            return t;
        const double step = d.texStep.u * scale * ((k + 1) / 2) * (k % 2 ? 1 : -1);
        return Vec2{round4(t.u + step), round4(t.v + d.texStep.v * scale * k)};
    };
    std::vector<std::vector<Vec2>> tex(np);
    for (int i = 0; i < np; ++i) {
        double scale = 1;
        if (variants[i] == d.mostTex) {
            // Farthest apart: variants most - 1 and most - 2, 2 (most - 1) / 2 - 1 steps across.
            const int k = d.mostTex - 1;
            const double across = d.texStep.u * ((k + 1) / 2 + k / 2), up = d.texStep.v;
            scale = d.texWidest / std::hypot(across, up);
        }
        for (int k = 0; k < variants[i]; ++k)
            tex[i].push_back(depart(base[i], k, scale));
    }
    // Texture coordinates shared between positions: a departure takes a neighbour's base
    // value instead, until exactly the stated number of values is shared.
    {
        auto distinct = [&]() {
            std::set<std::pair<double, double>> all;
            for (int i = 0; i < np; ++i)
                for (const Vec2& t : tex[i])
                    all.insert({t.u, t.v});
            return static_cast<int>(all.size());
        };
        const int rows = d.positions + d.texExtra;
        int shared = rows - distinct();
        for (int i = 0; i < np && shared < d.texShared; ++i) {
            if (variants[i] < 2)
                continue;
            for (int t : around[i]) {
                const Tri& tr = mesh.tri[t];
                bool done = false;
                for (int q : tr) {
                    if (q == i)
                        continue;
                    const Vec2 v = tex[q][0];
                    bool clash = false;
                    for (const Vec2& own : tex[i])
                        clash |= own.u == v.u && own.v == v.v;
                    if (clash || length(Vec3{v.u - base[i].u, v.v - base[i].v, 0}) > 0.05)
                        continue;
                    const Vec2 old = tex[i][variants[i] - 1];
                    tex[i][variants[i] - 1] = v;
                    const int now = rows - distinct();
                    if (now == shared + 1) {
                        shared = now;
                        done = true;
                        break;
                    }
                    tex[i][variants[i] - 1] = old;
                }
                if (done)
                    break;
            }
        }
        if (shared != d.texShared)
            throw std::runtime_error("figure skin: cannot share exactly the stated texture coordinates");
    }
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c)
            model.cornerTex.push_back(tex[mesh.tri[t][c]][variant[3 * t + c]]);

    // Emission: the first triangle as drawn, then the rest of its quad from its last corner
    // (so the fourth row repeats the third), then the others in order.
    {
        int first = -1, partner = -1;
        for (std::size_t t = 0; t < mesh.tri.size(); ++t) {
            const Tri& tr = mesh.tri[t];
            for (int r = 0; r < 3; ++r) {
                if (tr[r] == firstCorner[0] && tr[(r + 1) % 3] == firstCorner[1] && tr[(r + 2) % 3] == firstCorner[2])
                    first = static_cast<int>(t);
                if (tr[r] == firstCorner[2] && tr[(r + 2) % 3] == firstCorner[0] && tr[(r + 1) % 3] != firstCorner[1])
                    partner = static_cast<int>(t);
            }
        }
        if (first < 0 || partner < 0)
            throw std::runtime_error("figure skin: the first triangle is not in the surface");
        Model ordered;
        ordered.mesh.pos = model.mesh.pos;
        auto emit = [&](int t, int start) {
            Tri tr;
            for (int c = 0; c < 3; ++c) {
                const int from = 3 * t + (start + c) % 3;
                tr[c] = model.mesh.tri[t][(start + c) % 3];
                ordered.cornerNormal.push_back(model.cornerNormal[from]);
                ordered.cornerTex.push_back(model.cornerTex[from]);
            }
            ordered.mesh.tri.push_back(tr);
        };
        auto startAt = [&](int t, int p) { return model.mesh.tri[t][0] == p ? 0 : model.mesh.tri[t][1] == p ? 1 : 2; };
        emit(first, startAt(first, firstCorner[0]));
        emit(partner, startAt(partner, firstCorner[2]));
        for (std::size_t t = 0; t < model.mesh.tri.size(); ++t)
            if (static_cast<int>(t) != first && static_cast<int>(t) != partner)
                emit(static_cast<int>(t), 0);
        model = ordered;
    }
    return model;
}

} // namespace mg
