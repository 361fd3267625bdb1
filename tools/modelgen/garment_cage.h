#pragma once
// The garment's cage: a 2 x 4 x 10 lattice of points (i, j, k) with the faces of
// a 1 x 3 x 9 box, in the order the model emits them. The builder subdivides it
// and the checker reads the emitted stream against it.
#include "mesh.h"

#include <array>
#include <vector>

namespace mg {

using GarmentCagePoint = std::array<int, 3>;  // (i, j, k)

// The 78 cage faces in emission order, each counter-clockwise seen from outside.
std::vector<std::array<GarmentCagePoint, 4>> garmentCageFaces();

// The point's number in the lattice.
inline int garmentCageIndex(const GarmentCagePoint& c) { return (c[2] * 4 + c[1]) * 2 + c[0]; }

// The grid point (I, J, K) of each emitted row (24 per cage face, in emission order): twice
// the lattice indices at a vertex point, their sums at an edge point, half the sum of the
// four corners' at a face point.
std::vector<std::array<int, 3>> garmentRowGrid();

// The figures of one section k, the ring of its 8 cage points (cage in lattice order).
struct GarmentSectionFigures {
    Vec3 centre;       // mean of the 8 points
    double height[4];  // per j: upper (i = 0) to lower (i = 1) point
    double width[2];   // per i: j = 0 to j = 3
    double gap[2];     // per i: j = 1 to j = 2
    Vec3 down[4];      // per j: unit direction from the upper to the lower point
};
GarmentSectionFigures garmentSection(const std::vector<Vec3>& cage, int k);

// How far an end section reaches out along the band (away from its neighbour section,
// measured between the means of the outer points j = 0, 3): its middle points (j = 1, 2)
// beyond its outer ones, per edge i, and its upper edge beyond its lower one.
struct GarmentEndReach {
    double middle[2];
    double upper;
};
GarmentEndReach garmentEndReach(const std::vector<Vec3>& cage, bool freeEnd);

}  // namespace mg
