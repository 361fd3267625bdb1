// The wave sphere in the expectation table.
#include "../array_mesh_check.h"
#include "../table_kit.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace mg {

namespace {

// The 762 vertices are 2 poles plus 19 rings of 40.
constexpr int kVertices = 762;
constexpr double kSlack = 1e-6; // a stored float against its decimal, |v| < 100

// j is wrapped into 0..39, so j + 1 = 40 and j = -1 both name valid segments.
int waveVertex(int r, int j) { return ringIndex(r, ((j % 40) + 40) % 40, 20, 40); }

// The rule has 40 top cap triangles, 18 bands of 80, and 40 bottom cap triangles. That makes 1520
// triangles and 4560 indices, which matches e.indices. Vertex 0 is the top pole and vertex 761 the
// bottom pole.
std::vector<unsigned> waveIndexRule()
{
    std::vector<unsigned> idx;
    auto tri = [&](int a, int b, int c) { idx.insert(idx.end(), {unsigned(a), unsigned(b), unsigned(c)}); };
    for (int j = 0; j < 40; ++j)
        tri(0, waveVertex(1, j), waveVertex(1, j + 1));
    for (int r = 1; r <= 18; ++r)
        for (int j = 0; j < 40; ++j) {
            tri(waveVertex(r, j), waveVertex(r + 1, j), waveVertex(r + 1, j + 1));
            tri(waveVertex(r, j), waveVertex(r + 1, j + 1), waveVertex(r, j + 1));
        }
    for (int j = 0; j < 40; ++j)
        tri(761, waveVertex(19, j + 1), waveVertex(19, j));
    return idx;
}

struct WaveAngles {
    int ring, segment;
};
// This inverts the ring layout. For example, v = 371 gives ring 1 + 370 / 40 = 10 and segment 370
// % 40 = 10. The poles report segment 0.
WaveAngles waveAngles(int v)
{
    if (v == 0)
        return {0, 0};
    if (v == kVertices - 1)
        return {20, 0};
    return {1 + (v - 1) / 40, (v - 1) % 40};
}

// The mesh's grid on the unit sphere: the directions of its rule, over its triangles.
Mesh unitSphere(const ArrayMesh& w)
{
    // Vertex v gets the rule direction for its ring and segment, while the triangles come from the
    // mesh's own indices. Normals computed on this mesh therefore follow the written triangles
    // over an unsquashed sphere.
    Mesh unit;
    unit.pos.resize(kVertices);
    for (int v = 0; v < kVertices; ++v) {
        const WaveAngles a = waveAngles(v);
        const double th = rad(9.0 * a.ring), ph = rad(9.0 * a.segment);
        unit.pos[v] = {-std::sin(th) * std::sin(ph), std::cos(th), -std::sin(th) * std::cos(ph)};
    }
    unit.tri = meshOf(w.positions, w.indices).tri;
    return unit;
}

// Index order: top cap, bands, bottom cap.
void indexOrder(const ArrayMesh& w, Report& rep)
{
    const std::vector<unsigned> rule = waveIndexRule();
    // first stays -1 when every index matches. The loop reads w.indices at every position of the
    // rule.
    int off = 0, first = -1;
    for (std::size_t i = 0; i < rule.size(); ++i)
        if (rule[i] != w.indices[i]) {
            ++off;
            if (first < 0)
                first = int(i);
        }
    rep.equal(off, 0, "indices out of the cap-band-cap order (first at " + std::to_string(first) + ")");
}

// Every table against its rule, to one unit of the fourth decimal.
void tableRules(const ArrayMesh& w, const Mesh& unit, Report& rep)
{
    const double tol = 0.0001 + kSlack;
    int posOff = 0, texOff = 0, normalOff = 0, sideOff = 0;
    for (int v = 0; v < kVertices; ++v) {
        const WaveAngles a = waveAngles(v);
        const double th = rad(9.0 * a.ring), ph = rad(9.0 * a.segment);
        // The positions form an ellipsoid with radius 28.61285 in x and y and 23.77479 in z,
        // centred at (-0.00507, 0, -0.56713). For v = 371 (ring 10, segment 10) this gives x =
        // -0.00507 - 28.61285 = -28.6179, as the telling entry has.
        const Vec3 p{-0.00507 - 28.61285 * std::sin(th) * std::sin(ph), 28.61285 * std::cos(th),
                     -0.56713 - 23.77479 * std::sin(th) * std::cos(ph)};
        const Vec3 d = at3(w.positions, v) - p;
        posOff += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > tol;
        const Vec2 t = at2(w.texcoords, v);
        // The texture rule is a polar projection about (1.5, 1.5) that grows 0.075 per ring. Ring
        // 1, segment 0 gives (1.425, 1.5), and the bottom pole (ring 20) gives (0, 1.5).
        texOff += std::fabs(t.u - (1.5 - 0.075 * a.ring * std::cos(ph))) > tol ||
                  std::fabs(t.v - (1.5 - 0.075 * a.ring * std::sin(ph))) > tol;
        // Segments 0, 10, 20 and 30 of a ring lie on the -z, -x, +z and +x sides of the axis.
        if (a.ring > 0 && a.ring < 20 && a.segment % 10 == 0) {
            const Vec3 q = at3(w.positions, v);
            // side is indexed by segment / 10. The point must lie more than 1 from the axis toward
            // its side, for example beyond z = -1.5671 for segment 0.
            const double side[4] = {-(q.z + 0.5671), -(q.x + 0.0051), q.z + 0.5671, q.x + 0.0051};
            sideOff += !(side[a.segment / 10] > 1);
        }
    }
    rep.equal(posOff, 0, "base positions off the ellipsoid rule");
    rep.equal(texOff, 0, "texture coordinates off the polar projection");
    rep.equal(sideOff, 0, "ring vertices 0, 10, 20, 30 off the -z, -x, +z, +x sides");
    // Each corner's normal is scattered to its vertex, and the last corner written wins. This
    // matches a per-vertex table only when all corners of a vertex carry the same normal.
    const std::vector<Vec3> corner = angleWeightedNormals(unit);
    std::vector<Vec3> ruleNormal(kVertices);
    for (std::size_t k = 0; k < corner.size(); ++k)
        ruleNormal[unit.tri[k / 3][k % 3]] = corner[k];
    for (int v = 0; v < kVertices; ++v) {
        const Vec3 d = at3(w.normals, v) - ruleNormal[v];
        normalOff += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > tol;
    }
    rep.equal(normalOff, 0, "normals off the angle-weighted normals of the unsquashed sphere");
}

// The normals lean toward the equator: 0.21 to 0.23 degrees on the rings next to the
// poles, about 0.037 on rings 9 and 11, none on the equator; the poles point along y.
void normalLean(const ArrayMesh& w, const Mesh& unit, Report& rep)
{
    auto lean = [&](int r) {
        double worst = 0;
        for (int j = 0; j < 40; ++j) {
            const int v = waveVertex(r, j);
            const Vec3 n = at3(w.normals, v), radial = unit.pos[v];
            // Positive when the normal lies nearer the equator than the radial direction.
            const double s = std::fabs(n.y) < std::fabs(radial.y) ? 1 : -1;
            worst = std::max(worst, s * angleDeg(n, radial));
        }
        return worst;
    };
    for (int r : {1, 2, 18, 19}) {
        const double l = lean(r);
        rep.expect(l > 0.2 && l < 0.235, "normals of ring " + std::to_string(r) + " lean " + shown(l) +
                                              " degrees toward the equator, not about 0.213");
    }
    // The four-decimal rounding of a unit normal turns it by up to about 0.004 degrees.
    for (int r : {9, 11})
        rep.near(lean(r), 0.037, 0.005, "normal lean on ring " + std::to_string(r) + " in degrees");
    rep.near(lean(10), 0, 0.005, "normal lean on the equator in degrees");
    rep.expect(at3(w.normals, 0).x == 0 && at3(w.normals, 0).y == 1 && at3(w.normals, 0).z == 0,
               "top pole normal is not (0, 1, 0)");
    rep.expect(at3(w.normals, 761).x == 0 && at3(w.normals, 761).y == -1 && at3(w.normals, 761).z == 0,
               "bottom pole normal is not (0, -1, 0)");
}

// Bounds of the positions and the texture coordinates.
void bounds(const ArrayMesh& w, Report& rep)
{
    // The five channels are x, y, z, u and v. The u range 0 to 2.925 follows from the polar rule:
    // 1.5 - 1.5 at the bottom pole and 1.5 + 0.075 * 19 on ring 19 at 180 degrees.
    double lo[5] = {1e300, 1e300, 1e300, 1e300, 1e300}, hi[5] = {-1e300, -1e300, -1e300, -1e300, -1e300};
    for (int v = 0; v < kVertices; ++v) {
        const double x[5] = {w.positions[3 * v], w.positions[3 * v + 1], w.positions[3 * v + 2], w.texcoords[2 * v],
                             w.texcoords[2 * v + 1]};
        for (int i = 0; i < 5; ++i) {
            lo[i] = std::min(lo[i], x[i]);
            hi[i] = std::max(hi[i], x[i]);
        }
    }
    const double want[5][2] = {
        {-28.6179, 28.6078}, {-28.6129, 28.6129}, {-24.3419, 23.2077}, {0, 2.925}, {0.075, 2.925}};
    const char* axis[5] = {"x", "y", "z", "u", "v"};
    for (int i = 0; i < 5; ++i) {
        rep.near(lo[i], want[i][0], kSlack, std::string("smallest ") + axis[i]);
        rep.near(hi[i], want[i][1], kSlack, std::string("largest ") + axis[i]);
    }
}

// One closed surface of 762 distinct points, every triangle counter-clockwise seen from
// outside.
void closedSurface(const ArrayMesh& w, Report& rep)
{
    const Mesh m = meshOf(w.positions, w.indices);
    std::set<std::tuple<double, double, double>> distinct;
    for (const Vec3& p : m.pos)
        distinct.insert({p.x, p.y, p.z});
    // A count below 762 means two vertices share one position.
    rep.equal(long(distinct.size()), kVertices, "distinct positions (a seam vertex repeated)");
    const std::vector<Edge> es = edges(m);
    int notPaired = 0;
    for (const Edge& e : es)
        notPaired += !(e.forward == 1 && e.backward == 1);
    rep.equal(notPaired, 0, "edges not shared by two triangles running opposite ways");
    // With 762 points and 1520 triangles, an Euler number of 2 needs 2280 edges.
    rep.equal(long(m.pos.size()) - long(es.size()) + long(m.tri.size()), 2, "Euler number V - E + F");
    const std::vector<int> in = notFacingOut(m);
    rep.equal(long(in.size()), 0, "triangles not counter-clockwise seen from outside (" + listed(in) + ")");
}

void waveFacts(const ArrayMesh& w, Report& rep)
{
    // indexOrder runs before the other checks, and unitSphere takes its triangles from the same
    // indices.
    indexOrder(w, rep);
    const Mesh unit = unitSphere(w);
    tableRules(w, unit, rep);
    normalLean(w, unit, rep);
    bounds(w, rep);
    closedSurface(w, rep);
}

} // namespace

ArrayMeshExpect expectWaveSphere()
{
    ArrayMeshExpect e;
    e.name = "wave sphere";
    e.positions = "base position";
    e.vertices = kVertices;
    e.indices = 4560;
    // An empty {} leaves that field unpinned. Entry 11 (ring 1, segment 10) pins only the texture
    // coordinate, (1.5, 1.5 - 0.075) = (1.5, 1.425).
    e.telling = {
        {0, {-0.0051, 28.6129, -0.5671}, {}, {0, 1, 0}, {1.5, 1.5}},
        {1, {-0.0051, 28.2606, -4.2863}, {}, {0, 0.9871, -0.1603}, {1.425, 1.5}},
        {2, {-0.7053, 28.2606, -4.2405}, {}, {-0.0251, 0.9871, -0.1583}, {1.4259, 1.4883}},
        {11, {}, {}, {}, {1.5, 1.425}},
        {371, {-28.6179, 0, -0.5671}, {}, {-1, 0, 0}, {1.5, 0.75}},
        {381, {-0.0051, 0, 23.2077}, {}, {0, 0, 1}, {2.25, 1.5}},
        {761, {-0.0051, -28.6129, -0.5671}, {}, {0, -1, 0}, {0, 1.5}},
    };
    e.facts = waveFacts;
    return e;
}

} // namespace mg
