#pragma once
// The garment's cage: a 2 x 4 x 10 lattice of points (i, j, k) with the faces of
// a 1 x 3 x 9 box, in the order the model emits them. The builder subdivides it
// and the checker reads the emitted stream against it.
#include <array>
#include <vector>

namespace mg {

using GarmentCagePoint = std::array<int, 3>;  // (i, j, k)

// The 78 cage faces in emission order, each counter-clockwise seen from outside.
std::vector<std::array<GarmentCagePoint, 4>> garmentCageFaces();

// The point's number in the lattice.
inline int garmentCageIndex(const GarmentCagePoint& c) { return (c[2] * 4 + c[1]) * 2 + c[0]; }

}  // namespace mg
