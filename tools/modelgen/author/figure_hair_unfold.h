// The hair's folds eased: after the other stages, free positions move across x, a mirror pair
// together, where that lowers how many edges join two triangles turned by more than 90
// degrees, while no fact that held is lost and no more triangles than before leave the hair's
// ranges of area, angle and edge.
#pragma once

#include "figure_hair_polish.h"

#include <functional>
#include <set>
#include <vector>

namespace mg {

// The solve as the stage uses it: the values' free x of each position (-1 where its x is pinned
// or follows its partner), the positions of the values, and the least change that brings the
// area, the volume and the centre back with the values named held.
struct HairUnfoldAccess {
    std::vector<int> xVar;
    std::function<std::vector<Vec3>(const std::vector<double>&)> positions;
    std::function<std::vector<double>(const std::vector<double>&, const std::set<int>&)> exact;
};

// How many of the surface's edges fold by more than 90 degrees, and by how much beyond it in all.
struct HairFolds {
    int count = 0;
    double beyond = 0;
    bool operator<(const HairFolds& o) const { return count != o.count ? count < o.count : beyond < o.beyond - 1e-9; }
};
HairFolds hairFolds(const std::vector<Vec3>& pos, const std::vector<Tri>& tris);

// The positions with fewer or gentler folds: values v stand for pos (cage as given); the values in
// frozen stay, and so does every position whose move would bring one more position into the
// skin (inside counts them).
std::vector<Vec3> unfoldHair(const HairSurface& s, const HairUnfoldAccess& a, std::vector<double> v,
                             std::vector<Vec3> pos, const std::vector<Vec2>& cage, const std::set<int>& frozen,
                             const std::function<int(const std::vector<Vec3>&)>& inside, const HairBroken& broken);

} // namespace mg
