// modelgen: writes one drawing function per model of model_list.h into the build tree.
//
//   modelgen <data dir> <output dir>
//   modelgen --meshes <data dir> <output dir>
//
// Each model is built, rounded to the values its source will send, held against its
// expectations, and written only when every expectation holds; otherwise the tool names
// the broken ones and exits with status 1, which fails the build. Authored data files are
// read as committed; modelgen_author remakes them.
#include "builders.h"
#include "check/figure_check.h"
#include "check/model_check.h"
#include "emit.h"
#include "write_array_meshes.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace {

struct Entry {
    const char* function;
    const char* file;
    mg::Model (*build)(const std::string& dataDir);
};

const Entry kModels[] = {
#define MO_MODEL(name, stem) {"DrawMesh" #name, #stem ".cpp", mg::build##name},
#include "model_list.h"
#undef MO_MODEL
};

// Builds, checks and writes one model, keeping the rows it sends; false when it cannot be
// written.
bool generate(const Entry& e, const std::string& dataDir, const std::string& outDir,
              std::map<std::string, std::vector<mg::FRow>>& sentBy)
{
    const mg::Model model = e.build(dataDir);
    std::vector<mg::FRow> sent;
    const std::string source = mg::modelSource(e.function, mg::toRows(model), &sent);
    sentBy[e.function] = sent;
    const mg::ModelExpect* expect = mg::findModel(e.function);
    if (!expect) {
        std::fprintf(stderr, "modelgen: %s has no expectations\n", e.function);
        return false;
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
        return false;
    }
    if (!mg::writeIfChanged(outDir + "/" + e.file, source)) {
        std::fprintf(stderr, "modelgen: cannot write %s/%s\n", outDir.c_str(), e.file);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--meshes")
        return mg::writeArrayMeshes(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelgen <data dir> <output dir>\n"
                             "       modelgen --meshes <data dir> <output dir>\n");
        return 2;
    }
    const std::string dataDir = argv[1], outDir = argv[2];
    int failed = 0;
    std::map<std::string, std::vector<mg::FRow>> sentBy;
    for (const Entry& e : kModels) {
        try {
            failed += !generate(e, dataDir, outDir, sentBy);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "modelgen: %s: %s\n", e.function, ex.what());
            ++failed;
        }
    }
    // The figure's models together.
    bool figure = true;
    for (const char* f : mg::kFigureModels)
        figure = figure && sentBy.count(f);
    if (figure) {
        std::vector<std::string> gaps;
        const std::vector<std::string> broken = mg::checkFigure(sentBy, &gaps);
        if (!gaps.empty())
            std::fprintf(stderr, "modelgen: the figure: %zu facts are known gaps (models_check_tests lists them)\n",
                         gaps.size());
        for (const std::string& b : broken) {
            std::fprintf(stderr, "modelgen: %s\n", b.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
