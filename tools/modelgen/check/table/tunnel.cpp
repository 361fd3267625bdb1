// The tunnel in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// i is the column around the y axis, in steps of 11.25 degrees over 32 columns. j is the angle
// around the tube, in steps of 15 degrees over 24 steps.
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

// The torus has its axis along y through (-3.5124, 0, -1.4020), a major radius of 208.4646 and a
// minor radius of 140.6289. For example, (24, 0) has phi = 270 degrees and w = 349.0935, giving
// (-3.5124, 0, -350.4955), as telling row 1 has.
Vec3 tunnelPoint(int i, int j)
{
    const double phi = rad(11.25 * i), theta = rad(15.0 * j);
    const double w = 208.4646 + 140.6289 * std::cos(theta);
    return {-3.5124 + w * std::cos(phi), 140.6289 * std::sin(theta), -1.4020 + w * std::sin(phi)};
}

void tunnelFacts(const Analysis& a, Report& rep)
{
    const std::vector<TunnelCorner> corners = tunnelCorners();
    // The texture rule is a planar projection. At (24, 0) it gives s = 0.5 and t = 0.5 + 349.0935
    // / 292.42 ≈ 1.6938.
    const double alpha = rad(49.5), L = 292.42;
    int badPos = 0, badTex = 0;
    // emplace keeps the first row of each grid point. The map reaches 768 entries only when every
    // grid point appears.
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
        // smooth holds one normal per corner, so smooth[r] lines up with row r.
        const Vec3 d = a.n(r) - smooth[r];
        badNormal += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > 0.00005 + 1e-5;
    }
    rep.equal(badNormal, 0, "DrawMeshTunnel normals off the smooth normals by more than 0.00005");

    // The shared normals: outer equator of column i and inner equator of column i + 16.
    int unshared = 0;
    // The 768 guard ensures every lookup with operator[] finds an existing key instead of
    // inserting row 0.
    for (int i = 0; i < 32 && rowOf.size() == 768; ++i) {
        // (i, 0) and (i + 16, 12) lie on the same half-plane from the axis, at distances 349.0935
        // and 67.8357, and their exact torus normals coincide. The test compares the stored normal
        // components exactly.
        const std::size_t o = rowOf[{i, 0}], n = rowOf[{(i + 16) % 32, 12}];
        unshared += !(a.rows[o].n[0] == a.rows[n].n[0] && a.rows[o].n[1] == a.rows[n].n[1] &&
                      a.rows[o].n[2] == a.rows[n].n[2]);
    }
    rep.equal(unshared, 0, "DrawMeshTunnel outer and inner equator normals that differ");
    if (rowOf.size() == 768) {
        // The torus normal at (24, 0) is -(cos 0 cos 270°, 0, sin 270°) = (0, 0, 1). At (8, 12) it
        // is -(-cos 90°, 0, -sin 90°) = (0, 0, 1).
        const Vec3 n24 = a.n(rowOf[{24, 0}]), n8 = a.n(rowOf[{8, 12}]);
        rep.expect(n24.x == 0 && n24.y == 0 && n24.z == 1, "DrawMeshTunnel normal of (24, 0) is not (0, 0, 1)");
        rep.expect(n8.x == 0 && n8.y == 0 && n8.z == 1, "DrawMeshTunnel normal of (8, 12) is not (0, 0, 1)");
        int offAxis = 0;
        for (int i = 0; i < 32; ++i)
            offAxis += a.p(rowOf[{i, 0}]).y != 0 || a.p(rowOf[{i, 12}]).y != 0;
        rep.equal(offAxis, 0, "DrawMeshTunnel equator points with y other than 0");
        double tMax = -1e300;
        std::size_t tRow = 0;
        // The strict > keeps the first row with the largest t. Its position is compared through
        // cornerPos, because many rows share the point (24, 0).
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
        // q is the point on the tube's centre circle nearest the centroid's direction from the
        // axis. It serves as the eye for that triangle.
        const Vec3 c = (a.p(3 * t) + a.p(3 * t + 1) + a.p(3 * t + 2)) * (1.0 / 3.0);
        const Vec3 radial = normalized(Vec3{c.x + 3.5124, 0, c.z + 1.4020});
        const Vec3 q = Vec3{-3.5124, 0, -1.4020} + radial * 208.4646;
        outward += !facesEye(a, t, q);
    }
    rep.equal(outward, 0, "DrawMeshTunnel triangles not counter-clockwise seen from inside the tube");

    // The rule's normals, taken on the positions of the constants and written to four
    // decimals, are the sent ones exactly; the exact torus normals lie within 0.47 degrees.
    if (a.rows.size() == corners.size()) {
        // This copy replaces every position with the unrounded rule point, so its normals show
        // what the rule gives before rounding.
        Mesh exact = a.mesh;
        for (std::size_t r = 0; r < a.rows.size(); ++r)
            exact.pos[a.cornerPos[r]] = tunnelPoint(corners[r].i, corners[r].j);
        const std::vector<Vec3> rule = angleWeightedNormals(exact);
        int notRounded = 0;
        double torusWorst = 0;
        for (std::size_t r = 0; r < a.rows.size(); ++r) {
            const Vec3 n = a.n(r), w = rule[r];
            // This counts rows whose stored normal differs from the rule normal once that normal
            // is rounded to four decimals.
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

} // namespace

ModelExpect expectTunnel()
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
    // With 768 positions and 1536 triangles, an Euler number of 0 needs 2304 edges, which is 1536
    // * 3 / 2.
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

} // namespace mg
