// Writes a vertex-array mesh as a source file: its constant tables as float literals in
// double arrays, its zeroed position table and its drawing functions.
#pragma once

#include "check/array_mesh_check.h"

#include <string>

namespace mg {

std::string waveSphereSource(const ArrayMesh& mesh);
std::string morphSource(const ArrayMesh& mesh);

} // namespace mg
