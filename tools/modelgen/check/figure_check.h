// Facts between the winged figure's five models: that they make one figure. The skin's
// openings hug the eyes and the skin covers the eyes' rims; the hair sits on the head, the
// garment on the body and the wings behind the back, none poking through another.
#pragma once

#include "model_check.h"

#include <map>
#include <string>
#include <vector>

namespace mg {

// The figure's models by drawing function.
extern const char* const kFigureModels[5];

// The failed facts, given the rows each model sends (every one of kFigureModels present).
// Failures that are known gaps (kFigureGaps) go to *gapsSeen instead; a gap that no longer
// shows is a failure.
std::vector<std::string> checkFigure(const std::map<std::string, std::vector<FRow>>& sent,
                                     std::vector<std::string>* gapsSeen = nullptr);

// Whether a skin position lies where the hair must cover the head: above the ears behind the
// face (y > 52, z < 0) or on the back of the head (y > 44, z < -10); not below the locks'
// join (y 53.3) in front of the ears (z > -10), where the locks hang free of the shell.
bool coveredByHair(Vec3 skinPosition);

// Where the ray from p along d first meets the surface (distance), or a large value.
double rayHit(const Mesh& m, Vec3 p, Vec3 d);

// Known gaps of the facts between the models: fragments of the failures they give.
extern const std::vector<std::string> kFigureGaps;

} // namespace mg
