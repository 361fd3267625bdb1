// The hair's placing stage, after the normals' polish: positions that the data places
// (`place <vertex p | edge p q | face f> <y|-> <z|->` in figure_hair.txt) are brought to their
// height and depth by a small change of the cage's (y, z) beside them that moves no held
// position. Their x, and every position's texture offset, stay.
#pragma once

#include "figure_hair_polish.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mg {

struct HairPlace {
    int position;
    Vec2 at; // (y, z), NaN where the line keeps it
    std::string line; // for the report
};

// The data's place lines, by position (a face by its number in the file's face order).
std::vector<HairPlace> hairPlaces(const std::string& dataDir, const HairSurface& s);

// A texture offset region: its positions (both halves) are textured at (y - dy, z - dz) and
// stand about where they stood before, the cage taking the offset.
struct HairRegion {
    Vec2 offset; // (dy, dz)
    std::vector<int> members;
};

// The data's region lines (`region <dy> <dz> <vertex p | edge p q | face f>...`).
std::vector<HairRegion> hairRegions(const std::string& dataDir, const HairSurface& s);

// After the polish (its result polished, the solve's variables before it x): moves the cage so
// that every placed position stands where its line says, the regions' positions take their
// offsets into the texture (offsetBy adds an offset to a position in the solve), the other
// positions with their division (their x, offsets and last digits kept), and meets the area,
// the volume and the centre again across x away from the telling rows. When the result breaks
// a fact that held, the stage names the facts and returns the polished shape.
std::pair<std::vector<Vec2>, std::vector<Vec3>> placeHairPositions(const HairSurface& s, const HairDraft& draft,
                                                                   const HairSolveAccess& solve,
                                                                   const std::vector<HairPlace>& places,
                                                                   const std::vector<HairRegion>& regions,
                                                                   const std::function<void(int, Vec2)>& offsetBy,
                                                                   std::vector<double> x,
                                                                   const std::pair<std::vector<Vec2>, std::vector<Vec3>>& polished,
                                                                   const HairBroken& broken);

} // namespace mg
