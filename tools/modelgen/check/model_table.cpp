// The expectation table of the generated models: counts, bounds, topology, winding,
// normal and texture rules, seams and telling rows of each model, with the facts
// particular to each one.
#include "model_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mg {

namespace {

constexpr double kFloatSlack = 1e-6; // a four-decimal float against its decimal, |v| < 10

double rad(double deg) { return deg * M_PI / 180.0; }
double round4(double v) { return std::llround(v * 10000.0) / 10000.0; }
std::string at(const char* what, int a, int b)
{
    return std::string(what) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// Counter-clockwise seen from `eye`: the right-hand normal points toward the eye.
bool facesEye(const Analysis& a, std::size_t tri, Vec3 eye)
{
    const Vec3 p0 = a.p(3 * tri), p1 = a.p(3 * tri + 1), p2 = a.p(3 * tri + 2);
    return dot(cross(p1 - p0, p2 - p0), eye - p0) > 0;
}

// Distance from p to the triangle (a, b, c).
double distanceToTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 n = cross(b - a, c - a);
    const double nn = dot(n, n);
    const double h = dot(p - a, n) / nn;
    const Vec3 q = p - n * h; // p projected onto the plane
    // Inside when q lies on the inner side of every edge.
    const bool inside = dot(cross(b - a, q - a), n) >= 0 && dot(cross(c - b, q - b), n) >= 0 &&
                        dot(cross(a - c, q - c), n) >= 0;
    if (inside)
        return length(p - q);
    auto seg = [&](Vec3 u, Vec3 v) {
        const Vec3 d = v - u;
        const double t = std::clamp(dot(p - u, d) / dot(d, d), 0.0, 1.0);
        return length(p - (u + d * t));
    };
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
}

// Pairs of triangles without a common corner where an edge of one passes through the other.
int selfIntersections(const Mesh& m)
{
    int hits = 0;
    for (std::size_t i = 0; i < m.tri.size(); ++i) {
        const Tri& e = m.tri[i];
        for (std::size_t j = 0; j < m.tri.size(); ++j) {
            if (i == j)
                continue;
            const Tri& t = m.tri[j];
            bool shared = false;
            for (int x : e)
                for (int y : t)
                    shared |= x == y;
            if (shared)
                continue;
            const Vec3 a = m.pos[t[0]], b = m.pos[t[1]], c = m.pos[t[2]];
            const Vec3 n = cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) {
                const Vec3 p = m.pos[e[k]], q = m.pos[e[(k + 1) % 3]];
                const double dp = dot(p - a, n), dq = dot(q - a, n);
                if ((dp > 0) == (dq > 0) || dp == dq)
                    continue;
                const Vec3 x = p + (q - p) * (dp / (dp - dq));
                if (dot(cross(b - a, x - a), n) >= 0 && dot(cross(c - b, x - b), n) >= 0 &&
                    dot(cross(a - c, x - c), n) >= 0) {
                    ++hits;
                    break;
                }
            }
        }
    }
    return hits;
}

// ---------------------------------------------------------------------------------------
// Sky sphere

// Ring and segment of each corner in emission order; a pole corner keeps the segment of
// its cap triangle.
struct SkyCorner {
    int r, k;
};
std::vector<SkyCorner> skyCorners()
{
    std::vector<SkyCorner> c;
    for (int k = 0; k < 12; ++k)
        c.insert(c.end(), {{1, k}, {0, k}, {1, k + 1}});
    for (int b = 1; b <= 4; ++b)
        for (int k = 0; k < 12; ++k)
            c.insert(c.end(), {{b + 1, k}, {b, k}, {b + 1, k + 1}, {b + 1, k + 1}, {b, k}, {b, k + 1}});
    for (int k = 0; k < 12; ++k)
        c.insert(c.end(), {{5, k + 1}, {6, k}, {5, k}});
    return c;
}

void skyFacts(const Analysis& a, Report& rep)
{
    const Vec3 M{-0.5465, -5.5775, 0};
    const double R = 1060.0335;
    const double cosB[7] = {1, 0.847435, 0.482342, 0, -0.482342, -0.847435, -1};
    const double sinB[7] = {0, 0.530900, 0.875983, 1, 0.875983, 0.530900, 0};
    const Mat3 T = rotXDeg(2.5);
    const std::vector<SkyCorner> corners = skyCorners();
    int badPos = 0, badNormal = 0, badTex = 0;
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r, k = corners[i].k;
        const double th = rad(30.0 * r), ph = rad(30.0 * k);
        const Vec3 d{-std::sin(th) * std::sin(ph), std::cos(th), -std::sin(th) * std::cos(ph)};
        const Vec3 p = M + T(d) * R;
        const Vec3 dp = a.p(i) - p;
        badPos += std::max({std::fabs(dp.x), std::fabs(dp.y), std::fabs(dp.z)}) > 0.00025;
        const Vec3 n{sinB[r] * std::sin(ph), -cosB[r], sinB[r] * std::cos(ph)};
        const Vec3 dn = a.n(i) - n;
        badNormal += std::max({std::fabs(dn.x), std::fabs(dn.y), std::fabs(dn.z)}) > 0.00005 + 2e-6;
        const bool pole = (r == 0 || r == 6);
        const double u = round4(pole ? (k + 0.5) / 12.0 : k / 12.0);
        const double v = round4(pole ? (r == 0 ? 1.0 : 0.0) : 1.0 - r / 6.0);
        badTex += std::fabs(a.t(i).u - u) > kFloatSlack || std::fabs(a.t(i).v - v) > kFloatSlack;
    }
    rep.equal(badPos, 0, "DrawMeshSkySphere positions off the rule by more than 0.00025");
    rep.equal(badNormal, 0, "DrawMeshSkySphere normals off -d(beta, phi) by more than 0.00005");
    rep.equal(badTex, 0, "DrawMeshSkySphere texture coordinates off the rule");

    // Seams: the five ring positions of segment 0 with u 0 and 1, the poles with 12 each.
    std::map<int, std::set<std::pair<double, double>>> texAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]].insert({a.t(i).u, a.t(i).v});
    int seams = 0, poleSeams = 0, ringSeams = 0;
    for (auto& kv : texAt) {
        if (kv.second.size() < 2)
            continue;
        ++seams;
        poleSeams += kv.second.size() == 12;
        ringSeams += kv.second.size() == 2 && kv.second.begin()->first == 0 && kv.second.rbegin()->first == 1;
    }
    rep.equal(seams, 7, "DrawMeshSkySphere positions with more than one texture coordinate");
    rep.equal(poleSeams, 2, "DrawMeshSkySphere poles with 12 texture coordinates");
    rep.equal(ringSeams, 5, "DrawMeshSkySphere seam positions with u 0 and 1");

    // Inward: every triangle faces the centre; face planes at least 991.25 from it.
    int away = 0;
    double nearestPlane = 1e300, smallest = 1e300;
    for (std::size_t t = 0; t < a.mesh.tri.size(); ++t) {
        away += !facesEye(a, t, M);
        const Vec3 p0 = a.p(3 * t);
        const Vec3 n = normalized(cross(a.p(3 * t + 1) - p0, a.p(3 * t + 2) - p0));
        nearestPlane = std::min(nearestPlane, std::fabs(dot(n, p0 - M)));
        smallest = std::min(smallest, triangleArea(a.mesh, a.mesh.tri[t]));
    }
    rep.equal(away, 0, "DrawMeshSkySphere triangles not counter-clockwise seen from the centre");
    rep.expect(nearestPlane >= 991.25, "DrawMeshSkySphere face plane nearer than 991.25 to the centre");
    rep.near(smallest, 72881.5, 0.5, "DrawMeshSkySphere smallest triangle area");
}

ModelExpect skySphere()
{
    ModelExpect e;
    e.function = "DrawMeshSkySphere";
    e.rows = 360;
    e.positions = 62;
    e.normals = 62;
    e.texcoords = 89;
    e.vertices = 89;
    e.x = {-1060.5801, 1059.487};
    e.y = {-1064.602, 1053.4471};
    e.z = {-1059.0247, 1059.0247};
    e.s = {0, 1};
    e.t = {0, 1};
    e.boundTol = 0.00025;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = -4.4454e9;
    e.volumeTol = 0.00005e9;
    e.noZeroValue = false;
    e.telling = {
        {0, {0, -0.8474, 0.5309}, {0, 0.8333}, {-0.5465, 934.6838, -489.4691}},
        {1, {0, -1, 0}, {0.0417, 1}, {-0.5465, 1053.4471, 46.238}},
        {2, {0.2654, -0.8474, 0.4598}, {0.0833, 0.8333}, {-265.5549, 931.5864, -418.5278}},
        {122, {1, 0, 0}, {0.25, 0.5}, {-1060.5801, -5.5775, 0.0001}},
        {357, {0, 0.8474, 0.5309}, {1, 0.1667}, {-0.5465, -899.6007, -569.5555}},
        {358, {0, 1, 0}, {0.9583, 0}, {-0.5465, -1064.602, -46.238}},
        {359, {-0.2654, 0.8474, 0.4598}, {0.9167, 0.1667}, {264.4618, -902.6981, -498.6144}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = 0.0005; // both sides within 0.00025 of the rule
    // Smooth normals of the untilted sphere: positions turned back by the tilt.
    e.normalRule = {rotXDeg(-2.5), Mat3{}, 0.01, 0.01};
    e.facts = skyFacts;
    return e;
}

// ---------------------------------------------------------------------------------------
// Tunnel

struct TunnelCorner {
    int i, j;
};
std::vector<TunnelCorner> tunnelCorners()
{
    std::vector<TunnelCorner> c;
    for (int m = 0; m < 32; ++m) {
        const int i = (24 + m) % 32, i1 = (i + 1) % 32;
        for (int j = 0; j < 24; ++j) {
            const int j1 = (j + 1) % 24;
            c.insert(c.end(), {{i1, j1}, {i, j}, {i1, j}, {i, j1}, {i, j}, {i1, j1}});
        }
    }
    return c;
}

Vec3 tunnelPoint(int i, int j)
{
    const double phi = rad(11.25 * i), theta = rad(15.0 * j);
    const double w = 208.4646 + 140.6289 * std::cos(theta);
    return {-3.5124 + w * std::cos(phi), 140.6289 * std::sin(theta), -1.4020 + w * std::sin(phi)};
}

void tunnelFacts(const Analysis& a, Report& rep)
{
    const std::vector<TunnelCorner> corners = tunnelCorners();
    const double alpha = rad(49.5), L = 292.42;
    int badPos = 0, badTex = 0;
    std::map<std::pair<int, int>, std::size_t> rowOf;
    for (std::size_t r = 0; r < a.rows.size() && r < corners.size(); ++r) {
        const Vec3 p = tunnelPoint(corners[r].i, corners[r].j);
        const Vec3 dp = a.p(r) - p;
        badPos += std::max({std::fabs(dp.x), std::fabs(dp.y), std::fabs(dp.z)}) > 0.00012;
        const double s = 0.5 + ((p.x + 3.5124) * std::cos(alpha) + p.y * std::sin(alpha)) / L;
        const double t = 0.5 - (p.z + 1.4020) / L;
        badTex += std::fabs(a.t(r).u - s) > 0.00006 || std::fabs(a.t(r).v - t) > 0.00006;
        rowOf.emplace(std::make_pair(corners[r].i, corners[r].j), r);
    }
    rep.equal(badPos, 0, "DrawMeshTunnel positions off the rule by more than 0.00012");
    rep.equal(badTex, 0, "DrawMeshTunnel texture coordinates off the projection by more than 0.00006");

    // Normals: the smooth normals of the written triangles, to four decimals.
    const std::vector<Vec3> smooth = angleWeightedNormals(a.mesh);
    int badNormal = 0;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const Vec3 d = a.n(r) - smooth[r];
        badNormal += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > 0.00005 + 1e-5;
    }
    rep.equal(badNormal, 0, "DrawMeshTunnel normals off the smooth normals by more than 0.00005");

    // The shared normals: outer equator of column i and inner equator of column i + 16.
    int unshared = 0;
    for (int i = 0; i < 32 && rowOf.size() == 768; ++i) {
        const std::size_t o = rowOf[{i, 0}], n = rowOf[{(i + 16) % 32, 12}];
        unshared += !(a.rows[o].n[0] == a.rows[n].n[0] && a.rows[o].n[1] == a.rows[n].n[1] &&
                      a.rows[o].n[2] == a.rows[n].n[2]);
    }
    rep.equal(unshared, 0, "DrawMeshTunnel outer and inner equator normals that differ");
    if (rowOf.size() == 768) {
        const Vec3 n24 = a.n(rowOf[{24, 0}]), n8 = a.n(rowOf[{8, 12}]);
        rep.expect(n24.x == 0 && n24.y == 0 && n24.z == 1, "DrawMeshTunnel normal of (24, 0) is not (0, 0, 1)");
        rep.expect(n8.x == 0 && n8.y == 0 && n8.z == 1, "DrawMeshTunnel normal of (8, 12) is not (0, 0, 1)");
        int offAxis = 0;
        for (int i = 0; i < 32; ++i)
            offAxis += a.p(rowOf[{i, 0}]).y != 0 || a.p(rowOf[{i, 12}]).y != 0;
        rep.equal(offAxis, 0, "DrawMeshTunnel equator points with y other than 0");
        double tMax = -1e300;
        std::size_t tRow = 0;
        for (std::size_t r = 0; r < a.rows.size(); ++r)
            if (a.t(r).v > tMax) {
                tMax = a.t(r).v;
                tRow = r;
            }
        rep.expect(a.cornerPos[tRow] == a.cornerPos[rowOf[{24, 0}]] && std::fabs(a.t(tRow).u - 0.5) <= kFloatSlack,
                   "DrawMeshTunnel largest t is not at (24, 0) with s 0.5");
    }
    if (a.rows.size() == 4608)
        rep.expect(a.cornerPos[1] == a.cornerPos[4607], "DrawMeshTunnel second and last vertex differ");

    // Six triangles at each grid point; every triangle faces the tube's centre circle.
    std::vector<int> fan(a.mesh.pos.size(), 0);
    for (const Tri& t : a.mesh.tri)
        for (int c : t)
            fan[c]++;
    rep.expect(std::all_of(fan.begin(), fan.end(), [](int n) { return n == 6; }),
               "DrawMeshTunnel grid points not in exactly six triangles");
    int outward = 0;
    for (std::size_t t = 0; t < a.mesh.tri.size(); ++t) {
        const Vec3 c = (a.p(3 * t) + a.p(3 * t + 1) + a.p(3 * t + 2)) * (1.0 / 3.0);
        const Vec3 radial = normalized(Vec3{c.x + 3.5124, 0, c.z + 1.4020});
        const Vec3 q = Vec3{-3.5124, 0, -1.4020} + radial * 208.4646;
        outward += !facesEye(a, t, q);
    }
    rep.equal(outward, 0, "DrawMeshTunnel triangles not counter-clockwise seen from inside the tube");

    // The rule's normals, taken on the positions of the constants and written to four
    // decimals, are the sent ones exactly; the exact torus normals lie within 0.47 degrees.
    if (a.rows.size() == corners.size()) {
        Mesh exact = a.mesh;
        for (std::size_t r = 0; r < a.rows.size(); ++r)
            exact.pos[a.cornerPos[r]] = tunnelPoint(corners[r].i, corners[r].j);
        const std::vector<Vec3> rule = angleWeightedNormals(exact);
        int notRounded = 0;
        double torusWorst = 0;
        for (std::size_t r = 0; r < a.rows.size(); ++r) {
            const Vec3 n = a.n(r), w = rule[r];
            notRounded += std::fabs(n.x - round4(w.x)) > kFloatSlack || std::fabs(n.y - round4(w.y)) > kFloatSlack ||
                          std::fabs(n.z - round4(w.z)) > kFloatSlack;
            const double phi = rad(11.25 * corners[r].i), theta = rad(15.0 * corners[r].j);
            const Vec3 torus{-std::cos(theta) * std::cos(phi), -std::sin(theta), -std::cos(theta) * std::sin(phi)};
            torusWorst = std::max(torusWorst, angleDeg(n, torus));
        }
        rep.equal(notRounded, 0, "DrawMeshTunnel normals other than the rule's rounded to four decimals");
        rep.near(torusWorst, 0.47, 0.005, "DrawMeshTunnel largest angle to the exact torus normal");
    }
}

ModelExpect tunnel()
{
    ModelExpect e;
    e.function = "DrawMeshTunnel";
    e.rows = 4608;
    e.positions = 768;
    e.normals = 736;
    e.texcoords = -1;
    e.vertices = 768;
    e.x = {-352.6059, 345.5811};
    e.y = {-140.6289, 140.6289};
    e.z = {-350.4955, 347.6915};
    e.s = {-0.4424, 1.4424};
    e.t = {-0.6938, 1.6938};
    e.boundTol = 0.00012;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 0;
    e.volume = -7.9936e7;
    e.volumeTol = 0.00005e7;
    e.noZeroValue = false;
    e.telling = {
        {0, {-0.1885, -0.2568, 0.9479}, {0.7438, 1.6548}, {63.6575, 36.3974, -339.0881}},
        {1, {0, 0, 1}, {0.5, 1.6938}, {-3.5124, 0, -350.4955}},
        {2, {-0.1951, 0, 0.9808}, {0.6513, 1.6709}, {64.5924, 0, -343.7878}},
        {4607, {0, 0, 1}, {0.5, 1.6938}, {-3.5124, 0, -350.4955}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = 0.0001 + kFloatSlack; // both within 0.00006 of the rule
    e.tellPosTol = 0.00024;              // both within 0.00012 of the rule
    e.normalRule = {Mat3{}, Mat3{}, 0.01, 0.01};
    e.facts = tunnelFacts;
    return e;
}

// ---------------------------------------------------------------------------------------
// Sphere grid shared by the chrome core and the machine piece

struct GridCorner {
    int r, s;      // ring and segment (segment 32 is segment 0)
    double column; // texture column: segment, 32 at the seam, s + 1/2 at a pole
};

// Emission order of the sphere grid. The machine piece has the first two corners of every
// triangle of the chrome core swapped, and its first pole on the other side.
std::vector<GridCorner> gridCorners(bool machine)
{
    std::vector<GridCorner> c;
    auto tri = [&](GridCorner a, GridCorner b, GridCorner d) {
        if (machine)
            std::swap(a, b);
        c.insert(c.end(), {a, b, d});
    };
    auto ring = [](int r, int s) { return GridCorner{r, s, double(s)}; };
    auto pole = [](int r, int s) { return GridCorner{r, s, s + 0.5}; };
    for (int s = 0; s < 32; ++s)
        tri(ring(1, s), pole(0, s), ring(1, s + 1));
    for (int r = 1; r <= 14; ++r)
        for (int s = 0; s < 32; ++s) {
            tri(ring(r + 1, s), ring(r, s), ring(r + 1, s + 1));
            tri(ring(r + 1, s + 1), ring(r, s), ring(r, s + 1));
        }
    for (int s = 0; s < 32; ++s)
        tri(ring(15, s + 1), pole(16, s), ring(15, s));
    return c;
}

// Position of grid point (r, s) as first sent, with its row; poles are (0, 0) and (16, 0).
std::map<std::pair<int, int>, std::size_t> gridRows(const Analysis& a, const std::vector<GridCorner>& corners)
{
    std::map<std::pair<int, int>, std::size_t> rows;
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r;
        const int s = (r == 0 || r == 16) ? 0 : corners[i].s % 32;
        rows.emplace(std::make_pair(r, s), i);
    }
    return rows;
}

// Grid structure: every corner's position is its grid point's; neighbour counts.
void gridStructure(const Analysis& a, const std::vector<GridCorner>& corners,
                   const std::map<std::pair<int, int>, std::size_t>& rowOf, const std::string& name, Report& rep)
{
    int wrong = 0;
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r;
        const int s = (r == 0 || r == 16) ? 0 : corners[i].s % 32;
        wrong += a.cornerPos[i] != a.cornerPos[rowOf.at({r, s})];
    }
    rep.equal(wrong, 0, name + " corners off their grid point");
    std::vector<std::set<int>> nb(a.mesh.pos.size());
    for (const Tri& t : a.mesh.tri)
        for (int c = 0; c < 3; ++c) {
            nb[t[c]].insert(t[(c + 1) % 3]);
            nb[t[c]].insert(t[(c + 2) % 3]);
        }
    int badFan = 0;
    for (auto& kv : rowOf) {
        const int r = kv.first.first;
        const std::size_t want = (r == 0 || r == 16) ? 32 : (r == 1 || r == 15) ? 5 : 6;
        badFan += nb[a.cornerPos[kv.second]].size() != want;
    }
    rep.equal(badFan, 0, name + " grid points with the wrong number of neighbours");
}

// ---------------------------------------------------------------------------------------
// Chrome core

struct CoreRing {
    double y, X, z0, z8, z16;
};
const CoreRing kCoreRings[16] = {
    {0, 0, 0, 0, 0}, // ring 0 is the pole
    {0.8107, 0.1293, 0.0015, 0.0827, 0.1657},    {0.7636, 0.2536, -0.1296, 0.0278, 0.1923},
    {0.6873, 0.3682, -0.3114, -0.0710, 0.1560},  {0.5845, 0.4686, -0.3468, -0.0366, 0.2482},
    {0.4592, 0.5510, -0.2904, 0.0479, 0.4092},   {0.3163, 0.6122, -0.2910, 0.0743, 0.4864},
    {0.1613, 0.6499, -0.3425, 0.0512, 0.4827},   {0, 0.6627, -0.4207, 0, 0.4207},
    {-0.1613, 0.6499, -0.4827, -0.0512, 0.3425}, {-0.3163, 0.6122, -0.4864, -0.0743, 0.2910},
    {-0.4592, 0.5510, -0.4092, -0.0479, 0.2904}, {-0.5845, 0.4686, -0.2647, 0.0200, 0.3302},
    {-0.6873, 0.3682, -0.1892, 0.0378, 0.2783},  {-0.7636, 0.2536, -0.2048, -0.0403, 0.1172},
    {-0.8107, 0.1293, -0.1657, -0.0827, -0.0015},
};

void coreFacts(const Analysis& a, Report& rep)
{
    const std::string name = "DrawMeshChromeCore";
    const std::vector<GridCorner> corners = gridCorners(false);
    const auto rowOf = gridRows(a, corners);
    if (rowOf.size() != 482 || a.rows.size() != corners.size()) {
        rep.failures.push_back(name + ": the stream does not follow the grid");
        return;
    }
    gridStructure(a, corners, rowOf, name, rep);
    auto P = [&](int r, int s) { return a.p(rowOf.at({r, (r == 0 || r == 16) ? 0 : s % 32})); };
    auto N = [&](int r, int s) { return a.n(rowOf.at({r, (r == 0 || r == 16) ? 0 : s % 32})); };

    // Shape rule.
    int badShape = 0;
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            const CoreRing& g = kCoreRings[r];
            const double phi = rad(11.25 * s), sp = std::sin(phi), cp = std::cos(phi);
            const Vec3 want{-g.X * sp, g.y, g.z8 * sp * sp + 0.5 * (g.z0 + g.z16) * cp * cp + 0.5 * (g.z0 - g.z16) * cp};
            const Vec3 d = P(r, s) - want;
            badShape += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > 0.0001 + kFloatSlack;
            badShape += P(r, s).y != P(r, 0).y;
        }
    rep.equal(badShape, 0, name + " ring positions off the shape rule by more than 0.0001");
    const Vec3 top = P(0, 0), bottom = P(16, 0);
    rep.expect(top.x == 0 && std::fabs(top.y - 0.8418) < kFloatSlack && std::fabs(top.z - 0.1025) < kFloatSlack,
               name + " P(0) is not (0, 0.8418, 0.1025)");
    rep.expect(bottom.x == 0 && std::fabs(bottom.y + 0.8616) < kFloatSlack && std::fabs(bottom.z + 0.0818) < kFloatSlack,
               name + " P(16) is not (0, -0.8616, -0.0818)");

    // Symmetries of the positions: the mirror in x = 0, the point symmetry of some rings.
    int mirror = 0, point = 0;
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            const Vec3 p = P(r, s), q = P(r, 32 - s);
            mirror += !(q.x == -p.x && q.y == p.y && q.z == p.z);
            if (r == 1 || (r >= 5 && r <= 11) || r == 15) {
                const Vec3 o = P(16 - r, s + 16);
                point += !(o.x == -p.x && o.y == -p.y && o.z == -p.z);
            }
        }
    rep.equal(mirror, 0, name + " positions off the mirror in x = 0");
    rep.equal(point, 0, name + " positions of rings 1, 5 to 11 and 15 off the point symmetry");

    // Texture rule: v by ring, u by column with the stated half-way choices.
    int badTex = 0;
    std::map<std::pair<int, double>, std::set<double>> columnValues;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const GridCorner& g = corners[i];
        const double v = 1.0 - g.r / 16.0;
        const double exact = g.column / 32.0;
        double u = round4(exact);
        const double twice = exact * 20000.0;
        const bool half = std::fabs(twice - std::round(twice)) < 1e-6 && std::llround(twice) % 2 != 0;
        bool either = false;
        if (half) {
            const int c = static_cast<int>(g.column);
            const double lower = std::floor(exact * 10000.0) / 10000.0, upper = lower + 0.0001;
            if (c == 1 || c == 3 || c == 7)
                u = lower;
            else if (c >= 17)
                u = upper;
            else if (c == 5)
                u = g.r == 1 ? upper : lower;
            else if (c == 9)
                u = g.r == 15 ? lower : upper;
            else
                either = true;
            if (either)
                badTex += std::fabs(a.t(i).u - lower) > kFloatSlack && std::fabs(a.t(i).u - upper) > kFloatSlack;
        }
        if (!either)
            badTex += std::fabs(a.t(i).u - u) > kFloatSlack;
        badTex += std::fabs(a.t(i).v - v) > kFloatSlack;
        if (g.r != 0 && g.r != 16)
            columnValues[{g.r, g.column}].insert(a.t(i).u);
    }
    rep.equal(badTex, 0, name + " texture coordinates off the rule");
    int split = 0;
    for (auto& kv : columnValues)
        split += kv.second.size() != 1;
    rep.equal(split, 0, name + " columns with two values within one ring");

    // Seen from the origin: 948 counter-clockwise, the 12 of band 2 at segments 13 to 18 not.
    int ccw = 0, overhang = 0;
    for (std::size_t t = 0; t < a.mesh.tri.size(); ++t) {
        const bool front = facesEye(a, t, {0, 0, 0});
        ccw += front;
        overhang += !front && t >= 122 && t <= 133;
    }
    rep.equal(ccw, 948, name + " triangles counter-clockwise seen from the origin");
    rep.equal(overhang, 12, name + " overhang triangles 122 to 133 clockwise seen from the origin");

    // Placement: centroid, nearest and farthest positions.
    const Vec3 c = volumeCentroid(a.mesh);
    rep.expect(length(c) <= 0.002, name + " centroid farther than 0.002 from the origin");
    double nearest = 1e300, farthest = 0;
    for (const Vec3& p : a.mesh.pos) {
        nearest = std::min(nearest, length(p));
        farthest = std::max(farthest, length(p));
    }
    rep.near(nearest, 0.3786, 0.0001, name + " nearest position to the origin");
    rep.near(length(P(7, 0)), 0.3786, 0.0001, name + " distance of P(7, 0)");
    rep.near(length(P(9, 16)), 0.3786, 0.0001, name + " distance of P(9, 16)");
    rep.near(farthest, 0.8655, 0.0001, name + " farthest position from the origin");
    rep.near(length(bottom), 0.8655, 0.0001, name + " distance of P(16)");

    // Stated positions and normals.
    struct Named {
        int r, s;
        Vec3 p;
    };
    const Named named[] = {{6, 4, {-0.4329, 0.3163, -0.1888}},  {8, 0, {0, 0, -0.4207}},
                           {8, 8, {-0.6627, 0, 0}},             {8, 16, {0, 0, 0.4207}},
                           {8, 24, {0.6627, 0, 0}},             {6, 8, {-0.6122, 0.3163, 0.0743}},
                           {6, 24, {0.6122, 0.3163, 0.0743}},   {6, 12, {-0.4329, 0.3163, 0.3608}},
                           {10, 28, {0.4329, -0.3163, -0.3608}}, {2, 0, {0, 0.7636, -0.1296}},
                           {14, 16, {0, -0.7636, 0.1172}}};
    for (const Named& n : named) {
        const Vec3 d = P(n.r, n.s) - n.p;
        rep.expect(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) <= 0.0001 + kFloatSlack,
                   name + " " + at("P", n.r, n.s) + " off the stated position");
    }
    // Stated normals, within the rule's 0.0012 per component.
    struct NamedNormal {
        int r, s;
        Vec3 n;
    };
    const NamedNormal namedNormals[] = {{8, 8, {1, 0, 0}},
                                        {8, 24, {-1, 0, 0}},
                                        {6, 8, {0.98, -0.0071, 0.1989}},
                                        {6, 24, {-0.98, -0.0071, 0.199}}};
    for (const NamedNormal& n : namedNormals) {
        const Vec3 d = N(n.r, n.s) - n.n;
        rep.expect(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) <= 0.0012 + 0.0001 + kFloatSlack,
                   name + " normal of " + at("P", n.r, n.s) + " off the stated one");
    }

    // The plane x = 0: 28 of its 32 positions carry a normal with a non-zero x, at most 0.0007.
    int planeX = 0;
    double planeWorst = 0;
    for (int r = 0; r <= 16; ++r)
        for (int s : {0, 16}) {
            if ((r == 0 || r == 16) && s == 16)
                continue;
            const double x = std::fabs(N(r, s).x);
            planeX += x != 0;
            planeWorst = std::max(planeWorst, x);
        }
    rep.equal(planeX, 28, name + " normals in the plane x = 0 with a non-zero x");
    rep.near(planeWorst, 0.0007, kFloatSlack, name + " largest normal x in the plane x = 0");

    // Mirror pairs of normals differ by up to 0.0077 in a component; rings 2 to 4 and their
    // partners miss the point symmetry in z only, by up to 0.0125, 0.0332 and 0.0166; the
    // mirrors in y and in z miss by up to 0.1954.
    double mirrorNormal = 0, missY = 0, missZ = 0;
    double pointMiss[5] = {0, 0, 0, 0, 0};
    int pointXY = 0;
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            const Vec3 n = N(r, s), m = N(r, 32 - s);
            mirrorNormal = std::max({mirrorNormal, std::fabs(n.x + m.x), std::fabs(n.y - m.y), std::fabs(n.z - m.z)});
            const Vec3 p = P(r, s), py = P(16 - r, s), pz = P(r, (48 - s) % 32);
            missY = std::max({missY, length(Vec3{py.x - p.x, py.y + p.y, py.z - p.z})});
            missZ = std::max({missZ, length(Vec3{pz.x - p.x, pz.y - p.y, pz.z + p.z})});
            if (r >= 2 && r <= 4) {
                const Vec3 o = P(16 - r, s + 16);
                pointXY += !(o.x == -p.x && o.y == -p.y);
                pointMiss[r] = std::max(pointMiss[r], std::fabs(o.z + p.z));
            }
        }
    rep.expect(mirrorNormal <= 0.0077 + kFloatSlack,
               name + " mirrored normals differ by " + std::to_string(mirrorNormal) + ", more than 0.0077");
    rep.equal(pointXY, 0, name + " positions of rings 2 to 4 whose partners differ in x or y");
    rep.near(pointMiss[2], 0.0125, kFloatSlack, name + " point-symmetry miss in z of rings 2 and 14");
    rep.near(pointMiss[3], 0.0332, kFloatSlack, name + " point-symmetry miss in z of rings 3 and 13");
    rep.near(pointMiss[4], 0.0166, kFloatSlack, name + " point-symmetry miss in z of rings 4 and 12");
    rep.near(missY, 0.1954, kFloatSlack, name + " largest miss of a mirror in y");
    rep.near(missZ, 0.1954, kFloatSlack, name + " largest miss of a mirror in z");

    // The z extremes, the nearest surface point to the origin, no self-intersection.
    rep.near(P(10, 0).z, -0.4864, kFloatSlack, name + " z of P(10, 0)");
    rep.near(P(6, 16).z, 0.4864, kFloatSlack, name + " z of P(6, 16)");
    double nearestSurface = 1e300;
    for (const Tri& t : a.mesh.tri)
        nearestSurface = std::min(nearestSurface, distanceToTriangle({0, 0, 0}, a.mesh.pos[t[0]], a.mesh.pos[t[1]], a.mesh.pos[t[2]]));
    rep.near(nearestSurface, 0.3781, 0.00005, name + " nearest surface point to the origin");
    rep.equal(selfIntersections(a.mesh), 0, name + " triangles that pass through another");

    // Ring shape read as ellipses: half-depth 0.4207 sin(theta) within 0.00005, X 0.6627 sin(theta)
    // within 0.0001, y 0.82655 cos(theta) to four decimals.
    int badRing = 0;
    for (int r = 1; r <= 15; ++r) {
        const double th = rad(11.25 * r);
        badRing += std::fabs((P(r, 16).z - P(r, 0).z) / 2 - 0.4207 * std::sin(th)) > 0.00005 + kFloatSlack;
        badRing += std::fabs(P(r, 24).x - 0.6627 * std::sin(th)) > 0.0001 + kFloatSlack;
        badRing += std::fabs(P(r, 0).y - round4(0.82655 * std::cos(th))) > kFloatSlack;
    }
    rep.equal(badRing, 0, name + " rings off the ellipsoid's half-depth, x radius or height");

    // In the texture plane (u right, v up) every triangle is clockwise.
    int texCcw = 0;
    for (std::size_t t = 0; t < a.rows.size() / 3; ++t) {
        const Vec2 t0 = a.t(3 * t), t1 = a.t(3 * t + 1), t2 = a.t(3 * t + 2);
        texCcw += (t1.u - t0.u) * (t2.v - t0.v) - (t1.v - t0.v) * (t2.u - t0.u) >= 0;
    }
    rep.equal(texCcw, 0, name + " triangles not clockwise in the texture plane");

    // The normal rule holds each component within 0.0012.
    const std::vector<Vec3> rule =
        angleWeightedNormals(a.mesh, scaleMat(1.2975, 2.1261, 1.0), nullptr, permuteMat(0, 1, 2, 1, 1, -1));
    double ruleComp = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 d = a.n(i) - rule[i];
        ruleComp = std::max({ruleComp, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(ruleComp <= 0.0012, name + " normal component off the rule by " + std::to_string(ruleComp));
}

ModelExpect chromeCore()
{
    ModelExpect e;
    e.function = "DrawMeshChromeCore";
    e.rows = 2880;
    e.positions = 482;
    e.normals = 482;
    e.texcoords = 559;
    e.vertices = 559;
    e.x = {-0.6627, 0.6627};
    e.y = {-0.8616, 0.8418};
    e.z = {-0.4864, 0.4864};
    e.s = {0, 1};
    e.t = {0, 1};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = -0.9503;
    e.volumeTol = 0.0002; // positions within 0.0001 of the rule
    e.noZeroValue = false;
    e.telling = {
        {0, {0, 0.5785, 0.8157}, {0, 0.9375}, {0, 0.8107, 0.0015}},
        {1, {0, -0.1151, 0.9934}, {0.0156, 1}, {0, 0.8418, 0.1025}},
        {2, {0.0552, 0.5721, 0.8183}, {0.0312, 0.9375}, {-0.0252, 0.8107, 0.0031}},
        {96, {0.0002, 0.6376, 0.7704}, {0, 0.875}, {0, 0.7636, -0.1296}},
        {97, {0, 0.5785, 0.8157}, {0, 0.9375}, {0, 0.8107, 0.0015}},
        {98, {0.0606, 0.6335, 0.7713}, {0.0312, 0.875}, {-0.0495, 0.7636, -0.1267}},
        {2877, {-0.0001, 0.871, -0.4912}, {1, 0.0625}, {0, -0.8107, -0.1657}},
        {2878, {0, -0.01, -1}, {0.9844, 0}, {0, -0.8616, -0.0818}},
        {2879, {-0.0848, 0.8626, -0.4986}, {0.9688, 0.0625}, {0.0252, -0.8107, -0.1641}},
    };
    // Within the rule's tolerance: positions 0.0001, normal components 0.0012.
    e.tellNormalTol = 0.0012 + 0.0001;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = 0.0001 + kFloatSlack;
    e.normalRule = {scaleMat(1.2975, 2.1261, 1.0), permuteMat(0, 1, 2, 1, 1, -1), 0.08, 0.08};
    e.facts = coreFacts;
    return e;
}

// ---------------------------------------------------------------------------------------
// Machine piece

void machineFacts(const Analysis& a, Report& rep)
{
    const std::string name = "DrawMeshMachinePiece";
    const std::vector<GridCorner> corners = gridCorners(true);
    const auto rowOf = gridRows(a, corners);
    if (rowOf.size() != 482 || a.rows.size() != corners.size()) {
        rep.failures.push_back(name + ": the stream does not follow the grid");
        return;
    }
    gridStructure(a, corners, rowOf, name, rep);
    auto P = [&](int r, int s) { return a.p(rowOf.at({r, (r == 0 || r == 16) ? 0 : s % 32})); };

    // Texture rule: v by ring, u by column, each exact and then rounded.
    int badTex = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const double u = round4(2.01 * corners[i].column / 32.0 - 0.48009);
        const double v = round4(2.01 * (1.0 - corners[i].r / 16.0) - 0.50576);
        badTex += std::fabs(a.t(i).u - u) > kFloatSlack || std::fabs(a.t(i).v - v) > kFloatSlack;
    }
    rep.equal(badTex, 0, name + " texture coordinates off the rule");

    // Stated positions.
    struct Named {
        int r, s;
        Vec3 p;
    };
    const Named named[] = {{0, 0, {0.9979, -3.1876, -0.2047}},  {16, 0, {-0.8467, 3.5374, 0.2865}},
                           {9, 9, {-3.9053, 0.3344, -0.2783}},  {8, 27, {3.9053, -0.9443, 1.0409}},
                           {12, 23, {1.4555, 1.26, -0.0675}},   {1, 0, {1.0891, -3.2759, 0.1416}},
                           {1, 1, {0.964, -3.2181, 0.1388}},    {15, 0, {-0.7141, 3.32, 0.6233}},
                           {15, 31, {-0.5973, 3.265, 0.6118}}};
    for (const Named& n : named)
        rep.expect(length(P(n.r, n.s) - n.p) <= 2e-6, name + " " + at("P", n.r, n.s) + " off the stated position");

    // Ring extents.
    const double ext[17][6] = {
        {0.9979, 0.9979, -3.1876, -3.1876, -0.2047, -0.2047},
        {0.323, 1.5932, -3.4967, -2.868, -0.5471, 0.1416},     {-0.4059, 2.0953, -3.7035, -2.6016, -0.8715, 0.4788},
        {-1.1474, 2.5152, -3.72, -2.2962, -1.1625, 0.796},     {-1.8694, 2.9044, -3.5191, -1.8515, -1.4066, 1.0835},
        {-2.5717, 3.2402, -3.0871, -1.2782, -1.5951, 1.3299},  {-3.1934, 3.5552, -2.5167, -0.6621, -1.723, 1.5255},
        {-3.6568, 3.8135, -1.8707, -0.0278, -1.7834, 1.665},   {-3.8996, 3.9053, -1.2073, 0.6266, -1.7709, 1.7451},
        {-3.9053, 3.7646, -0.5618, 1.284, -1.685, 1.7633},     {-3.7113, 3.4211, 0.0514, 1.9111, -1.5308, 1.7177},
        {-3.3871, 2.8111, 0.6429, 2.4576, -1.3177, 1.6074},    {-3.0257, 2.0132, 1.2307, 2.903, -1.0558, 1.4343},
        {-2.6164, 1.1421, 1.8681, 3.295, -0.7526, 1.2059},     {-2.0909, 0.3789, 2.5083, 3.6099, -0.4176, 0.9327},
        {-1.48, -0.2273, 3.0991, 3.727, -0.0655, 0.6233},      {-0.8467, -0.8467, 3.5374, 3.5374, 0.2865, 0.2865},
    };
    int badExtent = 0, badOdd = 0, badZSpan = 0;
    for (int r = 0; r <= 16; ++r) {
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int s = 0; s < 32; ++s) {
            const Vec3 p = P(r, s);
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
            const double th = rad(11.25 * r), ph = rad(11.25 * s);
            badOdd += std::fabs(p.x - P(r, 32 - s).x + 6.4212 * std::sin(th) * std::sin(ph)) > 0.0001 + kFloatSlack;
        }
        for (int k = 0; k < 3; ++k)
            badExtent += std::fabs(lo[k] - ext[r][2 * k]) > kFloatSlack || std::fabs(hi[k] - ext[r][2 * k + 1]) > kFloatSlack;
        badZSpan += std::fabs((hi[2] - lo[2]) - (ext[16 - r][5] - ext[16 - r][4])) > 0.0001 + kFloatSlack;
    }
    rep.equal(badExtent, 0, name + " ring extents off the table");
    rep.equal(badOdd, 0, name + " positions off x(r, s) - x(r, 32 - s) = -6.4212 sin(theta) sin(phi)");
    rep.equal(badZSpan, 0, name + " rings r and 16 - r with different z spans");

    // Where the extremes lie: x at one position each; y and z at the stated positions.
    int atXmin = 0, atXmax = 0;
    for (const Vec3& p : a.mesh.pos) {
        atXmin += p.x <= -3.9053 + kFloatSlack;
        atXmax += p.x >= 3.9053 - kFloatSlack;
    }
    rep.expect(atXmin == 1 && atXmax == 1, name + " x extremes not single positions");
    rep.near(P(3, 24).y, -3.72, kFloatSlack, name + " y of P(3, 24)");
    rep.near(P(15, 11).y, 3.727, kFloatSlack, name + " y of P(15, 11)");
    rep.near(P(7, 16).z, -1.7834, kFloatSlack, name + " z of P(7, 16)");
    rep.near(P(9, 0).z, 1.7633, kFloatSlack, name + " z of P(9, 0)");

    // Normals: rounded unit vectors, no component of size 1; against the drawn surface.
    const std::vector<Vec3> g = angleWeightedNormals(a.mesh);
    int unitOne = 0, offRounding = 0, ownRounding = 0, oneUnitOff = 0, farFromTurned = 0, inward = 0, outwardLow = 0;
    std::vector<double> turnedAngles;
    for (auto& kv : rowOf) {
        const std::size_t i = kv.second;
        const Vec3 n = a.n(i), d = normalized(n);
        unitOne += std::fabs(n.x) >= 1 || std::fabs(n.y) >= 1 || std::fabs(n.z) >= 1;
        offRounding += std::max({std::fabs(n.x - round4(d.x)), std::fabs(n.y - round4(d.y)), std::fabs(n.z - round4(d.z))}) >
                       0.0001 + kFloatSlack;
        // Off its own rounded direction, in units of the fourth decimal, per component.
        const double units[3] = {std::fabs(n.x - round4(d.x)) * 1e4, std::fabs(n.y - round4(d.y)) * 1e4,
                                 std::fabs(n.z - round4(d.z)) * 1e4};
        int same = 0, oneUnit = 0;
        for (double u : units) {
            same += u < 0.01;
            oneUnit += std::fabs(u - 1) < 0.01;
        }
        ownRounding += same == 3;
        oneUnitOff += same == 2 && oneUnit == 1;
        const Vec3 gi = g[i];
        const double ang = angleDeg(n, {gi.x, -gi.y, -gi.z});
        turnedAngles.push_back(ang);
        farFromTurned += ang > 21.7;
        inward += dot(n, gi) < 0;
        outwardLow += dot(n, gi) > 0 && std::fabs(gi.x) < 0.63;
    }
    std::sort(turnedAngles.begin(), turnedAngles.end());
    rep.equal(unitOne, 0, name + " normal components of size 1");
    rep.equal(offRounding, 0, name + " normals more than one unit off their own rounded direction");
    rep.equal(ownRounding, 477, name + " normals equal to their own direction rounded to four decimals");
    rep.equal(oneUnitOff, 5, name + " normals one unit off their own rounded direction in one component");
    rep.equal(inward, 401, name + " normals pointing into the body");
    rep.equal(farFromTurned, 0, name + " normals more than 21.7 degrees from the half-turned surface normal");
    rep.equal(outwardLow, 0, name + " normals pointing out of the body where |gx| is below 0.63");

    // The notch, the dished end and the convex hull.
    const std::vector<Tri> hull = convexHull(a.mesh.pos);
    rep.near(signedVolume(Mesh{a.mesh.pos, hull}), 82.96, 0.005, name + " volume of the convex hull");
    auto depth = [&](int r, int s) { return depthInHull(a.mesh.pos, hull, P(r, s)); };
    int onHull = 0, notch = 0, dish = 0, elsewhere = 0;
    for (auto& kv : rowOf) {
        const int r = kv.first.first, s = kv.first.second;
        const double d = depth(r, s);
        onHull += d <= 0.0001;
        const bool inNotch = r >= 7 && r <= 14 && s >= 20 && s <= 28;
        const bool inDish = r >= 1 && r <= 3 && s >= 7 && s <= 19;
        notch += inNotch && d > 0.1;
        dish += inDish && d >= 0.1 && d <= 0.19;
        elsewhere += !inNotch && !inDish && r != 0 && d > 0.1;
    }
    rep.equal(onHull, 306, name + " positions on the convex hull");
    rep.equal(notch, 50, name + " notch positions more than 0.1 inside the hull");
    rep.near(depth(12, 23), 0.748, 0.0005, name + " depth of P(12, 23) inside the hull");
    rep.equal(dish, 25, name + " dish positions 0.1 to 0.19 inside the hull");
    rep.near(depth(0, 0), 0.09, 0.005, name + " depth of P(0) inside the hull");
    rep.equal(elsewhere, 0, name + " positions outside the notch and the dish more than 0.1 inside the hull");

    // Counter-clockwise seen from outside the body: just in front of each triangle lies
    // outside the closed surface, just behind it inside. (The origin is no viewpoint for
    // this: the notch and the dished end hold faces that look toward it from outside.)
    int notFromOutside = 0;
    for (const Tri& tr : a.mesh.tri) notFromOutside += !facesOut(a.mesh, tr);
    rep.equal(notFromOutside, 0, name + " triangles not counter-clockwise seen from outside");

    // The half-turned surface normal at the median; the largest component.
    const double turnedMedian = turnedAngles.empty() ? 0 : turnedAngles[turnedAngles.size() / 2];
    rep.expect(turnedMedian <= 11.7, name + " median angle to the half-turned surface normal " + std::to_string(turnedMedian) +
                                         " above 11.7 degrees");
    double largest = 0;
    for (auto& kv : rowOf) {
        const Vec3 n = a.n(kv.second);
        largest = std::max({largest, std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    }
    rep.near(largest, 0.9999, kFloatSlack, name + " largest normal component");

    // The normal rule holds each component within 0.0004.
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0));
    double ruleComp = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 d = a.n(i) - rule[i];
        ruleComp = std::max({ruleComp, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(ruleComp <= 0.0004 + kFloatSlack, name + " normal component off the rule by " + std::to_string(ruleComp));

    // The poles: normals into the body within 8.5 degrees of the pole line; the outward
    // surface normal leans 41 degrees from it.
    const Vec3 axis = normalized(P(16, 0) - P(0, 0));
    const double poleN0 = angleDeg(a.n(rowOf.at({0, 0})), axis), poleN16 = angleDeg(a.n(rowOf.at({16, 0})), axis * -1.0);
    rep.expect(poleN0 <= 8.5 && poleN16 <= 8.5,
               name + " pole normals more than 8.5 degrees from the pole line (" + std::to_string(poleN0) + ", " +
                   std::to_string(poleN16) + ")");
    const double lean0 = angleDeg(g[rowOf.at({0, 0})], axis * -1.0), lean16 = angleDeg(g[rowOf.at({16, 0})], axis);
    rep.near(lean0, 41, 0.5, name + " lean of the outward surface normal at P(0)");
    rep.near(lean16, 41, 0.5, name + " lean of the outward surface normal at P(16)");

    // P(16) on the hull; P(12, 23) the deepest position.
    rep.expect(depth(16, 0) <= 0.0001, name + " P(16) not on the convex hull");
    double deepest = 0;
    for (auto& kv : rowOf)
        deepest = std::max(deepest, depth(kv.first.first, kv.first.second));
    rep.near(deepest, depth(12, 23), 0, name + " deepest position inside the hull other than P(12, 23)");

    // Faces of the segments: 0 on +z, 8 on -x, 16 on -z, 24 on +x.
    int badFace = 0;
    for (int r = 2; r <= 14; ++r)
        badFace += !(P(r, 0).z > P(r, 16).z && P(r, 8).x < P(r, 24).x);
    rep.equal(badFace, 0, name + " rings whose segments 0, 8, 16 and 24 are not on the +z, -x, -z and +x sides");
}

ModelExpect machinePiece()
{
    ModelExpect e;
    e.function = "DrawMeshMachinePiece";
    e.rows = 2880;
    e.positions = 482;
    e.normals = 482;
    e.texcoords = 559;
    e.vertices = 559;
    e.x = {-3.9053, 3.9053};
    e.y = {-3.72, 3.727};
    e.z = {-1.7834, 1.7633};
    e.s = {-0.4801, 1.5299};
    e.t = {-0.5058, 1.5042};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = 77.95;
    e.volumeTol = 0.005;
    e.noZeroValue = true;
    e.telling = {
        {0, {-0.4033, 0.912, 0.075}, {-0.4487, 1.5042}, {0.9979, -3.1876, -0.2047}},
        {1, {-0.3999, 0.916, -0.0319}, {-0.4801, 1.3786}, {1.0891, -3.2759, 0.1416}},
        {2, {-0.3978, 0.9173, -0.0199}, {-0.4173, 1.3786}, {0.964, -3.2181, 0.1388}},
        {2877, {0.3762, -0.9148, -0.1473}, {1.4985, -0.5058}, {-0.8467, 3.5374, 0.2865}},
        {2878, {0.3909, -0.9004, -0.1908}, {1.5299, -0.3801}, {-0.7141, 3.32, 0.6233}},
        {2879, {0.443, -0.8844, -0.1473}, {1.4671, -0.3801}, {-0.5973, 3.265, 0.6118}},
    };
    e.tellNormalTol = kFloatSlack; // stated as the model holds them
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kFloatSlack;
    // Outward normals of the positions turned 175 degrees about x, then stretched.
    e.normalRule = {scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0), Mat3{}, 0.023, 0.004};
    e.facts = machineFacts;
    return e;
}

// ---------------------------------------------------------------------------------------
// Neuron

void neuronFacts(const Analysis& a, Report& rep)
{
    const std::string name = "DrawMeshNeuron";
    // Triangles per position.
    std::vector<int> fan(a.mesh.pos.size(), 0);
    for (const Tri& t : a.mesh.tri)
        for (int c : t)
            fan[c]++;
    rep.equal(*std::min_element(fan.begin(), fan.end()), 4, name + " fewest triangles at a position");
    rep.equal(*std::max_element(fan.begin(), fan.end()), 12, name + " most triangles at a position");

    // Area and centre of volume.
    rep.near(surfaceArea(a.mesh), 287.644, 0.0005, name + " surface area");
    const Vec3 c = volumeCentroid(a.mesh);
    rep.near(c.x, 0.0121, 0.00005, name + " centre of volume x");
    rep.near(c.y, -2.4289, 0.00005, name + " centre of volume y");
    rep.near(c.z, -0.0379, 0.00005, name + " centre of volume z");

    // Texture coordinates: a spherical projection about (-0.07, -1.66, -0.11); the seam.
    std::map<int, std::set<std::pair<double, double>>> texAt;
    int badS = 0, badT = 0;
    const Vec3 tc{-0.07, -1.66, -0.11};
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        texAt[a.cornerPos[i]].insert({a.t(i).u, a.t(i).v});
        const Vec3 d = a.p(i) - tc;
        const double s = std::atan2(-d.z, -d.x) / (2 * M_PI);
        const double t = 0.5 - std::asin(d.y / length(d)) / M_PI;
        badT += std::fabs(a.t(i).v - t) > 0.035;
        // s only away from the vertical line through the centre, compared a turn apart.
        if (std::hypot(d.x, d.z) >= 1.0) {
            const double ds = a.t(i).u - s;
            badS += std::fabs(ds - std::round(ds)) > 0.015;
        }
    }
    rep.equal(badT, 0, name + " texture coordinates off the projection in t by more than 0.035");
    rep.equal(badS, 0, name + " texture coordinates off the projection in s by more than 0.015");
    int seams = 0, badSeam = 0;
    for (auto& kv : texAt) {
        if (kv.second.size() == 1)
            continue;
        ++seams;
        const auto lo = *kv.second.begin(), hi = *kv.second.rbegin();
        badSeam += kv.second.size() != 2 || lo.second != hi.second || std::fabs(hi.first - lo.first - 1) > kFloatSlack;
    }
    rep.equal(seams, 16, name + " positions with two texture coordinates");
    int seamOffSide = 0;
    for (auto& kv : texAt)
        if (kv.second.size() > 1) {
            // Near the vertical line through the centre the side is undefined.
            const Vec3 d = a.mesh.pos[kv.first] - tc;
            seamOffSide += std::hypot(d.x, d.z) >= 1.0 && !(a.mesh.pos[kv.first].x < 0);
        }
    rep.equal(seamOffSide, 0, name + " seam positions not on the -x side");

    // The upper twig runs out to x = 3.2 at y = 3.5.
    double twigX = -1e300, twigY = 0;
    for (const Vec3& p : a.mesh.pos)
        if (p.y > 1.0 && p.x > twigX) {
            twigX = p.x;
            twigY = p.y;
        }
    rep.near(twigX, 3.2, 0.05, name + " farthest x of the upper twig");
    rep.near(twigY, 3.5, 0.05, name + " height of the upper twig's farthest x");
    rep.equal(badSeam, 0, name + " seam pairs not one apart in s with one t");

    // Close to a mirror in z = 0: nine in ten positions have a partner within 0.33.
    int partnered = 0;
    for (const Vec3& p : a.mesh.pos) {
        double best = 1e300;
        for (const Vec3& q : a.mesh.pos)
            best = std::min(best, length(Vec3{q.x - p.x, q.y - p.y, -q.z - p.z}));
        partnered += best <= 0.33;
    }
    rep.expect(partnered * 10 >= 9 * static_cast<int>(a.mesh.pos.size()),
               name + " fewer than nine in ten positions with a mirror partner");

    // Normals turned more than 90 degrees from the outward smooth normal.
    {
        const std::vector<Vec3> g = angleWeightedNormals(a.mesh);
        std::vector<char> done(a.mesh.pos.size(), 0);
        int turned = 0;
        for (std::size_t i = 0; i < a.rows.size(); ++i)
            if (!done[a.cornerPos[i]]) {
                done[a.cornerPos[i]] = 1;
                turned += dot(a.n(i), g[i]) < 0;
            }
        rep.equal(turned, 103, name + " normals more than 90 degrees from the outward smooth normal");
    }

    // Telling vertices: position, normal and the set of texture coordinates.
    struct Feature {
        const char* what;
        Vec3 p, n;
        std::vector<std::pair<double, double>> tex;
    };
    const Feature features[] = {
        {"upper tip", {0.0256, 8.8805, 0.0398}, {0.003, -1, 0.003}, {{0.7082, 0.0056}}},
        {"-x tip", {-9.8926, -7.5228, -0.0146}, {-0.0011, 0.4065, -0.9137}, {{-0.0016, 0.6555}, {0.9984, 0.6555}}},
        {"+x tip", {9.8067, -7.4033, -0.0145}, {-0.0012, 0.4549, 0.8906}, {{0.5016, 0.6562}}},
        {"+z tip", {0.0401, -7.9079, 9.5846}, {0.9018, 0.4322, -0.0002}, {{0.7498, 0.6676}}},
        {"-z tip", {0.0401, -7.5762, -9.8093}, {-0.9174, 0.3981, -0.0001}, {{0.2502, 0.6604}}},
        {"upper twig tip", {1.5859, 7.797, 0.0078}, {0.0009, -0.997, -0.0779}, {{0.5119, 0.0628}}},
        {"-x twig tip", {-10.6291, -3.5314, 0.0095}, {0.114, -0.1958, -0.974}, {{-0.0018, 0.5532}}},
        {"bottom", {0.0167, -5.1702, -0.0174}, {-0.0077, 0.9999, -0.011}, {{-0.2427, 0.9907}, {0.7573, 0.9907}}},
    };
    for (const Feature& f : features) {
        std::set<std::pair<double, double>> tex;
        int rows = 0, badNormal = 0;
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            if (length(a.p(i) - f.p) > 2e-6)
                continue;
            ++rows;
            badNormal += length(a.n(i) - f.n) > 2e-6;
            tex.insert({std::round(a.t(i).u * 1e4) / 1e4, std::round(a.t(i).v * 1e4) / 1e4});
        }
        rep.expect(rows > 0, name + " has no vertex at the " + f.what);
        rep.equal(badNormal, 0, name + " rows at the " + std::string(f.what) + " with another normal");
        rep.expect(tex == std::set<std::pair<double, double>>(f.tex.begin(), f.tex.end()),
                   name + " texture coordinates of the " + f.what);
    }
    // The four lower tips: y between -7.4 and -7.9079, 9.6 to 9.9 from the vertical through the centre.
    for (int k = 1; k <= 4; ++k) {
        const Vec3 p = features[k].p;
        const double h = std::hypot(p.x - c.x, p.z - c.z);
        rep.expect(p.y <= -7.4 && p.y >= -7.9079 && h >= 9.55 && h <= 9.95,
                   name + " lower tip " + features[k].what + " out of place");
    }
}

ModelExpect neuron()
{
    ModelExpect e;
    e.function = "DrawMeshNeuron";
    e.rows = 798;
    e.positions = 135;
    e.normals = 135;
    e.texcoords = -1;
    e.vertices = 151;
    e.x = {-10.6291, 9.8067};
    e.y = {-7.9079, 8.8805};
    e.z = {-9.8093, 9.5846};
    e.s = {-0.2427, 0.9984};
    e.t = {0.0027, 0.9907};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = 190.815;
    e.volumeTol = 0.0005;
    e.noZeroValue = false;
    e.telling = {
        {0, {-0.3313, 0.7329, -0.5942}, {0.165, 0.7469}, {-1.2058, -4.1435, -2.1809}},
        {797, {-0.0164, -0.4073, 0.9132}, {0.5095, 0.0899}, {1.9357, 6.2893, 0.0038}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kFloatSlack;
    // Outward smooth normals (a, b, c) stored as (c, -b, a).
    e.normalRule = {Mat3{}, permuteMat(2, 1, 1, -1, 0, 1), 4.1, 2.0};
    e.facts = neuronFacts;
    return e;
}

} // namespace

const std::vector<ModelExpect>& modelTable()
{
    static const std::vector<ModelExpect> table = {skySphere(), tunnel(), chromeCore(), machinePiece(), neuron()};
    return table;
}

} // namespace mg
