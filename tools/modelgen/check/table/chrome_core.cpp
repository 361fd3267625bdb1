// The chrome core in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// Per-ring parameters of the shape rule. y is the ring's height and X the size of x at segments 8
// and 24. z0, z8 and z16 are the z values at segments 0, 8 and 16, as the formula in shapeRule
// yields them.
struct CoreRing {
    double y, X, z0, z8, z16;
};
// Indexed by ring. Entry 0 is never read, since every loop over the table runs from ring 1 to 15.
// Ring 16, the bottom pole, has no entry and is checked on its own.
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

// Prefix of every failure line of this model, so that a known gap's fragment can name it; it is
// also handed to GridView::follows.
const std::string kName = "DrawMeshChromeCore";

// Shape rule.
void shapeRule(const GridView& grid, Report& rep)
{
    // Counts two kinds of miss in one tally, so one failure line covers both: a position off the
    // rule, and a position whose y differs from segment 0 of its ring.
    int badShape = 0;
    // Rings 1 to 15 with 32 segments each make 480 positions. With the two poles checked below,
    // that gives the 482 positions of the table row.
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            const CoreRing& g = kCoreRings[r];
            // Segments are 11.25 degrees apart, so 32 of them make the full turn.
            const double phi = rad(11.25 * s), sp = std::sin(phi), cp = std::cos(phi);
            // At segment 0 (sin 0, cos 1) z comes out as z0. At segment 8 (sin 1, cos 0) x is -X
            // and z is z8. At segment 16 (cos -1) the two halves give z16. Ring 8 thus wants (0,
            // 0, -0.4207), (-0.6627, 0, 0) and (0, 0, 0.4207).
            const Vec3 want{-g.X * sp, g.y, g.z8 * sp * sp + 0.5 * (g.z0 + g.z16) * cp * cp + 0.5 * (g.z0 - g.z16) * cp};
            const Vec3 d = grid.P(r, s) - want;
            // Takes the largest coordinate difference and holds it against 0.0001 plus the float
            // slack; the bool adds 0 or 1 to the tally.
            badShape += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > 0.0001 + kFloatSlack;
            // Exact equality, so each ring must lie in one plane y = const.
            badShape += grid.P(r, s).y != grid.P(r, 0).y;
        }
    rep.equal(badShape, 0, kName + " ring positions off the shape rule by more than 0.0001");
    // Rows 0 and 16 of the grid are the poles, read at segment 0.
    const Vec3 top = grid.P(0, 0), bottom = grid.P(16, 0);
    // The x of each pole must be exactly zero, while y and z are held only within the float slack.
    rep.expect(top.x == 0 && std::fabs(top.y - 0.8418) < kFloatSlack && std::fabs(top.z - 0.1025) < kFloatSlack,
               kName + " P(0) is not (0, 0.8418, 0.1025)");
    rep.expect(bottom.x == 0 && std::fabs(bottom.y + 0.8616) < kFloatSlack && std::fabs(bottom.z + 0.0818) < kFloatSlack,
               kName + " P(16) is not (0, -0.8616, -0.0818)");
}

// Symmetries of the positions: the mirror in x = 0, the point symmetry of some rings.
void positionSymmetries(const GridView& grid, Report& rep)
{
    // Both tallies use exact comparisons, so symmetric positions must be sent with the same
    // values, sign apart.
    int mirror = 0, point = 0;
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            // Segment s pairs with 32 - s, so 8 pairs with 24. Segment 16 pairs with itself and so
            // needs x = 0.
            const Vec3 p = grid.P(r, s), q = grid.P(r, 32 - s);
            mirror += !(q.x == -p.x && q.y == p.y && q.z == p.z);
            // Only these rings are held to the point symmetry. Rings 2 to 4 and their partners
            // miss it in z, which normalSymmetries measures.
            if (r == 1 || (r >= 5 && r <= 11) || r == 15) {
                // The partner is ring 16 - r, half a turn on. Ring 8 partners itself and ring 1
                // partners ring 15.
                const Vec3 o = grid.P(16 - r, s + 16);
                point += !(o.x == -p.x && o.y == -p.y && o.z == -p.z);
            }
        }
    rep.equal(mirror, 0, kName + " positions off the mirror in x = 0");
    rep.equal(point, 0, kName + " positions of rings 1, 5 to 11 and 15 off the point symmetry");
}

// Texture rule: v by ring, u by column with the stated half-way choices.
void textureRule(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int badTex = 0;
    std::map<std::pair<int, double>, std::set<double>> columnValues;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const GridCorner& g = grid.corners[i];
        // v falls with the ring: ring 0 gets 1, ring 8 gets 0.5 and ring 16 gets 0.
        const double v = 1.0 - g.r / 16.0;
        const double exact = g.column / 32.0;
        // The default u is the column's share of the turn rounded to four decimals; column 2 gives
        // 0.0625 as it is.
        double u = round4(exact);
        // exact * 20000 is a whole odd number only when exact lies exactly half-way between two
        // four-decimal values, where rounding could go either way. For column 1, 1/32 = 0.03125
        // and twice = 625, which is odd, so u lies half-way between 0.0312 and 0.0313. Column 1
        // takes the lower value, the 0.0312 of telling row 2.
        const double twice = exact * 20000.0;
        const bool half = std::fabs(twice - std::round(twice)) < 1e-6 && std::llround(twice) % 2 != 0;
        bool either = false;
        if (half) {
            // Truncates the column; the choices below name whole columns.
            const int c = static_cast<int>(g.column);
            const double lower = std::floor(exact * 10000.0) / 10000.0, upper = lower + 0.0001;
            // The half-way choice by column: 1, 3 and 7 round down, 17 and above round up, and 5
            // and 9 depend on the ring. The remaining half-way columns may take either value.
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
            // Either value is accepted, so only a u that matches neither counts as a miss.
            if (either)
                badTex += std::fabs(a.t(i).u - lower) > kFloatSlack && std::fabs(a.t(i).u - upper) > kFloatSlack;
        }
        // The either case has already been counted above, so it is not held to u again here.
        if (!either)
            badTex += std::fabs(a.t(i).u - u) > kFloatSlack;
        badTex += std::fabs(a.t(i).v - v) > kFloatSlack;
        // The pole rings are left out of the split count. Every other (ring, column) key collects
        // each u value it was sent with.
        if (g.r != 0 && g.r != 16)
            columnValues[{g.r, g.column}].insert(a.t(i).u);
    }
    rep.equal(badTex, 0, kName + " texture coordinates off the rule");
    // A key with more than one u value means that one grid point carries two texture coordinates
    // within its ring.
    int split = 0;
    for (auto& kv : columnValues)
        split += kv.second.size() != 1;
    rep.equal(split, 0, kName + " columns with two values within one ring");
}

// Seen from the origin: 948 counter-clockwise, the 12 of band 2 at segments 13 to 18 not.
void facingTheOrigin(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int ccw = 0, overhang = 0;
    // The 2880 rows make 960 triangles. The 948 counter-clockwise triangles plus the 12 overhang
    // triangles account for all of them.
    for (std::size_t t = 0; t < a.mesh.tri.size(); ++t) {
        const bool front = facesEye(a, t, {0, 0, 0});
        ccw += front;
        // Only triangles 122 to 133 are counted when they face away. The overhang tally must reach
        // 12 and the front tally 948, which leaves no other triangle facing away.
        overhang += !front && t >= 122 && t <= 133;
    }
    rep.equal(ccw, 948, kName + " triangles counter-clockwise seen from the origin");
    rep.equal(overhang, 12, kName + " overhang triangles 122 to 133 clockwise seen from the origin");
}

// Placement: centroid, nearest and farthest positions.
void placement(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    const Vec3 bottom = grid.P(16, 0);
    // The centroid of the whole enclosed volume, which must lie within 0.002 of the origin.
    const Vec3 c = volumeCentroid(a.mesh);
    rep.expect(length(c) <= 0.002, kName + " centroid farther than 0.002 from the origin");
    // nearest starts above any length, so the first position replaces it. farthest can start at 0
    // because lengths are never negative.
    double nearest = 1e300, farthest = 0;
    for (const Vec3& p : a.mesh.pos) {
        nearest = std::min(nearest, length(p));
        farthest = std::max(farthest, length(p));
    }
    // The nearest distance is reached at both P(7, 0) and P(9, 16), and the farthest at the bottom
    // pole; the lines below pin each of these.
    rep.near(nearest, 0.3786, 0.0001, kName + " nearest position to the origin");
    rep.near(length(grid.P(7, 0)), 0.3786, 0.0001, kName + " distance of P(7, 0)");
    rep.near(length(grid.P(9, 16)), 0.3786, 0.0001, kName + " distance of P(9, 16)");
    rep.near(farthest, 0.8655, 0.0001, kName + " farthest position from the origin");
    rep.near(length(bottom), 0.8655, 0.0001, kName + " distance of P(16)");
}

// Stated positions and normals.
void statedPositionsAndNormals(const GridView& grid, Report& rep)
{
    struct Named {
        int r, s;
        Vec3 p;
    };
    // Values as the shape rule gives them to four decimals. For example, ring 8 segment 0 is (0,
    // 0, z0) = (0, 0, -0.4207) from kCoreRings[8].
    const Named named[] = {{6, 4, {-0.4329, 0.3163, -0.1888}},  {8, 0, {0, 0, -0.4207}},
                           {8, 8, {-0.6627, 0, 0}},             {8, 16, {0, 0, 0.4207}},
                           {8, 24, {0.6627, 0, 0}},             {6, 8, {-0.6122, 0.3163, 0.0743}},
                           {6, 24, {0.6122, 0.3163, 0.0743}},   {6, 12, {-0.4329, 0.3163, 0.3608}},
                           {10, 28, {0.4329, -0.3163, -0.3608}}, {2, 0, {0, 0.7636, -0.1296}},
                           {14, 16, {0, -0.7636, 0.1172}}};
    for (const Named& n : named) {
        const Vec3 d = grid.P(n.r, n.s) - n.p;
        rep.expect(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) <= 0.0001 + kFloatSlack,
                   kName + " " + at("P", n.r, n.s) + " off the stated position");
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
        const Vec3 d = grid.N(n.r, n.s) - n.n;
        // The tolerance is the rule's 0.0012, plus 0.0001 for the four decimals the stated normals
        // carry, plus the float slack.
        rep.expect(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) <= 0.0012 + 0.0001 + kFloatSlack,
                   kName + " normal of " + at("P", n.r, n.s) + " off the stated one");
    }
}

// The plane x = 0: 28 of its 32 positions carry a normal with a non-zero x, at most 0.0007.
void planeX(const GridView& grid, Report& rep)
{
    int planeX = 0;
    double planeWorst = 0;
    // Rings 0 to 16 at segments 0 and 16, with each pole taken once: 15 × 2 + 2 = 32 positions.
    for (int r = 0; r <= 16; ++r)
        for (int s : {0, 16}) {
            if ((r == 0 || r == 16) && s == 16)
                continue;
            // The normal x of a position whose own x is 0. Exactly 28 of the 32 must be non-zero,
            // and the largest must be 0.0007.
            const double x = std::fabs(grid.N(r, s).x);
            planeX += x != 0;
            planeWorst = std::max(planeWorst, x);
        }
    rep.equal(planeX, 28, kName + " normals in the plane x = 0 with a non-zero x");
    rep.near(planeWorst, 0.0007, kFloatSlack, kName + " largest normal x in the plane x = 0");
}

// Mirror pairs of normals differ by up to 0.0077 in a component; rings 2 to 4 and their
// partners miss the point symmetry in z only, by up to 0.0125, 0.0332 and 0.0166; the
// mirrors in y and in z miss by up to 0.1954.
void normalSymmetries(const GridView& grid, Report& rep)
{
    double mirrorNormal = 0, missY = 0, missZ = 0;
    double pointMiss[5] = {0, 0, 0, 0, 0};
    int pointXY = 0;
    for (int r = 1; r <= 15; ++r)
        for (int s = 0; s < 32; ++s) {
            // Mirror pairs are segments s and 32 - s: the normal x is negated, while y and z stay
            // equal. The largest component difference is kept.
            const Vec3 n = grid.N(r, s), m = grid.N(r, 32 - s);
            mirrorNormal = std::max({mirrorNormal, std::fabs(n.x + m.x), std::fabs(n.y - m.y), std::fabs(n.z - m.z)});
            // missY and missZ are taken from positions. py is the same segment on ring 16 - r, for
            // a mirror in y. pz is segment (48 - s) % 32, for a mirror in z: s = 0 maps to 16 and
            // s = 8 maps to itself.
            const Vec3 p = grid.P(r, s), py = grid.P(16 - r, s), pz = grid.P(r, (48 - s) % 32);
            missY = std::max({missY, length(Vec3{py.x - p.x, py.y + p.y, py.z - p.z})});
            missZ = std::max({missZ, length(Vec3{pz.x - p.x, pz.y - p.y, pz.z + p.z})});
            // For rings 2 to 4, x and y of the partner must match exactly. The z miss is kept per
            // ring in pointMiss[2] to pointMiss[4].
            if (r >= 2 && r <= 4) {
                const Vec3 o = grid.P(16 - r, s + 16);
                pointXY += !(o.x == -p.x && o.y == -p.y);
                pointMiss[r] = std::max(pointMiss[r], std::fabs(o.z + p.z));
            }
        }
    rep.expect(mirrorNormal <= 0.0077 + kFloatSlack,
               kName + " mirrored normals differ by " + std::to_string(mirrorNormal) + ", more than 0.0077");
    rep.equal(pointXY, 0, kName + " positions of rings 2 to 4 whose partners differ in x or y");
    rep.near(pointMiss[2], 0.0125, kFloatSlack, kName + " point-symmetry miss in z of rings 2 and 14");
    rep.near(pointMiss[3], 0.0332, kFloatSlack, kName + " point-symmetry miss in z of rings 3 and 13");
    rep.near(pointMiss[4], 0.0166, kFloatSlack, kName + " point-symmetry miss in z of rings 4 and 12");
    rep.near(missY, 0.1954, kFloatSlack, kName + " largest miss of a mirror in y");
    rep.near(missZ, 0.1954, kFloatSlack, kName + " largest miss of a mirror in z");
}

// The z extremes, the nearest surface point to the origin, no self-intersection.
void extremesAndSurface(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    // These are z0 of ring 10 and z16 of ring 6 in kCoreRings, the two z extremes of the table
    // row.
    rep.near(grid.P(10, 0).z, -0.4864, kFloatSlack, kName + " z of P(10, 0)");
    rep.near(grid.P(6, 16).z, 0.4864, kFloatSlack, kName + " z of P(6, 16)");
    double nearestSurface = 1e300;
    // Measures the distance to each triangle, so a point inside a triangle can be nearer than any
    // position: 0.3781 against the nearest position's 0.3786.
    for (const Tri& t : a.mesh.tri)
        nearestSurface = std::min(nearestSurface, distanceToTriangle({0, 0, 0}, a.mesh.pos[t[0]], a.mesh.pos[t[1]], a.mesh.pos[t[2]]));
    rep.near(nearestSurface, 0.3781, 0.00005, kName + " nearest surface point to the origin");
    rep.equal(selfIntersections(a.mesh), 0, kName + " triangles that pass through another");
}

// Ring shape read as ellipses: half-depth 0.4207 sin(theta) within 0.00005, X 0.6627 sin(theta)
// within 0.0001, y 0.82655 cos(theta) to four decimals.
void ringEllipses(const GridView& grid, Report& rep)
{
    int badRing = 0;
    for (int r = 1; r <= 15; ++r) {
        // Ring r sits at 11.25 r degrees, so ring 8 is at 90 degrees, where sin is 1.
        const double th = rad(11.25 * r);
        // The half-depth is half of z16 - z0. Ring 8 gives (0.4207 + 0.4207) / 2 = 0.4207 = 0.4207
        // sin 90.
        badRing += std::fabs((grid.P(r, 16).z - grid.P(r, 0).z) / 2 - 0.4207 * std::sin(th)) > 0.00005 + kFloatSlack;
        // Segment 24 has x = X, which is positive there because sin is -1 in the shape rule.
        badRing += std::fabs(grid.P(r, 24).x - 0.6627 * std::sin(th)) > 0.0001 + kFloatSlack;
        // For ring 1, 0.82655 cos 11.25 = 0.81067, which rounds to 0.8107, the y of kCoreRings[1].
        badRing += std::fabs(grid.P(r, 0).y - round4(0.82655 * std::cos(th))) > kFloatSlack;
    }
    rep.equal(badRing, 0, kName + " rings off the ellipsoid's half-depth, x radius or height");
}

// In the texture plane (u right, v up) every triangle is clockwise.
void textureWinding(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int texCcw = 0;
    for (std::size_t t = 0; t < a.rows.size() / 3; ++t) {
        const Vec2 t0 = a.t(3 * t), t1 = a.t(3 * t + 1), t2 = a.t(3 * t + 2);
        // Twice the signed area in the (u, v) plane. Zero also counts, so degenerate texture
        // triangles fail too.
        texCcw += (t1.u - t0.u) * (t2.v - t0.v) - (t1.v - t0.v) * (t2.u - t0.u) >= 0;
    }
    rep.equal(texCcw, 0, kName + " triangles not clockwise in the texture plane");
}

// The normal rule holds each component within 0.0012.
void normalRule(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    // Uses the same maps as the table row's normalRule, which limits angles; here every component
    // is held within 0.0012.
    const std::vector<Vec3> rule =
        angleWeightedNormals(a.mesh, scaleMat(1.2975, 2.1261, 1.0), nullptr, permuteMat(0, 1, 2, 1, 1, -1));
    double ruleComp = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 d = a.n(i) - rule[i];
        ruleComp = std::max({ruleComp, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(ruleComp <= 0.0012, kName + " normal component off the rule by " + std::to_string(ruleComp));
}

// Builds the grid view and runs each section against it, but only once GridView::follows has
// accepted the stream.
void coreFacts(const Analysis& a, Report& rep)
{
    const GridView grid(a, false);
    // When follows fails, none of the sections run.
    if (!grid.follows(kName, rep))
        return;
    // Each section reports into rep on its own, and none reads another's result.
    for (void (*section)(const GridView&, Report&) :
         {shapeRule, positionSymmetries, textureRule, facingTheOrigin, placement, statedPositionsAndNormals, planeX,
          normalSymmetries, extremesAndSurface, ringEllipses, textureWinding, normalRule})
        section(grid, rep);
}

} // namespace

// Table row for the model, reached from model_table.cpp through MO_MODEL as expectChromeCore.
ModelExpect expectChromeCore()
{
    ModelExpect e;
    e.function = "DrawMeshChromeCore";
    // 960 triangles of three rows each.
    e.rows = 2880;
    // 15 rings of 32 positions plus the two poles.
    e.positions = 482;
    e.normals = 482;
    e.texcoords = 559;
    e.vertices = 559;
    // The x range is ±X of ring 8, the y range runs between the two poles, and the z range is the
    // extremes ±0.4864.
    e.x = {-0.6627, 0.6627};
    e.y = {-0.8616, 0.8418};
    e.z = {-0.4864, 0.4864};
    e.s = {0, 1};
    e.t = {0, 1};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    // Negative under the counter-clockwise convention, consistent with the winding that
    // facingTheOrigin checks from the origin inside.
    e.volume = -0.9503;
    e.volumeTol = 0.0002; // positions within 0.0001 of the rule
    e.noZeroValue = false;
    // Row 97 repeats row 0. Rows 1 and 2878 are the top and bottom poles, with u at half a column:
    // 0.0156 and 0.9844.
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
    // Both the largest and the median angle from the rule must stay within 0.08 degrees.
    e.normalRule = {scaleMat(1.2975, 2.1261, 1.0), permuteMat(0, 1, 2, 1, 1, -1), 0.08, 0.08};
    // The model's own facts, run after the generic table checks.
    e.facts = coreFacts;
    return e;
}

} // namespace mg
