// Builders of the vertex-array meshes of array_mesh_list.h: their constant tables, values
// already stored as the source will hold them. Meshes with content read their data file
// from dataDir and throw std::runtime_error naming the file and line of a missing or
// malformed entry; rule meshes ignore it.
#pragma once

#include "../array_mesh.h"
#include "../mesh.h"
#include "../stored.h"

#include <string>

namespace mg {

#define MO_ARRAY_MESH(name, stem) ArrayMesh build##name(const std::string& dataDir);
#include "../array_mesh_list.h"
#undef MO_ARRAY_MESH

} // namespace mg
