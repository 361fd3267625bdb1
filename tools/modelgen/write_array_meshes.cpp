// modelgen --meshes: builds each vertex-array mesh of array_mesh_list.h, holds it against
// its expectations and writes its source only when every one holds.
#include "write_array_meshes.h"

#include "array_meshes.h"
#include "check/array_mesh_check.h"
#include "emit.h"
#include "emit_arrays.h"

#include <cstdio>
#include <exception>

namespace mg {

namespace {

struct Entry {
    const char* file;
    ArrayMesh (*build)(const std::string& dataDir);
    ArrayMeshExpect (*expect)();
    std::string (*source)(const ArrayMesh&);
};

const Entry kMeshes[] = {
#define MO_ARRAY_MESH(name, stem) {#stem "_mesh.cpp", build##name, expect##name, source##name},
#include "array_mesh_list.h"
#undef MO_ARRAY_MESH
};

// Builds, checks and writes one mesh; false when it cannot be written.
bool generate(const Entry& e, const std::string& dataDir, const std::string& outDir)
{
    const ArrayMesh mesh = e.build(dataDir);
    const std::string source = e.source(mesh);
    const std::vector<std::string> broken = checkArrayMesh(e.expect(), mesh);
    for (const std::string& b : broken)
        std::fprintf(stderr, "modelgen: %s\n", b.c_str());
    if (!broken.empty()) {
        // Kept beside the outputs for inspection; never compiled.
        writeIfChanged(outDir + "/" + e.file + ".rejected", source);
        return false;
    }
    if (!writeIfChanged(outDir + "/" + e.file, source)) {
        std::fprintf(stderr, "modelgen: cannot write %s/%s\n", outDir.c_str(), e.file);
        return false;
    }
    return true;
}

} // namespace

int writeArrayMeshes(const std::string& dataDir, const std::string& outDir)
{
    int failed = 0;
    for (const Entry& e : kMeshes) {
        try {
            failed += !generate(e, dataDir, outDir);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "modelgen: %s: %s\n", e.file, ex.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

} // namespace mg
