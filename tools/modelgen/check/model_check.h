// The model checker: reads a recorded vertex stream and holds it against the expectation
// table of each model (counts, bounds, topology, winding, normal and texture rules,
// seams, telling rows and the facts particular to the model).
#pragma once

#include "../mesh.h"
#include "../stream.h"

#include <functional>
#include <string>
#include <vector>

namespace mg {

// Collects failed expectations as readable lines.
struct Report {
    std::vector<std::string> failures;
    void expect(bool ok, const std::string& what);
    // |actual - expected| <= tol, reported with both values.
    void near(double actual, double expected, double tol, const std::string& what);
    void equal(long long actual, long long expected, const std::string& what);
};

struct Range {
    double lo, hi;
};

// A stated row (index in the stream, values as sent).
struct TellingRow {
    int row;
    Vec3 n;
    Vec2 t;
    Vec3 p;
};

// How a model's normals follow from its positions: angle-weighted smooth normals of
// the positions carried through positionMap, written through outputMap.
struct NormalRule {
    Mat3 positionMap;
    Mat3 outputMap;
    double maxDeg = 0;    // every written normal within this angle of the rule
    double medianDeg = 0; // half of them within this angle
};

struct ModelExpect {
    std::string function;
    int rows = 0;
    // Distinct counts (-1: not stated): positions, normals, texture coordinates, full rows.
    int positions = -1, normals = -1, texcoords = -1, vertices = -1;
    Range x{0, 0}, y{0, 0}, z{0, 0}, s{0, 0}, t{0, 0};
    double boundTol = 0;
    // Topology: closed surfaces have no boundary loop; otherwise the loop lengths.
    std::vector<int> boundaryLoops;
    int components = 1;
    int euler = 2;
    // Signed volume with counter-clockwise faces; tolerance absolute.
    double volume = 0, volumeTol = 0;
    bool noZeroValue = false; // no value sent is exactly zero
    // Telling rows and their tolerances per attribute.
    std::vector<TellingRow> telling;
    double tellNormalTol = 0, tellTexTol = 0, tellPosTol = 0;
    NormalRule normalRule;
    // Faceted: normals smoothed within regions of triangles, several at a position; the
    // smooth rule above does not apply and the facts check the normals.
    bool faceted = false;
    // The facts particular to the model.
    std::function<void(const Analysis&, Report&)> facts;
    // Known gaps: expectations this model's data does not meet yet, each a fragment of the
    // failure it gives. They are reported apart; a gap that no longer shows is a failure,
    // so that the list stays true.
    std::vector<std::string> gaps;
};

// The expectation table: one row per model of model_list.h, in its order.
const std::vector<ModelExpect>& modelTable();
const ModelExpect* findModel(const std::string& function);

// The failures less those that contain a known gap's fragment (moved to *gapsSeen when given);
// a known gap no failure shows is itself a failure, named after `who`.
std::vector<std::string> setApartKnownGaps(std::vector<std::string> failed, const std::vector<std::string>& gaps,
                                           std::vector<std::string>* gapsSeen, const std::string& who);

// Holds the rows against one model's expectations; returns the failed ones. Failures that
// are known gaps go to *gapsSeen instead.
std::vector<std::string> checkModel(const ModelExpect& expect, const std::vector<FRow>& rows,
                                    std::vector<std::string>* gapsSeen = nullptr);

} // namespace mg
