// Writes a vertex-array mesh as a source file: its constant tables as float literals in
// double arrays, its zeroed position table and its drawing functions.
#pragma once

#include "array_mesh.h"

#include <string>

namespace mg {

#define MO_ARRAY_MESH(name, stem) std::string source##name(const ArrayMesh& mesh);
#include "array_mesh_list.h"
#undef MO_ARRAY_MESH

} // namespace mg
