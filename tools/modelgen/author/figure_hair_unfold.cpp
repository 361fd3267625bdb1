// The hair's folds eased across x (see figure_hair_unfold.h).
#include "figure_hair_unfold.h"

#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace mg {

namespace {

Vec3 triangleNormal(const std::vector<Vec3>& pos, const Tri& t)
{
    return normalized(cross(pos[t[1]] - pos[t[0]], pos[t[2]] - pos[t[0]]));
}

// The folds of the edges of the triangles listed (each edge once, where both its triangles are
// among them).
HairFolds foldsOf(const std::vector<Vec3>& pos, const std::vector<Tri>& tris, const std::vector<int>& which)
{
    std::map<std::pair<int, int>, Vec3> first;
    HairFolds f;
    for (int ti : which) {
        const Tri& t = tris[ti];
        const Vec3 n = triangleNormal(pos, t);
        for (int k = 0; k < 3; ++k) {
            const std::pair<int, int> e{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])};
            const auto it = first.find(e);
            if (it == first.end()) {
                first.emplace(e, n);
                continue;
            }
            const double g = std::acos(std::clamp(dot(it->second, n), -1.0, 1.0)) * 180 / M_PI;
            if (g > 90) {
                f.count++;
                f.beyond += g - 90;
            }
        }
    }
    return f;
}

// How many triangles have an area, an interior angle or an edge outside the hair's ranges
// (areas 0.4817 to 36.14, angles 5.59 to 164.76 degrees, edges 0.6543 to 22.4413).
int outOfRange(const std::vector<Vec3>& pos, const std::vector<Tri>& tris)
{
    int n = 0;
    for (const Tri& t : tris) {
        const double area = length(cross(pos[t[1]] - pos[t[0]], pos[t[2]] - pos[t[0]])) / 2;
        bool out = area < 0.4817 || area > 36.14;
        for (int k = 0; k < 3 && !out; ++k) {
            const Vec3 u = pos[t[(k + 1) % 3]] - pos[t[k]], w = pos[t[(k + 2) % 3]] - pos[t[k]];
            const double g = std::acos(std::clamp(dot(normalized(u), normalized(w)), -1.0, 1.0)) * 180 / M_PI;
            out = g < 5.59 || g > 164.76 || length(u) < 0.6543 || length(u) > 22.4413;
        }
        n += out;
    }
    return n;
}

} // namespace

HairFolds hairFolds(const std::vector<Vec3>& pos, const std::vector<Tri>& tris)
{
    std::vector<int> all(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i)
        all[i] = static_cast<int>(i);
    return foldsOf(pos, tris, all);
}

std::vector<Vec3> unfoldHair(const HairSurface& s, const HairUnfoldAccess& a, std::vector<double> v,
                             std::vector<Vec3> pos, const std::vector<Vec2>& cage, const std::set<int>& frozen,
                             const std::function<int(const std::vector<Vec3>&)>& inside, const HairBroken& broken)
{
    const int np = static_cast<int>(pos.size());
    // The triangles near each position: those at it and at its neighbours, and its partner's.
    std::vector<std::set<int>> at(np);
    for (std::size_t t = 0; t < s.tris.size(); ++t)
        for (int k = 0; k < 3; ++k)
            at[s.tris[t][k]].insert(static_cast<int>(t));
    auto near = [&](int i) {
        std::set<int> ts;
        for (int p : {i, s.partner[i]})
            for (int t : at[p])
                for (int k = 0; k < 3; ++k)
                    ts.insert(at[s.tris[t][k]].begin(), at[s.tris[t][k]].end());
        return std::vector<int>(ts.begin(), ts.end());
    };
    auto rounded = [](std::vector<Vec3> p) {
        for (Vec3& q : p)
            q = {round4(q.x), round4(q.y), round4(q.z)};
        return p;
    };
    HairFolds now = hairFolds(pos, s.tris);
    if (!broken(cage, pos).empty())
        return pos;
    int in = inside(pos);
    int outside = outOfRange(pos, s.tris);
    const HairFolds before = now;
    // Passes over the free positions, each trying a few steps across x; a step is kept
    // when the folds near it and then over the whole surface lessen, no more triangles than before
    // leave the ranges of area, angle and edge, and nothing held is lost.
    for (int pass = 0; pass < 8; ++pass) {
        int kept = 0;
        // The free positions by the folds around them, the sharpest first.
        std::vector<std::pair<double, int>> order;
        for (int i = 0; i < np; ++i)
            if (a.xVar[i] >= 0 && !frozen.count(a.xVar[i]))
                order.push_back({-foldsOf(pos, s.tris, near(i)).beyond, i});
        std::stable_sort(order.begin(), order.end());
        for (const auto& o : order) {
            const int i = o.second;
            const int k = a.xVar[i];
            const std::vector<int> around = near(i);
            const HairFolds here = foldsOf(pos, s.tris, around);
            if (here.count == 0)
                continue;
            // The steps that ease the folds near it, the best first.
            std::vector<std::pair<HairFolds, double>> steps;
            for (double step : {-2.0, -1.0, -0.5, -0.2, 0.2, 0.5, 1.0, 2.0}) {
                std::vector<double> nv = v;
                nv[k] += step;
                const HairFolds f = foldsOf(a.positions(nv), s.tris, around);
                if (f < here)
                    steps.push_back({f, step});
            }
            std::stable_sort(steps.begin(), steps.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            for (const auto& tried : steps) {
                const double step = tried.second;
                std::vector<double> nv = v;
                nv[k] += step;
                std::set<int> hold = frozen;
                hold.insert(k);
                nv = a.exact(nv, hold);
                const std::vector<Vec3> p = rounded(a.positions(nv));
                const HairFolds f = hairFolds(p, s.tris);
                if (!(f < now))
                    continue;
                const int r = outOfRange(p, s.tris);
                if (r > outside)
                    continue;
                const int n = inside(p);
                if (n > in || !broken(cage, p).empty())
                    continue;
                v = nv;
                pos = p;
                now = f;
                in = n;
                outside = r;
                kept++;
                break;
            }
        }
        std::fprintf(stderr, "modelgen_author: figure hair: folds pass %d: %d steps kept, %d folds\n", pass, kept, now.count);
        if (!kept)
            break;
    }
    std::fprintf(stderr, "modelgen_author: figure hair: %d edges folded by more than 90 degrees (%d before easing)\n",
                 now.count, before.count);
    return pos;
}

} // namespace mg
