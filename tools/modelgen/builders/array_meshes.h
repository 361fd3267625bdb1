// Builders of the two vertex-array meshes: their constant tables, values already stored
// as the source will hold them.
#pragma once

#include "../check/array_mesh_check.h"

#include <string>

namespace mg {

ArrayMesh buildWaveSphere();
// Reads morph.txt from dataDir; throws std::runtime_error naming the file and line of a
// missing or malformed entry.
ArrayMesh buildMorph(const std::string& dataDir);

} // namespace mg
