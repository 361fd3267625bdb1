// The stages of the machine piece's authoring (machine_piece.cpp runs them in order) and
// what they share: the shape data, the hull's stated figures and the normal rule.
#pragma once

#include "mesh.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace mg::piece {

constexpr int kSegments = 32;
constexpr int kRings = 16;

// The shape data of machine_piece.txt.
struct Params {
    Vec3 pole0, pole16;
    double fullness = 1;
    double flank = 1; // how much fuller the flanks (x) are than the faces (z)
    double pinRings = 1, pinSegs = 1;
    double notchRing = 0, notchSeg = 0, notchRings = 1, notchSegs = 1, notchDepth = 0;
    double dishDepth = 0, dishCentre = 0, dishSegs = 1;
    double extent[kRings][6] = {};
    std::map<std::pair<int, int>, Vec3> pins;
    // (ring, segment) -> axis and side (0: min, 1: max)
    std::vector<std::tuple<int, int, int, int>> extremes;
    // Stated normals: (ring, segment) -> normal as written.
    std::map<std::pair<int, int>, Vec3> normals;
    double volume = 0;
};

// The convex hull's stated figures: its volume, the notch and the dished end inside it, the
// normals and the poles' lean.
struct HullSpec {
    double volume = 0;
    int notch[4] = {}; // rings from, to; segments from, to
    int notchCount = 0;
    double notchLo = 0, notchHi = 0;
    int dish[4] = {};
    int dishCount = 0;
    double dishLo = 0, dishHi = 0;
    double pole0 = 0;
    int deepR = 0, deepS = 0;
    double deep = 0;
    int insideCount = 0;
    double insideLo = 0, insideHi = 0;
    int outwardCount = 0;   // written normals pointing out of the body
    double outwardGx = 0;   // the least |gx| of the surface normal where they do
    double poleLean = 0;    // degrees between each pole's outward surface normal and the pole line
    double largest = 0;     // the largest normal component
};
HullSpec readHullSpec(const std::string& path);

inline double& coord(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline double cget(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
// A position's normal by the rule, in the turned and stretched frame, from its own fan.
Vec3 ruleNormal(const Mesh& mesh, const std::vector<std::vector<int>>& fans, int v, const Mat3& frame);
// The positions that no stage moves: the pinned ones and those at a stated extreme.
std::set<int> fixedPositions(const Params& p);

// The stages after the rings are fitted, in the order they run.

// Moves the free y and z of the rings next to the poles until the rule gives the stated
// normals there, keeping every normal near the half-turned surface normal and every ring within
// its extents (the positions that reach an extent stay).
void matchNormals(const Params& p, Mesh& mesh, const std::string& path);

// Moves the free ring coordinates until the hull of the positions has the stated volume
// and holds its positions at their stated depths (HullStage).
void shapeHull(const Params& p, const HullSpec& h, Mesh& mesh, const std::string& path);

// The rings next to the poles lean each pole's outward surface normal (the drawn surface's,
// angle-weighted) toward the stated angle from the pole line, and bring the largest normal
// component up to the stated one, by small moves of the y and z of the positions of ring 1
// inside the convex hull and of ring 15 (which lies mostly on it): the hull keeps its positions
// and volume, every position inside it its depth. Every normal by the rule around them and every
// surface normal stays near where it was and on its side of the surface; the stated normals
// stay as stated. Where a pole cannot lean far enough, it stays as near as it came (the
// checker names it).
void leanPoles(const Params& p, const HullSpec& h, Mesh& mesh);

// A sliver that the hull stage left turned over is turned back by the least move of one
// of its ring corners in y or z, in steps of the fourth decimal, within the ring's extents;
// every triangle around the moved corner must face out afterwards, and the convex hull
// keep the same positions.
void unfold(const Params& p, Mesh& mesh);

// A position that the rounding left just inside the convex hull (within 0.001; the others
// meant to lie inside sit 0.008 or more deep) steps out onto it by the least move of its y
// or z in steps of the fourth decimal, within the ring's extents; no other position leaves
// or joins the hull, and every triangle around it still faces out.
void snapToHull(const Params& p, Mesh& mesh);

} // namespace mg::piece
