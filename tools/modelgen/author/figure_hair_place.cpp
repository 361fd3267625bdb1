// The hair's placing stage, after the normals' polish. A placed position's height and depth
// are its cage's division plus its texture offset, so the stage moves the cage: the change of
// the left half's (y, z) that brings the placed positions to their places and keeps the area,
// the volume and its centre's height and depth to first order, with the least move of the
// positions. Held: the pinned and tied positions, those at the stated bounds of height and
// depth, and the telling rows' positions with their neighbours (their normals stay as
// polished). Every position moves with its division, so the texture coordinates still project
// the positions; the solve's last step then meets the area, the volume and the centre across
// x, away from the telling rows.
//
// The same step gives the texture offset regions (`region` lines) their offsets: a region's
// positions take their offset in the solve, so they stand that far beyond their division, and
// the cage (only its points that divide into a region or a placed position) moves so that
// they come back as near where they stood as it can; its texture then carries the offset.
#include "figure_hair_place.h"

#include "builders/content_file.h"
#include "mesh.h"
#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

// The stated bounds of height and depth.
constexpr double kLowest = 5.8264, kHighest = 71.7244, kDeepest = -35.7035, kForemost = 14.8212;

} // namespace

namespace {

// The position a line names from its word i on (vertex p, edge p q, or face f by its number in
// the file's face order); i moves past it.
int namedPosition(const ContentFile& f, const ContentLine& l, const HairSurface& s,
                  const std::map<std::string, int>& byKey, std::size_t& i)
{
    f.need(l, i + 1);
    const std::string& kind = l.words[i];
    std::vector<int> corners;
    if (kind == "vertex" || kind == "face") {
        f.need(l, i + 2);
        corners.push_back(static_cast<int>(l.number(i + 1)));
        i += 2;
    } else if (kind == "edge") {
        f.need(l, i + 3);
        corners = {static_cast<int>(l.number(i + 1)), static_cast<int>(l.number(i + 2))};
        i += 3;
    } else
        f.fail(l, "expected vertex, edge or face");
    if (kind == "face") {
        if (corners[0] < 0 || static_cast<std::size_t>(corners[0]) >= s.faces.size() / 2)
            f.fail(l, "no such cage face");
        corners = s.faces[corners[0]];
    }
    std::sort(corners.begin(), corners.end());
    std::string key = kind;
    for (int c : corners)
        key += " " + std::to_string(c);
    const auto it = byKey.find(key);
    if (it == byKey.end())
        f.fail(l, "names no position of the surface (" + key + ")");
    return it->second;
}

std::map<std::string, int> positionsByKey(const HairSurface& s)
{
    std::map<std::string, int> byKey;
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        byKey[s.keys[i]] = static_cast<int>(i);
    return byKey;
}

} // namespace

std::vector<HairPlace> hairPlaces(const std::string& dataDir, const HairSurface& s)
{
    const ContentFile f(dataDir + "/figure_hair.txt");
    const std::map<std::string, int> byKey = positionsByKey(s);
    std::vector<HairPlace> places;
    for (const ContentLine* l : f.all("place")) {
        std::size_t at = 0;
        const int position = namedPosition(f, *l, s, byKey, at);
        f.need(*l, at + 2);
        for (const HairPlace& p : places)
            if (p.position == position)
                f.fail(*l, "places " + s.keys[position] + " twice");
        std::string line = "place";
        for (const std::string& w : l->words)
            line += " " + w;
        // "-" for a height or depth that stays.
        const double keep = std::nan("");
        places.push_back({position, {l->words[at] == "-" ? keep : l->number(at), l->words[at + 1] == "-" ? keep : l->number(at + 1)},
                          line});
    }
    return places;
}

std::vector<HairRegion> hairRegions(const std::string& dataDir, const HairSurface& s)
{
    const ContentFile f(dataDir + "/figure_hair.txt");
    const std::map<std::string, int> byKey = positionsByKey(s);
    std::vector<HairRegion> regions;
    std::set<int> seen;
    for (const ContentLine* l : f.all("region")) {
        f.need(*l, 4);
        HairRegion r{{l->number(0), l->number(1)}, {}};
        for (std::size_t i = 2; i < l->words.size();) {
            const int p = namedPosition(f, *l, s, byKey, i);
            if (!seen.insert(p).second)
                f.fail(*l, "names " + s.keys[p] + " twice, or in two regions");
            r.members.push_back(p);
            if (s.partner[p] != p) { // with its mirror partner
                seen.insert(s.partner[p]);
                r.members.push_back(s.partner[p]);
            }
        }
        regions.push_back(r);
    }
    return regions;
}

namespace {

// The solve's variables x with the cage moved so that the placed positions stand at their
// places, every other position moving as near its aim (a move of its (y, z)) as it can.
std::vector<double> placeCage(const HairSurface& s, const HairDraft& draft, const HairSolveAccess& solve,
                              const std::vector<HairPlace>& places, const std::vector<Vec2>& aim, std::vector<double> x)
{
    const int nL = s.nLeft, n = 2 * nL;
    const std::vector<Vec3> before = solve.positions(x);
    // One row per placed coordinate: its weights over the left half's (y, z).
    std::vector<std::vector<double>> rows;
    std::vector<double> want;
    std::vector<std::string> named; // what each row holds, for the refusal's message
    for (const HairPlace& p : places)
        for (int axis = 0; axis < 2; ++axis) {
            if (std::isnan(axis == 0 ? p.at.u : p.at.v))
                continue;
            std::vector<double> row(n, 0);
            for (const auto& [q, w] : s.weights[p.position])
                row[2 * s.leftOf[q] + axis] += w;
            const Vec3 now = before[p.position];
            want.push_back((axis == 0 ? p.at.u : p.at.v) - (axis == 0 ? now.y : now.z));
            rows.push_back(row);
            named.push_back(p.line + (axis == 0 ? " (y)" : " (z)"));
        }
    // The area, the volume and the height and depth of its centre kept to first order (the
    // solve's last step then meets them across x by a small change). Not with offset regions:
    // where a region meets the rest the offset leaves a step, and the cage meeting the
    // measures against it would reshape the surface far from the region; the last step meets
    // them across x instead.
    bool offsets = false;
    for (const Vec2& a : aim)
        offsets |= a.u != 0 || a.v != 0;
    if (!offsets) {
        // Named in the order measures gives them, for the refusal's message.
        const char* const measured[] = {"the area", "the volume", "the centre's height", "the centre's depth"};
        auto measures = [&](const std::vector<double>& v) {
            const Mesh mesh{solve.positions(v), s.tris};
            const Vec3 c = volumeCentroid(mesh);
            return std::vector<double>{surfaceArea(mesh), signedVolume(mesh), c.y, c.z};
        };
        const std::vector<double> base = measures(x);
        std::vector<std::vector<double>> grad(base.size(), std::vector<double>(n, 0));
        for (int k = 0; k < n; ++k) {
            std::vector<double> v = x;
            v[k] += 1e-4;
            const std::vector<double> moved = measures(v);
            for (std::size_t r = 0; r < base.size(); ++r)
                grad[r][k] = (moved[r] - base[r]) / 1e-4;
        }
        for (std::size_t r = 0; r < base.size(); ++r) {
            rows.push_back(grad[r]);
            named.push_back(measured[r]);
            want.push_back(0);
        }
    }
    // What may not move, as orthonormal rows.
    std::vector<std::vector<double>> basis;
    // The telling rows' positions and those beside them: their normals stay as polished.
    const std::set<int> besideTelling = besideTellingRows(s);
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        const Vec3 p = before[i];
        const bool telling = besideTelling.count(static_cast<int>(i)) > 0;
        // (Within 0.05 with offset regions: a region's cage moves reach a little beyond it.)
        const double near = offsets ? 0.05 : 0.001;
        const bool atBound = p.y < kLowest + near || p.y > kHighest - near || p.z < kDeepest + near || p.z > kForemost - near;
        if (!atBound && !telling && !draft.heldYZ[i])
            continue;
        // A held position of a region keeps where it stands: its division takes the offset.
        const bool aimed = aim[i].u != 0 || aim[i].v != 0;
        if (aimed && s.keys[i].compare(0, 6, "right ") == 0)
            continue;
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<double> row(n, 0);
            for (const auto& [q, w] : s.weights[i])
                row[2 * s.leftOf[q] + axis] += w;
            if (aimed) {
                rows.push_back(row);
                named.push_back("the region's held " + s.keys[i] + (axis == 0 ? " (y)" : " (z)"));
                want.push_back(axis == 0 ? aim[i].u : aim[i].v);
            } else
                addOrthonormal(basis, row, 1e-5);
        }
    }
    // With offset regions, only the cage points that divide into a region's or a placed
    // position move: the rest of the surface stays where it is.
    if (offsets) {
        std::set<int> moving;
        for (std::size_t i = 0; i < s.keys.size(); ++i)
            if (aim[i].u != 0 || aim[i].v != 0)
                for (const auto& [q, w] : s.weights[i])
                    moving.insert(s.leftOf[q]);
        for (const HairPlace& p : places)
            for (const auto& [q, w] : s.weights[p.position])
                moving.insert(s.leftOf[q]);
        for (int q = 0; q < nL; ++q)
            if (!moving.count(q))
                for (int axis = 0; axis < 2; ++axis) {
                    std::vector<double> row(n, 0);
                    row[2 * q + axis] = 1;
                    addOrthonormal(basis, row, 1e-5);
                }
    }
    // P: a change of the cage less what moves a held position.
    auto offHeld = [&](std::vector<double>& v) { removeAlong(basis, v); };
    // The least move of the positions from their aims: d = P y minimising |W P y - aim|^2
    // (plus a trace of |y|^2) with A P y = want.
    std::vector<std::vector<double>> P(n);
    for (int k = 0; k < n; ++k) {
        P[k].assign(n, 0);
        P[k][k] = 1;
        offHeld(P[k]); // column k of P (P is symmetric)
    }
    std::vector<std::vector<double>> WP; // each position's rows over y
    std::vector<double> aimed(n, 0);       // (W P)^T aim
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<double> row(n, 0);
            for (const auto& [q, w] : s.weights[i]) {
                const int k = 2 * s.leftOf[q] + axis;
                for (int j = 0; j < n; ++j)
                    row[j] += w * P[k][j];
            }
            const double a = axis == 0 ? aim[i].u : aim[i].v;
            if (a != 0)
                for (int j = 0; j < n; ++j)
                    aimed[j] += row[j] * a;
            WP.push_back(row);
        }
    std::vector<std::vector<double>> G(n, std::vector<double>(n, 0));
    for (const auto& r : WP)
        for (int j = 0; j < n; ++j)
            if (r[j] != 0)
                for (int k = 0; k < n; ++k)
                    G[j][k] += r[j] * r[k];
    for (int k = 0; k < n; ++k)
        G[k][k] += 1e-6;
    const std::size_t m = rows.size();
    std::vector<std::vector<double>> AP(m, std::vector<double>(n, 0)); // A P
    for (std::size_t r = 0; r < m; ++r)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                AP[r][j] += rows[r][k] * P[k][j];
    // G^-1 (A P)^T, one column per row of A.
    std::vector<std::vector<double>> GinvApt(m);
    for (std::size_t r = 0; r < m; ++r) {
        std::vector<std::vector<double>> g = G;
        GinvApt[r] = AP[r];
        if (!solveLinear(g, GinvApt[r]))
            throw std::runtime_error("figure hair: the placing stage's shape matrix is singular");
    }
    // y = G^-1 (W P)^T aim + G^-1 (A P)^T l, with l from A P y = want.
    std::vector<double> yv = aimed;
    {
        std::vector<std::vector<double>> g = G;
        if (!solveLinear(g, yv))
            throw std::runtime_error("figure hair: the placing stage's shape matrix is singular");
    }
    std::vector<std::vector<double>> a(m, std::vector<double>(m, 0));
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t c = 0; c < m; ++c)
            for (int k = 0; k < n; ++k)
                a[r][c] += AP[r][k] * GinvApt[c][k];
    std::vector<double> l = want;
    for (std::size_t r = 0; r < m; ++r)
        for (int k = 0; k < n; ++k)
            l[r] -= AP[r][k] * yv[k];
    if (!solveLinear(a, l)) {
        // Each row's share left free by the held ones (|A P| over |A|): a row near 0 lies in
        // the held span, and rows that share one free direction cannot all be met.
        std::string free;
        for (std::size_t r = 0; r < m; ++r) {
            double left = 0, all = 0;
            for (int k = 0; k < n; ++k) {
                left += AP[r][k] * AP[r][k];
                all += rows[r][k] * rows[r][k];
            }
            char share[32];
            std::snprintf(share, sizeof share, " %.3f", all > 0 ? std::sqrt(left / all) : 0.0);
            free += "\n  " + named[r] + ": free" + share;
        }
        throw std::runtime_error("figure hair: the placed positions cannot move apart from the held ones; rows free of the "
                                 "held positions (" + std::to_string(basis.size()) + " of " + std::to_string(n) +
                                 " cage values held):" + free);
    }
    std::vector<double> d(n, 0);
    for (std::size_t r = 0; r < m; ++r)
        for (int k = 0; k < n; ++k)
            yv[k] += l[r] * GinvApt[r][k];
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            d[j] += P[j][k] * yv[k];
    double largest = 0;
    for (int k = 0; k < n; ++k) {
        x[k] += d[k];
        largest = std::max(largest, std::fabs(d[k]));
    }
    std::fprintf(stderr, "modelgen_author: figure hair: placing %zu positions and the offset regions moves the cage up to %.3f\n",
                 places.size(), largest);
    return x;
}

} // namespace

std::pair<std::vector<Vec2>, std::vector<Vec3>> placeHairPositions(const HairSurface& s, const HairDraft& draft,
                                                                   const HairSolveAccess& solve,
                                                                   const std::vector<HairPlace>& places,
                                                                   const std::vector<HairRegion>& regions,
                                                                   const std::function<void(int, Vec2)>& offsetBy,
                                                                   std::vector<double> x,
                                                                   const std::pair<std::vector<Vec2>, std::vector<Vec3>>& polished,
                                                                   const HairBroken& broken)
{
    if (places.empty() && regions.empty())
        return polished;
    // The polished shape as the solve's variables.
    for (int q = 0; q < s.nLeft; ++q) {
        x[2 * q] = polished.first[q].u;
        x[2 * q + 1] = polished.first[q].v;
    }
    for (std::size_t i = 0; i < polished.second.size(); ++i)
        if (solve.xOf[i] >= 0 && s.keys[i].compare(0, 6, "right ") != 0)
            x[solve.xOf[i]] = polished.second[i].x;
    // The regions' offsets: their positions now stand their offset beyond the division; the
    // cage aims to bring them back where they stood (their texture takes the offset).
    std::vector<Vec2> aim(polished.second.size());
    std::vector<Vec3> offset(polished.second.size());
    for (const HairRegion& r : regions)
        for (int i : r.members) {
            offsetBy(i, r.offset);
            aim[i] = {-r.offset.u, -r.offset.v};
            offset[i] = {0, r.offset.u, r.offset.v};
        }
    auto undo = [&] {
        for (const HairRegion& r : regions)
            for (int i : r.members)
                offsetBy(i, {-r.offset.u, -r.offset.v});
    };
    // The cage placed, then the area, the volume and the centre's height and depth met again
    // across x, away from the telling rows (whose normals the polish has set).
    const std::vector<Vec3> before = solve.positions(x);
    std::set<int> frozen;
    for (const HairNormalTarget& t : hairNormalTargets(s))
        for (std::size_t i = 0; i < before.size(); ++i)
            if (solve.xOf[i] >= 0 && length(before[i] - before[t.position]) < 8)
                frozen.insert(solve.xOf[i]);
    const std::vector<double> placed = solve.exact(placeCage(s, draft, solve, places, aim, x), frozen);
    const std::vector<Vec3> after = solve.positions(placed);
    // The polished positions move as the solve's do (their last digits kept).
    std::vector<Vec3> pos = polished.second;
    for (std::size_t i = 0; i < pos.size(); ++i) {
        const Vec3 p = pos[i] + offset[i] + (after[i] - before[i]);
        pos[i] = {round4(p.x), round4(p.y), round4(p.z)};
    }
    for (const HairPlace& p : places)
        pos[p.position] = {pos[p.position].x, std::isnan(p.at.u) ? pos[p.position].y : round4(p.at.u),
                           std::isnan(p.at.v) ? pos[p.position].z : round4(p.at.v)};
    const std::vector<Vec2> cage = solve.cage(placed);
    const std::vector<std::string> lost = broken(cage, pos);
    if (lost.empty())
        return {cage, pos};
    std::fprintf(stderr, "modelgen_author: figure hair: placing the positions breaks %zu facts:\n", lost.size());
    for (const std::string& f : lost)
        std::fprintf(stderr, "modelgen_author: figure hair:   %s\n", f.c_str());
    for (const HairPlace& p : places)
        std::fprintf(stderr, "modelgen_author: figure hair: not placed: %s\n", p.line.c_str());
    if (!regions.empty())
        std::fprintf(stderr, "modelgen_author: figure hair: the offset regions left out\n");
    undo();
    return polished;
}

} // namespace mg
