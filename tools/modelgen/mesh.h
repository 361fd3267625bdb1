// Small indexed-mesh toolkit shared by the model builders and the model checker.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

namespace mg {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalized(Vec3 a)
{
    const double l = length(a);
    return l > 0 ? a * (1.0 / l) : a;
}
// Angle between two directions, in degrees.
double angleDeg(Vec3 a, Vec3 b);

struct Vec2 {
    double u = 0, v = 0;
};

// Row-major 3x3 matrix: the linear maps of the normal rules (turns, stretches).
struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 operator()(Vec3 p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
};
Mat3 operator*(const Mat3& a, const Mat3& b);
Mat3 scaleMat(double sx, double sy, double sz);
Mat3 rotXDeg(double deg);
Mat3 rotAxisDeg(Vec3 axis, double deg);
Mat3 transpose(const Mat3& a);
Mat3 inverse(const Mat3& a);
double determinant(const Mat3& a);
// The linear map sending (x, y, z) to (sign0 * src[c0], sign1 * src[c1], sign2 * src[c2]).
Mat3 permuteMat(int c0, double s0, int c1, double s1, int c2, double s2);

using Tri = std::array<int, 3>;

// Positions and triangles over them; corners run in emission order.
struct Mesh {
    std::vector<Vec3> pos;
    std::vector<Tri> tri;
};

// A model ready to write: a mesh with a texture coordinate and a normal per corner
// (three per triangle, in triangle order).
struct Model {
    Mesh mesh;
    std::vector<Vec2> cornerTex;
    std::vector<Vec3> cornerNormal;
};

// One emitted vertex row.
struct Row {
    Vec3 n;
    Vec2 t;
    Vec3 p;
};
std::vector<Row> toRows(const Model& model);

// Welds a triangle soup (three positions per triangle) into a mesh: positions closer
// than eps in every coordinate become one (eps 0: exact equality). sourceToWelded maps
// each soup corner to its welded position.
Mesh weld(const std::vector<Vec3>& soup, double eps, std::vector<int>* sourceToWelded = nullptr);

// Undirected edges with their use counts in each direction.
struct Edge {
    int a, b;        // a < b
    int forward = 0; // uses running a -> b
    int backward = 0;
};
std::vector<Edge> edges(const Mesh& mesh);

// Boundary loops (chains of edges used by one triangle only), each as positions in
// walking order. Non-manifold boundaries end a chain where it cannot be continued.
std::vector<std::vector<int>> boundaryLoops(const Mesh& mesh);

// Solves the n by n system a x = b in place by elimination with partial pivoting (b becomes
// x); false, with a and b spoilt, when a pivot is below 1e-12 (the system is singular).
bool solveLinear(std::vector<std::vector<double>>& a, std::vector<double>& b);

// Connected components of triangles joined through shared positions.
int components(const Mesh& mesh);

// Signed enclosed volume, positive when the triangles run counter-clockwise seen from outside.
double signedVolume(const Mesh& mesh);
double surfaceArea(const Mesh& mesh);
Vec3 volumeCentroid(const Mesh& mesh);
double triangleArea(const Mesh& mesh, const Tri& t);

// Position index on a pole-and-rings lattice: pole 0, rings 1 to rings - 1 of `segments`
// positions each (segment taken modulo segments), then the other pole at ring `rings`.
inline int ringIndex(int r, int s, int rings, int segments)
{
    if (r == 0) return 0;
    if (r == rings) return 1 + (rings - 1) * segments;
    return 1 + (r - 1) * segments + s % segments;
}

// How often the closed surface winds around p: 1 inside a body whose triangles run
// counter-clockwise seen from outside, 0 outside.
double windingNumber(const Mesh& mesh, Vec3 p);
// Distance from p to the triangle (a, b, c).
double distanceToTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
// Whether triangle t is counter-clockwise seen from outside the body: just in front of it
// lies outside the closed surface, just behind it inside.
bool facesOut(const Mesh& mesh, const Tri& t);

// Per position, the sum of its triangles' cross products (area-weighted, not normalised).
std::vector<Vec3> areaWeightedNormalSums(const Mesh& mesh);

// Angle-weighted normals per corner. The positions are first carried through
// positionMap (the frame in which the normals are taken); each triangle's right-hand
// unit normal in that frame, weighted by its interior angle at the corner, is summed
// over the corners of one position that share a region (cornerRegion, three per
// triangle; null: one region, a smooth model); the sum is normalised and carried
// through outputMap (the frame in which the normals are written).
std::vector<Vec3> angleWeightedNormals(const Mesh& mesh, const Mat3& positionMap = Mat3{},
                                       const std::vector<int>* cornerRegion = nullptr,
                                       const Mat3& outputMap = Mat3{});

// Convex hull of points (not all in one plane): triangles over indices into pts, counter-
// clockwise seen from outside. Points inside or on a face are left out.
std::vector<Tri> convexHull(const std::vector<Vec3>& pts);
// How far p lies inside the hull (0 on it; negative outside), over the hull's face planes.
double depthInHull(const std::vector<Vec3>& pts, const std::vector<Tri>& hull, Vec3 p);

// One Catmull-Clark step over a closed polygon mesh: a vertex point per cage point, an
// edge point per cage edge and a face point per face; each n-gon becomes n quads
// (face point, edge point, vertex point, edge point order kept from the cage face).
struct PolyMesh {
    std::vector<Vec3> pos;
    std::vector<std::vector<int>> faces;
};
PolyMesh catmullClark(const PolyMesh& cage);
// The same step as weights over the cage points, for cages given by their faces alone: the
// face point of each face, the edge point of each edge (by its ends, lower first) and the
// vertex point of each cage point. Linear, so positions, texture coordinates and conditions
// on them all go through it alike.
struct CatmullClarkWeights {
    std::vector<std::map<int, double>> face;
    std::map<std::pair<int, int>, std::map<int, double>> edge;
    std::map<int, std::map<int, double>> vertex;
};
CatmullClarkWeights catmullClarkWeights(const std::vector<std::vector<int>>& faces);
// Splits every quad along its first diagonal (corners 0-2) and keeps triangles as they are.
Mesh triangulate(const PolyMesh& poly);

// Inserts a new position p on the edge a-b and splits the triangles using that edge in
// two each. Returns the index of the new position.
int splitEdge(Mesh& mesh, int a, int b, Vec3 p);
// Moves a to p, merges b into a and drops the triangles that become degenerate. The
// position b stays in the table, unused; compact() removes it.
void collapseEdge(Mesh& mesh, int a, int b, Vec3 p);
// The least change x (smallest sum of squares) with rows . x = values: the minimal-norm
// solution of an underdetermined linear system, each row as long as x. A condition that
// repeats a combination of earlier ones adds nothing: it is left out, so that one asking a
// little more (a bound held just inside a pinned value) cannot pull the others off.
std::vector<double> leastChange(const std::vector<std::vector<double>>& rows, const std::vector<double>& values);

// Drops unused positions and renumbers the triangles; returns old-to-new (-1: dropped).
std::vector<int> compact(Mesh& mesh);

} // namespace mg
