// modelgen_author: runs an authoring step by hand and rewrites its data file.
//
//   modelgen_author <model> <data dir>
//
// The step works out the authored file from the model's source data (see author.h); the
// model is then built from the new file and held against its expectations, as the build
// will (a model of the winged figure also with the others), and the broken ones are named.
// Commit the file once they hold.
#include "author.h"
#include "emit.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: modelgen_author <model> <data dir>\n  models:");
    for (const mg::Authoring& a : mg::authorings())
        std::fprintf(stderr, " %s", a.model);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const std::string model = argv[1], dataDir = argv[2];
    const mg::Authoring* step = nullptr;
    for (const mg::Authoring& a : mg::authorings())
        if (model == a.model)
            step = &a;
    if (!step)
        return usage();
    const std::string path = dataDir + "/" + step->file;
    try {
        if (!mg::writeIfChanged(path, step->author(dataDir))) {
            std::fprintf(stderr, "modelgen_author: cannot write %s\n", path.c_str());
            return 1;
        }
        std::vector<std::string> gaps;
        const std::vector<std::string> broken = mg::authoredModelBroken(model, dataDir, &gaps);
        for (const std::string& g : gaps)
            std::fprintf(stderr, "modelgen_author: known gap: %s\n", g.c_str());
        for (const std::string& b : broken)
            std::fprintf(stderr, "modelgen_author: %s\n", b.c_str());
        std::printf("modelgen_author: wrote %s; %zu expectations broken\n", path.c_str(), broken.size());
        return broken.empty() ? 0 : 1;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "modelgen_author: %s: %s\n", model.c_str(), ex.what());
        return 1;
    }
}
