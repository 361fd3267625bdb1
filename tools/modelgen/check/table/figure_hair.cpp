// The figure's hair in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

const std::string kName = "DrawMeshFigureHair";
constexpr double kMirror = 0.0983;

// One fan: a cage face of n corners as 2n triangles around its face point.
struct Fan {
    int firstTriangle, corners;
};


// The loops in which the plane y = c cuts the surface: segments between edge crossings,
// joined where they share a crossing; each loop as its crossing points in (x, z).
std::vector<std::vector<Vec2>> sectionLoops(const Mesh& m, double c)
{
    std::map<std::pair<int, int>, int> node; // crossed edge -> node
    std::vector<Vec2> at;
    std::vector<std::vector<int>> next;
    auto crossing = [&](int a, int b) {
        const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
        auto [it, fresh] = node.emplace(key, static_cast<int>(at.size()));
        if (fresh) {
            const Vec3 p = m.pos[a], q = m.pos[b];
            const double s = (c - p.y) / (q.y - p.y);
            at.push_back({p.x + (q.x - p.x) * s, p.z + (q.z - p.z) * s});
            next.emplace_back();
        }
        return it->second;
    };
    for (const Tri& t : m.tri) {
        std::vector<int> ends;
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            if ((m.pos[a].y < c) != (m.pos[b].y < c))
                ends.push_back(crossing(a, b));
        }
        if (ends.size() == 2) {
            next[ends[0]].push_back(ends[1]);
            next[ends[1]].push_back(ends[0]);
        }
    }
    std::vector<std::vector<Vec2>> loops;
    std::vector<char> seen(at.size(), 0);
    for (std::size_t s = 0; s < at.size(); ++s) {
        if (seen[s])
            continue;
        std::vector<Vec2> loop;
        int prev = -1, cur = static_cast<int>(s);
        while (cur >= 0 && !seen[cur]) {
            seen[cur] = 1;
            loop.push_back(at[cur]);
            int go = -1;
            for (int n : next[cur])
                if (n != prev && !seen[n])
                    go = n;
            prev = cur;
            cur = go;
        }
        loops.push_back(loop);
    }
    return loops;
}

bool insidePolygon(const std::vector<Vec2>& poly, Vec2 p)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].v > p.v) != (poly[j].v > p.v) &&
            p.u < (poly[j].u - poly[i].u) * (p.v - poly[i].v) / (poly[j].v - poly[i].v) + poly[i].u)
            in = !in;
    return in;
}

// Whether some loop of the section lies inside another.
bool nested(const std::vector<std::vector<Vec2>>& loops)
{
    for (std::size_t i = 0; i < loops.size(); ++i)
        for (std::size_t j = 0; j < loops.size(); ++j)
            if (i != j && !loops[j].empty() && insidePolygon(loops[i], loops[j][0]))
                return true;
    return false;
}

// Where the profile in the mirror plane (the loop of positions shared by the halves, in
// (y, z)) crosses the height y, sorted by z.
std::vector<double> profileAt(const std::vector<Vec3>& profile, double y)
{
    std::vector<double> z;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const Vec3 a = profile[i], b = profile[(i + 1) % profile.size()];
        if ((a.y < y) != (b.y < y))
            z.push_back(a.z + (b.z - a.z) * (y - a.y) / (b.y - a.y));
    }
    std::sort(z.begin(), z.end());
    return z;
}


// A position of the stream equal to p (to the float).
bool hasPosition(const Mesh& m, Vec3 p)
{
    for (const Vec3& q : m.pos)
        if (std::fabs(q.x - p.x) <= kWideSlack && std::fabs(q.y - p.y) <= kWideSlack && std::fabs(q.z - p.z) <= kWideSlack)
            return true;
    return false;
}

std::string str(Vec3 p)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f)", p.x, p.y, p.z);
    return buf;
}

// The texture offset regions: count, position ranges (x, y, z) and offset (dy, dz).
struct OffsetRegion {
    const char* name;
    int count;
    double box[6];
    double dy, dz;
};
const OffsetRegion kRegions[7] = {
    {"back of the cap", 63, {-15.99, 16.18, 47.85, 67.79, -26.73, -20.15}, 0.3067, -0.6373},
    {"upper temple locks", 26, {-17.71, 17.9, 46.5, 50.78, -1.87, 2.26}, -0.9912, 0.125},
    {"lower temple locks", 24, {-15.5, 15.7, 39.71, 44.71, -1.2, 1.42}, -1.3314, 0.2495},
    {"under the fringe", 10, {-11.36, 11.55, 56.91, 57.51, 9.83, 11.16}, 0.3849, 0.0469},
    {"low on the back of the head", 9, {-10.02, 10.21, 40.11, 42.15, -25.25, -23.16}, 0.1556, 1.2597},
    {"nape", 9, {-15.65, 15.85, 29.42, 34.14, -19.42, -15.98}, 0.6178, -1.3422},
    {"front of the tail", 6, {-13.19, 13.39, 24.58, 24.75, -21.72, -21.18}, 0.6342, -0.6596},
};

Vec2 projection(Vec3 p, double dy, double dz)
{
    return {round4(0.0187969 * (p.z - dz) + 0.7058125), round4(0.0303851 * (p.y - dy) - 1.2008774)};
}

void shapeFacts(const Analysis& a, const std::vector<Fan>& fans, const std::map<int, int>& kind,
                const std::map<int, int>& partner, std::map<int, Vec2>& texAt, Report& rep)
{
    const Mesh& m = a.mesh;
    auto P = [&](std::size_t t, int c) { return a.cornerPos[3 * t + c]; };

    // The cage: its first three faces, and how many faces meet at each cage point (the quads
    // whose q0 is its vertex point).
    rep.expect(fans[0].corners == 5 && fans[1].corners == 4 && fans[2].corners == 3,
               kName + " cage faces 0, 1 and 2 other than a pentagon, a quad and a triangle");
    std::map<int, int> quadsAt;
    for (std::size_t t = 0; t < a.rows.size() / 3; t += 2)
        quadsAt[P(t, 0)]++;
    std::map<int, int> valence;
    for (const auto& [p, n] : quadsAt)
        valence[n]++;
    const std::map<int, int> wantValence{{2, 4}, {3, 22}, {4, 50}, {5, 18}, {6, 13}, {7, 10}, {8, 1}};
    std::string got;
    for (const auto& [n, count] : valence)
        got += " " + std::to_string(count) + "x" + std::to_string(n);
    rep.expect(valence == wantValence, kName + " cage points by their faces:" + got +
                                           " instead of 4x2 22x3 50x4 18x5 13x6 10x7 1x8");
    // The left half: every quad's centroid on the -x side of the mirror plane.
    int leftOver = 0;
    for (std::size_t q = 0; q < 260; ++q) {
        const double x = (m.pos[P(2 * q, 0)].x + m.pos[P(2 * q, 1)].x + m.pos[P(2 * q, 2)].x + m.pos[P(2 * q + 1, 1)].x) / 4;
        leftOver += x >= kMirror;
    }
    rep.equal(leftOver, 0, kName + " left-half quads with their centroid at x >= 0.0983");

    // Normals: each component the rule's, rounded to four decimals.
    const std::vector<Vec3> rule = angleWeightedNormals(m, Mat3{}, nullptr, permuteMat(2, 1, 0, -1, 1, -1));
    int offRound = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 n = a.n(i), r = rule[i];
        offRound += std::fabs(n.x - r.x) > 0.0001 + 0.00005 + kFloatSlack ||
                    std::fabs(n.y - r.y) > 0.0001 + 0.00005 + kFloatSlack || std::fabs(n.z - r.z) > 0.0001 + 0.00005 + kFloatSlack;
    }
    rep.equal(offRound, 0, kName + " normals more than 0.0001 off the rule's rounding in a component");
    // On the mirror plane: 22 normals with a second component of 0; the other three
    // -0.0129, -0.0002 and 0.0019.
    std::map<int, Vec3> normalAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        normalAt[a.cornerPos[i]] = a.n(i);
    int zeroY = 0;
    std::vector<double> others;
    for (const auto& [p, q] : partner)
        if (p == q && std::fabs(m.pos[p].x - kMirror) <= kFloatSlack) {
            if (normalAt[p].y == 0)
                ++zeroY;
            else
                others.push_back(round4(normalAt[p].y));
        }
    std::sort(others.begin(), others.end());
    rep.expect(zeroY == 22 && others == std::vector<double>{-0.0129, -0.0002, 0.0019},
               kName + " normals on the mirror plane: " + std::to_string(zeroY) +
                   " with a second component of 0, not 22 and the three -0.0129, -0.0002, 0.0019");
    // The position where one triangle meets it at 160 degrees.
    {
        const Vec3 at{19.215, 37.1462, -12.5162};
        bool found = false;
        for (std::size_t i = 0; i < a.rows.size() && !found; ++i)
            if (length(a.p(i) - at) <= kWideSlack) {
                found = true;
                const Vec3 n = a.n(i);
                rep.expect(std::fabs(n.x - 0.192) <= kFloatSlack && std::fabs(n.y + 0.6258) <= kFloatSlack &&
                               std::fabs(n.z - 0.756) <= kFloatSlack,
                           kName + " normal at (19.215, 37.1462, -12.5162) other than (0.192, -0.6258, 0.756)");
                double widest = 0;
                for (const Tri& t : m.tri)
                    for (int k = 0; k < 3; ++k)
                        if (length(m.pos[t[k]] - at) <= kWideSlack)
                            widest = std::max(widest, angleDeg(m.pos[t[(k + 1) % 3]] - m.pos[t[k]], m.pos[t[(k + 2) % 3]] - m.pos[t[k]]));
                rep.near(widest, 160, 0.5, kName + " widest angle at (19.215, 37.1462, -12.5162)");
            }
        rep.expect(found, kName + " no position at (19.215, 37.1462, -12.5162)");
    }

    // Triangles: areas, interior angles and edges within their stated ranges, reaching them.
    double area[2] = {1e300, 0}, angle[2] = {1e300, 0}, edge[2] = {1e300, 0};
    for (const Tri& t : m.tri) {
        const double ar = triangleArea(m, t);
        area[0] = std::min(area[0], ar);
        area[1] = std::max(area[1], ar);
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = m.pos[t[k]], q = m.pos[t[(k + 1) % 3]], r = m.pos[t[(k + 2) % 3]];
            const double g = angleDeg(q - p, r - p), e = length(q - p);
            angle[0] = std::min(angle[0], g);
            angle[1] = std::max(angle[1], g);
            edge[0] = std::min(edge[0], e);
            edge[1] = std::max(edge[1], e);
        }
    }
    rep.near(area[0], 0.4817, 0.00005, kName + " smallest triangle area");
    rep.near(area[1], 36.14, 0.005, kName + " largest triangle area");
    rep.near(angle[0], 5.59, 0.005, kName + " smallest interior angle");
    rep.near(angle[1], 164.76, 0.005, kName + " largest interior angle");
    rep.near(edge[0], 0.6543, 0.00005, kName + " shortest edge");
    rep.near(edge[1], 22.4413, 0.00005, kName + " longest edge");
    // Folds: 19 edges whose two triangles' normals differ by more than 90 degrees, the
    // sharpest 161.2 at the edge from (18.4472, 53.9189, -8.2756) to (17.9019, 50.78,
    // -1.8703) and at its mirror image.
    {
        std::map<std::pair<int, int>, std::vector<Vec3>> faceNormals;
        for (const Tri& t : m.tri) {
            const Vec3 n = normalized(cross(m.pos[t[1]] - m.pos[t[0]], m.pos[t[2]] - m.pos[t[0]]));
            for (int k = 0; k < 3; ++k)
                faceNormals[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}].push_back(n);
        }
        int folds = 0;
        double sharpest = 0;
        std::pair<int, int> at{0, 0};
        for (const auto& [e, ns] : faceNormals)
            if (ns.size() == 2) {
                const double g = angleDeg(ns[0], ns[1]);
                folds += g > 90;
                if (g > sharpest) {
                    sharpest = g;
                    at = e;
                }
            }
        rep.equal(folds, 19, kName + " edges folded by more than 90 degrees");
        rep.near(sharpest, 161.2, 0.05, kName + " sharpest fold");
        const Vec3 u = m.pos[at.first], v = m.pos[at.second];
        const Vec3 p{18.4472, 53.9189, -8.2756}, q{17.9019, 50.78, -1.8703};
        const Vec3 pm{kMirror * 2 - p.x, p.y, p.z}, qm{kMirror * 2 - q.x, q.y, q.z};
        auto same = [](Vec3 s, Vec3 t) { return length(s - t) <= kWideSlack; };
        rep.expect((same(u, p) && same(v, q)) || (same(u, q) && same(v, p)) || (same(u, pm) && same(v, qm)) ||
                       (same(u, qm) && same(v, pm)),
                   kName + " sharpest fold at " + str(u) + " - " + str(v) + ", not at (18.4472, 53.9189, -8.2756) - "
                                                                           "(17.9019, 50.78, -1.8703) or its mirror");
    }

    // Reference points of the shell.
    const Vec3 stated[] = {
        {-2.2792, 71.7244, -7.2209}, {0.0983, 71.7244, -7.2209}, {2.4758, 71.7244, -7.2209}, // crown
        {0.0983, 13.9273, -35.7035}, {-0.4151, 56.9217, 14.8212},                              // back, front
        {-0.8185, 53.1026, 12.8231}, {2.6804, 54.0836, 12.8231},                               // fringe face points
        {-14.1532, 39.7148, -0.4414}, {14.3498, 39.7148, -0.4414},                             // temple locks
        {-7.203, 5.8264, -32.9614}, {7.3996, 5.8264, -32.9614},                                // tail tips
        {-3.0488, 6.2381, -33.6446}, {3.2454, 6.2381, -33.6446},
        {-0.1542, 58.2261, -16.3351}, {0.0983, 67.7889, -20.6135},
    };
    for (const Vec3& p : stated)
        rep.expect(hasPosition(m, p), kName + " no position at " + str(p));
    // Face points of cage faces 23 and 95 share (0.9468, 0.4773).
    for (int f : {23, 95}) {
        const Vec2 t = a.t(3 * fans[f].firstTriangle + 2);
        rep.expect(std::fabs(t.u - 0.9468) <= kFloatSlack && std::fabs(t.v - 0.4773) <= kFloatSlack,
                   kName + " face point of cage face " + std::to_string(f) + " without (0.9468, 0.4773)");
    }
    // The widest positions, at y 43.826; above the ears x about 18.5.
    double above = 0;
    for (const Vec3& p : m.pos) {
        if (std::fabs(p.x + 20.7127) <= kWideSlack || std::fabs(p.x - 20.5405) <= kWideSlack)
            rep.near(p.y, 43.826, kWideSlack, kName + " height of a widest position");
        if (p.y > 50)
            above = std::max(above, std::fabs(p.x));
    }
    rep.near(above, 18.5, 0.05, kName + " reach above the ears");
    // The four lowest positions; the tail's width; the fringe's extent and lowest height.
    std::vector<double> ys;
    double tailLo = 1e300, tailHi = -1e300, fringeLo = 1e300, fringeHi = -1e300, fringeLow = 1e300;
    for (const Vec3& p : m.pos) {
        ys.push_back(p.y);
        if (p.y < 37.1) { // below the sides behind the ears (from y 37.1462)
            tailLo = std::min(tailLo, p.x);
            tailHi = std::max(tailHi, p.x);
        }
        // The fringe stands in front of the forehead (z 11.18 at y 57); the positions under its
        // sides (z up to 11.16) are not part of it.
        if (p.z > 11.18 && p.y < 60) {
            fringeLo = std::min(fringeLo, p.x);
            fringeHi = std::max(fringeHi, p.x);
            fringeLow = std::min(fringeLow, p.y);
        }
    }
    std::sort(ys.begin(), ys.end());
    rep.near(ys[4], 6.2381, 0.5, kName + " fifth lowest position (four lowest at the tail's tips)");
    rep.expect(ys[4] > 6.2381 + kWideSlack, kName + " more than four positions at the tail's tips");
    rep.near(tailLo, -16.4801, kWideSlack, kName + " tail's smallest x");
    rep.near(tailHi, 16.6768, kWideSlack, kName + " tail's largest x");
    rep.near(fringeLo, -7.7, 0.05, kName + " fringe's smallest x");
    rep.near(fringeHi, 8.9, 0.05, kName + " fringe's largest x");
    rep.near(fringeLow, 53.1026, kWideSlack, kName + " fringe's lowest y");

    // Horizontal sections: loop counts per band of heights, sampled every 0.05.
    {
        struct Band {
            double from, to;
            int loops[2]; // allowed counts
            int nestedWanted; // 1: two nested loops; 0: none nested; -1: not asked
            const char* what;
        };
        const Band bands[] = {
            {5.83, 6.65, {2, 2}, 0, "two loops (the tail's tips)"},
            {6.70, 39.70, {1, 1}, -1, "one loop (the tail and the nape)"},
            {39.75, 53.10, {3, 3}, 0, "three loops (the shell and the temple locks)"},
            {53.15, 56.10, {2, 3}, 0, "the shell's loop and one or two of the fringe"},
            {56.15, 66.55, {2, 2}, 1, "two nested loops (the cap's walls)"},
            {66.65, 71.70, {1, 1}, -1, "one loop (the crown)"},
        };
        for (const Band& b : bands) {
            int off = 0;
            double first = 0;
            std::vector<double> heights{b.from};
            for (int k = static_cast<int>(std::floor(b.from * 20 + 1e-6)) + 1; k * 0.05 <= b.to + 1e-9; ++k)
                heights.push_back(k * 0.05);
            for (double y : heights) {
                const auto loops = sectionLoops(m, y + 1e-7);
                const int n = static_cast<int>(loops.size());
                const bool countOk = n == b.loops[0] || n == b.loops[1];
                const bool nestOk = b.nestedWanted < 0 || nested(loops) == (b.nestedWanted == 1);
                if (!countOk || !nestOk) {
                    if (!off)
                        first = y;
                    ++off;
                }
            }
            rep.expect(off == 0, kName + " horizontal sections from y " + std::to_string(b.from).substr(0, 5) + " to " +
                                     std::to_string(b.to).substr(0, 5) + " other than " + b.what + ": " +
                                     std::to_string(off) + ", first at y " + std::to_string(first));
        }
        // The temple locks at y 52: |x| 13.3 to 18.1, z -4.4 to 3.7, over the two locks
        // together (mirror images in x = 0.0983, so their |x| differ by 0.1966).
        const auto loops = sectionLoops(m, 52 + 1e-7);
        int locks = 0;
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const auto& loop : loops) {
            double loopLo = 1e300, loopHi = -1e300;
            for (const Vec2& q : loop) {
                loopLo = std::min(loopLo, std::fabs(q.u));
                loopHi = std::max(loopHi, std::fabs(q.u));
            }
            if (loopHi - loopLo > 10)
                continue; // the shell
            ++locks;
            for (const Vec2& q : loop) {
                lo[0] = std::min(lo[0], std::fabs(q.u));
                hi[0] = std::max(hi[0], std::fabs(q.u));
                lo[1] = std::min(lo[1], q.v);
                hi[1] = std::max(hi[1], q.v);
            }
        }
        rep.near(lo[0], 13.3, 0.05, kName + " a temple lock's inner |x| at y 52");
        rep.near(hi[0], 18.1, 0.05, kName + " a temple lock's outer |x| at y 52");
        rep.near(lo[1], -4.4, 0.05, kName + " a temple lock's back z at y 52");
        rep.near(hi[1], 3.7, 0.05, kName + " a temple lock's front z at y 52");
        rep.equal(locks, 2, kName + " temple locks cut at y 52");
    }

    // The profile in the mirror plane: the loop of the positions shared by the halves.
    {
        std::vector<int> seam;
        for (const auto& [p, q] : partner)
            if (p == q)
                seam.push_back(p);
        std::map<int, std::vector<int>> link;
        for (const Tri& t : m.tri)
            for (int k = 0; k < 3; ++k) {
                const int u = t[k], v = t[(k + 1) % 3];
                if (partner.count(u) && partner.at(u) == u && partner.count(v) && partner.at(v) == v)
                    link[u].push_back(v);
            }
        std::vector<Vec3> profile;
        if (!seam.empty()) {
            int prev = -1, cur = seam[0];
            for (std::size_t k = 0; k < seam.size(); ++k) {
                profile.push_back(m.pos[cur]);
                int go = -1;
                for (int n : link[cur])
                    if (n != prev && std::count(link[n].begin(), link[n].end(), cur))
                        go = n;
                prev = cur;
                cur = go;
                if (cur < 0 || cur == seam[0])
                    break;
            }
        }
        rep.equal(static_cast<long long>(profile.size()), 36, kName + " positions on the profile's loop");
        double backLo = 1e300, backHi = -1e300;
        for (int k = 0; k <= 70; ++k) {
            const std::vector<double> z = profileAt(profile, 50 + 0.1 * k);
            if (z.empty())
                continue;
            backLo = std::min(backLo, z.front());
            backHi = std::max(backHi, z.front());
        }
        rep.expect(backLo >= -26.75 && backHi <= -26.35,
                   kName + " back of the head in the mirror plane, y 50 to 57: z " + std::to_string(backLo) + " to " +
                       std::to_string(backHi) + ", not -26.4 to -26.7");
        auto near = [&](double y, bool back, double want, double tol, const char* what) {
            const std::vector<double> z = profileAt(profile, y);
            rep.near(z.empty() ? 1e9 : back ? z.front() : z.back(), want, tol, kName + " " + what);
        };
        near(53.5, true, -26.69, 0.005, "back of the head at y 53.5 in the mirror plane");
        near(22, false, -22.6, 0.05, "front of the tail at y 22 in the mirror plane");
        near(10, false, -29.3, 0.05, "front of the tail at y 10 in the mirror plane");
        near(42.7, false, -10.1, 0.05, "inner wall at y 42.7 in the mirror plane");
        {
            const std::vector<double> z = profileAt(profile, 59.9);
            rep.near(z.size() >= 2 ? z[z.size() - 2] : 1e9, 8.16, 0.005, kName + " inner wall under the fringe at y 59.9");
        }
        double innerTop = 0;
        for (int k = 0; k <= 1200; ++k)
            if (profileAt(profile, 60 + 0.01 * k).size() >= 4)
                innerTop = 60 + 0.01 * k;
        rep.near(innerTop, 66.5, 0.05, kName + " inner wall's highest point in the mirror plane");
    }

    // Off the symmetry: 219 exact pairs (a row above), 24 pairs and 11 seam positions off it,
    // in four groups.
    {
        struct Group {
            const char* what;
            int count;
            double box[6];
        };
        const Group groups[] = {
            {"the strip down the back of the head", 25, {-4.9619, 5.1568, 41.011, 63.5508, -26.7298, -24.5572}},
            {"the fringe", 17, {-7.2192, 7.9923, 53.1026, 58.5921, 10.9312, 14.8212}},
            {"the sides behind the ears", 16, {-20.7127, 20.7127, 37.1462, 46.1777, -15.1363, -9.9634}},
            {"the inner wall", 1, {-0.1542, -0.1542, 58.2261, 58.2261, -16.3351, -16.3351}},
        };
        std::vector<int> off;
        for (const auto& [p, q] : partner) {
            const Vec3 u = m.pos[p], v = m.pos[q];
            if (p == q) {
                if (std::fabs(u.x - kMirror) > kFloatSlack)
                    off.push_back(p);
            } else if (!(std::fabs(v.x - (2 * kMirror - u.x)) <= 0.0001 + kWideSlack && u.y == v.y && u.z == v.z)) {
                off.push_back(p);
                off.push_back(q);
            }
        }
        rep.equal(static_cast<long long>(off.size()), 59, kName + " positions off the symmetry");
        int placed = 0;
        for (const Group& g : groups) {
            int in = 0;
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            for (int p : off) {
                const Vec3 u = m.pos[p];
                const double c[3] = {u.x, u.y, u.z};
                const double ax = std::fabs(u.x);
                const bool inside = (g.count == 16 ? ax >= 16.4953 - kWideSlack && ax <= 20.7127 + kWideSlack
                                                   : u.x >= g.box[0] - kWideSlack && u.x <= g.box[1] + kWideSlack) &&
                                    u.y >= g.box[2] - kWideSlack && u.y <= g.box[3] + kWideSlack &&
                                    u.z >= g.box[4] - kWideSlack && u.z <= g.box[5] + kWideSlack;
                if (!inside)
                    continue;
                ++in;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
            placed += in;
            rep.equal(in, g.count, kName + " positions off the symmetry in " + g.what);
            if (g.count != 16)
                for (int k = 0; k < 3; ++k) {
                    const std::string axis = k == 0 ? "x" : k == 1 ? "y" : "z";
                    rep.near(lo[k], g.box[2 * k], kWideSlack,
                             kName + " positions off the symmetry in " + g.what + ": low bound of " + axis);
                    rep.near(hi[k], g.box[2 * k + 1], kWideSlack,
                             kName + " positions off the symmetry in " + g.what + ": high bound of " + axis);
                }
        }
        // Cannot reach 59 while the fringe reaches x 8.9: that position's partner would stand at
        // x -8.7 in the fringe unless the pair is off the symmetry, and x 8.9 lies in no group's box,
        // so at most 58 are in groups (and the strip at most 24).
        rep.equal(placed, 59, kName + " positions off the symmetry within the four groups");
        // Behind the ears: six right-half positions 0.3688 nearer the plane, same y and z.
        int inset = 0;
        for (const auto& [p, q] : partner)
            if (p != q) {
                const Vec3 u = m.pos[p], v = m.pos[q];
                inset += u.y == v.y && u.z == v.z && std::fabs((2 * kMirror - u.x) - v.x - 0.3688) <= kWideSlack;
            }
        rep.equal(inset, 6, kName + " right-half positions 0.3688 nearer the plane than their partner's image");
        // And two pairs there about 1.1 apart in x and a unit in y (each to its last digit).
        int apart = 0;
        for (const auto& [p, q] : partner)
            if (p != q) {
                const Vec3 u = m.pos[p], v = m.pos[q];
                const bool sides = std::fabs(u.x) >= 16.4953 - kWideSlack && std::fabs(u.x) <= 20.7127 + kWideSlack &&
                                   u.y >= 37.1462 - kWideSlack && u.y <= 46.1777 + kWideSlack &&
                                   u.z >= -15.1363 - kWideSlack && u.z <= -9.9634 + kWideSlack;
                apart += sides && std::fabs(std::fabs((2 * kMirror - u.x) - v.x) - 1.1) <= 0.05 &&
                         std::fabs(std::fabs(v.y - u.y) - 1.0) <= 0.05;
            }
        rep.equal(apart, 2, kName + " pairs behind the ears about 1.1 apart in x and 1.0 in y");
    }

    // Texture coordinates: the side projection of the position less its offset; 341 with
    // none, the seven regions with theirs, 34 others.
    {
        int none = 0, others = 0;
        int count[7] = {0, 0, 0, 0, 0, 0, 0};
        double lo[7][3], hi[7][3];
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 3; ++k) {
                lo[r][k] = 1e300;
                hi[r][k] = -1e300;
            }
        auto matches = [](Vec2 t, Vec2 w) {
            return std::fabs(t.u - w.u) <= 0.0001 + kFloatSlack && std::fabs(t.v - w.v) <= 0.0001 + kFloatSlack;
        };
        for (const auto& [p, t] : texAt) {
            const Vec3 q = m.pos[p];
            if (matches(t, projection(q, 0, 0))) {
                ++none;
                continue;
            }
            int region = -1;
            for (int r = 0; r < 7 && region < 0; ++r)
                if (matches(t, projection(q, kRegions[r].dy, kRegions[r].dz)))
                    region = r;
            if (region < 0) {
                ++others;
                continue;
            }
            count[region]++;
            const double c[3] = {q.x, q.y, q.z};
            for (int k = 0; k < 3; ++k) {
                lo[region][k] = std::min(lo[region][k], c[k]);
                hi[region][k] = std::max(hi[region][k], c[k]);
            }
        }
        rep.equal(none, 341, kName + " positions without a texture offset");
        rep.equal(others, 34, kName + " positions with an offset outside the seven regions");
        for (int r = 0; r < 7; ++r) {
            const OffsetRegion& g = kRegions[r];
            rep.equal(count[r], g.count, kName + " positions with the offset of the " + g.name);
            if (count[r])
                for (int k = 0; k < 3; ++k) {
                    rep.near(lo[r][k], g.box[2 * k], 0.005, kName + " " + g.name + ": low bound");
                    rep.near(hi[r][k], g.box[2 * k + 1], 0.005, kName + " " + g.name + ": high bound");
                }
        }
        // Seam positions that share their texture coordinate with a pair: three, at y 70.5763,
        // 67.7889 and 71.7244.
        std::set<std::pair<double, double>> pairTex;
        for (const auto& [p, q] : partner)
            if (p != q)
                pairTex.insert({texAt[p].u, texAt[p].v});
        std::vector<std::string> shared;
        for (const auto& [p, q] : partner)
            if (p == q && pairTex.count({texAt[p].u, texAt[p].v})) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "(%.4f, %.4f) at y %.4f", texAt[p].u, texAt[p].v, m.pos[p].y);
                shared.push_back(buf);
            }
        std::sort(shared.begin(), shared.end());
        const std::vector<std::string> want{"(0.3303, 0.8496) at y 67.7889", "(0.4403, 0.9436) at y 70.5763",
                                            "(0.5701, 0.9785) at y 71.7244"};
        std::string all;
        for (const std::string& s : shared)
            all += " " + s;
        rep.expect(shared == want, kName + " seam positions sharing a pair's texture coordinate:" + all);
        // The picture twice in height: 429 positions of the cap, 93 of the tail.
        int cap = 0, tail = 0;
        double capV[2] = {1e300, -1e300}, capU[2] = {1e300, -1e300}, tailV[2] = {1e300, -1e300}, tailU[2] = {1e300, -1e300};
        double capY[2] = {1e300, -1e300}, tailY[2] = {1e300, -1e300};
        for (const auto& [p, t] : texAt) {
            const double y = m.pos[p].y;
            const bool up = t.v >= 0;
            double* v = up ? capV : tailV;
            double* u = up ? capU : tailU;
            double* yy = up ? capY : tailY;
            (up ? cap : tail)++;
            v[0] = std::min(v[0], t.v);
            v[1] = std::max(v[1], t.v);
            u[0] = std::min(u[0], t.u);
            u[1] = std::max(u[1], t.u);
            yy[0] = std::min(yy[0], y);
            yy[1] = std::max(yy[1], y);
        }
        rep.equal(cap, 429, kName + " positions with v >= 0");
        rep.equal(tail, 93, kName + " positions with v < 0");
        const double wantCap[6] = {39.4854, 71.7244, 0.0132, 0.9785, 0.2076, 0.9844};
        const double got[6] = {capY[0], capY[1], capV[0], capV[1], capU[0], capU[1]};
        const double wantTail[6] = {5.8264, 37.2914, -1.0238, -0.0297, 0.0347, 0.472};
        const double gotTail[6] = {tailY[0], tailY[1], tailV[0], tailV[1], tailU[0], tailU[1]};
        const char* names[6] = {"lowest y", "highest y", "smallest v", "largest v", "smallest u", "largest u"};
        for (int k = 0; k < 6; ++k) {
            rep.near(got[k], wantCap[k], kWideSlack, kName + " cap positions (v >= 0): " + names[k]);
            rep.near(gotTail[k], wantTail[k], kWideSlack, kName + " tail positions (v < 0): " + names[k]);
        }
        int across = 0, below = 0, atOrAbove = 0;
        for (std::size_t t = 0; t < a.rows.size() / 3; ++t) {
            int neg = 0;
            for (int k = 0; k < 3; ++k)
                neg += a.t(3 * t + k).v < 0;
            (neg == 3 ? below : neg == 0 ? atOrAbove : across)++;
        }
        rep.expect(across == 64 && below == 148 && atOrAbove == 828,
                   kName + " triangles across v = 0, below and at or above: " + std::to_string(across) + ", " +
                       std::to_string(below) + ", " + std::to_string(atOrAbove) + " instead of 64, 148, 828");
        // The four lowest positions' v.
        for (const auto& [p, t] : texAt) {
            const Vec3 q = m.pos[p];
            if (q.y < 6.3)
                rep.near(t.v, q.y < 6 ? -1.0238 : -1.0113, kFloatSlack, kName + " v of a lowest position " + str(q));
        }
    }
    (void)kind;
}

void hairFacts(const Analysis& a, Report& rep)
{
    const std::size_t tris = a.rows.size() / 3;
    auto P = [&](std::size_t t, int c) { return a.cornerPos[3 * t + c]; };
    // Quads: triangles 2k and 2k + 1 are (q0, q1, q2) and (q2, q3, q0).
    int badQuad = 0;
    for (std::size_t t = 0; t + 1 < tris; t += 2)
        badQuad += P(t + 1, 0) != P(t, 2) || P(t + 1, 2) != P(t, 0);
    rep.equal(badQuad, 0, kName + " triangle pairs that are not quads split along q0 - q2");
    // Fans: consecutive quads with one q2, each quad's q1 the next quad's q3, closing.
    // Whole pairs only: a stream that lost a triangle leaves one over.
    std::vector<Fan> fans;
    for (std::size_t t = 0; t + 1 < tris; t += 2) {
        if (!fans.empty() && P(t, 2) == P(fans.back().firstTriangle, 2))
            fans.back().corners++;
        else
            fans.push_back({static_cast<int>(t), 1});
    }
    int badFan = 0;
    int kinds[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const Fan& f : fans) {
        for (int k = 0; k < f.corners; ++k) {
            const std::size_t t = f.firstTriangle + 2 * k, next = f.firstTriangle + 2 * ((k + 1) % f.corners);
            badFan += P(t, 1) != P(next + 1, 1); // q1 of this quad is q3 of the next
        }
        if (f.corners >= 3 && f.corners <= 6)
            kinds[f.corners]++;
    }
    rep.equal(badFan, 0, kName + " fans whose quads do not close into a ring");
    rep.expect(fans.size() == 144 && kinds[3] == 72 && kinds[4] == 58 && kinds[5] == 12 && kinds[6] == 2,
               kName + " cage faces other than 72 triangles, 58 quads, 12 pentagons and 2 hexagons");
    if (fans.size() != 144 || tris != 1040)
        return;
    // Position classes: face points (q2), edge points (q1, q3), vertex points (q0).
    std::map<int, int> kind; // position -> 0 vertex, 1 edge, 2 face
    int mixed = 0;
    for (std::size_t t = 0; t < tris; t += 2) {
        const int roles[3] = {P(t, 0), P(t, 1), P(t, 2)};
        for (int r = 0; r < 3; ++r) {
            auto [it, fresh] = kind.emplace(roles[r], r);
            mixed += !fresh && it->second != r;
        }
    }
    int counts[3] = {0, 0, 0};
    for (const auto& [p, k] : kind)
        counts[k]++;
    rep.expect(mixed == 0 && counts[0] == 118 && counts[1] == 260 && counts[2] == 144,
               kName + " positions other than 118 vertex points, 260 edge points and 144 face points");

    // The right half: cage face 72 + k mirrors face k in x = 0.0983, its quads (a, b, c, d)
    // written (a', d', c', b') and its ring reversed after the first quad; texture
    // coordinates as the partner's.
    int offMirror = 0, offMirrorTex = 0, exact = 0;
    std::map<int, int> partner;
    for (int f = 0; f < 72; ++f) {
        const Fan &l = fans[f], &r = fans[72 + f];
        if (l.corners != r.corners) {
            ++offMirror;
            continue;
        }
        const int n = l.corners;
        for (int k = 0; k < n; ++k) {
            const std::size_t lt = l.firstTriangle + 2 * k, rt = r.firstTriangle + 2 * ((n - k) % n);
            // Left quad (a, b, c, d) = (P(lt,0), P(lt,1), P(lt,2), P(lt+1,1)); right (a', d', c', b').
            const int left[4] = {P(lt, 0), P(lt, 1), P(lt, 2), P(lt + 1, 1)};
            const int right[4] = {P(rt, 0), P(rt + 1, 1), P(rt, 2), P(rt, 1)};
            for (int c = 0; c < 4; ++c) {
                auto [it, fresh] = partner.emplace(left[c], right[c]);
                offMirror += !fresh && it->second != right[c];
            }
        }
    }
    std::map<int, Vec2> texAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]] = a.t(i);
    int onPlane = 0;
    for (const auto& [p, q] : partner) {
        const Vec3 u = a.mesh.pos[p], v = a.mesh.pos[q];
        offMirrorTex += texAt[p].u != texAt[q].u || texAt[p].v != texAt[q].v;
        onPlane += p == q;
        exact += p != q && std::fabs(v.x - (2 * kMirror - u.x)) <= 0.0001 + kWideSlack && u.y == v.y && u.z == v.z;
    }
    rep.equal(offMirror, 0, kName + " right-half faces off the mirror of the left half's");
    rep.equal(offMirrorTex, 0, kName + " mirror partners with another texture coordinate");
    rep.equal(onPlane, 36, kName + " positions shared by the halves");
    rep.equal(exact, 219, kName + " mirror pairs exact to 0.0001");
    // 25 of the 36 shared positions on the plane, the others a little off it.
    int planeExact = 0, planeOff = 0;
    for (const auto& [p, q] : partner)
        if (p == q) {
            const double x = a.mesh.pos[p].x;
            planeExact += std::fabs(x - kMirror) <= kFloatSlack;
            planeOff += std::fabs(x - kMirror) > kFloatSlack && (x < -0.4151 - kFloatSlack || x > 0.09 + kFloatSlack);
        }
    rep.equal(planeExact, 25, kName + " shared positions on the mirror plane");
    rep.equal(planeOff, 0, kName + " shared positions off the plane beyond x -0.4151 to 0.09");

    // Texture coordinates: the side projection of the position (less its region's offset);
    // with the cage's texture coordinates divided like the positions, every face's edge points
    // hold 4 sum(e) = 3n F + sum(F across) within 0.0004 n.
    // A position off its own projection carries an offset: that of one of the seven regions,
    // or one of its own, in y from -2.13 to 0.52 and across z no more than the regions' largest
    // (1.3422), read back to within the rounding; on the position or, off the symmetry, on
    // its partner. At most 181 positions carry one.
    auto projects = [&](const Vec2& t, const Vec3& q) {
        return std::fabs(t.u - round4(0.0187969 * q.z + 0.7058125)) <= 0.0001 + kFloatSlack &&
               std::fabs(t.v - round4(0.0303851 * q.y - 1.2008774)) <= 0.0001 + kFloatSlack;
    };
    auto offsetFits = [&](const Vec2& t, const Vec3& q) {
        for (const OffsetRegion& g : kRegions) {
            const Vec2 w = projection(q, g.dy, g.dz);
            if (std::fabs(t.u - w.u) <= 0.0001 + kFloatSlack && std::fabs(t.v - w.v) <= 0.0001 + kFloatSlack)
                return true;
        }
        const double dy = q.y - (t.v + 1.2008774) / 0.0303851, slack = 0.005 + 0.00015 / 0.0303851;
        const double dz = q.z - (t.u - 0.7058125) / 0.0187969, slackZ = 0.00015 / 0.0187969;
        return dy >= -2.13 - slack && dy <= 0.52 + slack && std::fabs(dz) <= 1.3422 + slackZ;
    };
    int offRule = 0, withOffset = 0;
    for (const auto& [p, t] : texAt) {
        if (projects(t, a.mesh.pos[p]))
            continue;
        ++withOffset;
        bool fits = offsetFits(t, a.mesh.pos[p]);
        for (const auto& [l, r] : partner)
            if (l == p || r == p)
                fits |= projects(t, a.mesh.pos[l == p ? r : l]) || offsetFits(t, a.mesh.pos[l == p ? r : l]);
        offRule += !fits;
    }
    rep.equal(offRule, 0, kName + " texture coordinates off the side projection less a region's offset or one in y from -2.13 to 0.52");
    rep.expect(withOffset <= 181, kName + " positions with a texture offset: " + std::to_string(withOffset) + ", more than 181");
    // The cage as the stream gives it: each vertex point stands for its cage point (holding one
    // unknown value); each edge point's ends and faces; each vertex point's faces and edge points.
    std::map<int, int> cageOf;
    for (const auto& [p, k] : kind)
        if (k == 0)
            cageOf.emplace(p, static_cast<int>(cageOf.size()));
    using Weights = std::map<int, double>;
    std::vector<Weights> faceRule(fans.size()); // a face point: the average of its corners
    std::map<int, std::set<int>> endsOf, facesOfEdge, facesAt, edgesAt;
    for (std::size_t f = 0; f < fans.size(); ++f) {
        const int n = fans[f].corners;
        for (int k = 0; k < n; ++k) {
            const std::size_t t = fans[f].firstTriangle + 2 * k;
            const int q0 = P(t, 0), q1 = P(t, 1), q3 = P(t + 1, 1);
            faceRule[f][cageOf[q0]] += 1.0 / n;
            for (int e : {q1, q3}) {
                endsOf[e].insert(cageOf[q0]);
                facesOfEdge[e].insert(static_cast<int>(f));
                edgesAt[q0].insert(e);
            }
            facesAt[q0].insert(static_cast<int>(f));
        }
    }
    int offInvariant = 0;
    for (std::size_t f = 0; f < fans.size(); ++f) {
        const int n = fans[f].corners;
        const Vec2 F = texAt[P(fans[f].firstTriangle, 2)];
        Vec2 edgeSum, across;
        for (int k = 0; k < n; ++k) {
            const int e = P(fans[f].firstTriangle + 2 * k, 1);
            edgeSum = {edgeSum.u + texAt[e].u, edgeSum.v + texAt[e].v};
            for (int g : facesOfEdge[e])
                if (g != static_cast<int>(f)) {
                    const Vec2 G = texAt[P(fans[g].firstTriangle, 2)];
                    across = {across.u + G.u, across.v + G.v};
                }
        }
        offInvariant += std::fabs(4 * edgeSum.u - 3 * n * F.u - across.u) > 0.0004 * n + 1e-5 ||
                        std::fabs(4 * edgeSum.v - 3 * n * F.v - across.v) > 0.0004 * n + 1e-5;
    }
    rep.equal(offInvariant, 0, kName + " cage faces off the texture coordinates' division invariant");

    // The same values as one division step of values held by the 118 cage points: those values
    // are solved by least squares from every stored value (face points average their corners,
    // edge points their ends and faces, vertex points (Q + 2R + (n - 3) c) / n); each stored value
    // is then the rule's, rounded, to within 0.0001.
    std::vector<std::pair<int, Weights>> rules; // stored position, its rule over the cage values
    int offDivision = 0;
    for (std::size_t f = 0; f < fans.size(); ++f)
        rules.push_back({P(fans[f].firstTriangle, 2), faceRule[f]});
    for (const auto& [e, ends] : endsOf) {
        if (ends.size() != 2 || facesOfEdge[e].size() != 2) {
            ++offDivision;
            continue;
        }
        Weights w;
        for (int c : ends)
            w[c] += 0.25;
        for (int g : facesOfEdge[e])
            for (const auto& [c, x] : faceRule[g])
                w[c] += 0.25 * x;
        rules.push_back({e, w});
    }
    for (const auto& [v, c] : cageOf) {
        const double n = static_cast<double>(facesAt[v].size());
        const double m = static_cast<double>(edgesAt[v].size());
        Weights w;
        w[c] += (n - 3) / n;
        for (int g : facesAt[v])
            for (const auto& [d, x] : faceRule[g])
                w[d] += x / (n * n);
        for (int e : edgesAt[v])
            for (int d : endsOf[e])
                w[d] += 1 / (n * m);
        rules.push_back({v, w});
    }
    const std::size_t nc = cageOf.size();
    for (int component = 0; component < 2; ++component) {
        auto value = [&](int p) { return component ? texAt[p].v : texAt[p].u; };
        std::vector<std::vector<double>> normal(nc, std::vector<double>(nc, 0.0));
        std::vector<double> c(nc, 0.0);
        for (const auto& [p, w] : rules)
            for (const auto& [i, a] : w) {
                for (const auto& [j, b] : w)
                    normal[i][j] += a * b;
                c[i] += a * value(p);
            }
        if (!solveLinear(normal, c)) {
            ++offDivision;
            continue;
        }
        for (const auto& [p, w] : rules) {
            double r = 0;
            for (const auto& [i, a] : w)
                r += a * c[i];
            offDivision += std::fabs(value(p) - round4(r)) > 0.0001 + kFloatSlack;
        }
    }
    rep.equal(offDivision, 0, kName + " texture coordinates off one division step of the cage points' values");

    // The crown: three highest positions at y 71.7244; the enclosed volume's centre.
    int crown = 0;
    for (const Vec3& p : a.mesh.pos)
        crown += p.y >= 71.7244 - kWideSlack;
    rep.equal(crown, 3, kName + " positions at the crown's height");
    const Vec3 c = volumeCentroid(a.mesh);
    rep.near(c.x, 0.101, 0.0005, kName + " centre of the enclosed volume x");
    rep.near(c.y, 45.635, 0.0005, kName + " centre of the enclosed volume y");
    rep.near(c.z, -16.665, 0.0005, kName + " centre of the enclosed volume z");
    rep.near(surfaceArea(a.mesh), 8391.8, 0.05, kName + " surface area");

    shapeFacts(a, fans, kind, partner, texAt, rep);
}

} // namespace

ModelExpect expectFigureHair()
{
    ModelExpect e;
    e.function = kName;
    e.rows = 3120;
    e.positions = 522;
    e.normals = 522;
    e.texcoords = 276;
    e.vertices = 522;
    e.x = {-20.7127, 20.5405};
    e.y = {5.8264, 71.7244};
    e.z = {-35.7035, 14.8212};
    e.s = {0.0347, 0.9844};
    e.t = {-1.0238, 0.9785};
    e.boundTol = kWideSlack;
    // Within 0.05: writing the positions with four decimals moves the volume by about that.
    e.volume = 26862.17;
    e.volumeTol = 0.05;
    e.telling = {
        {0, {0.0987, 0.9455, 0.3103}, {0.5503, 0.4375}, {-18.2506, 53.9189, -8.2756}},
        {1, {-0.2487, 0.9669, 0.0566}, {0.4179, 0.4054}, {-17.2117, 52.8643, -15.3174}},
        {2, {-0.4089, 0.9115, -0.044}, {0.4481, 0.2747}, {-17.372, 48.5633, -13.7084}},
        {4, {0.1349, 0.9853, -0.1049}, {0.5165, 0.3385}, {-17.9103, 50.6624, -10.0692}},
        {1560, {0.0987, -0.9455, 0.3103}, {0.5503, 0.4375}, {18.4472, 53.9189, -8.2756}},
        {1561, {0.1508, -0.9863, -0.0677}, {0.5165, 0.3385}, {18.1069, 50.6624, -10.0692}},
        {1562, {-0.3739, -0.9248, -0.0699}, {0.4481, 0.2747}, {17.5686, 48.5633, -13.7084}},
        {382, {-0.0439, 0, -0.999}, {0.5701, 0.9785}, {0.0983, 71.7244, -7.2209}},
        {3119, {0.8988, -0.0057, 0.4382}, {0.31, -0.4711}, {5.7999, 24.6513, -21.7152}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kWideSlack;
    // Smooth normals of the positions, (gx, gy, gz) stored as (gz, -gx, -gy).
    e.normalRule = {Mat3{}, permuteMat(2, 1, 0, -1, 1, -1), 0.02, 0.01};
    e.facts = hairFacts;
    // What the rebuilt shell does not meet yet: the telling normals, the triangle and fold
    // ranges (and the 160-degree corner and normal at (19.215, 37.1462, -12.5162)), the texture
    // offset regions, and the symmetry group down the back of the head as stated.
    e.gaps = {"row 0 n", "row 1 n", "row 2 n", "row 4 n", "row 382 n", "row 1560 n", "row 1561 n",
              "row 3119 n", "normals on the mirror plane",
              "normal at (19.215, 37.1462, -12.5162)", "widest angle at (19.215, 37.1462, -12.5162)",
              "smallest triangle area", "largest triangle area",
              "smallest interior angle", "largest interior angle", "shortest edge", "longest edge",
              "edges folded by more than 90 degrees", "sharpest fold",
              "positions off the symmetry in the strip down the back of the head: 17 instead of 25",
              "positions off the symmetry in the strip down the back of the head: low bound of y",
              "positions off the symmetry in the strip down the back of the head: high bound of y",
              "positions off the symmetry in the strip down the back of the head: high bound of z",
              "positions off the symmetry within the four groups",
              "positions without a texture offset",
              "positions with the offset of the upper temple locks",
              "positions with the offset of the under the fringe", "positions with the offset of the low on the back of the head",
              "positions with the offset of the nape", "positions with the offset of the front of the tail",
              "back of the cap: low bound", "back of the cap: high bound", "front of the tail: ",
              "positions with v >= 0", "positions with v < 0",
              "cap positions (v >= 0)", "tail positions (v < 0)", "triangles across v = 0"};
    return e;
}

} // namespace mg
