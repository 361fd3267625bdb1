#include "figure_check.h"

#include "garment_cage.h"
#include "table_kit.h"

#include <algorithm>
#include <iterator>

namespace mg {

const char* const kFigureModels[5] = {"DrawMeshFigureSkin", "DrawMeshFigureEyes", "DrawMeshFigureHair",
                                      "DrawMeshFigureGarment", "DrawMeshFigureWings"};

// Facts between the models not reached yet, each a fragment of the failure it gives:
// - the hair's positions inside the skin.
const std::vector<std::string> kFigureGaps = {
    "hair positions inside the skin: ",
};

namespace {

double nearestOnSurface(const Mesh& m, Vec3 p, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double best = 1e300;
    for (std::size_t t = from; t < std::min(to, m.tri.size()); ++t)
        best = std::min(best, distanceToTriangle(p, m.pos[m.tri[t][0]], m.pos[m.tri[t][1]], m.pos[m.tri[t][2]]));
    return best;
}

// A boundary loop's centroid and its Newell normal (unnormalised, along the loop's turn).
std::pair<Vec3, Vec3> loopFrame(const Mesh& m, const std::vector<int>& loop)
{
    Vec3 c, newell;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec3 u = m.pos[loop[i]], v = m.pos[loop[(i + 1) % loop.size()]];
        c = c + u * (1.0 / loop.size());
        newell = newell + Vec3{(u.y - v.y) * (u.z + v.z), (u.z - v.z) * (u.x + v.x), (u.x - v.x) * (u.y + v.y)};
    }
    return {c, newell};
}

} // namespace

// Where the ray from p along d first meets the surface (distance), or a large value.
double rayHit(const Mesh& m, Vec3 p, Vec3 d)
{
    double best = 1e300;
    for (const Tri& t : m.tri) {
        const Vec3 a = m.pos[t[0]], b = m.pos[t[1]], c = m.pos[t[2]];
        const Vec3 e1 = b - a, e2 = c - a, h = cross(d, e2);
        const double det = dot(e1, h);
        if (std::fabs(det) < 1e-12)
            continue;
        const Vec3 s = p - a;
        const double u = dot(s, h) / det;
        const Vec3 q = cross(s, e1);
        const double v = dot(d, q) / det, dist = dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && dist > 1e-6)
            best = std::min(best, dist);
    }
    return best;
}

bool coveredByHair(Vec3 p)
{
    if (p.y < 53.3 && p.z > -10)
        return false;
    return (p.y > 52 && p.z < 0) || (p.y > 44 && p.z < -10);
}

namespace {

std::vector<std::string> checkAll(const std::map<std::string, std::vector<FRow>>& sent)
{
    Report rep;
    std::map<std::string, Analysis> a;
    for (const char* f : kFigureModels) {
        const auto it = sent.find(f);
        if (it == sent.end()) {
            rep.failures.push_back(std::string("the figure lacks ") + f);
            return rep.failures;
        }
        a[f] = analyse(it->second);
    }
    const Mesh &skin = a["DrawMeshFigureSkin"].mesh, &eyes = a["DrawMeshFigureEyes"].mesh,
               &hair = a["DrawMeshFigureHair"].mesh, &garment = a["DrawMeshFigureGarment"].mesh,
               &wings = a["DrawMeshFigureWings"].mesh;

    // The openings hug the eyes: every opening position within 0.26 of its eye's surface, the
    // opening's plane within 4 degrees of the eye's rim plane.
    const Vec3 n1 = normalized(Vec3{-0.4005, -0.1223, 0.9081});
    double farthest = 0, turned = 0;
    for (const auto& loop : boundaryLoops(skin)) {
        const auto [c, newell] = loopFrame(skin, loop);
        const bool first = c.x < 0;
        for (int i : loop)
            farthest = std::max(farthest, nearestOnSurface(eyes, skin.pos[i], first ? 0 : 332, first ? 332 : 664));
        const Vec3 n = first ? n1 : Vec3{-n1.x, n1.y, n1.z};
        turned = std::max(turned, std::min(angleDeg(newell, n), angleDeg(newell * -1.0, n)));
    }
    rep.expect(farthest <= 0.26, "figure: an opening position " + std::to_string(farthest) + " from its eye's surface");
    rep.expect(turned <= 4, "figure: an opening's plane " + std::to_string(turned) + " degrees from its eye's rim plane");

    // Each opening on its eye's dome between rings 2 and 4 (h 0.378 to 1.043 in the eye's
    // frame), mostly just inside the eye; the rim and the back up to 0.84 behind the
    // opening's plane, the dome up to 0.86 in front of it; through it the eye shows u -0.10
    // to 0.95 and v 0.15 to 0.87 of its picture.
    {
        const Analysis& ea = a["DrawMeshFigureEyes"];
        int offDome = 0, inside = 0, count = 0;
        double behind = 0, front = 0;
        double uLo = 1e300, uHi = -1e300, vLo = 1e300, vHi = -1e300;
        for (const auto& loop : boundaryLoops(skin)) {
            const auto [c, newell] = loopFrame(skin, loop);
            const bool first = c.x < 0;
            const Vec3 n = first ? n1 : Vec3{-n1.x, n1.y, n1.z};
            const Vec3 o{first ? -7.3705 : 7.3705, 50.8981, 7.6644};
            Vec3 pn = normalized(newell);
            if (dot(pn, n) < 0)
                pn = pn * -1.0;
            Mesh eye{eyes.pos, {}};
            eye.tri.assign(eyes.tri.begin() + (first ? 0 : 332), eyes.tri.begin() + (first ? 332 : 664));
            for (int i : loop) {
                const double h = dot(skin.pos[i] - o, n);
                offDome += h < 0.378 || h > 1.043;
                inside += windingNumber(eye, skin.pos[i]) > 0.5;
                ++count;
            }
            // The eye's positions against the opening's plane; those in front, seen along the
            // plane's normal, inside the opening's outline show through it.
            const Vec3 e1 = normalized(cross(pn, Vec3{0, 1, 0})), e2 = cross(pn, e1);
            auto insideOutline = [&](Vec3 p) {
                // Winding of the outline about p, in the plane.
                double turn = 0;
                for (std::size_t i = 0; i < loop.size(); ++i) {
                    const Vec3 u = skin.pos[loop[i]] - p, v = skin.pos[loop[(i + 1) % loop.size()]] - p;
                    turn += std::atan2(dot(u, e1) * dot(v, e2) - dot(u, e2) * dot(v, e1), dot(u, e1) * dot(v, e1) + dot(u, e2) * dot(v, e2));
                }
                return std::fabs(turn) > M_PI;
            };
            for (std::size_t t = first ? 0 : 332; t < (first ? 332u : 664u); ++t) {
                for (int k = 0; k < 3; ++k) {
                    const double h = dot(ea.p(3 * t + k) - c, pn);
                    behind = std::max(behind, -h);
                    front = std::max(front, h);
                }
                // The surface sampled across the triangle, its texture interpolated.
                constexpr int steps = 8;
                for (int i = 0; i <= steps; ++i)
                    for (int j = 0; i + j <= steps; ++j) {
                        const double l1 = double(i) / steps, l2 = double(j) / steps, l0 = 1 - l1 - l2;
                        const Vec3 p = ea.p(3 * t) * l0 + ea.p(3 * t + 1) * l1 + ea.p(3 * t + 2) * l2;
                        if (dot(p - c, pn) < 0 || !insideOutline(p))
                            continue;
                        const double u = ea.t(3 * t).u * l0 + ea.t(3 * t + 1).u * l1 + ea.t(3 * t + 2).u * l2;
                        const double v = ea.t(3 * t).v * l0 + ea.t(3 * t + 1).v * l1 + ea.t(3 * t + 2).v * l2;
                        uLo = std::min(uLo, u);
                        uHi = std::max(uHi, u);
                        vLo = std::min(vLo, v);
                        vHi = std::max(vHi, v);
                    }
            }
        }
        rep.equal(offDome, 0, "figure: opening positions off their eye's dome between rings 2 and 4");
        rep.expect(2 * inside > count, "figure: openings mostly outside their eyes (" + std::to_string(inside) + " of " +
                                           std::to_string(count) + " inside)");
        rep.expect(std::fabs(behind - 0.84) <= 0.005 && std::fabs(front - 0.86) <= 0.005,
                   "figure: the eyes lie up to " + std::to_string(behind) + " behind their openings' planes and stand up to " +
                       std::to_string(front) + " in front");
        rep.expect(std::fabs(uLo + 0.10) <= 0.005 && std::fabs(uHi - 0.95) <= 0.005 && std::fabs(vLo - 0.15) <= 0.005 &&
                       std::fabs(vHi - 0.87) <= 0.005,
                   "figure: the eyes show u " + std::to_string(uLo) + " to " + std::to_string(uHi) + " and v " +
                       std::to_string(vLo) + " to " + std::to_string(vHi) + " through their openings");
    }

    // The skin covers what the openings do not show: seen along the eye's axis from the front,
    // every position of the rim and the back lies behind the skin or behind the eye's dome.
    int bare = 0;
    for (std::size_t i = 0; i < eyes.pos.size(); ++i) {
        const Vec3 p = eyes.pos[i];
        const Vec3 n = p.x < 0 ? n1 : Vec3{-n1.x, n1.y, n1.z};
        if (dot(p - Vec3{p.x < 0 ? -7.3705 : 7.3705, 50.8981, 7.6644}, n) > 0.3)
            continue; // the dome, which the opening shows
        bare += rayHit(skin, p, n) > 6 && rayHit(eyes, p, n) > 6;
    }
    rep.equal(bare, 0, "figure: eye positions outside the openings not covered by the skin");

    // The hair on the head: the skin's crown lies inside the hair.
    int crownOut = 0;
    for (const Vec3& p : skin.pos)
        if (p.y > 62)
            crownOut += windingNumber(hair, p) < 0.5;
    rep.equal(crownOut, 0, "figure: skin positions of the crown outside the hair");
    // The shell covers the back and the top of the head: from every skin position there, the
    // ray along the skin's outward normal meets the hair.
    const std::vector<Vec3> skinNormal = areaWeightedNormalSums(skin);
    int headBare = 0;
    for (std::size_t i = 0; i < skin.pos.size(); ++i)
        if (coveredByHair(skin.pos[i]))
            headBare += rayHit(hair, skin.pos[i], normalized(skinNormal[i])) > 1e299;
    rep.equal(headBare, 0, "figure: skin positions of the back and top of the head not covered by the hair");
    // ... and from every skin triangle's centre there, along the triangle's normal, so that no
    // sliver between the positions shows the skin.
    int centresBare = 0;
    for (const Tri& t : skin.tri) {
        const Vec3 a = skin.pos[t[0]], b = skin.pos[t[1]], c = skin.pos[t[2]], centre = (a + b + c) * (1.0 / 3);
        if (coveredByHair(centre))
            centresBare += rayHit(hair, centre, normalized(cross(b - a, c - a))) > 1e299;
    }
    rep.equal(centresBare, 0, "figure: skin triangle centres of the back and top of the head not covered by the hair");

    // The hair's underside inside the head: 109 positions inside the skin, between y 36.4
    // and 66.6.
    int hairIn = 0;
    double inLow = 1e300, inHigh = -1e300;
    for (const Vec3& p : hair.pos)
        if (windingNumber(skin, p) > 0.5) {
            ++hairIn;
            inLow = std::min(inLow, p.y);
            inHigh = std::max(inHigh, p.y);
        }
    rep.equal(hairIn, 109, "figure: hair positions inside the skin");
    rep.expect(inLow >= 36.35 && inHigh <= 66.65, "figure: hair positions inside the skin from y " + std::to_string(inLow) +
                                                      " to " + std::to_string(inHigh) + ", not within 36.4 to 66.6");
    // The temple locks clear of the eyes and the face: every lock position (below y 53.3, in
    // front of z -5, beside |x| 12) at least 2 units from both eyes, and no hair in front of
    // the face below the fringe (skin positions with |x| < 11, y 40 to 52.5, z > 5, looking
    // along +z).
    double lockToEye = 1e300;
    for (const Vec3& p : hair.pos)
        if (p.y < 53.3 && p.z > -5 && std::fabs(p.x) > 12)
            lockToEye = std::min(lockToEye, nearestOnSurface(eyes, p));
    rep.expect(lockToEye >= 2, "figure: a temple lock comes within " + std::to_string(lockToEye) + " of an eye");
    int faceCovered = 0;
    for (const Vec3& p : skin.pos)
        if (std::fabs(p.x) < 11 && p.y > 40 && p.y < 52.5 && p.z > 5)
            faceCovered += rayHit(hair, p, {0, 0, 1}) < 1e299;
    rep.equal(faceCovered, 0, "figure: skin positions of the face behind the hair");

    // The wings behind the back, clear of the body; neither pokes into the other.
    int wingInSkin = 0, skinInWing = 0;
    for (const Vec3& p : wings.pos)
        wingInSkin += windingNumber(skin, p) > 0.5;
    for (const Vec3& p : skin.pos)
        skinInWing += std::fabs(windingNumber(wings, p)) > 0.5;
    rep.equal(wingInSkin, 0, "figure: wing positions inside the skin");
    rep.equal(skinInWing, 0, "figure: skin positions inside a wing");

    // The garment on the body: its free end stands off, from ring K = 3 on its inner face keeps
    // near the skin, sinking in along the front and the left side only, standing off across
    // the back and at its far end; far from the wings.
    const auto rowGrid = garmentRowGrid();
    const Analysis& ga = a["DrawMeshFigureGarment"];
    std::vector<std::array<int, 3>> grid(garment.pos.size());
    for (std::size_t r = 0; r < ga.rows.size() && r < rowGrid.size(); ++r)
        grid[ga.cornerPos[r]] = rowGrid[r];
    struct Reach {
        double lo = 1e300, hi = -1e300;
        void add(double v) { lo = std::min(lo, v), hi = std::max(hi, v); }
    } endFace, ring2, back, farEnd;
    double innerOff = 0, sunk = 0, nearWing = 1e300;
    int inside = 0, insideElsewhere = 0;
    for (std::size_t i = 0; i < garment.pos.size(); ++i) {
        const Vec3 p = garment.pos[i];
        const int J = grid[i][1], K = grid[i][2], I = grid[i][0];
        const double d = nearestOnSurface(skin, p);
        if (windingNumber(skin, p) > 0.5) {
            sunk = std::max(sunk, d);
            ++inside;
            insideElsewhere += K < 3 || K > 8 || (I != 0 && J != 0);
        }
        if (K == 0)
            endFace.add(d);
        if (K == 2)
            ring2.add(d);
        if (K >= 3 && J == 0)
            innerOff = std::max(innerOff, d);
        if (K >= 10 && K <= 14 && J == 0)
            back.add(d);
        if (K == 18)
            farEnd.add(d);
        for (const Vec3& w : wings.pos)
            nearWing = std::min(nearWing, length(w - p));
    }
    auto spread = [&](const Reach& r, double lo, double hi, const std::string& what) {
        rep.expect(std::fabs(r.lo - lo) <= 0.1 && std::fabs(r.hi - hi) <= 0.1,
                   "figure: the garment's " + what + " stands " + std::to_string(r.lo) + " to " + std::to_string(r.hi) +
                       " off the skin, not " + std::to_string(lo) + " to " + std::to_string(hi));
    };
    spread(endFace, 23.3, 38.4, "end face at ring 0");
    spread(ring2, 5.9, 14.5, "ring 2");
    spread(back, 2.4, 8.9, "inner face across the back (rings 10 to 14)");
    spread(farEnd, 4.0, 10.5, "far end (ring 18)");
    rep.expect(innerOff <= 11.3 + 0.1, "figure: the garment's inner face from ring 3 on stands " +
                                           std::to_string(innerOff) + " off the skin");
    rep.expect(std::fabs(sunk - 2.55) <= 0.01, "figure: the garment sinks " + std::to_string(sunk) + " into the skin");
    rep.equal(inside, 10, "figure: garment positions inside the skin");
    rep.equal(insideElsewhere, 0,
              "figure: garment positions inside the skin off the upper edge and the inner face of rings 3 to 8");
    rep.expect(nearWing >= 42.2, "figure: the garment comes within " + std::to_string(nearWing) + " of the wings");
    return rep.failures;
}

} // namespace

std::vector<std::string> checkFigure(const std::map<std::string, std::vector<FRow>>& sent,
                                     std::vector<std::string>* gapsSeen)
{
    return setApartKnownGaps(checkAll(sent), kFigureGaps, gapsSeen, "figure");
}

} // namespace mg
