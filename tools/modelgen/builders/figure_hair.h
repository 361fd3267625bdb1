// The figure's hair, shared by its build and its authoring (modelgen_author figure_hair).
//
// The cage (data/figure_hair.txt) fixes the surface's connectivity and its texture
// coordinates; the positions are content. The authoring shapes a draft from the cage and
// the data's pins, then solves on the positions themselves and writes them, each keyed by
// the cage element it divides, to data/figure_hair_shape.txt; the build reads them back.
#pragma once

#include "../mesh.h"

#include <map>
#include <string>
#include <vector>

namespace mg {

extern const char* const kHairShapeFile; // "figure_hair_shape.txt"

// The divided surface: each position by the cage element it divides, the triangles in
// emission order.
struct HairSurface {
    double mirror = 0;
    double tex[4] = {0, 0, 0, 0}; // u = a z + b, v = c y + d
    int nLeft = 0;                // cage points of the left half (the first `plane` in the mirror plane)
    int plane = 0;
    std::vector<int> leftOf;      // a point of the whole cage -> the left-half point it mirrors
    std::vector<std::vector<int>> faces;        // the whole cage, the left half's faces first
    std::vector<std::map<int, double>> weights; // each position over the whole cage's points
    std::vector<std::vector<int>> facesAt;      // the cage faces around each position
    std::vector<int> partner;                   // each position's mirror partner (itself on the seam)
    // The shape file's key of each position: "vertex 61", "edge 51 61" or "face 30 46 56"
    // (a face by its sorted corners), in the left half's cage point numbers, with "right "
    // before the right half's. Face order and first corners do not enter it.
    std::vector<std::string> keys;
    std::vector<Tri> tris;
};

// The surface of data/figure_hair.txt's cage (its points' places do not enter).
HairSurface hairSurface(const std::string& dataDir);

// The texture coordinates (unrounded) of the division of a cage whose left-half points stand
// at the heights and depths (y, z) given, one per point.
std::vector<Vec2> hairTexture(const HairSurface& s, const std::vector<Vec2>& cageYZ);

// The draft the authoring starts from: the cage shaped by the data's pins, its division, the
// texture offsets, pushes, eases and the positions off the symmetry, as four-decimal values.
struct HairDraft {
    std::vector<Vec2> cage;   // the left half's (y, z) as the pins leave them
    std::vector<Vec3> pos;    // every position
    std::vector<char> heldX;  // a pin sets the position's x
    std::vector<char> heldYZ; // a pin or tie sets the position's (y, z) through the cage
};
HairDraft hairDraft(const std::string& dataDir);

// The model: the positions and texture coordinates rounded to four decimals, the normals by
// the rule.
Model hairModel(const HairSurface& s, const std::vector<Vec2>& cageYZ, const std::vector<Vec3>& pos);

// The shape file's text (after its madefrom line): the cage's (y, z) and every position by key.
std::string hairShapeText(const HairSurface& s, const std::vector<Vec2>& cageYZ, const std::vector<Vec3>& pos);

} // namespace mg
