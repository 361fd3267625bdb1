// Helpers shared by the rows of the expectation table.
#include "table_kit.h"

#include <algorithm>
#include <set>

namespace mg {

std::string at(const char* what, int a, int b)
{
    return std::string(what) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// The right-hand normal of rows 3·tri to 3·tri + 2 is dotted with the vector to the eye; a zero
// product, as for an eye in the triangle's plane or a degenerate triangle, counts as not facing.
bool facesEye(const Analysis& a, std::size_t tri, Vec3 eye)
{
    const Vec3 p0 = a.p(3 * tri), p1 = a.p(3 * tri + 1), p2 = a.p(3 * tri + 2);
    return dot(cross(p1 - p0, p2 - p0), eye - p0) > 0;
}

// Each ordered pair (i, j) is tested separately, so one pair can count twice when each has an edge
// through the other; triangles sharing a position index are skipped, but ones that only share a
// location are tested.
int selfIntersections(const Mesh& m)
{
    int hits = 0;
    for (std::size_t i = 0; i < m.tri.size(); ++i) {
        const Tri& e = m.tri[i];
        for (std::size_t j = 0; j < m.tri.size(); ++j) {
            if (i == j)
                continue;
            const Tri& t = m.tri[j];
            bool shared = false;
            for (int x : e)
                for (int y : t)
                    shared |= x == y;
            if (shared)
                continue;
            const Vec3 a = m.pos[t[0]], b = m.pos[t[1]], c = m.pos[t[2]];
            const Vec3 n = cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) {
                const Vec3 p = m.pos[e[k]], q = m.pos[e[(k + 1) % 3]];
                const double dp = dot(p - a, n), dq = dot(q - a, n);
                if ((dp > 0) == (dq > 0) || dp == dq)
                    continue;
                // The edge meets t's plane at the fraction dp / (dp - dq) from p: dp = 1 and dq =
                // -3 put x a quarter of the way to q.
                const Vec3 x = p + (q - p) * (dp / (dp - dq));
                if (dot(cross(b - a, x - a), n) >= 0 && dot(cross(c - b, x - b), n) >= 0 &&
                    dot(cross(a - c, x - c), n) >= 0) {
                    ++hits;
                    break;
                }
            }
        }
    }
    return hits;
}


// Gives 960 triangles (2880 corners): 32 around pole 0, two per segment in each of the 14 bands
// between rings 1 and 15, and 32 around pole 16; machine swaps each triangle's first two corners,
// reversing its winding.
std::vector<GridCorner> gridCorners(bool machine)
{
    std::vector<GridCorner> c;
    auto tri = [&](GridCorner a, GridCorner b, GridCorner d) {
        if (machine)
            std::swap(a, b);
        c.insert(c.end(), {a, b, d});
    };
    auto ring = [](int r, int s) { return GridCorner{r, s, double(s)}; };
    auto pole = [](int r, int s) { return GridCorner{r, s, s + 0.5}; };
    for (int s = 0; s < 32; ++s)
        tri(ring(1, s), pole(0, s), ring(1, s + 1));
    for (int r = 1; r <= 14; ++r)
        for (int s = 0; s < 32; ++s) {
            tri(ring(r + 1, s), ring(r, s), ring(r + 1, s + 1));
            tri(ring(r + 1, s + 1), ring(r, s), ring(r, s + 1));
        }
    for (int s = 0; s < 32; ++s)
        tri(ring(15, s + 1), pole(16, s), ring(15, s));
    return c;
}

std::map<std::pair<int, int>, std::size_t> gridRows(const Analysis& a, const std::vector<GridCorner>& corners)
{
    std::map<std::pair<int, int>, std::size_t> rows;
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r;
        // Segment 32 folds onto 0 and both poles onto segment 0, so there are 482 grid points, 2
        // poles plus 15 rings of 32; emplace keeps the first row that reaches each point.
        const int s = (r == 0 || r == 16) ? 0 : corners[i].s % 32;
        rows.emplace(std::make_pair(r, s), i);
    }
    return rows;
}

void gridStructure(const Analysis& a, const std::vector<GridCorner>& corners,
                   const std::map<std::pair<int, int>, std::size_t>& rowOf, const std::string& name, Report& rep)
{
    int wrong = 0;
    for (std::size_t i = 0; i < a.rows.size() && i < corners.size(); ++i) {
        const int r = corners[i].r;
        const int s = (r == 0 || r == 16) ? 0 : corners[i].s % 32;
        wrong += a.cornerPos[i] != a.cornerPos[rowOf.at({r, s})];
    }
    rep.equal(wrong, 0, name + " corners off their grid point");
    std::vector<std::set<int>> nb(a.mesh.pos.size());
    for (const Tri& t : a.mesh.tri)
        for (int c = 0; c < 3; ++c) {
            nb[t[c]].insert(t[(c + 1) % 3]);
            nb[t[c]].insert(t[(c + 2) % 3]);
        }
    int badFan = 0;
    for (auto& kv : rowOf) {
        const int r = kv.first.first;
        // Neighbour counts on the sphere grid: 32 at a pole, 5 on rings 1 and 15 (the pole, two on
        // the ring, two on the next ring), 6 elsewhere.
        const std::size_t want = (r == 0 || r == 16) ? 32 : (r == 1 || r == 15) ? 5 : 6;
        badFan += nb[a.cornerPos[kv.second]].size() != want;
    }
    rep.equal(badFan, 0, name + " grid points with the wrong number of neighbours");
}

// rowOf is built from corners, so corners must be declared before rowOf in GridView for this
// initializer order to work.
GridView::GridView(const Analysis& analysis, bool machine)
    : a(analysis), corners(gridCorners(machine)), rowOf(gridRows(analysis, corners))
{
}

bool GridView::follows(const std::string& name, Report& rep) const
{
    // Checked first because gridStructure's rowOf.at lookups need all 482 grid points present.
    if (rowOf.size() != 482 || a.rows.size() != corners.size()) {
        rep.failures.push_back(name + ": the stream does not follow the grid");
        return false;
    }
    gridStructure(a, corners, rowOf, name, rep);
    return true;
}

} // namespace mg
