// The skin's two eye openings: their first shape, cut from each eye's dome (figure_skin.cpp),
// and the fitted shape that the authoring step writes to data/figure_skin_openings.txt and
// the build reads (figure_skin_openings.cpp).
#pragma once

#include "../mesh.h"

#include <array>
#include <string>
#include <vector>

namespace mg {

// An eye's frame: the first eye's from its rim, mirrored for the second (e2 up in both).
struct EyeFrame {
    Vec3 o, n, e1, e2;
};
EyeFrame figureEyeFrame(bool firstEye);

// The openings (first eye, second eye) as cut from the eyes' domes and stretched onto their
// stated boxes and centres: where the fit starts.
std::array<std::vector<Vec3>, 2> figureSkinOpeningCuts(const std::string& dataDir, const Model& eyes);

// The fitted openings (first eye, second eye), 19 positions each, from
// data/figure_skin_openings.txt; throws when that file was made from other eyes.
std::array<std::vector<Vec3>, 2> readFigureSkinOpenings(const std::string& dataDir);

} // namespace mg
