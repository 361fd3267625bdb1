// modelgen --meshes <data dir> <output dir>: writes wave_sphere_mesh.cpp and
// morph_mesh.cpp, the tables and drawing functions of the two vertex-array meshes.
#pragma once

#include <string>

namespace mg {

// 0 when both sources were written; 1 (after naming every broken fact) otherwise.
int writeArrayMeshes(const std::string& dataDir, const std::string& outDir);

} // namespace mg
