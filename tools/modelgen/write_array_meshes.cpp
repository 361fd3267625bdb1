// modelgen --meshes: builds the two vertex-array meshes, holds each against its checker
// and writes its source only when every fact holds.
#include "write_array_meshes.h"

#include "emit.h"
#include "emit_arrays.h"
#include "array_meshes.h"

#include <cstdio>
#include <exception>
#include <functional>

namespace mg {

int writeArrayMeshes(const std::string& dataDir, const std::string& outDir)
{
    struct Entry {
        const char* name;
        const char* file;
        std::function<ArrayMesh()> build;
        std::vector<std::string> (*check)(const ArrayMesh&);
        std::string (*source)(const ArrayMesh&);
    };
    const Entry entries[] = {
        {"wave sphere", "wave_sphere_mesh.cpp", buildWaveSphere, checkWaveSphere, waveSphereSource},
        {"morph object", "morph_mesh.cpp", [&] { return buildMorph(dataDir); }, checkMorph, morphSource},
    };
    int failed = 0;
    for (const Entry& e : entries) {
        try {
            const ArrayMesh mesh = e.build();
            const std::string source = e.source(mesh);
            const std::vector<std::string> broken = e.check(mesh);
            for (const std::string& b : broken)
                std::fprintf(stderr, "modelgen: %s\n", b.c_str());
            if (!broken.empty()) {
                // Kept beside the outputs for inspection; never compiled.
                writeIfChanged(outDir + "/" + e.file + ".rejected", source);
                ++failed;
            } else if (!writeIfChanged(outDir + "/" + e.file, source)) {
                std::fprintf(stderr, "modelgen: cannot write %s/%s\n", outDir.c_str(), e.file);
                ++failed;
            }
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "modelgen: %s: %s\n", e.name, ex.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

} // namespace mg
