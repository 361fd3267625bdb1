// The tunnel: a torus on a 32 by 24 grid of angles, wound and lit from inside the tube,
// textured by a planar projection.
#include "builders.h"

namespace mg {

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 24;
constexpr double kCx = -3.5124, kCz = -1.4020;
constexpr double kRing = 208.4646;
constexpr double kTube = 140.6289;
constexpr int kFirstColumn = 24;
constexpr double kRepeat = 292.42;
constexpr double kAlphaDeg = 49.5;

// Column-major with wrap-around: index = column × 24 + row, so (32, 25) folds to (0, 1) and gives
// 1, closing the torus both ways.
int gridIndex(int i, int j) { return (i % kColumns) * kRows + j % kRows; }

} // namespace

Model buildTunnel(const std::string&)
{
    Model model;
    Mesh& mesh = model.mesh;
    mesh.pos.resize(kColumns * kRows);
    std::vector<Vec2> gridTex(mesh.pos.size());
    const double alpha = kAlphaDeg * M_PI / 180.0;
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            // Steps of 11.25° over 32 columns and 15° over 24 rows each span a full 360°.
            const double phi = (11.25 * i) * M_PI / 180.0, theta = (15.0 * j) * M_PI / 180.0;
            // Distance from the vertical axis through (kCx, kCz); theta = 0 is the outer equator
            // at kRing + kTube.
            const double w = kRing + kTube * std::cos(theta);
            const Vec3 p{kCx + w * std::cos(phi), kTube * std::sin(theta), kCz + w * std::sin(phi)};
            mesh.pos[gridIndex(i, j)] = p;
            // u measures along an x–y direction tilted by alpha, v along z; one texture unit spans
            // kRepeat, with 0.5 at the ring centre.
            gridTex[gridIndex(i, j)] = {0.5 + ((p.x - kCx) * std::cos(alpha) + p.y * std::sin(alpha)) / kRepeat,
                                        0.5 - (p.z - kCz) / kRepeat};
        }
    for (int m = 0; m < kColumns; ++m) {
        // Triangles start at column 24 and run through 31, then 0 to 23; i1 wraps 31 to 0.
        const int i = (kFirstColumn + m) % kColumns, i1 = (i + 1) % kColumns;
        for (int j = 0; j < kRows; ++j) {
            const int j1 = (j + 1) % kRows;
            mesh.tri.push_back({gridIndex(i1, j1), gridIndex(i, j), gridIndex(i1, j)});
            mesh.tri.push_back({gridIndex(i, j1), gridIndex(i, j), gridIndex(i1, j1)});
        }
    }
    // Three corner coordinates per triangle, in triangle order, each copied from its point.
    for (const Tri& t : mesh.tri)
        for (int c : t)
            model.cornerTex.push_back(gridTex[c]);
    model.cornerNormal = angleWeightedNormals(mesh);
    return model;
}

} // namespace mg
