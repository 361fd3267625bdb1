// Authoring steps: numeric shaping that turns a model's small source data into the
// authored data file that its builder reads. Run by hand (modelgen_author), never by the
// build; each returns the full text of the file it writes.
#pragma once

#include <string>
#include <vector>

namespace mg {

struct Authoring {
    const char* model;  // the stem of model_list.h
    const char* file;   // the authored file in the data folder
    std::string (*author)(const std::string& dataDir);
};

std::string authorMachinePiece(const std::string& dataDir);
std::string authorFigureHair(const std::string& dataDir);

// Every authoring step, by model.
const std::vector<Authoring>& authorings();

// The model (by its stem) built from the files in dataDir and held against its expectations,
// as the build holds it: the broken ones, known gaps apart in *gaps. A model of the winged
// figure is also held with the other four against the facts between them.
std::vector<std::string> authoredModelBroken(const std::string& model, const std::string& dataDir,
                                             std::vector<std::string>* gaps);

} // namespace mg
