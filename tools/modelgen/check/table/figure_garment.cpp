// The figure's garment in the expectation table.
#include "../table_kit.h"
#include "garment_cage.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace mg {

namespace {

// Prefix of every failure message below, and the function name the table entry is keyed by in
// expectFigureGarment.
const std::string kName = "DrawMeshFigureGarment";

using Lattice = GarmentCagePoint;

// The cage's section table (centre, heights, width and middle gap per section k).
struct SectionRow {
    Vec3 centre;
    // heightMiddle is the expected height at the two middle points j = 1 and 2, heightOuter at j =
    // 0 and 3; gap is checked to 0.001 where the other figures get 0.01.
    double heightOuter, heightMiddle, width, gap;
    double ridgeLo, ridgeHi; // how much higher the middle points stand, a range
};
// One row per cage section k = 0 to 9, read by index in cageFacts. Rows 5 to 9 differ only in
// their centre.
const SectionRow kSections[10] = {
    {{-65.75, -67.14, -0.16}, 22.80, 24.68, 8.75, 0.151, 1.86, 1.87},
    {{-39.27, -74.59, 16.58}, 22.80, 24.68, 8.75, 0.151, 1.86, 1.87},
    {{13.38, -84.03, 20.96}, 30.52, 32.39, 8.75, 0.150, 1.86, 1.87},
    {{26.58, -85.27, 16.01}, 29.98, 31.84, 8.75, 0.150, 1.86, 1.87},
    {{36.45, -59.49, -4.15}, 14.37, 15.76, 6.49, 0.112, 1.39, 1.39},
    {{20.78, -49.91, -25.11}, 7.35, 8.06, 6.49, 0.112, 0.71, 0.71},
    {{6.38, -49.55, -31.95}, 7.35, 8.06, 6.49, 0.112, 0.71, 0.71},
    {{-19.76, -49.41, -29.02}, 7.35, 8.06, 6.49, 0.112, 0.71, 0.71},
    {{-33.71, -46.57, -8.22}, 7.35, 8.06, 6.49, 0.112, 0.71, 0.71},
    {{-26.04, -43.65, 8.86}, 7.35, 8.06, 6.49, 0.112, 0.71, 0.71},
};

// A value within [lo - unit, hi + unit], where unit is one step of the last digit given.
void within(Report& rep, double v, double lo, double hi, double unit, const std::string& what)
{
    // Written as a negated range test so a NaN value fails as well. The 1e-9 keeps values that
    // land exactly on the widened edge from failing by rounding. For example, lo 1.86, hi 1.87 and
    // unit 0.01 accept 1.85 to 1.88.
    if (!(v >= lo - unit - 1e-9 && v <= hi + unit + 1e-9))
        rep.failures.push_back(what + ": " + std::to_string(v) + " outside " + std::to_string(lo) + " to " +
                               std::to_string(hi));
}

// The cage, solved back from the positions, against its section table, ridges, tilts,
// pointed ends and bounds.
void cageFacts(const std::vector<Vec3>& cage, Report& rep)
{
    // Looks up the cage point at lattice coordinates (i, j, k) in the flat cage vector through
    // garmentCageIndex.
    auto P = [&](int i, int j, int k) { return cage[garmentCageIndex({i, j, k})]; };
    for (int k = 0; k < 10; ++k) {
        // Per-section figures measured from the solved cage: centre, height at each j, width and
        // gap at each i, and a height direction per j.
        const GarmentSectionFigures s = garmentSection(cage, k);
        const SectionRow& r = kSections[k];
        const std::string w = kName + " cage section " + std::to_string(k);
        rep.near(s.centre.x, r.centre.x, 0.01, w + " centre x");
        rep.near(s.centre.y, r.centre.y, 0.01, w + " centre y");
        rep.near(s.centre.z, r.centre.z, 0.01, w + " centre z");
        for (int j = 0; j < 4; ++j)
            rep.near(s.height[j], j == 1 || j == 2 ? r.heightMiddle : r.heightOuter, 0.01,
                     w + " height at j = " + std::to_string(j));
        for (int i = 0; i < 2; ++i) {
            rep.near(s.width[i], r.width, 0.01, w + " width at i = " + std::to_string(i));
            rep.near(s.gap[i], r.gap, 0.001, w + " gap from j = 1 to 2 at i = " + std::to_string(i));
        }
        // The ridge is how far the middle height exceeds the outer one on the same side: j = 1
        // against j = 0, and j = 2 against j = 3.
        within(rep, s.height[1] - s.height[0], r.ridgeLo, r.ridgeHi, 0.01, w + " ridge at j = 1");
        within(rep, s.height[2] - s.height[3], r.ridgeLo, r.ridgeHi, 0.01, w + " ridge at j = 2");
        for (int j = 0; j < 4; ++j) {
            const std::string wj = w + " height direction at j = " + std::to_string(j);
            // Angle between the height direction and straight down, from -down.y. The clamp keeps
            // acos defined when rounding pushes the component just past 1. For example, y =
            // -0.9336 gives about 21.0 degrees and y = -0.9947 about 5.9, matching both branches.
            const double fromVertical = std::acos(std::clamp(-s.down[j].y, -1.0, 1.0)) * 180 / M_PI;
            // In sections 0 and 1 the direction must lie in the y-z plane, and the upper and lower
            // points must share x. Sections 5 to 9 get a steeper fixed y. Sections 2 to 4 get no
            // direction check.
            if (k <= 1) {
                rep.near(P(0, j, k).x - P(1, j, k).x, 0, 0.0001, wj + ": upper and lower x apart");
                rep.near(s.down[j].x, 0, 0.0001, wj + " x");
                rep.near(s.down[j].y, -0.9336, 0.0001, wj + " y");
                rep.near(s.down[j].z, 0.3584, 0.0001, wj + " z");
                rep.near(fromVertical, 21, 1, wj + ", degrees from the vertical");
            } else if (k >= 5) {
                rep.near(s.down[j].y, -0.9947, 0.0001, wj + " y");
                rep.near(fromVertical, 5.9, 0.1, wj + ", degrees from the vertical");
            }
        }
    }
    // The flag picks which end of the band is measured: true for the free end, false for the far
    // end.
    const GarmentEndReach freeEnd = garmentEndReach(cage, true), farEnd = garmentEndReach(cage, false);
    for (int i = 0; i < 2; ++i) {
        rep.near(freeEnd.middle[i], 12, 1, kName + " cage free end: middle points' reach beyond the outer ones");
        rep.near(farEnd.middle[i], 7, 1, kName + " cage far end: middle points' reach beyond the outer ones");
    }
    within(rep, freeEnd.upper, 9, 10, 1, kName + " cage free end: upper edge's reach beyond the lower");
    // Starting from ±1e300 lets the first cage point set both corners of the box.
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const Vec3& p : cage) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    rep.near(lo.x, -70.944, 0.001, kName + " cage smallest x");
    rep.near(hi.x, 42.298, 0.001, kName + " cage largest x");
    rep.near(lo.y, -100.709, 0.001, kName + " cage smallest y");
    rep.near(hi.y, -39.546, 0.001, kName + " cage largest y");
    rep.near(lo.z, -35.161, 0.001, kName + " cage smallest z");
    rep.near(hi.z, 31.12, 0.001, kName + " cage largest z");
}

// Stated ranges "from lo to hi": the smallest near lo and the largest near hi, each within
// one step of the last digit given.
void spreadIs(Report& rep, const Span& s, double lo, double hi, double unit, const std::string& what)
{
    rep.near(s.lo, lo, unit + 1e-9, what + ", smallest");
    rep.near(s.hi, hi, unit + 1e-9, what + ", largest");
}

// The rings K of the divided surface: where the band runs, its size, its texture along it.
void ringFacts(const Analysis& a, Report& rep)
{
    // rowGrid gives lattice coordinates {I, J, K} per row. Mapping them through cornerPos gives
    // each position its coordinates. Rows sharing a position write the same cell, and the last one
    // stays.
    const auto rowGrid = garmentRowGrid();
    std::vector<std::array<int, 3>> grid(a.mesh.pos.size());
    for (std::size_t r = 0; r < a.rows.size(); ++r)
        grid[a.cornerPos[r]] = rowGrid[r];
    auto outer = [](const std::array<int, 3>& g) { return g[0] != 1 || g[1] == 0 || g[1] == 6; };
    std::map<std::array<int, 3>, Vec3> at;
    Vec3 centre[19];
    // Zero-initialised so each ring's count starts empty.
    int count[19] = {};
    for (std::size_t i = 0; i < grid.size(); ++i) {
        at[grid[i]] = a.mesh.pos[i];
        if (outer(grid[i])) {
            centre[grid[i][2]] = centre[grid[i][2]] + a.mesh.pos[i];
            ++count[grid[i][2]];
        }
    }
    for (int K = 0; K < 19; ++K)
        centre[K] = centre[K] * (1.0 / std::max(count[K], 1));
    const std::string w = kName + " ring ";
    rep.near(centre[0].x, -62.3, 0.1, w + "0 centre x");
    rep.near(centre[0].y, -68.1, 0.1, w + "0 centre y");
    rep.near(centre[0].z, 2.1, 0.1, w + "0 centre z");
    rep.near(centre[18].x, -27.1, 0.1, w + "18 centre x");
    rep.near(centre[18].y, -44.1, 0.1, w + "18 centre y");
    rep.near(centre[18].z, 6.6, 0.1, w + "18 centre z");
    rep.near(length(centre[18] - centre[0]), 42.9, 0.1, kName + " end rings' centres apart");
    double along = 0;
    int lowest = 0;
    for (int K = 0; K < 19; ++K) {
        if (K < 18)
            along += length(centre[K + 1] - centre[K]);
        // Lowest means smallest y. With a strict comparison, a tie keeps the earlier ring.
        if (centre[K].y < centre[lowest].y)
            lowest = K;
    }
    rep.near(along, 230, 10, kName + " length along the centre line");
    rep.expect(lowest >= 4 && lowest <= 6 && centre[lowest].x > 0 && centre[lowest].z > 0,
               kName + " lowest ring " + std::to_string(lowest) + " not at the front left, K = 4 to 6");
    // Each Span keeps only the smallest and largest value added. The ranges of K below pick which
    // rings feed each one.
    Span frontZ, sideX, backY, backZ, rightX;
    for (int K = 0; K < 19; ++K) {
        if (K >= 2 && K <= 6)
            frontZ.add(centre[K].z);
        if (K == 7 || K == 8)
            sideX.add(centre[K].x);
        if (K >= 10 && K <= 14) {
            backY.add(centre[K].y);
            backZ.add(centre[K].z);
        }
        if (K >= 15 && K <= 17)
            rightX.add(centre[K].x);
    }
    spreadIs(rep, frontZ, 14, 20, 1, kName + " ring centres' z across the front (K = 2 to 6)");
    spreadIs(rep, sideX, 31, 33, 1, kName + " ring centres' x on the left side (K = 7, 8)");
    spreadIs(rep, backY, -51.1, -49.1, 0.1, kName + " ring centres' y across the back (K = 10 to 14)");
    spreadIs(rep, backZ, -31, -23, 1, kName + " ring centres' z across the back (K = 10 to 14)");
    spreadIs(rep, rightX, -31, -27, 1, kName + " ring centres' x on the right side (K = 15 to 17)");
    // Height from the upper to the lower edge at mid-thickness (J = 3), thickness from the
    // inner to the outer face at mid-height (I = 1).
    struct Size {
        int from, to;
        double hLo, hHi, hUnit, tLo, tHi;
    };
    const Size sizes[] = {{4, 6, 29.6, 31.8, 0.1, 8.0, 8.5}, {11, 17, 8.06, 8.06, 0.01, 5.8, 6.3},
                          {1, 2, 24.7, 25.6, 0.1, 8.6, 8.7}};
    for (const Size& z : sizes) {
        Span h, t;
        for (int K = z.from; K <= z.to; ++K) {
            // at[] holds one position per lattice point. Height is measured from I = 0 to I = 2,
            // and thickness from J = 0 to J = 6.
            h.add(length(at[{0, 3, K}] - at[{2, 3, K}]));
            t.add(length(at[{1, 0, K}] - at[{1, 6, K}]));
        }
        const std::string where = " at K = " + std::to_string(z.from) + " to " + std::to_string(z.to);
        spreadIs(rep, h, z.hLo, z.hHi, z.hUnit, kName + " height" + where);
        spreadIs(rep, t, z.tLo, z.tHi, 0.1, kName + " thickness" + where);
    }
    // Texture along the band: u per ring (as sent, seam values apart), before the seam rule.
    Span u0, u18, seamHigh, seamLow, across, raw;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const int K = grid[a.cornerPos[r]][2];
        const double u = a.rows[r].t[0];
        // Adding 1 to a negative u undoes the seam shift, so raw sees the unshifted spread. For
        // example, -0.0987 becomes 0.9013 and -0.1065 becomes 0.8935.
        raw.add(u < 0 ? u + 1 : u);
        if (K == 0)
            u0.add(u);
        if (K == 18)
            u18.add(u);
        if (K == 7)
            (u < 0 ? seamLow : seamHigh).add(u);
        // Rows come in triangles of three. This skips a trailing partial triangle, then finds the
        // smallest and largest K among the triangle's corners.
        if (r / 3 < a.rows.size() / 3) {
            int lo = 18, hi = 0;
            for (int c = 0; c < 3; ++c) {
                lo = std::min(lo, grid[a.cornerPos[r / 3 * 3 + c]][2]);
                hi = std::max(hi, grid[a.cornerPos[r / 3 * 3 + c]][2]);
            }
            // Keeps triangles whose corners all lie in rings 7 and 8 with at least one in ring 8.
            // Each corner's u is added.
            if (lo >= 7 && hi <= 8 && hi == 8)
                across.add(u);
        }
    }
    // The values as sent are floats: one step of the fourth decimal, as their float holds it.
    const double uStep = 0.0001 + kFloatSlack;
    spreadIs(rep, u0, 0.4976, 0.5442, uStep, kName + " u at ring 0");
    spreadIs(rep, u18, 0.5392, 0.5926, uStep, kName + " u at ring 18");
    spreadIs(rep, seamHigh, 0.8935, 0.9013, uStep, kName + " u at ring 7 toward ring 6");
    spreadIs(rep, seamLow, -0.1065, -0.0987, uStep, kName + " u at ring 7 toward ring 8");
    spreadIs(rep, across, -0.1065, 0.0216, uStep, kName + " u between rings 7 and 8");
    spreadIs(rep, raw, 0.0074, 0.9013, uStep, kName + " u before the seam rule");
    // Where v is lowest and highest.
    std::size_t vLow = 0, vHigh = 0;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        // Strict comparisons mean ties keep the earliest row.
        vLow = a.rows[r].t[1] < a.rows[vLow].t[1] ? r : vLow;
        vHigh = a.rows[r].t[1] > a.rows[vHigh].t[1] ? r : vHigh;
    }
    rep.expect(length(a.p(vLow) - Vec3{25.6672, -93.0281, 13.3311}) <= kWideSlack,
               kName + " lowest v not at (25.6672, -93.0281, 13.3311)");
    rep.expect(length(a.p(vHigh) - Vec3{-25.6275, -41.1302, 5.9631}) <= kWideSlack,
               kName + " highest v not at (-25.6275, -41.1302, 5.9631)");
}

void garmentFacts(const Analysis& a, Report& rep)
{
    const auto faces = garmentCageFaces();
    // Each cage face emits 8 triangles of 3 rows. 1872 rows, as set in expectFigureGarment, gives
    // 78 faces. Any other count stops all later checks, because the row arithmetic below depends
    // on it.
    if (a.rows.size() != faces.size() * 24) {
        rep.failures.push_back(kName + ": the stream does not hold 78 cage faces of 8 triangles");
        return;
    }
    // Emission structure: per face, F third of triangles 0, 2, 4, 6 and first of 1, 3, 5, 7;
    // each pair's second triangle begins where the first ended; the corners' roles.
    int offStructure = 0;
    // role holds the cage-point weights first claimed for each position. Only the weights' cage
    // points are used later, to rebuild the subdivision rules.
    std::map<int, std::map<int, double>> role; // position -> weights over cage points
    std::map<int, int> roleKind;                // 0 vertex, 1 edge, 2 face point
    // The first claim on a position records its kind and weights. A later claim of a different
    // kind counts as off the structure. A later claim of the same kind keeps the first weights.
    auto claim = [&](int pos, int kind, std::map<int, double> w) {
        auto [it, fresh] = roleKind.emplace(pos, kind);
        offStructure += !fresh && it->second != kind;
        if (fresh)
            role[pos] = std::move(w);
    };
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::size_t base = 24 * f;
        // The third corner of each face's first triangle is taken as that face's face point.
        const int F = a.cornerPos[base + 2];
        std::map<int, double> fw;
        for (const Lattice& l : faces[f])
            fw[garmentCageIndex(l)] += 0.25;
        claim(F, 2, fw);
        for (int k = 0; k < 4; ++k) {
            // Pair k covers rows t0 to t0 + 5. Both triangles must meet at F, and the second must
            // run from where the first ended back to where it began.
            const std::size_t t0 = base + 6 * k, t1 = t0 + 3;
            offStructure += a.cornerPos[t0 + 2] != F || a.cornerPos[t1] != F;
            offStructure += a.cornerPos[t1] != a.cornerPos[t0 + 2] || a.cornerPos[t1 + 2] != a.cornerPos[t0];
            // The first triangle starts at the vertex point of face corner k. Its second corner is
            // the edge point between corners k and k + 1.
            claim(a.cornerPos[t0], 0, {{garmentCageIndex(faces[f][k]), 1}});
            claim(a.cornerPos[t0 + 1], 1,
                  {{garmentCageIndex(faces[f][k]), 0.5}, {garmentCageIndex(faces[f][(k + 1) % 4]), 0.5}});
        }
    }
    rep.equal(offStructure, 0, kName + " triangles off the emission structure of the cage faces");
    // Rows per position: 6 at the box corners, 8 at other vertex points and face points, 4 at edge points.
    std::map<int, int> rowsAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        rowsAt[a.cornerPos[i]]++;
    int six = 0, eight = 0, four = 0;
    for (const auto& [p, n] : rowsAt) {
        // eight counts both vertex points and face points. 8 + 150 + 156 = 314 matches
        // e.positions.
        six += n == 6 && roleKind[p] == 0;
        eight += n == 8 && roleKind[p] != 1;
        four += n == 4 && roleKind[p] == 1;
    }
    rep.expect(six == 8 && eight == 150 && four == 156, kName + " rows per position other than 6 at the 8 box corners, "
                                                                "8 at other vertex and face points, 4 at edge points");

    // Catmull-Clark without the cage: every position a fixed combination of the 80 unknown cage
    // points (the face points' and edge points' own rules, the vertex points' from the faces and
    // edges at the point); the cage that fits them best leaves every coordinate within 0.0001.
    std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
    std::map<int, std::vector<int>> pointFaces;
    std::map<int, std::set<int>> neighbours;
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 4; ++k) {
            const int p = garmentCageIndex(faces[f][k]), q = garmentCageIndex(faces[f][(k + 1) % 4]);
            edgeFaces[{std::min(p, q), std::max(p, q)}].push_back(static_cast<int>(f));
            pointFaces[p].push_back(static_cast<int>(f));
            neighbours[p].insert(q);
            neighbours[q].insert(p);
        }
    auto facePoint = [&](int f) {
        std::map<int, double> w;
        for (const Lattice& l : faces[f])
            w[garmentCageIndex(l)] += 0.25;
        return w;
    };
    std::vector<std::pair<int, std::map<int, double>>> combos;
    for (const auto& [pos, kind] : roleKind) {
        std::map<int, double> w;
        if (kind == 2) {
            w = role[pos];
        } else if (kind == 1) {
            // The edge's two cage points are recovered from the weights its claim stored.
            int p = -1, q = -1;
            for (const auto& [c, v] : role[pos])
                (p < 0 ? p : q) = c;
            // Catmull-Clark edge point: a quarter of each endpoint plus a quarter of each adjacent
            // face point. This makes the average of the four when the edge has two faces.
            w = {{p, 0.25}, {q, 0.25}};
            for (int f : edgeFaces[{std::min(p, q), std::max(p, q)}])
                for (const auto& [c, v] : facePoint(f))
                    w[c] += 0.25 * v;
        } else {
            // Vertex point (F + 2R + (n - 3)P) / n, with n the number of faces at P. F/n spreads
            // each face point's weights over n². 2R/n gives P and each neighbour 1/n² per edge.
            // For example, with n = 4, P ends at 1/4 + 4/16 = 1/2.
            const int p = role[pos].begin()->first;
            // Held as a double so the divisions below are not integer divisions.
            const double n = pointFaces[p].size();
            w[p] += (n - 3) / n;
            for (int f : pointFaces[p])
                for (const auto& [c, v] : facePoint(f))
                    w[c] += v / (n * n);
            for (int q : neighbours[p]) {
                w[p] += 1 / (n * n);
                w[q] += 1 / (n * n);
            }
        }
        combos.push_back({pos, w});
    }
    double worstFit = 0;
    std::vector<Vec3> cage(80);
    // Each axis is solved separately as a least-squares fit over the 80 cage coordinates, using
    // the normal equations AᵀA x = Aᵀb.
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<std::vector<double>> ata(80, std::vector<double>(80, 0));
        std::vector<double> atb(80, 0);
        for (const auto& [pos, w] : combos) {
            const Vec3 p = a.mesh.pos[pos];
            const double v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            for (const auto& [i, wi] : w) {
                atb[i] += wi * v;
                for (const auto& [j, wj] : w)
                    ata[i][j] += wi * wj;
            }
        }
        // After a successful solve, atb is read as the solved cage coordinates.
        if (!solveLinear(ata, atb)) {
            rep.failures.push_back(kName + ": the positions do not fix a cage");
            // Returning here also skips cageFacts and ringFacts, which need the solved cage.
            return;
        }
        for (const auto& [pos, w] : combos) {
            const Vec3 p = a.mesh.pos[pos];
            double fit = 0;
            for (const auto& [i, wi] : w)
                fit += wi * atb[i];
            // The residual is the rebuilt position minus the stored one. worstFit keeps the
            // largest over all positions and axes.
            worstFit = std::max(worstFit, std::fabs(fit - (axis == 0 ? p.x : axis == 1 ? p.y : p.z)));
        }
        for (int i = 0; i < 80; ++i)
            (axis == 0 ? cage[i].x : axis == 1 ? cage[i].y : cage[i].z) = atb[i];
    }
    rep.expect(worstFit <= 0.0001 + kWideSlack,
               kName + " positions off one Catmull-Clark step of a cage by up to " + std::to_string(worstFit));

    // Texture coordinates: the spherical projection and the seam rule, within 0.0001.
    const double th = rad(2.6731);
    int offProjection = 0, shifted = 0;
    for (std::size_t t = 0; t < a.rows.size() / 3; ++t) {
        double u[3], v[3];
        for (int c = 0; c < 3; ++c) {
            const Vec3 p = a.p(3 * t + c);
            // Offset from the projection centre, with z scaled by the same 1.55424 as the normal
            // stretch below.
            const Vec3 d{p.x - 11.9742, p.y + 49.7812, 1.55424 * (p.z + 3.1598)};
            // Turns the offset by th in the x-y plane. u is then the angle around, in turns,
            // wrapped into [0, 1). v maps the latitude asin(b / |d|) onto [0, 1].
            const double aa = d.x * std::cos(th) + d.y * std::sin(th), b = -d.x * std::sin(th) + d.y * std::cos(th);
            u[c] = std::atan2(-d.z, aa) / (2 * M_PI);
            if (u[c] < 0)
                u[c] += 1;
            v[c] = 0.5 + std::asin(b / length(d)) / M_PI;
        }
        // Seam rule: a triangle whose u values spread more than half a turn crosses the seam, and
        // its corners above 0.5 move down by 1. For example, 0.8935 becomes -0.1065, as in telling
        // rows 338 and 350.
        const bool across = *std::max_element(u, u + 3) - *std::min_element(u, u + 3) > 0.5;
        shifted += across;
        for (int c = 0; c < 3; ++c) {
            const double want = across && u[c] > 0.5 ? u[c] - 1 : u[c];
            offProjection += std::fabs(a.t(3 * t + c).u - want) > 0.0001 + kFloatSlack ||
                             std::fabs(a.t(3 * t + c).v - v[c]) > 0.0001 + kFloatSlack;
        }
    }
    rep.equal(offProjection, 0, kName + " texture coordinates off the projection and seam rule");
    rep.equal(shifted, 32, kName + " triangles across the seam");
    // Distinct (u, v) pairs per position, stored as floats so equal stored values collapse.
    std::map<int, std::set<std::pair<float, float>>> texAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]].insert({a.rows[i].t[0], a.rows[i].t[1]});
    int seam = 0, badSeam = 0;
    for (const auto& [p, set] : texAt) {
        if (set.size() < 2)
            continue;
        ++seam;
        // A seam position must hold exactly two pairs with the same v. The set is ordered by u
        // first, so the last pair's u minus the first's must be 1 within kFloatSlack.
        badSeam += set.size() != 2 || set.begin()->second != set.rbegin()->second ||
                   std::fabs(set.rbegin()->first - set.begin()->first - 1) > kFloatSlack;
    }
    rep.equal(seam, 16, kName + " positions with two texture coordinates");
    rep.equal(badSeam, 0, kName + " seam positions whose two texture coordinates are not one apart in u alone");

    // The six extreme positions.
    const Vec3 extremes[6] = {{20.3205, -99.9558, 21.0526}, {-26.0625, -40.9409, 9.4539}, {-70.9156, -64.9881, -3.0851},
                              {37.5829, -66.1144, -3.905},  {8.6362, -96.3347, 27.401},   {5.2728, -49.5486, -33.72}};
    for (const Vec3& x : extremes) {
        bool found = false;
        for (const Vec3& p : a.mesh.pos)
            found |= length(p - x) <= kWideSlack;
        rep.expect(found, kName + " no position at a stated extreme");
    }
    // Triangle areas and edges over the stated ranges; the surface's area.
    Span areas, lengths;
    for (const Tri& t : a.mesh.tri) {
        areas.add(triangleArea(a.mesh, t));
        for (int c = 0; c < 3; ++c)
            lengths.add(length(a.mesh.pos[t[c]] - a.mesh.pos[t[(c + 1) % 3]]));
    }
    rep.near(areas.lo, 1.3955, 0.0001, kName + " smallest triangle area");
    rep.near(areas.hi, 121.84, 0.01, kName + " largest triangle area");
    rep.near(lengths.lo, 0.3697, 0.0001, kName + " shortest edge");
    rep.near(lengths.hi, 26.98, 0.01, kName + " longest edge");
    rep.near(surfaceArea(a.mesh), 10039.8, 0.05, kName + " surface area");

    // Normals: the rule's, component by component, within 0.0001; the first vertex's before
    // rounding; how the drawn surface faces there; and what other rules would give instead.
    const Mat3 stretch = scaleMat(1, 1, 1.55424), stored = permuteMat(2, 1, 0, -1, 1, -1);
    // Indexed by row, like a.n(r) in the loop below.
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, stretch, nullptr, stored);
    double worstComponent = 0;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const Vec3 d = a.n(r) - rule[r];
        worstComponent = std::max({worstComponent, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(worstComponent <= 0.0001 + kFloatSlack,
               kName + " normal components off the rule by up to " + std::to_string(worstComponent));
    rep.near(rule[0].x, -0.819324, 0.000001, kName + " first vertex's normal before rounding, x");
    rep.near(rule[0].y, -0.540539, 0.000001, kName + " first vertex's normal before rounding, y");
    rep.near(rule[0].z, 0.191116, 0.000001, kName + " first vertex's normal before rounding, z");
    {
        const Vec3 p = a.p(0);
        const Vec3 d{p.x - 11.9742, p.y + 49.7812, 1.55424 * (p.z + 3.1598)};
        const double aa = d.x * std::cos(th) + d.y * std::sin(th), b = -d.x * std::sin(th) + d.y * std::cos(th);
        double u = std::atan2(-d.z, aa) / (2 * M_PI);
        u += u < 0 ? 1 : 0;
        rep.near(u, 0.508942, 0.000001, kName + " first vertex's u before rounding");
        rep.near(0.5 + std::asin(b / length(d)) / M_PI, 0.446627, 0.000001,
                 kName + " first vertex's v before rounding");
    }
    // The same normals with no stretch and no mapping, taken at the first entry.
    const Vec3 facing = angleWeightedNormals(a.mesh)[0];
    rep.near(facing.x, 0.39, 0.01, kName + " drawn surface at the first vertex facing, x");
    rep.near(facing.y, -0.14, 0.01, kName + " drawn surface at the first vertex facing, y");
    rep.near(facing.z, -0.91, 0.01, kName + " drawn surface at the first vertex facing, z");
    // Weighted by area or not at all (in the stretched space), or angle-weighted without the
    // stretch: each turns some normals 14 to 26 degrees from the stored ones.
    std::vector<Vec3> byArea(a.mesh.pos.size()), byCount(a.mesh.pos.size());
    for (const Tri& t : a.mesh.tri) {
        // This cross product's length is twice the triangle's stretched area. Summing it weights
        // by area, while summing its normalised form gives every triangle equal weight. Both sums
        // are per position.
        const Vec3 c = cross(stretch(a.mesh.pos[t[1]]) - stretch(a.mesh.pos[t[0]]),
                             stretch(a.mesh.pos[t[2]]) - stretch(a.mesh.pos[t[0]]));
        for (int i : t) {
            byArea[i] = byArea[i] + c;
            byCount[i] = byCount[i] + normalized(c);
        }
    }
    const std::vector<Vec3> unstretched = angleWeightedNormals(a.mesh, Mat3{}, nullptr, stored);
    Span turned;
    // Tries three alternatives in turn: area-weighted, unweighted, and angle-weighted without the
    // stretch. The largest angle each gives against the stored normals goes into turned.
    for (int alt = 0; alt < 3; ++alt) {
        double worst = 0;
        for (std::size_t r = 0; r < a.rows.size(); ++r) {
            const int p = a.cornerPos[r];
            const Vec3 n = alt == 0   ? stored(normalized(byArea[p]))
                           : alt == 1 ? stored(normalized(byCount[p]))
                                      : unstretched[r];
            worst = std::max(worst, angleDeg(n, a.n(r)));
        }
        turned.add(worst);
    }
    spreadIs(rep, turned, 14, 26, 1, kName + " normals' largest turn under other rules (degrees)");

    // Runs last, on the cage solved above.
    cageFacts(cage, rep);
    ringFacts(a, rep);
}

} // namespace

// Builds the table entry for DrawMeshFigureGarment: counts, bounds, volume, telling rows, the
// normal rule, and garmentFacts for the checks that need more than these.
ModelExpect expectFigureGarment()
{
    ModelExpect e;
    e.function = kName;
    // 78 cage faces × 8 triangles × 3 corners.
    e.rows = 1872;
    e.positions = 314;
    e.normals = 314;
    // 314 positions plus one extra coordinate at each of the 16 seam positions.
    e.texcoords = 330;
    e.vertices = 330;
    e.x = {-70.9156, 37.5829};
    e.y = {-99.9558, -40.9409};
    e.z = {-33.72, 27.401};
    // The lower u bound is negative because of the seam shift.
    e.s = {-0.1065, 0.9013};
    e.t = {0.1817, 0.5814};
    e.boundTol = kWideSlack;
    e.volume = 25935.1;
    e.volumeTol = 0.05;
    // Each entry gives a row, then its normal, texture coordinate and position. Rows 338 and 350
    // share a position and normal, and their u values are one apart: a seam pair.
    e.telling = {
        {0, {-0.8193, -0.5405, 0.1911}, {0.5089, 0.4466}, {-56.8975, -64.7916, -0.6448}},
        {1, {-0.7907, -0.3775, 0.4819}, {0.5124, 0.4224}, {-57.9781, -70.7513, 0.403}},
        {2, {-0.8544, -0.0973, 0.5105}, {0.5034, 0.4413}, {-64.9126, -67.8797, -2.0857}},
        {338, {0.3899, -0.875, -0.287}, {0.8935, 0.2784}, {34.339, -71.4839, 7.6916}},
        {350, {0.3899, -0.875, -0.287}, {-0.1065, 0.2784}, {34.339, -71.4839, 7.6916}},
        {1871, {-0.0669, 0.8825, 0.4655}, {0.4674, 0.5178}, {-33.6381, -49.3013, -9.2523}},
    };
    // Every value as stated, to its four decimals.
    e.tellPosTol = kWideSlack;
    e.tellTexTol = 0.0001 + kFloatSlack;
    e.tellNormalTol = 0.0001 + kFloatSlack;
    // The same stretch and stored mapping that garmentFacts uses for its normal check.
    e.normalRule = {scaleMat(1, 1, 1.55424), permuteMat(2, 1, 0, -1, 1, -1), 0.02, 0.01};
    e.facts = garmentFacts;
    // Figures the cage solved from the section table does not reach together with the
    // others: the turns under other normal rules.
    e.gaps = {"normals' largest turn under other rules"};
    return e;
}

} // namespace mg
