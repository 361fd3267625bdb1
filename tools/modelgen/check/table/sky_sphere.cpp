// The sky sphere in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// Ring and segment of each corner in emission order; a pole corner keeps the segment of
// its cap triangle.
struct SkyCorner {
    // r is the ring, from 0 at the top pole to 6 at the bottom. k is the segment, and k = 12 gives
    // the same position as k = 0 but a different u.
    int r, k;
};
// The corners come in emission order: 12 top cap triangles, then 4 bands of 12 quads with 6
// corners each, then 12 bottom cap triangles. That makes 36 + 288 + 36 = 360 corners, which
// matches e.rows. Row i of the mesh is checked against element i.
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
    // The normals are built from these per-ring tables rather than from th.
    const double cosB[7] = {1, 0.847435, 0.482342, 0, -0.482342, -0.847435, -1};
    const double sinB[7] = {0, 0.530900, 0.875983, 1, 0.875983, 0.530900, 0};
    // The tilt is applied to the unit direction before it is scaled by R and moved to M.
    const Mat3 T = rotXDeg(2.5);
    const std::vector<SkyCorner> corners = skyCorners();
    int badPos = 0, badNormal = 0, badTex = 0;
    // The bound on both sizes keeps a short or long mesh from indexing past either vector. Rows
    // beyond the rule are simply not checked.
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r, k = corners[i].k;
        const double th = rad(30.0 * r), ph = rad(30.0 * k);
        // th = 0 gives (0, 1, 0), the top pole, and ph = 0 puts segment 0 on the -z side.
        const Vec3 d{-std::sin(th) * std::sin(ph), std::cos(th), -std::sin(th) * std::cos(ph)};
        const Vec3 p = M + T(d) * R;
        const Vec3 dp = a.p(i) - p;
        badPos += std::max({std::fabs(dp.x), std::fabs(dp.y), std::fabs(dp.z)}) > 0.00025;
        // The expected normal is untilted and points inward, with the signs of -d.
        const Vec3 n{sinB[r] * std::sin(ph), -cosB[r], sinB[r] * std::cos(ph)};
        const Vec3 dn = a.n(i) - n;
        badNormal += std::max({std::fabs(dn.x), std::fabs(dn.y), std::fabs(dn.z)}) > 0.00005 + 2e-6;
        const bool pole = (r == 0 || r == 6);
        // A pole corner takes the middle of its segment, so k = 0 at the top gives u = 0.5 / 12 ≈
        // 0.0417, as telling row 1 has. A ring corner takes v = 1 - r / 6, so ring 1 gives 0.8333,
        // as telling row 0 has.
        const double u = round4(pole ? (k + 0.5) / 12.0 : k / 12.0);
        const double v = round4(pole ? (r == 0 ? 1.0 : 0.0) : 1.0 - r / 6.0);
        badTex += std::fabs(a.t(i).u - u) > kFloatSlack || std::fabs(a.t(i).v - v) > kFloatSlack;
    }
    rep.equal(badPos, 0, "DrawMeshSkySphere positions off the rule by more than 0.00025");
    rep.equal(badNormal, 0, "DrawMeshSkySphere normals off -d(beta, phi) by more than 0.00005");
    rep.equal(badTex, 0, "DrawMeshSkySphere texture coordinates off the rule");

    // Seams: the five ring positions of segment 0 with u 0 and 1, the poles with 12 each.
    std::map<int, std::set<std::pair<double, double>>> texAt;
    // Segment 12 lands on the positions of segment 0 with u = 1, so each of the 5 rings has a seam
    // with u 0 and 1. Each pole has 12 distinct u values, which makes 7 seam positions in all.
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]].insert({a.t(i).u, a.t(i).v});
    int seams = 0, poleSeams = 0, ringSeams = 0;
    for (auto& kv : texAt) {
        if (kv.second.size() < 2)
            continue;
        ++seams;
        poleSeams += kv.second.size() == 12;
        // The set orders pairs by u, so begin holds the smallest u and rbegin the largest.
        ringSeams += kv.second.size() == 2 && kv.second.begin()->first == 0 && kv.second.rbegin()->first == 1;
    }
    rep.equal(seams, 7, "DrawMeshSkySphere positions with more than one texture coordinate");
    rep.equal(poleSeams, 2, "DrawMeshSkySphere poles with 12 texture coordinates");
    rep.equal(ringSeams, 5, "DrawMeshSkySphere seam positions with u 0 and 1");

    // Inward: every triangle faces the centre; face planes at least 991.25 from it.
    int away = 0;
    double nearestPlane = 1e300, smallest = 1e300;
    for (std::size_t t = 0; t < a.mesh.tri.size(); ++t) {
        // facesEye is called with the centre M as the eye. Each triangle reads its corners from
        // rows 3t, 3t + 1 and 3t + 2.
        away += !facesEye(a, t, M);
        const Vec3 p0 = a.p(3 * t);
        const Vec3 n = normalized(cross(a.p(3 * t + 1) - p0, a.p(3 * t + 2) - p0));
        // This is the distance from M to the plane of triangle t, taken along the plane's unit
        // normal.
        nearestPlane = std::min(nearestPlane, std::fabs(dot(n, p0 - M)));
        smallest = std::min(smallest, triangleArea(a.mesh, a.mesh.tri[t]));
    }
    rep.equal(away, 0, "DrawMeshSkySphere triangles not counter-clockwise seen from the centre");
    rep.expect(nearestPlane >= 991.25, "DrawMeshSkySphere face plane nearer than 991.25 to the centre");
    rep.near(smallest, 72881.5, 0.5, "DrawMeshSkySphere smallest triangle area");
}

} // namespace

ModelExpect expectSkySphere()
{
    ModelExpect e;
    e.function = "DrawMeshSkySphere";
    e.rows = 360;
    // The 62 positions are 5 rings of 12 plus 2 poles. The 89 vertices add 5 ring seam copies and
    // 11 extra copies at each pole: 62 + 5 + 22 = 89.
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

} // namespace mg
