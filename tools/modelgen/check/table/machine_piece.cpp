// The machine piece in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// Checks a generated closed mesh, laid out as rings r 0 to 16 and segments s 0 to 31 with single
// positions at r 0 and 16, against stated facts. machineFacts builds one GridView over the
// analysis and returns at once if the mesh does not follow that grid. Otherwise it hands the same
// view and report to each section in a fixed list. Every section reads the view through a const
// reference and records counts or values in the report. expectMachinePiece fills the table entry
// with counts, bounds, telling rows and a normal rule, and hooks machineFacts in as its facts.
const std::string kName = "DrawMeshMachinePiece";

// Texture rule: v by ring, u by column, each exact and then rounded.
void textureRule(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int badTex = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        // Column runs 0 to 32 across a ring: column 0 gives round4(-0.48009) = -0.4801 and column
        // 32 gives round4(1.52991) = 1.5299, the s bounds stated in expectMachinePiece.
        const double u = round4(2.01 * grid.corners[i].column / 32.0 - 0.48009);
        // Ring 0 gives round4(1.50424) = 1.5042 and ring 16 gives round4(-0.50576) = -0.5058, the
        // t bounds stated in the entry.
        const double v = round4(2.01 * (1.0 - grid.corners[i].r / 16.0) - 0.50576);
        // The two comparisons add as one, so a corner off in both u and v still counts once.
        badTex += std::fabs(a.t(i).u - u) > kFloatSlack || std::fabs(a.t(i).v - v) > kFloatSlack;
    }
    rep.equal(badTex, 0, kName + " texture coordinates off the rule");
}

// Stated positions.
void statedPositions(const GridView& grid, Report& rep)
{
    struct Named {
        int r, s;
        Vec3 p;
    };
    // Ring, segment and expected position; (0, 0), (1, 0), (1, 1), (16, 0), (15, 0) and (15, 31)
    // repeat the positions of telling rows 0, 1, 2, 2877, 2878 and 2879.
    const Named named[] = {{0, 0, {0.9979, -3.1876, -0.2047}},  {16, 0, {-0.8467, 3.5374, 0.2865}},
                           {9, 9, {-3.9053, 0.3344, -0.2783}},  {8, 27, {3.9053, -0.9443, 1.0409}},
                           {12, 23, {1.4555, 1.26, -0.0675}},   {1, 0, {1.0891, -3.2759, 0.1416}},
                           {1, 1, {0.964, -3.2181, 0.1388}},    {15, 0, {-0.7141, 3.32, 0.6233}},
                           {15, 31, {-0.5973, 3.265, 0.6118}}};
    // The 2e-6 bound is on the distance between the points, not on each coordinate.
    for (const Named& n : named)
        rep.expect(length(grid.P(n.r, n.s) - n.p) <= 2e-6, kName + " " + at("P", n.r, n.s) + " off the stated position");
}

// Ring extents.
void ringExtents(const GridView& grid, Report& rep)
{
    // One row per ring r: x low, x high, y low, y high, z low, z high. Rows 0 and 16 have low
    // equal to high because those rings are single positions.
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
    // Each counter adds one per ring or position that breaks its rule, and every one must end at
    // zero.
    int badExtent = 0, badOdd = 0, badZSpan = 0;
    for (int r = 0; r <= 16; ++r) {
        // Starting beyond any coordinate lets the first position set both bounds.
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int s = 0; s < 32; ++s) {
            const Vec3 p = grid.P(r, s);
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
            // 11.25 degrees is 180 / 16 per ring and 360 / 32 per segment, so theta runs 0 to 180
            // over the rings and phi 0 to 360 over the segments.
            const double th = rad(11.25 * r), ph = rad(11.25 * s);
            // Mirrored segments s and 32 - s differ in x by -6.4212 sin(theta) sin(phi). At s = 16
            // the pair is one position and sin(phi) is zero, so that case holds by itself.
            badOdd += std::fabs(p.x - grid.P(r, 32 - s).x + 6.4212 * std::sin(th) * std::sin(ph)) > 0.0001 + kFloatSlack;
        }
        for (int k = 0; k < 3; ++k)
            badExtent += std::fabs(lo[k] - ext[r][2 * k]) > kFloatSlack || std::fabs(hi[k] - ext[r][2 * k + 1]) > kFloatSlack;
        // Compares the measured z span of ring r with the table's span of ring 16 - r. For r = 1
        // that is 0.6887 against ring 15's 0.6888, inside the 0.0001 allowance.
        badZSpan += std::fabs((hi[2] - lo[2]) - (ext[16 - r][5] - ext[16 - r][4])) > 0.0001 + kFloatSlack;
    }
    rep.equal(badExtent, 0, kName + " ring extents off the table");
    rep.equal(badOdd, 0, kName + " positions off x(r, s) - x(r, 32 - s) = -6.4212 sin(theta) sin(phi)");
    rep.equal(badZSpan, 0, kName + " rings r and 16 - r with different z spans");
}

// Where the extremes lie: x at one position each; y and z at the stated positions.
void extremes(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int atXmin = 0, atXmax = 0;
    for (const Vec3& p : a.mesh.pos) {
        // Counts positions at the x bounds; the stated positions put them at P(9, 9) and P(8, 27).
        atXmin += p.x <= -3.9053 + kFloatSlack;
        atXmax += p.x >= 3.9053 - kFloatSlack;
    }
    rep.expect(atXmin == 1 && atXmax == 1, kName + " x extremes not single positions");
    // These four values are the y and z bounds given in expectMachinePiece, so each bound must be
    // reached at the named position.
    rep.near(grid.P(3, 24).y, -3.72, kFloatSlack, kName + " y of P(3, 24)");
    rep.near(grid.P(15, 11).y, 3.727, kFloatSlack, kName + " y of P(15, 11)");
    rep.near(grid.P(7, 16).z, -1.7834, kFloatSlack, kName + " z of P(7, 16)");
    rep.near(grid.P(9, 0).z, 1.7633, kFloatSlack, kName + " z of P(9, 0)");
}

// Normals: rounded unit vectors, no component of size 1; against the drawn surface.
void normals(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    // Surface normals computed from the mesh itself, indexed by row like a.n; the stored normals
    // are compared with them below.
    const std::vector<Vec3> g = angleWeightedNormals(a.mesh);
    int unitOne = 0, offRounding = 0, ownRounding = 0, oneUnitOff = 0, farFromTurned = 0, inward = 0, outwardLow = 0;
    std::vector<double> turnedAngles;
    for (auto& kv : grid.rowOf) {
        const std::size_t i = kv.second;
        const Vec3 n = a.n(i), d = normalized(n);
        // Rounded unit vectors reach 0.9999 at most, so a component of 1 or more counts here.
        unitOne += std::fabs(n.x) >= 1 || std::fabs(n.y) >= 1 || std::fabs(n.z) >= 1;
        // A normal counts when any component lies more than one fourth-decimal unit from its own
        // normalized direction rounded.
        offRounding += std::max({std::fabs(n.x - round4(d.x)), std::fabs(n.y - round4(d.y)), std::fabs(n.z - round4(d.z))}) >
                       0.0001 + kFloatSlack;
        // Off its own rounded direction, in units of the fourth decimal, per component.
        const double units[3] = {std::fabs(n.x - round4(d.x)) * 1e4, std::fabs(n.y - round4(d.y)) * 1e4,
                                 std::fabs(n.z - round4(d.z)) * 1e4};
        int same = 0, oneUnit = 0;
        for (double u : units) {
            // Within 0.01 units counts as the same, and within 0.01 of one unit counts as one unit
            // off.
            same += u < 0.01;
            oneUnit += std::fabs(u - 1) < 0.01;
        }
        ownRounding += same == 3;
        // Needs exactly one component one unit off and the other two matching; a normal with two
        // components off falls in neither count.
        oneUnitOff += same == 2 && oneUnit == 1;
        const Vec3 gi = g[i];
        // Negating y and z turns the surface normal half a turn about x; the stored normals must
        // stay within 21.7 degrees of that turned normal.
        const double ang = angleDeg(n, {gi.x, -gi.y, -gi.z});
        turnedAngles.push_back(ang);
        farFromTurned += ang > 21.7;
        // Counts a stored normal lying on the opposite side of the mesh's own surface normal.
        inward += dot(n, gi) < 0;
        outwardLow += dot(n, gi) > 0 && std::fabs(gi.x) < 0.63;
    }
    std::sort(turnedAngles.begin(), turnedAngles.end());
    rep.equal(unitOne, 0, kName + " normal components of size 1");
    rep.equal(offRounding, 0, kName + " normals more than one unit off their own rounded direction");
    // 477 and 5 add up to the 482 normals stated in the table entry.
    rep.equal(ownRounding, 477, kName + " normals equal to their own direction rounded to four decimals");
    rep.equal(oneUnitOff, 5, kName + " normals one unit off their own rounded direction in one component");
    rep.equal(inward, 401, kName + " normals pointing into the body");
    rep.equal(farFromTurned, 0, kName + " normals more than 21.7 degrees from the half-turned surface normal");
    rep.equal(outwardLow, 0, kName + " normals pointing out of the body where |gx| is below 0.63");
    // The half-turned surface normal at the median.
    const double turnedMedian = turnedAngles.empty() ? 0 : turnedAngles[turnedAngles.size() / 2];
    rep.expect(turnedMedian <= 11.7, kName + " median angle to the half-turned surface normal " + std::to_string(turnedMedian) +
                                         " above 11.7 degrees");
}

// The notch, the dished end and the convex hull.
void hullDepths(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    const std::vector<Tri> hull = convexHull(a.mesh.pos);
    // The hull encloses 82.96, more than the 77.95 the entry states as the mesh's own volume.
    rep.near(signedVolume(Mesh{a.mesh.pos, hull}), 82.96, 0.005, kName + " volume of the convex hull");
    // Depth of a grid position inside the hull; a position counts as on the hull at 0.0001 or
    // less.
    auto depth = [&](int r, int s) { return depthInHull(a.mesh.pos, hull, grid.P(r, s)); };
    int onHull = 0, notch = 0, dish = 0, elsewhere = 0;
    for (auto& kv : grid.rowOf) {
        const int r = kv.first.first, s = kv.first.second;
        const double d = depth(r, s);
        onHull += d <= 0.0001;
        // The notch covers rings 7 to 14 and segments 20 to 28, and the dish rings 1 to 3 and
        // segments 7 to 19.
        const bool inNotch = r >= 7 && r <= 14 && s >= 20 && s <= 28;
        const bool inDish = r >= 1 && r <= 3 && s >= 7 && s <= 19;
        notch += inNotch && d > 0.1;
        dish += inDish && d >= 0.1 && d <= 0.19;
        // Ring 0 is left out here and checked on its own below at 0.09.
        elsewhere += !inNotch && !inDish && r != 0 && d > 0.1;
    }
    rep.equal(onHull, 306, kName + " positions on the convex hull");
    rep.equal(notch, 50, kName + " notch positions more than 0.1 inside the hull");
    rep.near(depth(12, 23), 0.748, 0.0005, kName + " depth of P(12, 23) inside the hull");
    rep.equal(dish, 25, kName + " dish positions 0.1 to 0.19 inside the hull");
    rep.near(depth(0, 0), 0.09, 0.005, kName + " depth of P(0) inside the hull");
    rep.equal(elsewhere, 0, kName + " positions outside the notch and the dish more than 0.1 inside the hull");
    // P(16) on the hull; P(12, 23) the deepest position.
    rep.expect(depth(16, 0) <= 0.0001, kName + " P(16) not on the convex hull");
    double deepest = 0;
    for (auto& kv : grid.rowOf)
        deepest = std::max(deepest, depth(kv.first.first, kv.first.second));
    // The maximum includes depth(12, 23) itself, so the zero tolerance passes only if no position
    // lies deeper.
    rep.near(deepest, depth(12, 23), 0, kName + " deepest position inside the hull other than P(12, 23)");
}

// Counter-clockwise seen from outside the body: just in front of each triangle lies
// outside the closed surface, just behind it inside. (The origin is no viewpoint for
// this: the notch and the dished end hold faces that look toward it from outside.)
void facingOut(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    int notFromOutside = 0;
    // Each triangle is tested on its own, so one count covers the whole mesh.
    for (const Tri& tr : a.mesh.tri) notFromOutside += !facesOut(a.mesh, tr);
    rep.equal(notFromOutside, 0, kName + " triangles not counter-clockwise seen from outside");
}

// The largest component.
void largestComponent(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    double largest = 0;
    for (auto& kv : grid.rowOf) {
        const Vec3 n = a.n(kv.second);
        // Takes the largest magnitude over all three components of every normal.
        largest = std::max({largest, std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    }
    // Together with the check on components of size 1, this fixes the largest component at 0.9999.
    rep.near(largest, 0.9999, kFloatSlack, kName + " largest normal component");
}

// The normal rule holds each component within 0.0004.
void normalRule(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    // Same matrix as the normal rule in the table entry: a turn of 175 degrees about x, then a
    // stretch by 1.05, 1 and 1.8536.
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0));
    double ruleComp = 0;
    // Tracks the worst single component over all rows rather than counting the rows that are off.
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 d = a.n(i) - rule[i];
        ruleComp = std::max({ruleComp, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(ruleComp <= 0.0004 + kFloatSlack, kName + " normal component off the rule by " + std::to_string(ruleComp));
}

// The poles: normals into the body within 8.5 degrees of the pole line; the outward
// surface normal leans 41 degrees from it.
void poles(const GridView& grid, Report& rep)
{
    const Analysis& a = grid.a;
    const std::vector<Vec3> g = angleWeightedNormals(a.mesh);
    // The pole line runs from P(0) to P(16). The stored normal at P(0) is measured against it and
    // the one at P(16) against its reverse, so both must point into the body.
    const Vec3 axis = normalized(grid.P(16, 0) - grid.P(0, 0));
    const double poleN0 = angleDeg(a.n(grid.rowOf.at({0, 0})), axis), poleN16 = angleDeg(a.n(grid.rowOf.at({16, 0})), axis * -1.0);
    rep.expect(poleN0 <= 8.5 && poleN16 <= 8.5,
               kName + " pole normals more than 8.5 degrees from the pole line (" + std::to_string(poleN0) + ", " +
                   std::to_string(poleN16) + ")");
    // The mesh's surface normals are measured the other way round, each against the pole line
    // pointing away from the body.
    const double lean0 = angleDeg(g[grid.rowOf.at({0, 0})], axis * -1.0), lean16 = angleDeg(g[grid.rowOf.at({16, 0})], axis);
    rep.near(lean0, 41, 0.5, kName + " lean of the outward surface normal at P(0)");
    rep.near(lean16, 41, 0.5, kName + " lean of the outward surface normal at P(16)");
}

// Faces of the segments: 0 on +z, 8 on -x, 16 on -z, 24 on +x.
void segmentFaces(const GridView& grid, Report& rep)
{
    int badFace = 0;
    // Only rings 2 to 14 are checked; the two rings next to each pole are left out.
    for (int r = 2; r <= 14; ++r)
        badFace += !(grid.P(r, 0).z > grid.P(r, 16).z && grid.P(r, 8).x < grid.P(r, 24).x);
    rep.equal(badFace, 0, kName + " rings whose segments 0, 8, 16 and 24 are not on the +z, -x, -z and +x sides");
}

void machineFacts(const Analysis& a, Report& rep)
{
    // One view serves every section.
    const GridView grid(a, true);
    // When the mesh does not follow the grid, no section runs.
    if (!grid.follows(kName, rep))
        return;
    // Sections run in this order, and all of them write to the same report.
    for (void (*section)(const GridView&, Report&) :
         {textureRule, statedPositions, ringExtents, extremes, normals, hullDepths, facingOut, largestComponent,
          normalRule, poles, segmentFaces})
        section(grid, rep);
}

} // namespace

ModelExpect expectMachinePiece()
{
    ModelExpect e;
    e.function = "DrawMeshMachinePiece";
    // For a closed triangle surface with Euler characteristic 2, F = 2V - 4. With 482 positions
    // that gives 960 triangles and 2880 corners.
    e.rows = 2880;
    e.positions = 482;
    e.normals = 482;
    e.texcoords = 559;
    e.vertices = 559;
    e.x = {-3.9053, 3.9053};
    e.y = {-3.72, 3.727};
    e.z = {-1.7834, 1.7633};
    // The s and t bounds are the end values of the rule checked in textureRule.
    e.s = {-0.4801, 1.5299};
    e.t = {-0.5058, 1.5042};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = 77.95;
    e.volumeTol = 0.005;
    e.noZeroValue = true;
    // Each row gives the row index, normal, texture coordinate and position.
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

} // namespace mg
