// modelgen_author: runs an authoring step by hand and rewrites its data file.
//
//   modelgen_author <model> <data dir>
//
// The step works out the authored file from the model's source data (see author.h); the
// model is then built from the new file and held against its expectations, as the build
// will, and the broken ones are named. Commit the file once they hold.
#include "author.h"
#include "builders.h"
#include "check/model_check.h"
#include "emit.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using Builder = mg::Model (*)(const std::string&);

struct Listed {
    const char* stem;
    const char* function;
    Builder build;
};

const Listed kModels[] = {
#define MO_MODEL(name, stem) {#stem, "DrawMesh" #name, mg::build##name},
#include "model_list.h"
#undef MO_MODEL
};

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
    const Listed* listed = nullptr;
    for (const Listed& l : kModels)
        if (model == l.stem)
            listed = &l;
    if (!step || !listed)
        return usage();
    const std::string path = dataDir + "/" + step->file;
    try {
        if (!mg::writeIfChanged(path, step->author(dataDir))) {
            std::fprintf(stderr, "modelgen_author: cannot write %s\n", path.c_str());
            return 1;
        }
        std::vector<mg::FRow> sent;
        mg::modelSource(listed->function, mg::toRows(listed->build(dataDir)), &sent);
        std::vector<std::string> gaps;
        const std::vector<std::string> broken = mg::checkModel(*mg::findModel(listed->function), sent, &gaps);
        for (const std::string& g : gaps)
            std::fprintf(stderr, "modelgen_author: known gap: %s\n", g.c_str());
        for (const std::string& b : broken)
            std::fprintf(stderr, "modelgen_author: %s\n", b.c_str());
        std::printf("modelgen_author: wrote %s; %zu expectations broken\n", path.c_str(), broken.size());
        return broken.empty() ? 0 : 1;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "modelgen_author: %s: %s\n", listed->function, ex.what());
        return 1;
    }
}
