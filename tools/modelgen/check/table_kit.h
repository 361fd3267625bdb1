// Helpers shared by the rows of the expectation table (check/table/<stem>.cpp).
#pragma once

#include "model_check.h"
#include "../stored.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace mg {

constexpr double kFloatSlack = 1e-6; // a four-decimal float against its decimal, |v| < 10
constexpr double kWideSlack = 2e-5;  // the same for |v| < 300

inline double rad(double deg) { return deg * M_PI / 180.0; }
// The smallest and largest of the values added.
struct Span {
    double lo = 1e300, hi = -1e300;
    void add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};
// "P(3, 4)" and the like.
std::string at(const char* what, int a, int b);

// Counter-clockwise seen from `eye`: the right-hand normal points toward the eye.
bool facesEye(const Analysis& a, std::size_t tri, Vec3 eye);
// Pairs of triangles without a common corner where an edge of one passes through the other.
int selfIntersections(const Mesh& m);

// The sphere grid of 16 rings of 32 segments shared by the chrome core and the machine piece.
struct GridCorner {
    int r, s;      // ring and segment (segment 32 is segment 0)
    double column; // texture column: segment, 32 at the seam, s + 1/2 at a pole
};
// Emission order of the sphere grid. The machine piece has the first two corners of every
// triangle of the chrome core swapped, and its first pole on the other side.
std::vector<GridCorner> gridCorners(bool machine);
// Position of grid point (r, s) as first sent, with its row; poles are (0, 0) and (16, 0).
std::map<std::pair<int, int>, std::size_t> gridRows(const Analysis& a, const std::vector<GridCorner>& corners);
// Grid structure: every corner's position is its grid point's; neighbour counts.
void gridStructure(const Analysis& a, const std::vector<GridCorner>& corners,
                   const std::map<std::pair<int, int>, std::size_t>& rowOf, const std::string& name, Report& rep);
// A model on the sphere grid as its rows give it: the corners in emission order, the row of
// each grid point, and the position and normal sent at each grid point.
struct GridView {
    const Analysis& a;
    std::vector<GridCorner> corners;
    std::map<std::pair<int, int>, std::size_t> rowOf;
    GridView(const Analysis& analysis, bool machine);
    // Whether the stream follows the grid, with its structure checked; a failure says when not.
    bool follows(const std::string& name, Report& rep) const;
    std::size_t row(int r, int s) const { return rowOf.at({r, (r == 0 || r == 16) ? 0 : s % 32}); }
    Vec3 P(int r, int s) const { return a.p(row(r, s)); }
    Vec3 N(int r, int s) const { return a.n(row(r, s)); }
};

} // namespace mg
