// modelgen --meshes <data dir> <output dir>: writes <stem>_mesh.cpp, the tables and drawing
// functions, for each vertex-array mesh of array_mesh_list.h.
#pragma once

#include <string>

namespace mg {

// 0 when every source was written; 1 (after naming every broken fact) otherwise.
int writeArrayMeshes(const std::string& dataDir, const std::string& outDir);

} // namespace mg
