// The morph object in the expectation table.
#include "../array_mesh_check.h"
#include "../table_kit.h"

#include <algorithm>
#include <functional>
#include <set>

namespace mg {

namespace {

// Checks a two-shape array mesh against stated facts: 146 vertices forming two blocks, two round
// bars running between the blocks' inner faces, and stepped caps on the blocks' outer faces. Morph
// gathers what the sections share once: the mesh, its two position arrays by shape number, each
// shape as a Mesh on the common index list, and the rim table from layoutRims. morphFacts builds
// it and runs the sections in a fixed list, each counting what breaks a rule and recording it in
// the report. expectMorph states counts and telling vertices and hooks morphFacts in as the facts.
constexpr int kVertices = 146;

// Each bar is a circle of radius r about (yc, zc) in y-z, with one rim at x = xPlus and one at x =
// xMinus. Index 0 is called bar 1 in the messages and index 1 bar 2. In both shapes the two bars
// differ only in yc.
struct MorphBar {
    double xPlus, xMinus, yc, zc, r;
};
// The stated bars: [bar][shape].
const MorphBar kBars[2][2] = {{{5.4565, -5.1164, -9.9451, 0.0018, 4.4882}, {4.6626, -5.2392, -2.874, -0.2456, 2.2265}},
                              {{5.4565, -5.1164, 10.2171, 0.0018, 4.4882}, {4.6626, -5.2392, 3.039, -0.2456, 2.2265}}};

// The rim vertices by the layout: bar (0, 1), side (0 = +x rim, 1 = -x rim), angle.
struct RimAt {
    // v is the vertex, side 0 the +x rim and 1 the -x rim, and angle the rim angle in degrees as
    // rimAngle measures it.
    int v, bar, side;
    double angle;
};
// Builds 36 entries per bar, one per 20 degree step on each rim. Bar 1's +x rim takes 16 and 17,
// then 20, 22, ... 40 at 40 to 240 degrees and 43, 45, ... 51 at 260 to 340; vertex 42 is not
// listed. Bar 2's +x rim alternates two vertices per 40 degrees (j = 2 gives 90 at 100 and 91 at
// 80), and its -x rim is 104 to 121 at 0 to 340.
std::vector<RimAt> layoutRims()
{
    std::vector<RimAt> r = {{16, 0, 0, 0}, {17, 0, 0, 20}, {18, 0, 1, 20}, {19, 0, 1, 0}};
    for (int k = 0; k <= 10; ++k) {
        r.push_back({20 + 2 * k, 0, 0, 40.0 + 20 * k});
        r.push_back({21 + 2 * k, 0, 1, 40.0 + 20 * k});
    }
    for (int k = 0; k <= 4; ++k) {
        r.push_back({43 + 2 * k, 0, 0, 260.0 + 20 * k});
        r.push_back({44 + 2 * k, 0, 1, 260.0 + 20 * k});
    }
    for (int j = 0; j < 9; ++j) {
        r.push_back({86 + 2 * j, 1, 0, 20.0 + 40 * j});
        r.push_back({87 + 2 * j, 1, 0, 40.0 * j});
    }
    for (int j = 0; j < 18; ++j)
        r.push_back({104 + j, 1, 1, 20.0 * j});
    return r;
}

// Angle of a point around a bar's axis, 0 at +z, 90 at -y, in [0, 360).
double rimAngle(const MorphBar& b, Vec3 p, double* radius)
{
    // Offsets from the bar's axis in the y-z plane; x plays no part.
    const double dy = p.y - b.yc, dz = p.z - b.zc;
    // radius may be null when only the angle is wanted.
    if (radius)
        *radius = std::sqrt(dy * dy + dz * dz);
    // atan2(-dy, dz) gives 0 for a point straight along +z and 90 for one at dy = -r, dz = 0;
    // negative results wrap into [0, 360) below.
    double a = std::atan2(-dy, dz) * 180.0 / M_PI;
    return a < 0 ? a + 360 : a;
}

bool triUses(const Tri& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

// The comparison is exact against the stored form of the decimal, so a value must match to the
// last bit, not only to the printed places.
bool eq(double a, double decimal) { return a == storedValue(decimal); }

const char* const kShapeName[2] = {"A", "B"};

// The tables with what the sections share: both shapes by number, each as a mesh, and the
// rim vertices by the layout.
struct Morph {
    // Morph keeps a reference to the mesh and pointers into it, so the mesh must outlive it.
    const ArrayMesh& m;
    // shape[0] is shape A (positions) and shape[1] shape B, so sections loop s over 0 and 1 to
    // check both.
    const std::vector<double>* shape[2];
    // Both meshes share the index list and differ only in positions, so a triangle number means
    // the same in each.
    Mesh meshA, meshB;
    std::vector<RimAt> rims;
    explicit Morph(const ArrayMesh& mesh)
        : m(mesh), shape{&mesh.positions, &mesh.shapeB}, meshA(meshOf(mesh.positions, mesh.indices)),
          meshB(meshOf(mesh.shapeB, mesh.indices)), rims(layoutRims())
    {
    }
};

// Whether every corner of triangle t lies in lo to hi.
bool inRange(const Tri& t, int lo, int hi)
{
    // All three corners must fall inside the inclusive range; one corner outside rejects the
    // triangle.
    for (int v : t)
        if (v < lo || v > hi)
            return false;
    return true;
}

// Triangles from to to (inclusive) each ok, as one fact.
void run(Report& rep, int from, int to, const std::function<bool(int)>& ok, const std::string& what)
{
    // One failing triangle or many yields a single failed fact naming the range.
    int bad = 0;
    for (int t = from; t <= to; ++t)
        bad += !ok(t);
    rep.equal(bad, 0, "triangles " + std::to_string(from) + "-" + std::to_string(to) + " not all " + what);
}

// Every vertex used; the list's head.
void usesAndHead(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    // Flags each vertex the index list touches; any vertex left at 0 is never drawn.
    std::vector<char> used(kVertices, 0);
    for (unsigned i : m.indices)
        used[i] = 1;
    rep.equal(std::count(used.begin(), used.end(), 0), 0, "vertices no triangle uses");
    // The first two triangles, (145, 143, 142) and (142, 144, 145), are +x cap step 3. The next
    // two, (5, 4, 0) and (0, 1, 5), are the +x block's low y face.
    const unsigned head[12] = {145, 143, 142, 142, 144, 145, 5, 4, 0, 0, 1, 5};
    rep.expect(std::equal(head, head + 12, m.indices.begin()), "index list does not begin 145, 143, 142, 142, 144, 145, 5, 4, 0, 0, 1, 5");
}

// Bounding boxes.
void boundingBoxes(const Morph& o, Report& rep)
{
    const std::vector<double>* const* shape = o.shape;
    // Indexed [shape][axis][low, high]. Shape A's x bounds are the blocks' outer faces, and shape
    // B's the tips of the caps.
    const double want[2][3][2] = {{{-14.9545, 15.2945}, {-29.9942, 30.0176}, {-9.7169, 10.2051}},
                                  {{-43.5339, 41.6457}, {-13.8602, 13.4195}, {-12.9289, 12.8648}}};
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a) {
            double lo = 1e300, hi = -1e300;
            for (int v = 0; v < kVertices; ++v) {
                lo = std::min(lo, (*shape[s])[3 * v + a]);
                hi = std::max(hi, (*shape[s])[3 * v + a]);
            }
            const std::string w = std::string("shape ") + kShapeName[s] + " bounding box " + "xyz"[a];
            // Tolerance 0 together with storedValue makes these exact comparisons.
            rep.near(lo, storedValue(want[s][a][0]), 0, w + " low");
            rep.near(hi, storedValue(want[s][a][1]), 0, w + " high");
        }
}

// Blocks: corner 4 L + 2 Y + Z at the face levels of the two blocks.
void blocks(const Morph& o, Report& rep)
{
    const std::vector<double>* const* shape = o.shape;
    // Four x levels per shape, one per group of four corners: the +x block's outer and inner
    // faces, then the -x block's inner and outer faces. In shape A the inner levels equal the
    // bars' rim x.
    const double level[2][4] = {{15.2945, 5.4565, -5.1164, -14.9544}, {19.5302, 9.6922, -10.2687, -20.1067}};
    const double y[2][2] = {{-29.9942, 30.0176}, {-13.8602, 13.4195}};
    const double z[2][2] = {{-9.7169, 10.2051}, {-12.9289, 12.8648}};
    int off = 0;
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < 16; ++v) {
            const Vec3 p = at3(*shape[s], v);
            // Vertex 15 of shape A sits at -14.9545, one last-place unit from the rest of its face
            // and on the bounding box.
            const double x = (s == 0 && v == 15) ? -14.9545 : level[s][v / 4];
            // Bits of v choose the place: v / 4 the x level, (v / 2) % 2 the y side and v % 2 the
            // z side. For example, v = 6 lies at the +x inner level, high y and low z.
            off += !(eq(p.x, x) && eq(p.y, y[s][(v / 2) % 2]) && eq(p.z, z[s][v % 2]));
        }
    rep.equal(off, 0, "block corners off their places (4 L + 2 Y + Z)");
}

// Bars: every rim vertex on its rim, by the rim rule, within a unit of the stated
// constants' last place.
void rimRule(const Morph& o, Report& rep)
{
    const std::vector<double>* const* shape = o.shape;
    const std::vector<RimAt>& rims = o.rims;
    int off = 0;
    for (int s = 0; s < 2; ++s)
        for (const RimAt& r : rims) {
            const MorphBar& b = kBars[r.bar][s];
            const double a = r.angle * M_PI / 180.0;
            const Vec3 p = at3(*shape[s], r.v);
            // x must match the rim exactly, while y and z may stray 0.0002 from the circle point
            // (yc - r sin a, zc + r cos a); at 90 degrees that point is (yc - r, zc).
            off += !eq(p.x, r.side == 0 ? b.xPlus : b.xMinus) || std::fabs(p.y - (b.yc - b.r * std::sin(a))) > 0.0002 ||
                   std::fabs(p.z - (b.zc + b.r * std::cos(a))) > 0.0002;
        }
    rep.equal(off, 0, "rim vertices off the rim rule");
}

// Vertex 42 on the +x rim of bar 1, on the edge from 220 to 240 degrees, at 220.57.
void chordVertex(const Morph& o, Report& rep)
{
    const std::vector<double>* const* shape = o.shape;
    for (int s = 0; s < 2; ++s) {
        const MorphBar& b = kBars[0][s];
        // By the layout, vertices 38 and 40 are bar 1's +x rim at 220 and 240 degrees.
        const Vec3 p = at3(*shape[s], 42), p0 = at3(*shape[s], 38), p1 = at3(*shape[s], 40);
        double radius = 0;
        const double angle = rimAngle(b, p, &radius);
        rep.expect(eq(p.x, b.xPlus), std::string("vertex 42 is off the +x rim in shape ") + kShapeName[s]);
        rep.near(angle, 220.57, 0.005, std::string("vertex 42's angle in shape ") + kShapeName[s]);
        const Vec3 e = normalized(p1 - p0);
        const Vec3 q = p - p0;
        // Distance from the line through 38 and 40: q minus its projection onto the unit direction
        // e.
        rep.near(length(q - e * dot(q, e)), 0, 0.0002, std::string("vertex 42's distance from the edge 220-240 in shape ") + kShapeName[s]);
        // A point on a chord lies strictly inside the circle, here by more than 0.001.
        rep.expect(radius < b.r - 0.001, std::string("vertex 42 is not inside the circle in shape ") + kShapeName[s]);
    }
}

// Bar 2 as the inner faces use it: 16 on the +x rim (none at 220 and 260), 17 on the
// -x rim (none at 220, the one near 260 at 259.77), each where the bar has its own.
void barTwoAsTheInnerFacesUseIt(const Morph& o, Report& rep)
{
    const std::vector<double>* const* shape = o.shape;
    const std::vector<RimAt>& rims = o.rims;
    std::vector<double> angles[2];
    int missed = 0, bare = 0;
    // Vertices 53 to 85 number 33, the 16 plus 17 that the counts below demand.
    for (int v = 53; v <= 85; ++v)
        for (int s = 0; s < 2; ++s) {
            const Vec3 p = at3(*shape[s], v);
            // -1 marks a vertex on neither rim of bar 2; it counts as missed, as does one off the
            // radius.
            const int side = eq(p.x, kBars[1][s].xPlus) ? 0 : eq(p.x, kBars[1][s].xMinus) ? 1 : -1;
            double radius = 0;
            const double a = rimAngle(kBars[1][s], p, &radius);
            if (side < 0 || std::fabs(radius - kBars[1][s].r) > 0.0002) {
                ++missed;
                continue;
            }
            // Angles are kept from shape A only, so the counts below describe shape A.
            if (s == 0)
                angles[side].push_back(a);
            bool own = false;
            for (const RimAt& r : rims)
                if (r.bar == 1 && r.side == side && at3(*shape[s], r.v).y == p.y && at3(*shape[s], r.v).z == p.z)
                    own = true;
            // The single -x vertex at 259.77 is the only one allowed away from the bar's own
            // places.
            bare += !own && std::fabs(a - 259.77) > 0.005;
        }
    rep.equal(missed, 0, "inner-face rim vertices of bar 2 off its rims");
    rep.equal(bare, 0, "inner-face rim vertices of bar 2 away from the bar's own");
    auto count = [&](int side, double a) {
        // A vertex within 0.005 degrees of an angle counts as at that angle.
        return std::count_if(angles[side].begin(), angles[side].end(), [&](double x) { return std::fabs(x - a) < 0.005; });
    };
    rep.equal(long(angles[0].size()), 16, "inner-face vertices on the +x rim of bar 2");
    rep.equal(long(angles[1].size()), 17, "inner-face vertices on the -x rim of bar 2");
    rep.expect(count(0, 220) == 0 && count(0, 260) == 0 && count(1, 220) == 0 && count(1, 260) == 0 &&
                   count(1, 259.77) == 1,
               "inner-face rims of bar 2 do not skip 220 and 260 (the -x one at 259.77)");
}

// Caps: three nested steps of four corners at the stated depths, shrinking toward the tip.
void caps(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    const std::vector<double>* const* shape = o.shape;
    // Indexed [side][shape][step], with side 0 for +x and side 1 for -x. Each step's x moves
    // outward from the block face, by far more in shape B.
    const double capX[2][2][3] = {{{14.5420, 14.6114, 14.6221}, {25.4434, 29.8334, 41.6457}},
                                  {{-14.0316, -14.1237, -14.1443}, {-24.7171, -28.8836, -43.5339}}};
    int off = 0, outside = 0;
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < 2; ++s)
            for (int step = 0; step < 3; ++step) {
                // +x steps use vertices 134 to 145 and -x steps 122 to 133, four per step.
                const int base = (side == 0 ? 134 : 122) + 4 * step;
                const Vec3 c[4] = {at3(*shape[s], base), at3(*shape[s], base + 1), at3(*shape[s], base + 2),
                                   at3(*shape[s], base + 3)};
                for (const Vec3& p : c)
                    off += !eq(p.x, capX[side][s][step]);
                // (low y, low z), (low y, high z), (high y, low z), (high y, high z)
                off += !(c[0].y == c[1].y && c[2].y == c[3].y && c[0].z == c[2].z && c[1].z == c[3].z &&
                         c[0].y < c[2].y && c[0].z < c[1].z);
                // inside the step before (or the block's outer face)
                const int prev = step == 0 ? (side == 0 ? 0 : 12) : base - 4;
                // The test is strict, so a corner on the previous step's edge counts as outside.
                outside += !(c[0].y > at3(*shape[s], prev).y && c[3].y < at3(*shape[s], prev + 3).y &&
                             c[0].z > at3(*shape[s], prev).z && c[3].z < at3(*shape[s], prev + 3).z);
            }
    rep.equal(off, 0, "cap corners off their steps");
    rep.equal(outside, 0, "cap steps not inside the step before");
    // Per +x step of shape A: first vertex, then low y, high y, low z and high z, read from
    // corners b and b + 3.
    const double span[3][5] = {{134, -24.8008, 26.0032, -7.5475, 7.9683},
                               {138, -18.1679, 19.8977, -2.5330, 2.4320},
                               {142, -15.2789, 18.0472, -1.4219, 1.1470}};
    for (int k = 0; k < 3; ++k) {
        const int b = int(span[k][0]);
        rep.expect(eq(m.positions[3 * b + 1], span[k][1]) && eq(m.positions[3 * (b + 3) + 1], span[k][2]) &&
                       eq(m.positions[3 * b + 2], span[k][3]) && eq(m.positions[3 * (b + 3) + 2], span[k][4]),
                   "+x cap step " + std::to_string(k + 1) + " of shape A off its span");
    }
    // For shape B only the third step's span is stated.
    rep.expect(eq(m.shapeB[3 * 142 + 1], -1.0062) && eq(m.shapeB[3 * 145 + 1], 1.2779) &&
                   eq(m.shapeB[3 * 142 + 2], -1.6894) && eq(m.shapeB[3 * 145 + 2], 0.8794),
               "+x cap step 3 of shape B off its span");
}

// Triangle layout: which part each run of triangles draws. The cap steps 3, the blocks'
// faces and the inner faces:
void blockRuns(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    const std::vector<Tri>& tris = o.meshA.tri;
    // Cap steps 3 sit at triangles 0-1 (+x) and 10-11 (-x), and each is followed by its block's
    // faces.
    run(rep, 0, 1, [&](int t) { return inRange(tris[t], 142, 145); }, "+x cap step 3");
    run(rep, 10, 11, [&](int t) { return inRange(tris[t], 130, 133); }, "-x cap step 3");
    // Block faces: low y, high z, high y, low z, two triangles each.
    for (int side = 0; side < 2; ++side) {
        // The +x block's faces are triangles 2 to 9 over vertices 0 to 7; the -x block's are 12 to
        // 19 over 8 to 15.
        const int first = side == 0 ? 2 : 12, lo = side == 0 ? 0 : 8;
        const int axis[4] = {1, 2, 1, 2};
        const int bound[4] = {0, 1, 1, 0}; // Y or Z bit
        run(rep, first, first + 7,
            [&](int t) {
                if (!inRange(tris[t], lo, lo + 7))
                    return false;
                // Two triangles per face: k picks the face, axis the bit to test (y is bit 1 of v,
                // z bit 0) and bound its required value. For t = 2 on +x, k = 0 needs y bit 0, and
                // (5, 4, 0) passes.
                const int k = (t - first) / 2;
                for (int v : tris[t])
                    if (((axis[k] == 1 ? v / 2 : v) & 1) != bound[k])
                        return false;
                return true;
            },
            side == 0 ? "+x block faces at low y, high z, high y, low z" : "-x block faces at low y, high z, high y, low z");
    }
    // Every corner's shape A x must equal the face level. The inner-face triangles lie in 20 to
    // 55, 129 to 169 and 170 to 174.
    auto onInner = [&](int t, double x) {
        for (int v : tris[t])
            if (!eq(m.positions[3 * v], x))
                return false;
        return true;
    };
    run(rep, 20, 55, [&](int t) { return onInner(t, -5.1164); }, "on the -x block's inner face");
    run(rep, 170, 174, [&](int t) { return onInner(t, -5.1164); }, "on the -x block's inner face");
    run(rep, 129, 169, [&](int t) { return onInner(t, 5.4565); }, "on the +x block's inner face");
}

// Bar facets: facet f spans the rim angles 20 f to 20 f + 20 on both rims.
// A rim vertex at angle a borders facets a / 20 - 1 and a / 20; vertex 42 lies on facet 11.
void barFacets(const Morph& o, Report& rep)
{
    const std::vector<Tri>& tris = o.meshA.tri;
    const std::vector<RimAt>& rims = o.rims;
    // Intersects, over the three corners, the facets each rim vertex borders. A vertex at rim
    // angle a borders facets a / 20 and a / 20 - 1 (mod 18), so 0 gives {0, 17} and 40 gives {2,
    // 1}. Exactly one common facet is the answer; a corner off the bar's rims empties the set and
    // yields -1.
    auto facetOf = [&](int t, int bar) {
        std::set<int> common;
        for (int c = 0; c < 3; ++c) {
            std::set<int> of;
            const int v = tris[t][c];
            // Vertex 42 sits inside facet 11, between 220 and 240 degrees, and borders only that
            // facet.
            if (v == 42 && bar == 0)
                of = {11};
            for (const RimAt& r : rims)
                if (r.v == v && r.bar == bar)
                    of = {int(r.angle / 20) % 18, (int(r.angle / 20) + 17) % 18};
            if (c == 0)
                common = of;
            std::set<int> both;
            for (int x : of)
                if (common.count(x))
                    both.insert(x);
            common = both;
        }
        return common.size() == 1 ? *common.begin() : -1;
    };
    // Each run must draw facets of one parity only, and 9 distinct ones: all facets of that parity
    // among the 18.
    auto facets = [&](int from, int to, int bar, int parity, const std::string& what) {
        std::set<int> seen;
        int bad = 0;
        for (int t = from; t <= to; ++t) {
            const int fc = facetOf(t, bar);
            bad += fc < 0 || fc % 2 != parity;
            seen.insert(fc);
        }
        rep.equal(bad, 0, "triangles " + std::to_string(from) + "-" + std::to_string(to) + " not all " + what);
        rep.equal(long(seen.size()), 9, "facets drawn by triangles " + std::to_string(from) + "-" + std::to_string(to));
    };
    facets(56, 73, 0, 0, "even facets of bar 1");
    facets(74, 91, 1, 0, "even facets of bar 2");
    // Triangles 92 to 110 number 19 against 18 in the other runs, because facet 11 takes three
    // triangles around vertex 42.
    facets(92, 110, 0, 1, "odd facets of bar 1");
    facets(111, 128, 1, 1, "odd facets of bar 2");
    {
        int with42 = 0;
        for (int t = 92; t <= 110; ++t)
            with42 += facetOf(t, 0) == 11;
        rep.equal(with42, 3, "triangles of bar 1's facet holding vertex 42");
    }
}

// The cap rings, from the block's outer face in.
void capRings(const Morph& o, Report& rep)
{
    const std::vector<Tri>& tris = o.meshA.tri;
    for (int side = 0; side < 2; ++side) {
        // +x rings start at triangle 199 and -x rings at 175; each ring's eight triangles join two
        // loops of four corners.
        const int first = side == 0 ? 199 : 175, outer = side == 0 ? 0 : 12, step = side == 0 ? 134 : 122;
        for (int ring = 0; ring < 3; ++ring) {
            // Ring 0 joins the block's outer face to step 1, ring 1 step 1 to step 2, and ring 2
            // step 2 to step 3. For example, +x ring 1 is triangles 207 to 214 on vertices 134 to
            // 137 and 138 to 141.
            const int lo = ring == 0 ? outer : step + 4 * (ring - 1), hi2 = step + 4 * ring;
            run(rep, first + 8 * ring, first + 8 * ring + 7,
                [&](int t) {
                    for (int v : tris[t])
                        if (!((v >= lo && v < lo + 4) || (v >= hi2 && v < hi2 + 4)))
                            return false;
                    return true;
                },
                std::string(side == 0 ? "+x" : "-x") + " cap ring " + std::to_string(ring + 1));
        }
    }
}

// Quads split as (a, b, c), (c, d, a).
void quadSplits(const Morph& o, Report& rep)
{
    const std::vector<Tri>& tris = o.meshA.tri;
    int unsplit = 0;
    // In each pair t, t + 1 the second triangle starts at the first's third corner and ends at its
    // first, as (142, 144, 145) follows (145, 143, 142).
    for (int t : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18})
        unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
    // Only the even bar facets, 56 to 91, are held to this split; the odd facets and the inner
    // faces are not.
    for (int t = 56; t < 92; t += 2)
        unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
    // The six cap rings run from 175 to 222, the last of the 223 triangles.
    for (int t = 175; t < 223; t += 2)
        unsplit += !(tris[t + 1][0] == tris[t][2] && tris[t + 1][2] == tris[t][0]);
    rep.equal(unsplit, 0, "faces of blocks, caps and even bar facets not split as (a, b, c), (c, d, a)");
}

// Bar 1 shares its rim vertices with the inner faces; bar 2's own are its alone.
void rimSharing(const Morph& o, Report& rep)
{
    const std::vector<Tri>& tris = o.meshA.tri;
    const std::vector<RimAt>& rims = o.rims;
    int unshared = 0, strayed = 0;
    for (const RimAt& r : rims) {
        bool inner = false;
        // The inner-face runs are 20 to 55, 129 to 169 and 170 to 174, the same ranges blockRuns
        // checks.
        for (int t : {20, 129, 170})
            for (int u = t; u < (t == 20 ? 56 : t == 129 ? 170 : 175); ++u)
                inner |= triUses(tris[u], r.v);
        if (r.bar == 0)
            unshared += !inner;
        else
            strayed += inner;
    }
    rep.equal(unshared, 0, "rim vertices of bar 1 the inner faces do not use");
    rep.equal(strayed, 0, "rim vertices of bar 2's own the inner faces use");
}

// Open only where bar 2 meets the inner faces: by index, its two rims and the inner
// faces' two rims around it are the only borders.
void borders(const Morph& o, Report& rep)
{
    std::vector<int> loops;
    // Only loop sizes are kept, sorted so the order in which boundaryLoops yields them does not
    // matter.
    for (const auto& l : boundaryLoops(o.meshA))
        loops.push_back(int(l.size()));
    std::sort(loops.begin(), loops.end());
    // Bar 2's two own rims have 18 edges each, and the inner faces' rims around it 16 and 17, the
    // counts barTwoAsTheInnerFacesUseIt finds.
    rep.expect(loops == std::vector<int>({16, 17, 18, 18}), "borders are not the rims of bar 2 (16, 17, 18, 18 edges)");
    int wrong = 0;
    for (const Edge& e : edges(o.meshA))
        wrong += e.forward > 1 || e.backward > 1;
    rep.equal(wrong, 0, "edges run twice the same way (inconsistent winding)");
}

// Windings: shape A all counter-clockwise seen from outside; shape B all but two
// triangles of the inner faces, folded over in the funnels.
void windings(const Morph& o, Report& rep)
{
    const std::vector<int> inA = notFacingOut(o.meshA), inB = notFacingOut(o.meshB);
    rep.equal(long(inA.size()), 0, "shape A triangles not counter-clockwise seen from outside (" + listed(inA) + ")");
    // Every shape B triangle that faces wrong must lie in the inner-face ranges; together with the
    // size check, there must be exactly two.
    const bool innerOnly = std::all_of(inB.begin(), inB.end(), [](int t) {
        return (t >= 20 && t <= 55) || (t >= 129 && t <= 174);
    });
    rep.expect(inB.size() == 2 && innerOnly,
               "shape B triangles not counter-clockwise seen from outside are not two of the inner faces (" + listed(inB) + ")");
}

// Normals and texture coordinates from the first triangle that uses each vertex.
void normalsAndTexture(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    const std::vector<Tri>& tris = o.meshA.tri;
    const std::vector<RimAt>& rims = o.rims;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    // Positions are x, y, z triples, so i % 3 is the axis.
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], m.positions[i]);
        hi[i % 3] = std::max(hi[i % 3], m.positions[i]);
    }
    // In x this is 15.2945 - (-14.9545) = 30.2490; these extents scale the box projection below.
    const double ext[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    rep.near(ext[0], 30.2490, 1e-4, "shape A extent x");
    rep.near(ext[1], 60.0118, 1e-4, "shape A extent y");
    rep.near(ext[2], 19.9220, 1e-4, "shape A extent z");
    int badN = 0, badT = 0, outside = 0;
    std::vector<char> done(kVertices, 0);
    for (int t = 0; t < int(tris.size()); ++t)
        for (int v : tris[t]) {
            // Only a vertex's first triangle in index order decides its normal and texture
            // coordinate.
            if (done[v])
                continue;
            done[v] = 1;
            const Vec3 p0 = at3(m.positions, tris[t][0]), p1 = at3(m.positions, tris[t][1]), p2 = at3(m.positions, tris[t][2]);
            // Left unnormalized: its length cancels out of the normal, but its per-axis size picks
            // the projection axis below.
            const Vec3 fn = cross(p1 - p0, p2 - p0);
            Vec3 n = normalized(fn);
            // Bar facet triangles 56 to 128 use the rim direction instead of the flat face. A
            // vertex not in the rim table, such as 42, takes 230 degrees, the middle of facet 11.
            if (t >= 56 && t <= 128) {
                double a = 230;
                for (const RimAt& r : rims)
                    if (r.v == v)
                        a = r.angle;
                n = {0, -std::sin(a * M_PI / 180), std::cos(a * M_PI / 180)};
            }
            // Stored as (n.z, -n.x, -n.y): vertex 17 at 20 degrees has n = (0, -0.3420, 0.9397)
            // and is stored as (0.9397, 0, 0.3420), as its telling row states.
            badN += !(m.normals[3 * v] == storedValue(n.z) && m.normals[3 * v + 1] == storedValue(-n.x) &&
                      m.normals[3 * v + 2] == storedValue(-n.y));
            // Each face normal component is divided by the shape's extent on that axis before the
            // largest magnitude picks the projection axis.
            const double e[3] = {fn.x / ext[0], fn.y / ext[1], fn.z / ext[2]};
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(e[k]) > std::fabs(e[axis]))
                    axis = k;
            const Vec3 q = at3(m.positions, v);
            const double X = (q.x - lo[0]) / ext[0], Y = (q.y - lo[1]) / ext[1], Z = (q.z - lo[2]) / ext[2];
            const bool pos = e[axis] > 0;
            // Per axis the two box coordinates, flipped by the sign of the face. Vertex 0 (x high,
            // y and z low) is first drawn by the -y face (5, 4, 0) and takes (Z, 1 - X) = (0, 0),
            // stored as (0.0005, 0.0005).
            const double uv[3][2] = {{pos ? Z : 1 - Z, 1 - Y}, {pos ? 1 - Z : Z, 1 - X}, {pos ? 1 - X : X, 1 - Y}};
            // Mapping through 0.0005 + 0.999 u keeps every coordinate within 0.0005 to 0.9995,
            // which the next count checks.
            badT += !(m.texcoords[2 * v] == storedValue(0.0005 + 0.999 * uv[axis][0]) &&
                      m.texcoords[2 * v + 1] == storedValue(0.0005 + 0.999 * uv[axis][1]));
            for (int k = 0; k < 2; ++k)
                outside += m.texcoords[2 * v + k] < storedValue(0.0005) || m.texcoords[2 * v + k] > storedValue(0.9995);
        }
    rep.equal(badN, 0, "normals other than their first triangle's, stored (nz, -nx, -ny)");
    rep.equal(badT, 0, "texture coordinates other than the box projection of their first triangle");
    rep.equal(outside, 0, "texture coordinates outside 0.0005 to 0.9995");
}

// How far the vertices move between the shapes: vertex 133 farthest (33.50), every
// vertex at least 4.85 (to two places).
void moves(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    int farthest = 0;
    double most = 0, least = 1e300;
    for (int v = 0; v < kVertices; ++v) {
        const double d = length(at3(m.shapeB, v) - at3(m.positions, v));
        // Strict greater keeps the lowest vertex number among equal moves.
        if (d > most) {
            most = d;
            farthest = v;
        }
        least = std::min(least, d);
    }
    rep.equal(farthest, 133, "vertex moving farthest between the shapes");
    rep.near(most, 33.50, 0.005, "farthest move between the shapes");
    rep.near(least, 4.85, 0.005, "shortest move between the shapes");
}

// The line pass pairs consecutive indices: 334 segments, 284 edges of the mesh, 35 from
// a vertex to itself, 15 across a face.
void linePass(const Morph& o, Report& rep)
{
    const ArrayMesh& m = o.m;
    const std::vector<Tri>& tris = o.meshA.tri;
    // Stored as unordered pairs, so an edge counts whichever way a triangle walks it.
    std::set<std::pair<unsigned, unsigned>> meshEdges;
    for (const Tri& t : tris)
        for (int c = 0; c < 3; ++c) {
            const unsigned a = unsigned(t[c]), b = unsigned(t[(c + 1) % 3]);
            meshEdges.insert({std::min(a, b), std::max(a, b)});
        }
    int edgesDrawn = 0, selfJoins = 0, across = 0;
    // Reads the indices as consecutive pairs: 669 indices give 334 pairs with the last index left
    // over, and 284 + 35 + 15 = 334.
    for (std::size_t i = 0; i + 1 < m.indices.size(); i += 2) {
        const unsigned a = m.indices[i], b = m.indices[i + 1];
        if (a == b)
            ++selfJoins;
        else if (meshEdges.count({std::min(a, b), std::max(a, b)}))
            ++edgesDrawn;
        else
            ++across;
    }
    rep.equal(edgesDrawn, 284, "line segments along mesh edges");
    rep.equal(selfJoins, 35, "line segments from a vertex to itself");
    rep.equal(across, 15, "line segments across a face");
}

void morphFacts(const ArrayMesh& m, Report& rep)
{
    // Built once, so the rim table and both meshes serve every section.
    const Morph o(m);
    for (void (*section)(const Morph&, Report&) :
         {usesAndHead, boundingBoxes, blocks, rimRule, chordVertex, barTwoAsTheInnerFacesUseIt, caps, blockRuns, barFacets,
          capRings, quadSplits, rimSharing, borders, windings, normalsAndTexture, moves, linePass})
        section(o, rep);
}

} // namespace

ArrayMeshExpect expectMorph()
{
    ArrayMeshExpect e;
    e.name = "morph";
    e.positions = "shape A";
    e.vertices = kVertices;
    // 669 indices make 223 triangles, numbered 0 to 222 in the runs above.
    e.indices = 669;
    e.shapeB = true;
    // Each row gives the vertex, shape A position, shape B position, normal and texture
    // coordinate. Vertices 133 and 145 hold shape B's x bounds.
    e.telling = {
        {0, {15.2945, -29.9942, -9.7169}, {19.5302, -13.8602, -12.9289}, {0, 0, 1}, {0.0005, 0.0005}},
        {16, {5.4565, -9.9451, 4.4900}, {4.6626, -2.8741, 1.9808}, {1, 0, 0}, {0.3254, 0.6657}},
        {17, {5.4565, -11.4801, 4.2193}, {4.6626, -3.6355, 1.8465}, {0.9397, 0, 0.3420}, {0.3254, 0.6913}},
        {42, {5.4565, -7.0310, -3.4016}, {4.6626, -1.4285, -1.9339}, {-0.6428, 0, -0.7660}, {0.6746, 0.6172}},
        {122, {-14.0316, -24.9848, -6.8557}, {-24.7171, -10.1164, -10.0678}, {0.3070, 0.9517, 0}, {0.8560, 0.9161}},
        {133, {-14.1443, 16.9712, 1.2928}, {-43.5339, 0.9052, 1.0252}, {0, 1, 0}, {0.4474, 0.2177}},
        {145, {14.6221, 18.0472, 1.1470}, {41.6457, 1.2779, 0.8794}, {0, -1, 0}, {0.5453, 0.1998}},
    };
    e.facts = morphFacts;
    return e;
}

} // namespace mg
