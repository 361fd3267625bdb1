// The wave sphere: a pole-and-rings sphere squashed along z, entirely from its rules.
// 19 rings of 40 vertices between the poles, 9 degrees apart in both angles.
#include "array_meshes.h"

namespace mg {

namespace {

// Ring r lies 9r degrees from the top pole, so ring 0 is the top pole and ring 20 reaches 180
// degrees; rings 1 to 19 each hold kSegments vertices.
constexpr int kRings = 20;    // ring 20 is the bottom pole
constexpr int kSegments = 40;
constexpr double kStepDeg = 9.0;
constexpr double kRadiusXY = 28.61285, kRadiusZ = 23.77479;
const Vec3 kCentre{-0.00507, 0, -0.56713};

int vertexAt(int r, int j) { return ringIndex(r, j, kRings, kSegments); }

} // namespace

ArrayMesh buildWaveSphere(const std::string&)
{
    // Two poles plus 19 rings of 40 give 2 + 19 * 40 = 762 vertices.
    const int vertices = 2 + (kRings - 1) * kSegments;
    Mesh unit; // the same grid on the unit sphere: the normals ignore the squashing
    unit.pos.resize(vertices);
    ArrayMesh out;
    out.positions.resize(3 * vertices);
    out.texcoords.resize(2 * vertices);
    for (int r = 0; r <= kRings; ++r)
        for (int j = 0; j < (r == 0 || r == kRings ? 1 : kSegments); ++j) {
            const int v = vertexAt(r, j);
            // theta is measured from the top pole and phi runs around it; at r = 10, theta is 90
            // degrees and the ring is the widest.
            const double theta = kStepDeg * r * M_PI / 180.0, phi = kStepDeg * j * M_PI / 180.0;
            const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
            unit.pos[v] = {-st * sp, ct, -st * cp};
            // y is the polar axis, so x and y take kRadiusXY and only z takes kRadiusZ.
            out.positions[3 * v] = storedValue(kCentre.x - kRadiusXY * st * sp);
            out.positions[3 * v + 1] = storedValue(kCentre.y + kRadiusXY * ct);
            out.positions[3 * v + 2] = storedValue(kCentre.z - kRadiusZ * st * cp);
            // Texture coordinates lay the rings out as circles around (1.5, 1.5), each ring 0.075
            // further out: the top pole maps to the centre, and the bottom pole (r = 20, phi 0)
            // maps to (0, 1.5).
            out.texcoords[2 * v] = storedValue(1.5 - 0.075 * r * cp);
            out.texcoords[2 * v + 1] = storedValue(1.5 - 0.075 * r * sp);
        }
    // Top cap: a fan from vertex 0 to ring 1.
    for (int j = 0; j < kSegments; ++j)
        unit.tri.push_back({0, vertexAt(1, j), vertexAt(1, j + 1)});
    // Each band between rings r and r + 1 splits every quad into two triangles wound the same way.
    for (int r = 1; r < kRings - 1; ++r)
        for (int j = 0; j < kSegments; ++j) {
            unit.tri.push_back({vertexAt(r, j), vertexAt(r + 1, j), vertexAt(r + 1, j + 1)});
            unit.tri.push_back({vertexAt(r, j), vertexAt(r + 1, j + 1), vertexAt(r, j + 1)});
        }
    // The ring corners are listed in the order opposite to the top fan's, so the edges along ring
    // 19 run against the last band's, as the top fan's edges run against the first band's.
    for (int j = 0; j < kSegments; ++j)
        unit.tri.push_back({vertices - 1, vertexAt(kRings - 1, j + 1), vertexAt(kRings - 1, j)});
    // The triangles are flattened into the index table in the same order, three indices each.
    for (const Tri& t : unit.tri)
        for (int c : t)
            out.indices.push_back(static_cast<unsigned>(c));
    // One normal per triangle corner, in triangle order: corner k belongs to triangle k / 3 at
    // position k % 3. A vertex met by several corners is written once for each, and the last write
    // stays.
    const std::vector<Vec3> corner = angleWeightedNormals(unit);
    out.normals.resize(3 * vertices);
    for (std::size_t k = 0; k < corner.size(); ++k) {
        const int v = unit.tri[k / 3][k % 3];
        out.normals[3 * v] = storedValue(corner[k].x);
        out.normals[3 * v + 1] = storedValue(corner[k].y);
        out.normals[3 * v + 2] = storedValue(corner[k].z);
    }
    return out;
}

} // namespace mg
