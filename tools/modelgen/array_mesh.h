// A vertex-array mesh (the wave sphere, the morph object) as its constant tables hold it:
// what its builder makes, its checker reads and its source writer writes.
#pragma once

#include <vector>

namespace mg {

// Every double is a four-decimal number stored as the nearest float, widened (storedValue).
struct ArrayMesh {
    std::vector<unsigned> indices;
    std::vector<double> positions; // x, y, z per vertex: the wave sphere's base, the morph's shape A
    std::vector<double> shapeB;    // the morph's shape B (empty for the wave sphere)
    std::vector<double> normals;   // x, y, z per vertex
    std::vector<double> texcoords; // u, v per vertex
};

} // namespace mg
