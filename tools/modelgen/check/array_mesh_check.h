// The checker of the two vertex-array meshes, the wave sphere and the morph object: their
// constant tables held against everything stated about them (counts, index order, the
// rule of every table, telling rows, bounds, windings, parts, the morph's caps and its
// second shape).
#pragma once

#include "../mesh.h"

#include <string>
#include <vector>

namespace mg {

// A vertex-array mesh as its constant tables hold it. Every double is a four-decimal
// number stored as the nearest float, widened.
struct ArrayMesh {
    std::vector<unsigned> indices;
    std::vector<double> positions; // x, y, z per vertex: the wave sphere's base, the morph's shape A
    std::vector<double> shapeB;    // the morph's shape B (empty for the wave sphere)
    std::vector<double> normals;   // x, y, z per vertex
    std::vector<double> texcoords; // u, v per vertex
};

// The float nearest to a decimal with four places, widened: what a stored value is.
double storedValue(double v);

// Failed facts, one readable line each, naming the fact; empty when the mesh holds.
std::vector<std::string> checkWaveSphere(const ArrayMesh& mesh);
std::vector<std::string> checkMorph(const ArrayMesh& mesh);

} // namespace mg
