// The hair's last authoring stage: the stored normals of the telling rows brought to their
// values after the four-decimal rounding, by small moves of the positions around them.
#pragma once

#include "figure_hair.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace mg {

// A normal the polish brings a position to (as written: the rule turned).
struct HairNormalTarget {
    int position;
    Vec3 normal;
    std::string what; // for the report
};

// The facts a candidate (cage, positions) breaks, known gaps apart.
using HairBroken = std::function<std::vector<std::string>(const std::vector<Vec2>&, const std::vector<Vec3>&)>;

// The telling rows' normals of the hair's table, by position.
std::vector<HairNormalTarget> hairNormalTargets(const HairSurface& s);
// The telling rows' positions and every position of a triangle beside one of them; given
// positions, only of the rows whose normal there, by the rule and rounded, is their value.
std::set<int> besideTellingRows(const HairSurface& s, const std::vector<Vec3>* metAt = nullptr);

// The targets as a term of the hair's solve: w times the squared distance of each target's
// normal (by the rule, unrounded) from its value, with its gradient over the positions.
class HairNormalTerms {
public:
    HairNormalTerms(const HairSurface& s, std::vector<HairNormalTarget> targets);
    double energy(const std::vector<Vec3>& pos, std::vector<Vec3>& grad, double w) const;

private:
    const HairSurface& s_;
    std::vector<HairNormalTarget> targets_;
    std::vector<std::vector<int>> trisAt_, around_; // per target: its triangles, and the positions they use
};

// What the polish may use of the hair's solve: its variables are the left half's cage (y, z)
// (the first nCage values) and the free x.
struct HairSolveAccess {
    int nCage = 0;
    std::vector<int> xOf; // per position: the variable of its x (its partner's for a right-half position), or -1
    std::function<std::vector<Vec3>(const std::vector<double>&)> positions;
    std::function<std::vector<Vec2>(const std::vector<double>&)> cage;
    // Brings the area, the volume and the centre's height and depth back by the least change
    // across x, the frozen variables left as they are.
    std::function<std::vector<double>(const std::vector<double>&, const std::set<int>&)> exact;
    // Takes out of a change of the cage's values what moves a position the solve holds.
    std::function<void(std::vector<double>&)> offHeld;
};

// Orthonormal rows over the cage's values. removeAlong takes out of v (its first values, as
// many as a row has) its parts along the rows; addOrthonormal adds what is left of row after
// that (taken out twice, for accuracy), scaled to unit length, unless less than minLength is left.
void removeAlong(const std::vector<std::vector<double>>& basis, std::vector<double>& v);
void addOrthonormal(std::vector<std::vector<double>>& basis, std::vector<double> row, double minLength);

// Moves the free values around each target (x of the mirror pairs beside the position and one
// triangle farther out, the cage's (y, z) near it where no held position moves) until its
// normal is the target's wherever the guards allow, brings back what the solve met
// exactly, rounds, and searches the last digits of the positions around every target met
// so far until the rounded normal is the target's; a target whose moves break a fact that
// held is left as it was (the stage names each target it misses on stderr). Returns the cage
// and the four-decimal positions.
std::pair<std::vector<Vec2>, std::vector<Vec3>> polishHairNormals(const HairSurface& s, const HairSolveAccess& solve,
                                                                  const std::vector<HairNormalTarget>& targets,
                                                                  const std::vector<double>& start, const HairBroken& broken);

} // namespace mg
