// modelgen: writes one drawing function per model into the build tree.
//
//   modelgen <data dir> <output dir>
//   modelgen --author-machine-piece <data dir>
//   modelgen --meshes <data dir> <output dir>
//
// Each model is built, rounded to the values its source will send, held against its
// expectations, and written only when every expectation holds; otherwise the tool names
// the broken ones and exits with status 1, which fails the build.
//
// The second form is an authoring step, not part of the build: it shapes the machine piece
// from its shape data and rewrites its positions file, which the build then reads.
#include "check/model_check.h"
#include "emit.h"
#include "models/models.h"
#include "write_array_meshes.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Entry {
    const char* function;
    const char* file;
    std::function<mg::Model(const std::string&)> build;
};

int authorMachinePiece(const std::string& dataDir)
{
    const std::string path = dataDir + "/machine_piece_positions.txt";
    try {
        if (!mg::writeIfChanged(path, mg::authorMachinePiece(dataDir))) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::vector<mg::FRow> sent;
        mg::modelSource("DrawMeshMachinePiece", mg::toRows(mg::buildMachinePiece(dataDir)), &sent);
        std::vector<std::string> gaps;
        const std::vector<std::string> broken = mg::checkModel(*mg::findModel("DrawMeshMachinePiece"), sent, &gaps);
        for (const std::string& g : gaps)
            std::fprintf(stderr, "modelgen: known gap: %s\n", g.c_str());
        for (const std::string& b : broken)
            std::fprintf(stderr, "modelgen: %s\n", b.c_str());
        std::printf("modelgen: wrote %s; %zu expectations broken\n", path.c_str(), broken.size());
        return broken.empty() ? 0 : 1;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "modelgen: DrawMeshMachinePiece: %s\n", ex.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--author-machine-piece")
        return authorMachinePiece(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--meshes")
        return mg::writeArrayMeshes(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelgen <data dir> <output dir>\n"
                             "       modelgen --author-machine-piece <data dir>\n"
                             "       modelgen --meshes <data dir> <output dir>\n");
        return 2;
    }
    const std::string dataDir = argv[1], outDir = argv[2];
    const std::vector<Entry> entries = {
        {"DrawMeshSkySphere", "sky_sphere.cpp", [](const std::string&) { return mg::buildSkySphere(); }},
        {"DrawMeshTunnel", "tunnel.cpp", [](const std::string&) { return mg::buildTunnel(); }},
        {"DrawMeshChromeCore", "chrome_core.cpp", [](const std::string&) { return mg::buildChromeCore(); }},
        {"DrawMeshMachinePiece", "machine_piece.cpp", mg::buildMachinePiece},
        {"DrawMeshNeuron", "neuron.cpp", mg::buildNeuron},
    };
    int failed = 0;
    for (const Entry& e : entries) {
        try {
            const mg::Model model = e.build(dataDir);
            std::vector<mg::FRow> sent;
            const std::string source = mg::modelSource(e.function, mg::toRows(model), &sent);
            const mg::ModelExpect* expect = mg::findModel(e.function);
            if (!expect) {
                std::fprintf(stderr, "modelgen: %s has no expectations\n", e.function);
                ++failed;
                continue;
            }
            std::vector<std::string> gaps;
            const std::vector<std::string> broken = mg::checkModel(*expect, sent, &gaps);
            if (!gaps.empty())
                std::fprintf(stderr, "modelgen: %s: %zu expectations of its table are known gaps (models_check_tests lists them)\n",
                             e.function, gaps.size());
            for (const std::string& b : broken)
                std::fprintf(stderr, "modelgen: %s\n", b.c_str());
            if (!broken.empty()) {
                // Kept beside the outputs for inspection; never compiled.
                mg::writeIfChanged(outDir + "/" + e.file + ".rejected", source);
                ++failed;
                continue;
            }
            if (!mg::writeIfChanged(outDir + "/" + e.file, source)) {
                std::fprintf(stderr, "modelgen: cannot write %s/%s\n", outDir.c_str(), e.file);
                ++failed;
            }
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "modelgen: %s: %s\n", e.function, ex.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
