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

void hairFacts(const Analysis& a, Report& rep)
{
    const std::size_t tris = a.rows.size() / 3;
    auto P = [&](std::size_t t, int c) { return a.cornerPos[3 * t + c]; };
    // Quads: triangles 2k and 2k + 1 are (q0, q1, q2) and (q2, q3, q0).
    int badQuad = 0;
    for (std::size_t t = 0; t + 1 < tris; t += 2)
        badQuad += P(t + 1, 0) != P(t, 2) || P(t + 1, 2) != P(t, 0);
    rep.equal(badQuad, 0, kName + " triangle pairs that are not quads split along q0 - q2");
    // Fans: consecutive quads with one q2, each quad's q1 the next quad's q3,
    // closing. Whole pairs only: a stream of an odd count ends in half a quad.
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
    // A position off its own projection carries an offset: that of its region, the shape it
    // had when textured; here, the projection of its mirror partner or of a position of the
    // plane. At most 181 positions carry one.
    auto projects = [&](const Vec2& t, const Vec3& q) {
        return std::fabs(t.u - round4(0.0187969 * q.z + 0.7058125)) <= 0.0001 + kFloatSlack &&
               std::fabs(t.v - round4(0.0303851 * q.y - 1.2008774)) <= 0.0001 + kFloatSlack;
    };
    int offProjection = 0, withOffset = 0;
    for (const auto& [p, t] : texAt) {
        if (projects(t, a.mesh.pos[p]))
            continue;
        ++withOffset;
        bool partners = false;
        for (const auto& [l, r] : partner)
            if (l == p || r == p)
                partners |= projects(t, a.mesh.pos[l == p ? r : l]);
        offProjection += !partners;
    }
    rep.equal(offProjection, 0, kName + " texture coordinates off the side projection of the position and of its partner");
    rep.expect(withOffset <= 181, kName + " positions with a texture offset: " + std::to_string(withOffset) + ", more than 181");
    std::map<std::pair<int, int>, std::vector<int>> facesAtEdgePoint; // edge point -> its two faces
    std::map<int, int> faceOfPoint;
    for (std::size_t f = 0; f < fans.size(); ++f)
        for (int k = 0; k < fans[f].corners; ++k)
            facesAtEdgePoint[{P(fans[f].firstTriangle + 2 * k, 1), 0}].push_back(static_cast<int>(f));
    int offInvariant = 0;
    for (std::size_t f = 0; f < fans.size(); ++f) {
        const int n = fans[f].corners;
        const Vec2 F = texAt[P(fans[f].firstTriangle, 2)];
        Vec2 edgeSum, across;
        for (int k = 0; k < n; ++k) {
            const int e = P(fans[f].firstTriangle + 2 * k, 1);
            edgeSum = {edgeSum.u + texAt[e].u, edgeSum.v + texAt[e].v};
            for (int g : facesAtEdgePoint[{e, 0}])
                if (g != static_cast<int>(f)) {
                    const Vec2 G = texAt[P(fans[g].firstTriangle, 2)];
                    across = {across.u + G.u, across.v + G.v};
                }
        }
        offInvariant += std::fabs(4 * edgeSum.u - 3 * n * F.u - across.u) > 0.0004 * n + 1e-5 ||
                        std::fabs(4 * edgeSum.v - 3 * n * F.v - across.v) > 0.0004 * n + 1e-5;
    }
    rep.equal(offInvariant, 0, kName + " cage faces off the texture coordinates' division invariant");

    // The crown: three highest positions at y 71.7244; the enclosed volume's centre.
    int crown = 0;
    for (const Vec3& p : a.mesh.pos)
        crown += p.y >= 71.7244 - kWideSlack;
    rep.equal(crown, 3, kName + " positions at the crown's height");
    const Vec3 c = volumeCentroid(a.mesh);
    rep.expect(length(c - Vec3{0.101, 45.635, -16.665}) <= 0.001, kName + " centre of the enclosed volume");
    rep.near(surfaceArea(a.mesh), 8391.8, 0.05, kName + " surface area");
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
        {382, {-0.0439, 0, -0.999}, {0.5701, 0.9785}, {0.0983, 71.7244, -7.2209}},
        {3119, {0.8988, -0.0057, 0.4382}, {0.31, -0.4711}, {5.7999, 24.6513, -21.7152}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kWideSlack;
    // Smooth normals of the positions, (gx, gy, gz) stored as (gz, -gx, -gy).
    e.normalRule = {Mat3{}, permuteMat(2, 1, 0, -1, 1, -1), 0.02, 0.01};
    e.facts = hairFacts;
    // Content that a shell of nested loops does not reach: the three texture coordinates that
    // seam positions share with pairs, the order of the cage faces that places the telling
    // rows, the centre of volume and the area of the stated shell.
    e.gaps = {"centre of the enclosed volume", "surface area", "row 0 ", "row 382 ",
              "row 3119 "};
    return e;
}

} // namespace mg
