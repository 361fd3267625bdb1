/*
 * Lists the by-hand authoring steps and holds one model against its checks the way the build does.
 * authoredModelBroken finds the stem in the table that model_list.h fills, builds it from dataDir
 * and keeps the rows modelSource sends. It holds those rows against the model's own expectations
 * with checkModel. When the model is one of kFigureModels, it also builds the other figure models
 * and holds all of them together with checkFigure.
 */
#include "author.h"
#include "builders.h"
#include "check/figure_check.h"
#include "check/model_check.h"
#include "emit.h"
#include "figure_hair.h"

#include <map>
#include <stdexcept>

namespace mg {

const std::vector<Authoring>& authorings()
{
    // Built once, on the first call; the hair's file name comes from kHairShapeFile.
    static const std::vector<Authoring> list = {
        {"machine_piece", "machine_piece_positions.txt", authorMachinePiece},
        {"figure_eyes", "figure_eyes_shape.txt", authorFigureEyes},
        {"figure_garment", "figure_garment_cage.txt", authorFigureGarment},
        {"figure_hair", kHairShapeFile, authorFigureHair},
        {"figure_skin", "figure_skin_openings.txt", authorFigureSkin},
    };
    return list;
}

namespace {

struct Listed {
    const char* stem;
    const char* function;
    Model (*build)(const std::string&);
};

// One entry per MO_MODEL line, with the drawing function named "DrawMesh" followed by the name.
const Listed kModels[] = {
#define MO_MODEL(name, stem) {#stem, "DrawMesh" #name, build##name},
#include "model_list.h"
#undef MO_MODEL
};

std::vector<FRow> sentRows(const Listed& l, const std::string& dataDir)
{
    std::vector<FRow> sent;
    modelSource(l.function, toRows(l.build(dataDir)), &sent);
    return sent;
}

} // namespace

std::vector<std::string> authoredModelBroken(const std::string& model, const std::string& dataDir,
                                             std::vector<std::string>* gaps)
{
    const Listed* listed = nullptr;
    for (const Listed& l : kModels)
        if (model == l.stem)
            listed = &l;
    if (!listed)
        throw std::runtime_error("no model " + model);
    const std::vector<FRow> sent = sentRows(*listed, dataDir);
    std::vector<std::string> broken = checkModel(*findModel(listed->function), sent, gaps);
    bool inFigure = false;
    for (const char* f : kFigureModels)
        inFigure |= std::string(listed->function) == f;
    if (inFigure) {
        std::map<std::string, std::vector<FRow>> sentBy;
        for (const Listed& l : kModels)
            for (const char* f : kFigureModels)
                if (std::string(l.function) == f)
                    sentBy[f] = &l == listed ? sent : sentRows(l, dataDir);
        // Figure-wide failures follow the model's own, and known gaps from both checks gather in
        // the same *gaps.
        for (const std::string& b : checkFigure(sentBy, gaps))
            broken.push_back(b);
    }
    return broken;
}

} // namespace mg
