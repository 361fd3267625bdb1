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
// Failures that are known gaps of the figure go to *gapsSeen instead; a known gap that no
// longer shows is a failure, so that the list stays true.
std::vector<std::string> checkFigure(const std::map<std::string, std::vector<FRow>>& sent,
                                     std::vector<std::string>* gapsSeen = nullptr);

// Fragments of the figure's failures that are known gaps.
extern const std::vector<std::string> kFigureGaps;

} // namespace mg
