// Every generated model, recorded through the GL stand-in, against the expectation table;
// and the checker itself against streams broken on purpose.
#include "check/figure_check.h"
#include "garment_cage.h"
#include "gl_recorder.h"
#include "stored.h"
#include "models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// One generated model: its function name, used both to find its expectation table with findModel
// and as the test's name, and the function that draws it.
struct DrawEntry {
    const char* function;
    void (*draw)();
};

// Each MO_MODEL line of model_list.h becomes {"DrawMesh<name>", DrawMesh<name>}; the parameterised
// suites below run once per entry, so a model added to the list is checked without touching this
// file.
const DrawEntry kModels[] = {
#define MO_MODEL(name, stem) {"DrawMesh" #name, DrawMesh##name},
#include "model_list.h"
#undef MO_MODEL
};

// Each line followed by a newline, an empty string for an empty list; used to print failure lists
// inside assertion messages.
std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// Records one call of draw and parses the GL calls into rows of normal, texture coordinate and
// position; a parse failure is a non-fatal expectation, and whatever rows holds afterwards is
// returned.
std::vector<mg::FRow> rowsOf(void (*draw)())
{
    std::vector<mg::FRow> rows;
    std::string error;
    EXPECT_TRUE(mg::parseCalls(glrec::record(draw), rows, error)) << error;
    return rows;
}

// Found by gtest through argument-dependent lookup, so a failing case prints the function name
// instead of the struct's raw bytes.
void PrintTo(const DrawEntry& e, std::ostream* os) { *os << e.function; }

class GeneratedModel : public testing::TestWithParam<DrawEntry> {};

TEST_P(GeneratedModel, MeetsEveryExpectationOfItsTable)
{
    // A model in model_list.h without an expectation table gives null here and stops this test.
    const mg::ModelExpect* expect = mg::findModel(GetParam().function);
    ASSERT_NE(expect, nullptr);
    const std::vector<mg::FRow> rows = rowsOf(GetParam().draw);
    std::vector<std::string> gaps;
    // Failures fail the test; gaps are known departures from the table, only printed below.
    const std::vector<std::string> failures = mg::checkModel(*expect, rows, &gaps);
    EXPECT_TRUE(failures.empty()) << joined(failures);
    // Printed on standard output so known gaps show in the log without failing the run.
    if (!gaps.empty())
        std::cout << "known gaps of " << GetParam().function << ":\n" << joined(gaps);
}

TEST_P(GeneratedModel, SendsTheSameCallsEveryTime)
{
    // record clears the list before drawing, so the second recording starts empty and the two are
    // compared call for call.
    const std::vector<mg::GlCall> first = glrec::record(GetParam().draw);
    const std::vector<mg::GlCall> second = glrec::record(GetParam().draw);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].kind, second[i].kind) << "call " << i;
        ASSERT_EQ(first[i].mode, second[i].mode) << "call " << i;
        // Bytes are compared rather than floats, so 0.0f against -0.0f counts as a difference even
        // though the two compare equal with ==.
        ASSERT_EQ(0, std::memcmp(first[i].v, second[i].v, sizeof first[i].v)) << "call " << i;
    }
    // One glBegin, three calls per row, one glEnd.
    EXPECT_EQ(first.size(), 2 + 3 * static_cast<std::size_t>(mg::findModel(GetParam().function)->rows));
}

// Names each instance by its function, e.g.
// Models/GeneratedModel.SendsTheSameCallsEveryTime/DrawMeshTunnel; the names contain only letters,
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(Models, GeneratedModel, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<DrawEntry>& info) { return std::string(info.param.function); });

// ---------------------------------------------------------------------------------------
// The checker catches broken streams.

struct Breakage {
    // Suffix of the instance name after the model's function.
    const char* name;
    // Edits the recorded rows in place; each model gets a fresh recording before it.
    void (*apply)(std::vector<mg::FRow>&);
    const char* expectedFailure; // a fragment of one of the reported lines
};

// Rows 30 to 32 are triangle 10; swapping two of its corners reverses only that triangle's winding
// against its neighbours. Needs at least 32 rows.
void swapCorners(std::vector<mg::FRow>& rows) { std::swap(rows[30], rows[31]); }
// Removes rows 60 to 62, all of triangle 20, so the row count falls by 3 below the table's.
void dropTriangle(std::vector<mg::FRow>& rows) { rows.erase(rows.begin() + 60, rows.begin() + 63); }
void turnNormals(std::vector<mg::FRow>& rows)
{
    // The normal frame turned a quarter turn about y: (x, y, z) -> (z, y, -x).
    for (mg::FRow& r : rows) {
        const float x = r.n[0];
        r.n[0] = r.n[2];
        // A zero x gives +0 rather than -0.0f, so this breakage trips only the normal rule and not
        // the negative-zero check.
        r.n[2] = x == 0.0f ? 0.0f : -x;
    }
}
// Turns the first zero found, across normals, texture coordinates and positions in row order, into
// -0.0f.
void negativeZero(std::vector<mg::FRow>& rows)
{
    // A zero sent as -0.0f; a model without zeros gets one.
    for (mg::FRow& r : rows)
        for (float* v : {&r.n[0], &r.n[1], &r.n[2], &r.t[0], &r.t[1], &r.p[0], &r.p[1], &r.p[2]})
            if (*v == 0.0f) {
                *v = -0.0f;
                // One negative zero is enough; the rest of the rows stay as recorded.
                return;
            }
    // Reached only when no component of any row is zero; row 0's u is overwritten whatever its
    // value.
    rows[0].t[0] = -0.0f;
}
// Only row 4 moves, so its corner leaves the position it shared with other rows and the count of
// distinct positions changes.
void moveVertex(std::vector<mg::FRow>& rows)
{
    // One corner moved away from its grid point (the others at that position stay).
    rows[4].p[1] += 0.25f;
}
// 0.00003 is below the fourth decimal, so row 7's u no longer equals its own four-decimal
// rounding.
void fiveDecimals(std::vector<mg::FRow>& rows) { rows[7].t[0] += 0.00003f; }
// Every u shifted by half the picture, so texture coordinates no longer follow the model's
// projection rule.
void shiftTexture(std::vector<mg::FRow>& rows)
{
    for (mg::FRow& r : rows)
        r.t[0] += 0.5f;
}

// Each entry is applied to every model in kModels; the fragment must appear in at least one
// reported line.
const Breakage kBreakages[] = {
    {"ChangedWinding", swapCorners, "inconsistent winding"},
    {"DroppedTriangle", dropTriangle, "rows: "},
    {"TurnedNormalFrame", turnNormals, "normals off the rule"},
    {"NegativeZero", negativeZero, "-0.0f"},
    {"MovedVertex", moveVertex, "distinct positions"},
    {"FiveDecimals", fiveDecimals, "four-decimal floats"},
    {"ShiftedTexture", shiftTexture, "texture coordinates off"},
};

void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

// Parameter is one model paired with one breakage, from the Combine below.
class BrokenStream : public testing::TestWithParam<std::tuple<DrawEntry, Breakage>> {};

TEST_P(BrokenStream, FailsTheCheck)
{
    const auto& [model, breakage] = GetParam();
    std::vector<mg::FRow> rows = rowsOf(model.draw);
    breakage.apply(rows);
    // Checked without a gaps list, so only failures are searched for the expected fragment.
    const std::vector<std::string> failures = mg::checkModel(*mg::findModel(model.function), rows);
    const std::string expected = breakage.expectedFailure;
    // Any failure line holding the fragment passes the test; other failures reported alongside are
    // ignored.
    const bool named = std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
        return f.find(expected) != std::string::npos;
    });
    EXPECT_TRUE(named) << "expected a failure naming \"" << breakage.expectedFailure << "\", got:\n" << joined(failures);
}

// Combine forms every model with every breakage: with seven breakages, seven instances per model,
// named "<function>_<breakage>".
INSTANTIATE_TEST_SUITE_P(Checker, BrokenStream, testing::Combine(testing::ValuesIn(kModels), testing::ValuesIn(kBreakages)),
                         [](const testing::TestParamInfo<std::tuple<DrawEntry, Breakage>>& info) {
                             return std::string(std::get<0>(info.param).function) + "_" + std::get<1>(info.param).name;
                         });

// The machine piece is checked for being seen from outside, not from the origin: its notch
// and dished end face the origin, while a surface pulled through itself shows inner faces.
TEST(MachinePieceWinding, FailsWhenTheSurfacePassesThroughItself)
{
    // The generated rows, unchanged; only the +x extreme is changed below.
    std::vector<mg::FRow> rows = rowsOf(DrawMeshMachinePiece);
    const mg::ModelExpect* expect = mg::findModel("DrawMeshMachinePiece");
    ASSERT_NE(expect, nullptr);
    // The +x extreme pulled out through the -x flank.
    float xmax = rows[0].p[0];
    // xmax is the largest x over all rows, compared as floats.
    for (const mg::FRow& r : rows)
        xmax = std::max(xmax, r.p[0]);
    // Every row exactly at that x goes to x = -4.5, so the extreme is pulled across the body to
    // the far flank.
    for (mg::FRow& r : rows)
        if (r.p[0] == xmax)
            r.p[0] = -4.5f;
    const std::vector<std::string> failures = mg::checkModel(*expect, rows);
    EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [](const std::string& f) {
        return f.find("not counter-clockwise seen from outside") != std::string::npos;
    })) << joined(failures);
}

// The machine piece's normals: their own rounding and the side of the body they point to
// are counted, so one normal moved off either fails the check.
TEST(MachinePieceNormals, OneNormalChangedFailsItsCount)
{
    struct Case {
        const char* what;
        void (*change)(float* n);
        const char* expectedFailure;
    };
    // 0.0002 is two units in the fourth decimal, so the normal no longer equals its own direction
    // rounded; negating all three components keeps the rounding but points the normal into the
    // body.
    const Case cases[] = {
        {"two units off in one component", [](float* n) { n[1] += 0.0002f; },
         "normals equal to their own direction rounded to four decimals"},
        {"turned out of the body", [](float* n) { for (int k = 0; k < 3; ++k) n[k] = -n[k]; },
         "normals pointing into the body"},
    };
    const mg::ModelExpect* expect = mg::findModel("DrawMeshMachinePiece");
    ASSERT_NE(expect, nullptr);
    for (const Case& c : cases) {
        // Each case starts from a fresh recording, so the first case's change does not carry into
        // the second.
        std::vector<mg::FRow> rows = rowsOf(DrawMeshMachinePiece);
        // Every corner at the position of row 100 (in band 1) carries the changed normal.
        const mg::FRow at = rows[100];
        float changed[3] = {at.n[0], at.n[1], at.n[2]};
        c.change(changed);
        // Rows are matched by the bytes of their position, so every corner there gets the same
        // changed normal and the position's normals still agree with each other.
        for (mg::FRow& r : rows)
            if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                std::memcpy(r.n, changed, sizeof r.n);
        const std::vector<std::string> failures = mg::checkModel(*expect, rows);
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
            return f.find(c.expectedFailure) != std::string::npos;
        })) << c.what << ":\n" << joined(failures);
    }
}

// Each case's model changed by its `change` fails its table with `expectedFailure` among
// the failures.
template <class Cases>
void expectEachChangeFailsItsFact(const Cases& cases)
{
    // Cases must give what, function, draw, change and expectedFailure; each case changes its own
    // fresh recording.
    for (const auto& c : cases) {
        std::vector<mg::FRow> rows = rowsOf(c.draw);
        c.change(rows);
        // Checked without gaps, so only failures count for the expected fragment.
        const std::vector<std::string> failures = mg::checkModel(*mg::findModel(c.function), rows);
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
            return f.find(c.expectedFailure) != std::string::npos;
        })) << c.what << ":\n" << joined(failures);
    }
}

// Every row at the position of row `at` changed alike.
void atPositionOf(std::vector<mg::FRow>& rows, std::size_t at, void (*change)(mg::FRow&))
{
    // Copied first because change may move rows[at] itself; compared against a reference, rows
    // after it would be matched to the moved position and left unchanged.
    const mg::FRow was = rows[at];
    for (mg::FRow& r : rows)
        if (std::memcmp(r.p, was.p, sizeof r.p) == 0)
            change(r);
}

// Every back cap position of the first eye (triangles 28 to 39) moved away from `centre`
// along `axis` by `factor`, rounded to four decimals as stored.
void stretchBackCap(std::vector<mg::FRow>& rows, int axis, float centre, float factor)
{
    // Positions of triangles 28 to 39, rows 84 to 119, as exact float triples.
    std::set<std::vector<float>> cap;
    for (int t = 28; t < 40; ++t)
        for (int c = 0; c < 3; ++c)
            cap.insert({rows[3 * t + c].p[0], rows[3 * t + c].p[1], rows[3 * t + c].p[2]});
    // Rows 0 to 995 are the first eye in the cases below, so only its rows move. Worked: a
    // coordinate 1.0 from the centre with factor 1.002 ends 1.002 from it, rounded to four
    // decimals.
    for (std::size_t i = 0; i < 996; ++i)
        if (cap.count({rows[i].p[0], rows[i].p[1], rows[i].p[2]}))
            rows[i].p[axis] = std::round((centre + (rows[i].p[axis] - centre) * factor) * 1e4f) / 1e4f;
}

// The first row whose value (of the given kind and axis) lies within (lo, hi).
std::size_t firstRowWith(const std::vector<mg::FRow>& rows, int kind, int axis, float lo, float hi, std::size_t end)
{
    // kind 0 reads the position, 1 the texture coordinate, any other value the normal; both bounds
    // are exclusive.
    for (std::size_t i = 0; i < end; ++i) {
        const float v = kind == 0 ? rows[i].p[axis] : kind == 1 ? rows[i].t[axis] : rows[i].n[axis];
        if (v > lo && v < hi)
            return i;
    }
    // No match also returns 0, the same as a match at row 0.
    return 0;
}

// The smallest triangle among rows [begin, begin + 996) with its first corner moved halfway
// toward the middle of its other two (its area halved), at every row of that position.
void halveSmallestTriangle(std::vector<mg::FRow>& rows, std::size_t begin)
{
    // Positions read as double vectors for the area arithmetic.
    auto p = [&](std::size_t i) { return mg::Vec3{rows[i].p[0], rows[i].p[1], rows[i].p[2]}; };
    std::size_t at = begin;
    double smallest = 1e300;
    // Steps a triangle at a time; on equal areas the earlier triangle is kept.
    for (std::size_t i = begin; i < begin + 996; i += 3) {
        const double area = 0.5 * mg::length(mg::cross(p(i + 1) - p(i), p(i + 2) - p(i)));
        if (area < smallest) {
            smallest = area;
            at = i;
        }
    }
    // The first corner A goes to the midpoint of A and the middle of B and C, halving its height
    // over BC. Worked: A (0, 2, 0), B (-1, 0, 0), C (1, 0, 0) gives (0, 1, 0) and area 2 becomes
    // 1.
    const mg::Vec3 to = (p(at) + (p(at + 1) + p(at + 2)) * 0.5) * 0.5;
    // Copied so that rows after the first moved one still compare against the old position.
    const mg::FRow was = rows[at];
    // Every row at that position moves, including those of neighbouring triangles, so the mesh
    // stays joined.
    for (mg::FRow& r : rows)
        if (std::memcmp(r.p, was.p, sizeof r.p) == 0) {
            r.p[0] = static_cast<float>(to.x);
            r.p[1] = static_cast<float>(to.y);
            r.p[2] = static_cast<float>(to.z);
        }
}

// The position with the highest v among rows [begin, end): v one unit higher at every row
// that carries its texture coordinate.
void topVOneUnitHigher(std::vector<mg::FRow>& rows, std::size_t begin, std::size_t end)
{
    // Highest v among rows [begin, end); the first on equal values.
    std::size_t top = begin;
    for (std::size_t i = begin; i < end; ++i)
        if (rows[i].t[1] > rows[top].t[1])
            top = i;
    const mg::FRow was = rows[top];
    // Rows are matched by their (u, v) pair across the whole model, not only within the range.
    for (mg::FRow& r : rows)
        if (r.t[0] == was.t[0] && r.t[1] == was.t[1])
            r.t[1] = std::round((was.t[1] + 0.0001f) * 1e4f) / 1e4f;
}

// A row at the top of the first eye's opening: the highest position within its box.
std::size_t topOfFirstOpening(const std::vector<mg::FRow>& rows)
{
    // Returns 0 when no position lies in the box.
    std::size_t top = 0;
    float best = -1e30f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const mg::FRow& r = rows[i];
        if (r.p[0] > -10.652f && r.p[0] < -3.708f && r.p[1] > 48.59f && r.p[1] < 52.59f && r.p[2] > 6.62f &&
            r.p[1] > best) {
            best = r.p[1];
            top = i;
        }
    }
    return top;
}

// The stated facts of the eyes and the skin, each broken alone: the table names it; and the
// openings' even outlines, broken by a notch and by a tooth.
TEST(ModelFacts, TheEyesAndTheSkinFailWhereBroken)
{
    struct Case {
        const char* what;
        const char* function;
        void (*draw)();
        void (*change)(std::vector<mg::FRow>& rows);
        const char* expectedFailure;
    };
    // Each case edits a fresh recording of its model; the eyes' cases take rows 0 to 995 as the
    // first eye and rows from 996 as the second.
    const Case cases[] = {
        {"eyes: the first eye's smallest triangle halved", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { halveSmallestTriangle(rows, 0); }, "first eye smallest triangle"},
        {"eyes: the second eye's smallest triangle halved", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { halveSmallestTriangle(rows, 996); }, "second eye smallest triangle"},
        {"eyes: a telling normal one unit off", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { rows[4].n[0] = -0.6481f; }, "row 4 nx"},
        {"eyes: a telling texture coordinate one unit off", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, 0, [](mg::FRow& r) { r.t[0] = -0.0703f; }); }, "row 0 s"},
        {"eyes: one front cap position 0.0168 higher in z (the first eye's centroid 0.0001)", "DrawMeshFigureEyes",
         DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, 3 * 320, [](mg::FRow& r) { r.p[2] += 0.0168f; }); },
         "first eye's centroid z"},
        {"eyes: one position fewer with v above 1", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // First row of the first eye with v strictly between 1 and 1.1; with none, row 0 is
             // used.
             const std::size_t at = firstRowWith(rows, 1, 1, 1.0f, 1.1f, 996);
             const mg::FRow was = rows[at];
             // Every row anywhere with that exact (u, v) pair takes v = 0.9999, so that position
             // no longer counts as above 1.
             for (mg::FRow& r : rows)
                 if (r.t[0] == was.t[0] && r.t[1] == was.t[1])
                     r.t[1] = 0.9999f;
         },
         "positions per eye with v above 1"},
        {"eyes: a vertex triangle emitted before its edge quads", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { std::swap_ranges(rows.begin() + 3 * 87, rows.begin() + 3 * 89, rows.begin() + 3 * 89); },
         "corner-cutting structure"},
        {"eyes: one dome position 0.02 off the halfway rule", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, 3 * 200, [](mg::FRow& r) { r.p[0] += 0.02f; }); },
         "dome off the halfway rule"},
        {"eyes: the back cap and its ring of the cage widened along x", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { stretchBackCap(rows, 0, -7.3705f, 1.002f); },
         "cage's back ring a"},
        {"eyes: the rim's top position 0.001 higher", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Highest y among the first eye's rows; the first on equal values.
             std::size_t top = 0;
             for (std::size_t i = 0; i < 996; ++i)
                 if (rows[i].p[1] > rows[top].p[1])
                     top = i;
             atPositionOf(rows, top, [](mg::FRow& r) { r.p[1] += 0.001f; });
         },
         "ring ranges off the table: ring 1 b"},
        {"eyes: the back cap and its ring of the cage 0.2 per cent taller", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { stretchBackCap(rows, 1, 50.8981f, 1.002f); },
         "cage's back ring b"},
        {"eyes: the top of the first eye's dome 0.002 higher", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Rings 2 and 3 along the top: the middle ring of the cage rises.
             for (std::size_t i = 0; i < 996; ++i)
                 if (rows[i].p[1] > 52.3f && rows[i].p[1] < 53.2f && rows[i].p[2] > 8.0f)
                     rows[i].p[1] = std::round((rows[i].p[1] + 0.002f) * 1e4f) / 1e4f;
         },
         "cage's middle ring b"},
        {"eyes: every normal written as the rule's rounding", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // From row 12 on, nx is rounded to three decimals; rows 0 to 11 keep their recorded
             // values. Worked: 0.6482 becomes 0.648.
             for (std::size_t i = 12; i < rows.size(); ++i)
                 rows[i].n[0] = std::round(rows[i].n[0] * 1000) / 1000;
         },
         "normal components exactly the rule's rounding"},
        {"eyes: the second eye's stated position on the exact mirror", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Exact float comparison with the literals; only the second eye's rows are looked at.
             for (std::size_t i = 996; i < rows.size(); ++i)
                 if (rows[i].p[0] == 11.3506f && rows[i].p[2] == 5.8154f)
                     rows[i].p[2] = 5.8153f;
         },
         "no pair (-11.3506, 50.2018, 5.8153)"},
        {"eyes: the front cap's texture shifted", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Triangles 320 to 331 are rows 960 to 995; each u moves 0.02.
             for (int t = 320; t < 332; ++t)
                 for (int c = 0; c < 3; ++c)
                     rows[3 * t + c].t[0] += 0.02f;
         },
         "picture's centre"},
        {"eyes: one front cap texture coordinate 0.002 farther along u", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Row 960's pair; every row with the same u and v moves together.
             const mg::FRow was = rows[3 * 320];
             for (mg::FRow& r : rows)
                 if (r.t[0] == was.t[0] && r.t[1] == was.t[1])
                     r.t[0] = std::round((was.t[0] + 0.002f) * 1e4f) / 1e4f;
         },
         "texture coordinates off the projection:"},
        {"eyes: the front cap's top v one unit higher", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { topVOneUnitHigher(rows, 3 * 320, 996); }, "front cap's v"},
        {"eyes: the back cap's top v one unit higher", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { topVOneUnitHigher(rows, 3 * 28, 3 * 40); }, "back cap's v"},
        {"eyes: the first eye's highest position one unit higher in z", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Largest z in the first eye; the first on equal values.
             std::size_t top = 0;
             for (std::size_t i = 0; i < 996; ++i)
                 if (rows[i].p[2] > rows[top].p[2])
                     top = i;
             // z raised by one unit in the fourth decimal and rounded as stored.
             atPositionOf(rows, top, [](mg::FRow& r) { r.p[2] = std::round((r.p[2] + 0.0001f) * 1e4f) / 1e4f; });
         },
         "largest z"},
        {"eyes: one position more with u below 0", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Smallest u that is not negative in the first eye; a negative u at row 0 is replaced
             // by the first non-negative one found.
             std::size_t least = 0;
             for (std::size_t i = 0; i < 996; ++i)
                 if (rows[i].t[0] >= 0 && (rows[least].t[0] < 0 || rows[i].t[0] < rows[least].t[0]))
                     least = i;
             // Copied so the pair still matches after some rows have changed.
             const mg::FRow was = rows[least];
             for (mg::FRow& r : rows)
                 if (r.t[0] == was.t[0] && r.t[1] == was.t[1])
                     r.t[0] = -0.0001f;
         },
         "positions per eye with u below 0"},
        {"eyes: one normal three units off the rule in x", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, 100, [](mg::FRow& r) { r.n[0] += 0.0003f; }); },
         "normal component off the rule by 0.000"},
        {"eyes: one normal turned a tenth of a degree", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // The normal turned about z by 0.1 degree in its x-y plane and rounded to four
             // decimals; nz stays.
             atPositionOf(rows, 100, [](mg::FRow& r) {
                 // cos and sin of 0.1 degree, about 0.9999985 and 0.0017453.
                 const float c = std::cos(0.1f * 3.14159265f / 180), s = std::sin(0.1f * 3.14159265f / 180);
                 const float x = r.n[0], y = r.n[1];
                 r.n[0] = std::round((c * x - s * y) * 1e4f) / 1e4f;
                 r.n[1] = std::round((s * x + c * y) * 1e4f) / 1e4f;
             });
         },
         "normals off the rule by up to"},
        {"eyes: the dome's highest position 0.0002 farther along x", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Highest along the first eye's axis n.
             auto h = [&](std::size_t i) { return -0.4005f * rows[i].p[0] - 0.1223f * rows[i].p[1] + 0.9081f * rows[i].p[2]; };
             // Highest first-eye row along that axis; the first on equal heights.
             std::size_t top = 0;
             for (std::size_t i = 0; i < 996; ++i)
                 if (h(i) > h(top))
                     top = i;
             atPositionOf(rows, top, [](mg::FRow& r) { r.p[0] += 0.0002f; });
         },
         "dome's highest point"},
        {"eyes: a front cap normal 16 degrees from +y", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // sin 16° ≈ 0.2756 and cos 16° ≈ 0.9613, so this unit normal leans 16 degrees from +y
             // toward +x.
             atPositionOf(rows, 3 * 320, [](mg::FRow& r) {
                 r.n[0] = 0.2756f;
                 r.n[1] = 0.9613f;
                 r.n[2] = 0;
             });
         },
         "front cap's normals"},
        {"eyes: a rim normal with y -0.44", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Row 2 is a rim position (the first quad's corner on ring 1).
             atPositionOf(rows, 2, [](mg::FRow& r) {
                 // Length √(0.8979² + 0.44²) ≈ 0.9999, still about a unit normal, with y at -0.44.
                 r.n[0] = 0.8979f;
                 r.n[1] = -0.44f;
                 r.n[2] = 0;
             });
         },
         "rim's normals' y"},
        {"skin: the hub's rows given another texture coordinate each", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // The position in the most rows: each of its rows another texture coordinate.
             std::map<std::vector<float>, int> used;
             // Counts rows per exact position.
             for (const mg::FRow& r : rows)
                 used[{r.p[0], r.p[1], r.p[2]}]++;
             std::vector<float> hub;
             int most = 0;
             // The map runs in ascending key order, so on equal counts the lexicographically
             // smallest position wins.
             for (const auto& [p, n] : used)
                 if (n > most) {
                     most = n;
                     hub = p;
                 }
             // k grows only on matching rows: the first keeps its u, the next gets +0.0001, the
             // next +0.0002, so each row there ends with its own u.
             int k = 0;
             for (mg::FRow& r : rows)
                 if (std::vector<float>{r.p[0], r.p[1], r.p[2]} == hub)
                     r.t[0] = std::round((r.t[0] + 0.0001f * k++) * 1e4f) / 1e4f;
         },
         "most times one row is written"},
        {"skin: the last thousand triangles dropped", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) { rows.resize(rows.size() - 3000); }, "positions in 4 to 8 rows"},
        {"skin: every texture coordinate of a position the same", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // The distinct (u, v) pairs used at each position.
             std::map<std::vector<float>, std::set<std::pair<float, float>>> texAt;
             for (const mg::FRow& r : rows)
                 texAt[{r.p[0], r.p[1], r.p[2]}].insert({r.t[0], r.t[1]});
             // Only positions with exactly eight distinct pairs are changed, each row there taking
             // the smallest pair of the set.
             for (mg::FRow& r : rows)
                 if (texAt[{r.p[0], r.p[1], r.p[2]}].size() == 8) {
                     r.t[0] = texAt[{r.p[0], r.p[1], r.p[2]}].begin()->first;
                     r.t[1] = texAt[{r.p[0], r.p[1], r.p[2]}].begin()->second;
                 }
         },
         "most texture coordinates at one position"},
        {"skin: every position 1 per cent farther from the figure's axis", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // x and z scaled by 1.01 about the y axis and rounded to four decimals; y stays.
             for (mg::FRow& r : rows) {
                 r.p[0] = std::round(r.p[0] * 1.01f * 1e4f) / 1e4f;
                 r.p[2] = std::round(r.p[2] * 1.01f * 1e4f) / 1e4f;
             }
         },
         "shortest edge"},
        {"skin: every position 1 per cent farther from the figure's axis (areas)", "DrawMeshFigureSkin",
         DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // The same change as the case before, checked for a different fragment, so each fact
             // is shown to fail on its own.
             for (mg::FRow& r : rows) {
                 r.p[0] = std::round(r.p[0] * 1.01f * 1e4f) / 1e4f;
                 r.p[2] = std::round(r.p[2] * 1.01f * 1e4f) / 1e4f;
             }
         },
         "smallest triangle area"},
        {"skin: the first eye's opening 0.01 toward the midline", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // The opening's positions: those of rows whose position is used by fewer rows at
             // the opening; simplest, every position within the opening's box.
             for (mg::FRow& r : rows)
                 if (r.p[0] > -10.652f && r.p[0] < -3.708f && r.p[1] > 48.59f && r.p[1] < 52.59f && r.p[2] > 6.62f)
                     r.p[0] += 0.01f;
         },
         "an opening's x"},
        {"skin: a notch at the top of the first eye's opening (one position 0.4 down)", "DrawMeshFigureSkin",
         DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, topOfFirstOpening(rows), [](mg::FRow& r) { r.p[1] -= 0.4f; }); },
         "an opening's outline turns back"},
        {"skin: a tooth at the top of the first eye's opening (one position 0.6 forward)", "DrawMeshFigureSkin",
         DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, topOfFirstOpening(rows), [](mg::FRow& r) { r.p[2] += 0.6f; }); },
         "off its neighbours across the opening's plane"},
    };
    // Every case must report its fragment; a case that does not fails with its description and all
    // failures.
    expectEachChangeFailsItsFact(cases);
}

// Every corner at the position of row `row` moved by d.
void movePosition(std::vector<mg::FRow>& rows, std::size_t row, mg::Vec3 d)
{
    // Copied first because the loop moves rows[row] too; later rows still compare against the old
    // position.
    const mg::FRow at = rows[row];
    for (mg::FRow& r : rows)
        if (std::memcmp(r.p, at.p, sizeof r.p) == 0) {
            r.p[0] += static_cast<float>(d.x);
            r.p[1] += static_cast<float>(d.y);
            r.p[2] += static_cast<float>(d.z);
        }
}

// Where the hair's authored shape file places the position of a cage element ("vertex 62").
mg::Vec3 hairShapePosition(const std::string& element)
{
    // Reads the hair's shape file from the data folder; the first line starting "at <element> "
    // gives the position.
    std::ifstream in(std::string(MO_MODEL_DATA_DIR) + "/figure_hair_shape.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("at " + element + " ", 0) == 0) {
            // "at " is three characters and one more space follows the element. Worked: "at vertex
            // 62 1.5 2 3" starts its numbers at 4 + 9 = 13.
            std::istringstream rest(line.substr(4 + element.size()));
            mg::Vec3 p;
            rest >> p.x >> p.y >> p.z;
            // Rounded to four decimals like the model's positions, so changeAt's exact float
            // comparison can find them.
            return {mg::round4(p.x), mg::round4(p.y), mg::round4(p.z)};
        }
    // A missing element is a non-fatal failure; the zero vector returned then normally matches no
    // row.
    ADD_FAILURE() << "figure_hair_shape.txt places no " << element;
    return {};
}

// Every row at the position p (to the float): its position moved by d, its texture
// coordinate, when given, set to t.
void changeAt(std::vector<mg::FRow>& rows, mg::Vec3 p, mg::Vec3 d, const float* t = nullptr)
{
    // Matched by exact float equality after casting p, so a literal like 5.7999 finds the stored
    // 5.7999f.
    int found = 0;
    for (mg::FRow& r : rows)
        if (r.p[0] == static_cast<float>(p.x) && r.p[1] == static_cast<float>(p.y) && r.p[2] == static_cast<float>(p.z)) {
            ++found;
            r.p[0] += static_cast<float>(d.x);
            r.p[1] += static_cast<float>(d.y);
            r.p[2] += static_cast<float>(d.z);
            // Without t the texture coordinates are left as they were.
            if (t) {
                r.t[0] = t[0];
                r.t[1] = t[1];
            }
        }
    // A position matched by no row is reported rather than passing with nothing changed.
    if (!found)
        ADD_FAILURE() << "no position at (" << p.x << ", " << p.y << ", " << p.z << ") to change";
}

// Every row at the position nearest p (within 0.05, so that a fixture placed by hand survives
// the content moving by hundredths): its position moved by d.
void changeNearest(std::vector<mg::FRow>& rows, mg::Vec3 p, mg::Vec3 d)
{
    // Starts at the tolerance, so only positions strictly within 0.05 qualify; the nearest one
    // wins.
    double best = 0.05;
    const mg::FRow* at = nullptr;
    for (const mg::FRow& r : rows) {
        const double dist = mg::length(mg::Vec3{r.p[0] - p.x, r.p[1] - p.y, r.p[2] - p.z});
        if (dist < best) {
            best = dist;
            at = &r;
        }
    }
    // In a void helper ASSERT_NE returns from this function only; the test goes on with its other
    // cases.
    ASSERT_NE(at, nullptr) << "no position near the fixture's";
    const mg::Vec3 q{at->p[0], at->p[1], at->p[2]};
    // q comes from the stored floats, so changeAt matches every row at that position exactly.
    changeAt(rows, q, d);
}

// The hair's right half made the exact mirror image of its left: triangle 520 + t mirrors
// triangle t reversed and swapped within its quad.
void mirrorHairRightHalf(std::vector<mg::FRow>& rows)
{
    // 260 quads of two triangles make the left half's 520 triangles; triangle 520 + 2q + k takes
    // triangle 2q + 1 − k of the left half with its corners in reverse, keeping the winding after
    // the mirror. Worked: q 0, k 0, c 0 reads row 5.
    for (std::size_t q = 0; q < 260; ++q)
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 3; ++c) {
                const mg::FRow& from = rows[3 * (2 * q + 1 - k) + (2 - c)];
                mg::FRow& to = rows[3 * (520 + 2 * q + k) + c];
                // Mirror about the plane x = 0.0983, half of 0.1966. Worked: x = -5 becomes
                // 5.1966, and 0.0983 maps to itself.
                to.p[0] = 0.1966f - from.p[0];
                to.p[1] = from.p[1];
                to.p[2] = from.p[2];
            }
}

// Every row whose position lies in the box (lo, hi) moved by d: a fixture that survives the
// content moving by hundredths, where one position stands alone in the box.
void moveWithin(std::vector<mg::FRow>& rows, mg::Vec3 lo, mg::Vec3 hi, mg::Vec3 d)
{
    // Bounds are exclusive on all three axes.
    int moved = 0;
    for (mg::FRow& r : rows)
        if (r.p[0] > lo.x && r.p[0] < hi.x && r.p[1] > lo.y && r.p[1] < hi.y && r.p[2] > lo.z && r.p[2] < hi.z) {
            r.p[0] += static_cast<float>(d.x);
            r.p[1] += static_cast<float>(d.y);
            r.p[2] += static_cast<float>(d.z);
            ++moved;
        }
    // Non-fatal: an empty box reports and the case goes on to check.
    EXPECT_GT(moved, 0) << "no position in the fixture's box";
}

void shiftAll(std::vector<mg::FRow>& rows, mg::Vec3 d)
{
    for (mg::FRow& r : rows) {
        r.p[0] += static_cast<float>(d.x);
        r.p[1] += static_cast<float>(d.y);
        r.p[2] += static_cast<float>(d.z);
    }
}

// Facts particular to one model: a change that only that fact sees fails it by name.
TEST(ModelFacts, ALocalChangeFailsItsFact)
{
    struct Case {
        const char* what;
        const char* function;
        void (*draw)();
        void (*change)(std::vector<mg::FRow>& rows);
        const char* expectedFailure;
    };
    // Each case's change must make checkModel report its fragment for that model.
    const Case cases[] = {
        {"chrome core: a triangle's texture coordinates turned counter-clockwise", "DrawMeshChromeCore",
         DrawMeshChromeCore, [](std::vector<mg::FRow>& rows) { std::swap(rows[300].t, rows[301].t); },
         "not clockwise in the texture plane"},
        {"chrome core: P(8, 0) pushed through the far side", "DrawMeshChromeCore", DrawMeshChromeCore,
         [](std::vector<mg::FRow>& rows) {
             // Rows at x = y = 0 behind z = -0.42 go to z = 0.6, across the core to the other
             // side.
             for (mg::FRow& r : rows)
                 if (r.p[0] == 0.0f && r.p[1] == 0.0f && r.p[2] < -0.42f)
                     r.p[2] = 0.6f;
         },
         "pass through another"},
        {"wings: the first split rim quad smoothed as one", "DrawMeshFigureWings", DrawMeshFigureWings,
         [](std::vector<mg::FRow>& rows) {
             // Triangles 175 and 174 (band between the rim's edges, quad 13): the second
             // triangle's corners take the first's normals where they share a position.
             for (int c = 0; c < 3; ++c)
                 for (int d = 0; d < 3; ++d)
                     if (std::memcmp(rows[3 * 175 + c].p, rows[3 * 174 + d].p, sizeof rows[0].p) == 0)
                         std::memcpy(rows[3 * 175 + c].n, rows[3 * 174 + d].n, sizeof rows[0].n);
         },
         "of those whose normal changes"},
        {"wings: one front face point of the inner part lifted off its plane", "DrawMeshFigureWings", DrawMeshFigureWings,
         [](std::vector<mg::FRow>& rows) {
             // Row 2 is the back face point (0, 0); every corner there moves 0.01 along z.
             const mg::FRow at = rows[2];
             for (mg::FRow& r : rows)
                 if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                     r.p[2] += 0.01f;
         },
         "off its plane"},
        {"wings: the second wing's points all at the exact mirror image", "DrawMeshFigureWings", DrawMeshFigureWings,
         [](std::vector<mg::FRow>& rows) {
             // Triangles 300 to 599 rebuilt from triangles 0 to 299 mirrored in x, positions only.
             for (std::size_t t = 300; t < 600; ++t)
                 for (int c = 0; c < 3; ++c) {
                     // Corners 0 and 1 exchanged, corner 2 kept, so each mirrored triangle keeps
                     // its winding.
                     const mg::FRow& from = rows[3 * (t - 300) + (c == 2 ? 2 : 1 - c)];
                     mg::FRow& to = rows[3 * t + c];
                     to.p[0] = -from.p[0];
                     to.p[1] = from.p[1];
                     to.p[2] = from.p[2];
                 }
         },
         "second wing points 0.0001 low in one coordinate"},
        {"eyes: the second eye mirrored without turning its triangles", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Triangles 332 to 663; swapping corners 1 and 2 reverses each triangle's corner
             // order in place.
             for (std::size_t t = 332; t < 664; ++t)
                 std::swap(rows[3 * t + 1], rows[3 * t + 2]);
         },
         "second eye corners off the mirrored corner order"},
        {"eyes: a back cap position moved off its plane", "DrawMeshFigureEyes", DrawMeshFigureEyes,
         [](std::vector<mg::FRow>& rows) {
             // Triangle 28 is the back cap's first; its first corner moves 0.01 along z.
             const mg::FRow at = rows[3 * 28];
             // Every corner at that position moves, so the cap stays joined but leaves its plane.
             for (mg::FRow& r : rows)
                 if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                     r.p[2] += 0.01f;
         },
         "back cap and rim off the halfway rule"},
        {"skin: the second triangle turned to begin elsewhere", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) { std::rotate(rows.begin() + 3, rows.begin() + 4, rows.begin() + 6); },
         "fourth row does not repeat the third"},
        {"skin: one normal turned back into the frame of the positions", "DrawMeshFigureSkin", DrawMeshFigureSkin,
         [](std::vector<mg::FRow>& rows) {
             // Every normal read back as stored: (nx, ny, nz) taken for the surface direction.
             for (mg::FRow& r : rows) {
                 // Each normal rotated (x, y, z) → (y, −z, x); a zero z gives +0 so no negative
                 // zero appears.
                 const float x = r.n[0], y = r.n[1], z = r.n[2];
                 r.n[0] = y;
                 r.n[1] = z == 0.0f ? 0.0f : -z;
                 r.n[2] = x;
             }
         },
         "normals read back off the mean of their triangles"},
        {"garment: one face point moved 0.01 off the division of the cage", "DrawMeshFigureGarment",
         DrawMeshFigureGarment,
         [](std::vector<mg::FRow>& rows) {
             // Row 2 is the face point of the first cage face; every corner there moves.
             const mg::FRow at = rows[2];
             // Every corner at row 2's position moves 0.01 in x.
             for (mg::FRow& r : rows)
                 if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                     r.p[0] += 0.01f;
         },
         "positions off one Catmull-Clark step"},
        {"garment: the triangles across the seam given their longitudes unshifted", "DrawMeshFigureGarment",
         DrawMeshFigureGarment,
         [](std::vector<mg::FRow>& rows) {
             // Every negative u raised by 1. Worked: −0.02 becomes 0.98.
             for (mg::FRow& r : rows)
                 if (r.t[0] < 0)
                     r.t[0] += 1;
         },
         "texture coordinates off the projection and seam rule"},
        {"hair: the right half's first face with its ring not reversed", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Its first fan (triangles 520 on) is a pentagon: its quads 1 to 4 in reverse order.
             std::vector<mg::FRow> fan(rows.begin() + 3 * 522, rows.begin() + 3 * 530);
             // Rows 1566 to 1589 hold the fan's quads 1 to 4, six rows each; quad q takes the
             // saved quad 3 − q.
             for (int q = 0; q < 4; ++q)
                 std::copy(fan.begin() + 6 * (3 - q), fan.begin() + 6 * (4 - q), rows.begin() + 3 * 522 + 6 * q);
         },
         "right-half faces off the mirror"},
        {"hair: the first two cage faces sent in the other order", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Face 0 is a pentagon (triangles 0 to 9), face 1 a quad (10 to 17).
             std::rotate(rows.begin(), rows.begin() + 30, rows.begin() + 54);
         },
         "cage faces 0, 1 and 2 other than"},
        {"hair: the first position moved across the mirror plane", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { movePosition(rows, 0, {80, 0, 0}); },
         "left-half quads with their centroid"},
        {"hair: one normal component 0.0003 off", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Copied position of row 100; each row there gets nx raised by 0.0003.
             const mg::FRow at = rows[100];
             for (mg::FRow& r : rows)
                 if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                     r.n[0] += 0.0003f;
         },
         "more than 0.0001 off the rule's rounding"},
        {"hair: the second telling position moved 0.001", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { movePosition(rows, 1, {0.001, 0, 0}); }, "row 1 x"},
        {"hair: a telling normal one unit off", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { atPositionOf(rows, 1562, [](mg::FRow& r) { r.n[0] += 0.0001f; }); },
         "row 1562 nx"},
        {"hair: the last vertex 0.001 higher", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { movePosition(rows, 3119, {0, 0.001, 0}); }, "row 3119 y"},
        {"hair: the last vertex textured at its own projection, without the front of the tail's offset",
         "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             const float own[2] = {0.2976f, -0.4518f};
             // A zero move, so only the texture coordinate changes.
             changeAt(rows, {5.7999, 24.6513, -21.7152}, {0, 0, 0}, own);
         },
         "row 3119 s"},
        {"hair: a seam position of the back of the cap 0.01 higher than its region's offset textures", "DrawMeshFigureHair",
         DrawMeshFigureHair, [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("edge 9 11"), {0, 0.01, 0}); },
         "positions with the offset of the back of the cap: 62 instead of 63"},
        {"hair: a position of the lower temple locks 0.01 higher than its region's offset textures", "DrawMeshFigureHair",
         DrawMeshFigureHair, [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("vertex 42"), {0, 0.01, 0}); },
         "positions with the offset of the lower temple locks: 23 instead of 24"},
        {"hair: the seam position behind the crown textured apart from its neighbour's pair", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             const float apart[2] = {0.4404f, 0.9436f};
             // Position unchanged; only its texture coordinate becomes apart.
             changeAt(rows, {0.0983, 70.5763, -14.1253}, {0, 0, 0}, apart);
         },
         "seam positions sharing a pair's texture coordinate"},
        {"hair: the crown's front 0.5 higher and textured where it stands, apart from the cage's division",
         "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Position read from the shape file, rounded like the model's.
             const mg::Vec3 p = hairShapePosition("vertex 5");
             // u from z and v from the raised y, p.y + 0.5, each rounded to four decimals: the
             // texture follows the moved position instead of the cage's division.
             const float own[2] = {static_cast<float>(mg::round4(0.0187969 * p.z + 0.7058125)),
                                   static_cast<float>(mg::round4(0.0303851 * (p.y + 0.5) - 1.2008774))};
             // Moved 0.5 up and given that texture at every row there.
             changeAt(rows, p, {0, 0.5, 0}, own);
         },
         "texture coordinates off one division step of the cage points' values"},
        {"hair: one edge point's texture 0.0005 off the division", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             const float off[2] = {0.4179f, 0.4059f}; // vertex 1's (0.4179, 0.4054)
             // v raised five units over vertex 1's, u kept.
             changeAt(rows, {-17.2117, 52.8643, -15.3174}, {0, 0, 0}, off);
         },
         "texture coordinates off one division step of the cage points' values"},
        {"hair: the fringe's side pair brought back to the symmetry", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("right edge 1 36"), {-0.5765, 0, 0}); },
         "positions off the symmetry in the fringe: 15 instead of 17"},
        {"hair: the seam position under the fringe's middle 0.001 back", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {-0.03, 57.8166, 10.9312}, {0, 0, -0.001}); },
         "positions off the symmetry in the fringe: low bound"},
        {"hair: the tail's tips raised into one", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Every y below 6.7 raised to 6.7, merging the tail's lowest positions onto one
             // height.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 6.7f)
                     r.p[1] = 6.7f;
         },
         "horizontal sections from y 5.830"},
        {"hair: the temple locks hung lower, to y 30", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Rows below y 50, in front of z = −6 and more than 12 from x = 0 on either side
             // lowered 10.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 50 && r.p[2] > -6 && std::fabs(r.p[0]) > 12)
                     r.p[1] -= 10;
         },
         "horizontal sections from y 6.700"},
        {"hair: the temple locks drawn up into the shell", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // The box y < 53.3, z > −9, |x| > 10 selects the temple locks; here all its rows go
             // to y 53.5.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 53.3f && r.p[2] > -9 && std::fabs(r.p[0]) > 10)
                     r.p[1] = 53.5f;
         },
         "temple locks cut at y 52"},
        {"hair: the temple locks 0.3 nearer the face's middle", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Each x moved 0.3 toward x = 0 on its own side. Worked: 15 becomes 14.7 and −15
             // becomes −14.7.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 53.3f && r.p[2] > -9 && std::fabs(r.p[0]) > 10)
                     r.p[0] -= r.p[0] > 0 ? 0.3f : -0.3f;
         },
         "a temple lock's inner |x| at y 52"},
        {"hair: the temple locks 0.3 back", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // The same box moved 0.3 toward −z.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 53.3f && r.p[2] > -9 && std::fabs(r.p[0]) > 10)
                     r.p[2] -= 0.3f;
         },
         "a temple lock's back z at y 52"},
        {"hair: the inner wall raised under the crown", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Rows in 64 < y < 67, −9 < z < 2, |x| < 8 raised 2.
             for (mg::FRow& r : rows)
                 if (r.p[1] > 64 && r.p[1] < 67 && r.p[2] > -9 && r.p[2] < 2 && std::fabs(r.p[0]) < 8)
                     r.p[1] += 2;
         },
         "horizontal sections from y 66.65"},
        {"hair: the whole shell 0.01 toward the back", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0, -0.01}); },
         "back of the head at y 53.5 in the mirror plane"},
        {"hair: the whole shell 0.01 toward the back (the inner wall)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0, -0.01}); }, "inner wall under the fringe at y 59.9"},
        {"hair: the whole shell 0.1 up", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0.1, 0}); }, "inner wall's highest point"},
        {"hair: the whole shell 0.2 up (the tail's front)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0.2, 0}); }, "front of the tail at y 22"},
        {"hair: the whole shell 0.1 toward the back (the tail's front at y 10)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0, -0.1}); }, "front of the tail at y 10"},
        {"hair: the whole shell 0.1 forward", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0, 0.1}); }, "inner wall at y 42.7"},
        {"hair: the whole shell 0.2 forward (the back of the head)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0, 0.2}); },
         "back of the head in the mirror plane, y 50 to 57"},
        {"hair: the rim behind the left ear raised above the inner wall beside it", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("vertex 62"), {0, 1.5, 0}); },
         "horizontal sections from y 39.75"},
        {"hair: the rim's corner behind the right ear brought to its partner's mirror image", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("right vertex 62"), {-1.1, 1, 0}); },
         "centre of the enclosed volume x"},
        {"hair: the bridges from both locks to the shell raised", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Nearest-position search, since these two fixtures are given by hand to four
             // decimals.
             changeNearest(rows, {-17.8744, 53.1346, -5.4815}, {0, 0.8, 0});
             changeNearest(rows, {18.071, 53.1346, -5.4815}, {0, 0.8, 0});
         },
         "horizontal sections from y 53.15"},
        {"hair: where the fringe closes the cap on the left raised", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {-12.4799, 56.1303, 6.0263}, {0, 0.5, 0}); },
         "horizontal sections from y 56.15"},
        {"hair: one more position off its texture's height", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { movePosition(rows, 6, {0, 0.05, 0}); },
         "positions with an offset outside the seven regions"},
        {"hair: the tail 0.2 % wider below y 30", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Below y 30 x is scaled by 1.002 about x = 0.0983.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 30)
                     r.p[0] = 0.0983f + (r.p[0] - 0.0983f) * 1.002f;
         },
         "surface area"},
        {"hair: the whole shell 0.1 up (the stated points)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0.1, 0}); }, "no position at (-14.1532, 39.7148"},
        {"hair: the whole shell 0.1 up (the widest)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0, 0.1, 0}); }, "height of a widest position"},
        {"hair: the whole shell 0.1 across", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0.1, 0, 0}); }, "tail's smallest x"},
        {"hair: the whole shell 0.1 across (the fringe)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0.1, 0, 0}); }, "fringe's largest x"},
        {"hair: the whole shell 0.2 across (above the ears)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0.2, 0, 0}); }, "reach above the ears"},
        {"hair: the whole shell 0.2 across (the fringe's side)", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { shiftAll(rows, {0.2, 0, 0}); }, "fringe's smallest x"},
        {"hair: a fifth position at the tail's tips", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // The lowest position above the four tips comes down among them.
             float next = 1e9f;
             // The lowest y above 6.3; with no such row it stays 1e9 and nothing moves.
             for (const mg::FRow& r : rows)
                 if (r.p[1] > 6.3f)
                     next = std::min(next, r.p[1]);
             // Every row at exactly that y comes down to 6.0, among the tips.
             for (mg::FRow& r : rows)
                 if (r.p[1] == next)
                     r.p[1] = 6.0f;
         },
         "more than four positions at the tail's tips"},
        {"hair: the right half an exact mirror of the left", "DrawMeshFigureHair", DrawMeshFigureHair,
         mirrorHairRightHalf,
         "positions off the symmetry: "},
        {"hair: the right half an exact mirror of the left (the inset)", "DrawMeshFigureHair", DrawMeshFigureHair,
         mirrorHairRightHalf,
         "0.3688 nearer the plane"},
        {"hair: the fringe's right face point at its partner's mirror image", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {2.6804, 54.0836, 12.8231}, {-1.6653, -0.981, 0}); },
         "no position at (2.6804, 54.0836, 12.8231)"},
        {"hair: the seam position on the inner wall brought to the plane", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {-0.1542, 58.2261, -16.3351}, {0.2525, 0, 0}); },
         "no position at (-0.1542, 58.2261, -16.3351)"},
        {"hair: the seam position at the back of the cap 0.001 lower", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {0.0983, 67.7889, -20.6135}, {0, -0.001, 0}); },
         "no position at (0.0983, 67.7889, -20.6135)"},
        {"hair: the position behind the right ear at its partner's mirror image", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {19.215, 37.1462, -12.5162}, {-1.1, 1.0, 0}); },
         "no position at (19.215, 37.1462, -12.5162)"},
        {"hair: the right half's rim behind the ear raised out of the sides' group", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { moveWithin(rows, {17.5f, 45.9f, -14.6f}, {18.8f, 46.1777f, -13.7f}, {0, 0.2, 0}); },
         "positions off the symmetry in the sides behind the ears: 15 instead of 16"},
        {"hair: a right-half position behind the ear 0.2 lower", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("right vertex 62"), {0, -0.2, 0}); },
         "pairs behind the ears about 1.1 apart in x and 1.0 in y: 1 instead of 2"},
        {"hair: a right-half position behind the ear 0.1 nearer its partner's image", "DrawMeshFigureHair",
         DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, hairShapePosition("right face 30 46 58"), {-0.1, 0, 0}); },
         "pairs behind the ears about 1.1 apart in x and 1.0 in y: 1 instead of 2"},
        {"hair: the fringe's face point textured without its offset", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             const float own[2] = {0.9468f, 0.4126f};
             changeAt(rows, {-0.8185, 53.1026, 12.8231}, {0, 0, 0}, own);
         },
         "face point of cage face 23 without (0.9468, 0.4773)"},
        {"hair: the fringe's lowest position 0.01 lower", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) { changeAt(rows, {-0.8185, 53.1026, 12.8231}, {0, -0.01, 0}); },
         "fringe's lowest y"},
        {"hair: the strip's left side 0.001 nearer the mirror plane", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Exact float comparison; only rows with x of −4.9619 move.
             for (mg::FRow& r : rows)
                 if (r.p[0] == -4.9619f)
                     r.p[0] += 0.001f;
         },
         "strip down the back of the head: low bound of x"},
        {"hair: the strip's right side 0.001 farther out", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Exact float comparison; only rows with x of 5.1568 move.
             for (mg::FRow& r : rows)
                 if (r.p[0] == 5.1568f)
                     r.p[0] += 0.001f;
         },
         "strip down the back of the head: high bound of x"},
        {"hair: the strip's deepest pair 0.001 forward", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Both halves' deepest points of the strip move, so the bound fails on both sides.
             changeAt(rows, hairShapePosition("edge 11 29"), {0, 0, 0.001});
             changeAt(rows, hairShapePosition("right edge 11 29"), {0, 0, 0.001});
         },
         "strip down the back of the head: low bound of z"},
        {"hair: a tail tip's texture coordinate one unit lower", "DrawMeshFigureHair", DrawMeshFigureHair,
         [](std::vector<mg::FRow>& rows) {
             // Every row below y 6 gets v one unit lower.
             for (mg::FRow& r : rows)
                 if (r.p[1] < 6)
                     r.t[1] -= 0.0001f;
         },
         "v of a lowest position"},
        {"tunnel: one grid point's normal a unit off its rounding", "DrawMeshTunnel", DrawMeshTunnel,
         [](std::vector<mg::FRow>& rows) {
             // Copied position of row 0; every row there gets nx raised by one unit.
             const mg::FRow at = rows[0];
             for (mg::FRow& r : rows)
                 if (std::memcmp(r.p, at.p, sizeof r.p) == 0)
                     r.n[0] += 0.0001f;
         },
         "other than the rule's rounded"},
    };
    // Every case must report its fragment; a case that does not fails with its description and all
    // failures.
    expectEachChangeFailsItsFact(cases);
}

// The garment's stated figures (its cage's section table, tilts, pointed ends and extent,
// where its rings run and how large they are, its texture along the band, its normals and
// triangles): each holds on the model as generated and fails once the model is changed.
TEST(GarmentFacts, EachStatedFigureFailsWhenBroken)
{
    using Rows = std::vector<mg::FRow>;
    // Moves every position by f(p), in double precision.
    auto moved = [](Rows rows, mg::Vec3 (*f)(mg::Vec3)) {
        // rows is taken by value, so the change returns a new list and the recording passed in
        // stays as it was.
        for (mg::FRow& r : rows) {
            // The position is moved in double precision and stored back as float.
            const mg::Vec3 q = f({r.p[0], r.p[1], r.p[2]});
            r.p[0] = static_cast<float>(q.x);
            r.p[1] = static_cast<float>(q.y);
            r.p[2] = static_cast<float>(q.z);
        }
        return rows;
    };
    // Worked: p (2, 0, 0) about the origin with s = 1.5 gives (3, 0, 0).
    auto scaled = [](mg::Vec3 p, mg::Vec3 about, double s) { return about + (p - about) * s; };
    struct Case {
        const char* what;
        Rows (*change)(Rows);
        std::vector<const char*> expectedFailures;
    };
    // Case lambdas become plain function pointers only without captures, so they reach moved and
    // scaled through these statics instead of capturing them.
    static auto movedRef = moved;
    static auto scaledRef = scaled;
    const Case cases[] = {
        {"scaled by 1.002 about section 4",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return scaledRef(p, {36.45, -59.49, -4.15}, 1.002); }); },
         {"cage section 2 height at j = 0", "cage section 2 width at i = 0", "cage section 0 centre x", "ring 0 centre x",
          "longest edge", "largest triangle area", "smallest triangle area", "surface area", "signed volume",
          "cage smallest x", "cage largest x", "cage largest y"}},
        {"scaled by 1.01 about section 4",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return scaledRef(p, {36.45, -59.49, -4.15}, 1.01); }); },
         {"cage section 2 gap from j = 1 to 2", "cage section 2 ridge at j = 1", "end rings' centres apart",
          "height at K = 4 to 6", "cage section 8 height at j = 1", "cage section 8 height at j = 2",
          "height at K = 11 to 17, smallest", "cage section 3 width at i = 0"}},
        {"scaled by 1.05 about the origin",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return p * 1.05; }); },
         {"thickness at K = 11 to 17", "thickness at K = 4 to 6", "height at K = 1 to 2", "length along the centre line",
          "ring centres' x on the left side", "ring centres' x on the right side", "ring centres' z across the back"}},
        {"turned 0.2 degrees about the x axis",
         [](Rows r) {
             // Rotation about the x axis through (0, −70, 0): shifted there, turned, shifted back.
             return movedRef(r, [](mg::Vec3 p) { return mg::rotAxisDeg({1, 0, 0}, 0.2)(p - mg::Vec3{0, -70, 0}) + mg::Vec3{0, -70, 0}; });
         },
         {"cage section 0 height direction at j = 0 y"}},
        {"turned 2 degrees about the x axis",
         [](Rows r) {
             return movedRef(r, [](mg::Vec3 p) { return mg::rotAxisDeg({1, 0, 0}, 2)(p - mg::Vec3{0, -70, 0}) + mg::Vec3{0, -70, 0}; });
         },
         {"cage section 0 height direction at j = 0, degrees from the vertical",
          "cage section 6 height direction at j = 0, degrees from the vertical", "cage section 6 height direction at j = 0 y"}},
        {"2 units forward",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return p + mg::Vec3{0, 0, 2}; }); },
         {"ring centres' z across the front"}},
        {"its free end drawn out 1.5 times",
         [](Rows r) {
             // Only rows with x < −55 are scaled 1.5 about (−65.75, −67.14, −0.16).
             return movedRef(r, [](mg::Vec3 p) { return p.x < -55 ? scaledRef(p, {-65.75, -67.14, -0.16}, 1.5) : p; });
         },
         {"cage free end: upper edge's reach beyond the lower"}},
        {"turned 1 degree about the y axis",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return mg::rotAxisDeg({0, 1, 0}, 1)(p); }); },
         {"cage section 1 height direction at j = 2: upper and lower x apart", "drawn surface at the first vertex facing",
          "normal components off the rule", "first vertex's normal before rounding"}},
        {"0.3 units up",
         [](Rows r) { return movedRef(r, [](mg::Vec3 p) { return p + mg::Vec3{0, 0.3, 0}; }); },
         {"ring centres' y across the back", "ring 18 centre y", "cage section 5 centre y", "cage smallest y",
          "first vertex's v before rounding", "first vertex's u before rounding"}},
        {"its free end drawn out 1.2 times",
         [](Rows r) {
             return movedRef(r, [](mg::Vec3 p) { return p.x < -55 ? scaledRef(p, {-65.75, -67.14, -0.16}, 1.2) : p; });
         },
         {"cage free end: middle points' reach"}},
        {"its far end drawn out 1.5 times",
         [](Rows r) {
             return movedRef(r, [](mg::Vec3 p) {
                 // The box z > 4, y > −48, x < −15 is scaled 1.5 about (−26.04, −43.65, 8.86).
                 return p.z > 4 && p.y > -48 && p.x < -15 ? scaledRef(p, {-26.04, -43.65, 8.86}, 1.5) : p;
             });
         },
         {"cage far end: middle points' reach"}},
        {"ring 12 sunk 60 units",
         [](Rows r) {
             // grid[i][2] is row i's ring; every row on ring 12 goes 60 down.
             const auto grid = mg::garmentRowGrid();
             for (std::size_t i = 0; i < r.size(); ++i)
                 if (grid[i][2] == 12)
                     r[i].p[1] -= 60;
             return r;
         },
         {"lowest ring 12"}},
        {"u raised by 0.0003",
         [](Rows r) {
             // Every u raised three units in the fourth decimal.
             for (mg::FRow& row : r)
                 row.t[0] += 0.0003f;
             return r;
         },
         {"u at ring 7 toward ring 6", "u at ring 7 toward ring 8", "u between rings 7 and 8", "u before the seam rule", "u at ring 18, smallest",
          "u at ring 0, smallest", "u at ring 0, largest"}},
        {"one row's v below the lowest", [](Rows r) { r[100].t[1] = 0.18f; return r; }, {"lowest v not at"}},
        {"one row's v above the highest", [](Rows r) { r[100].t[1] = 0.59f; return r; }, {"highest v not at"}},
        {"row 2's normal a unit off in y", [](Rows r) { r[2].n[1] += 0.0002f; return r; }, {"row 2 ny"}},
    };
    const mg::ModelExpect* expect = mg::findModel("DrawMeshFigureGarment");
    ASSERT_NE(expect, nullptr);
    const Rows rows = rowsOf(DrawMeshFigureGarment);
    // Gaps are added to the failures, so a fact that is a known gap counts too.
    auto everyFailure = [&](const Rows& r) {
        std::vector<std::string> gaps;
        std::vector<std::string> failures = mg::checkModel(*expect, r, &gaps);
        failures.insert(failures.end(), gaps.begin(), gaps.end());
        return failures;
    };
    // Failures of the unchanged model, the baseline each fragment must be absent from.
    const std::vector<std::string> before = everyFailure(rows);
    auto has = [](const std::vector<std::string>& failures, const char* what) {
        return std::any_of(failures.begin(), failures.end(),
                           [&](const std::string& f) { return f.find(what) != std::string::npos; });
    };
    // For each fragment: absent before, so the fact holds on the generated model, and present
    // after the change.
    for (const Case& c : cases) {
        const std::vector<std::string> after = everyFailure(c.change(rows));
        for (const char* what : c.expectedFailures) {
            EXPECT_FALSE(has(before, what)) << what << " fails on the generated model:\n" << joined(before);
            EXPECT_TRUE(has(after, what)) << c.what << ": no \"" << what << "\" among\n" << joined(after);
        }
    }
}

// The figure's five models make one figure; moving one of them breaks the fact that holds
// it in place, by name.
TEST(Figure, ItsModelsFitTogether)
{
    // Recordings of each model named in kFigureModels, keyed by function name; a name missing from
    // kModels has no entry.
    std::map<std::string, std::vector<mg::FRow>> sent;
    for (const char* f : mg::kFigureModels)
        for (const DrawEntry& e : kModels)
            if (f == std::string(e.function))
                sent[f] = rowsOf(e.draw);
    std::vector<std::string> gaps;
    // checkFigure runs twice: once with gaps for the check, once more only to print its failures.
    EXPECT_TRUE(mg::checkFigure(sent, &gaps).empty()) << joined(mg::checkFigure(sent));
    if (!gaps.empty())
        std::cout << "known gaps of the figure:\n" << joined(gaps);

    struct Case {
        const char* what;
        const char* function;
        mg::Vec3 move;
        const char* expectedFailure;
    };
    // Each case moves one model rigidly; the fragment must appear among checkFigure's failures.
    const Case cases[] = {
        {"the eyes 1.5 units forward", "DrawMeshFigureEyes", {0, 0, 1.5f}, "from its eye's surface"},
        {"the eyes 3 units back", "DrawMeshFigureEyes", {0, 0, -3}, "not covered by the skin"},
        {"the eyes 0.05 units up", "DrawMeshFigureEyes", {0, 0.05f, 0}, "through their openings"},
        {"the eyes 0.1 units down", "DrawMeshFigureEyes", {0, -0.1f, 0}, "through their openings"},
        {"the eyes 0.012 units forward", "DrawMeshFigureEyes", {0, 0, 0.012f}, "behind their openings' planes"},
        {"the eyes 0.012 units back", "DrawMeshFigureEyes", {0, 0, -0.012f}, "behind their openings' planes"},
        {"the hair 6 units down", "DrawMeshFigureHair", {0, -6, 0}, "outside the hair"},
        {"the hair 3 units down", "DrawMeshFigureHair", {0, -3, 0}, "hair positions inside the skin from y"},
        {"the hair 4 units down", "DrawMeshFigureHair", {0, -4, 0}, "skin positions of the face behind the hair"},
        {"the hair 6 units forward and 5 across", "DrawMeshFigureHair", {5, 0, 6}, "a temple lock comes within"},
        {"the hair 3 units up", "DrawMeshFigureHair", {0, 3, 0}, "back and top of the head not covered by the hair"},
        {"the hair 3 units across", "DrawMeshFigureHair", {3, 0, 0}, "back and top of the head not covered by the hair"},
        {"the hair 1.5 units forward", "DrawMeshFigureHair", {0, 0, 1.5f}, "back and top of the head not covered by the hair"},
        // Every skin position stays covered, but slivers of skin between them show.
        {"the hair 0.5 units across", "DrawMeshFigureHair", {0.5f, 0, 0}, "skin triangle centres of the back and top"},
        {"the wings 20 units forward", "DrawMeshFigureWings", {0, 0, 20}, "inside"},
        {"the garment 6 units toward the back", "DrawMeshFigureGarment", {0, 0, -6}, "into the skin"},
        {"the garment 6 units toward the back", "DrawMeshFigureGarment", {0, 0, -6},
         "inside the skin off the upper edge and the inner face"},
        {"the garment 8 units forward", "DrawMeshFigureGarment", {0, 0, 8}, "inner face from ring 3 on stands"},
        {"the garment 0.3 units to its right", "DrawMeshFigureGarment", {-0.3f, 0, 0}, "end face at ring 0 stands"},
        {"the garment 0.3 units to its right", "DrawMeshFigureGarment", {-0.3f, 0, 0}, "far end (ring 18) stands"},
        {"the garment 0.3 units forward", "DrawMeshFigureGarment", {0, 0, 0.3f}, "ring 2 stands"},
        {"the garment 0.3 units forward", "DrawMeshFigureGarment", {0, 0, 0.3f},
         "across the back (rings 10 to 14) stands"},
        {"the garment 0.3 units forward", "DrawMeshFigureGarment", {0, 0, 0.3f}, "garment positions inside the skin: "},
        {"the garment 0.05 units down", "DrawMeshFigureGarment", {0, -0.05f, 0}, "into the skin"},
        {"the garment 1 unit up", "DrawMeshFigureGarment", {0, 1, 0}, "of the wings"},
    };
    for (const Case& c : cases) {
        // A copy of all five recordings; only the named model moves.
        std::map<std::string, std::vector<mg::FRow>> moved = sent;
        // operator[] gives an empty list for a name not in sent, and then nothing moves.
        for (mg::FRow& r : moved[c.function]) {
            r.p[0] += static_cast<float>(c.move.x);
            r.p[1] += static_cast<float>(c.move.y);
            r.p[2] += static_cast<float>(c.move.z);
        }
        const std::vector<std::string> failures = mg::checkFigure(moved);
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
            return f.find(c.expectedFailure) != std::string::npos;
        })) << c.what << ":\n" << joined(failures);
    }
}

// The call grammar.
TEST(CallGrammar, AcceptsOnlyBeginRowsEnd)
{
    using K = mg::GlCall::Kind;
    // A call with only its kind and mode; the value slots stay zero.
    auto call = [](K k, unsigned mode = 0) {
        mg::GlCall c{k};
        c.mode = mode;
        return c;
    };
    // Mode 4 is GL_TRIANGLES: one triangle of three rows, each Normal, TexCoord, Vertex.
    const std::vector<mg::GlCall> good = {call(K::Begin, 4), call(K::Normal), call(K::TexCoord), call(K::Vertex),
                                          call(K::Normal),   call(K::TexCoord), call(K::Vertex), call(K::Normal),
                                          call(K::TexCoord), call(K::Vertex), call(K::End)};
    std::vector<mg::FRow> rows;
    std::string error;
    EXPECT_TRUE(mg::parseCalls(good, rows, error)) << error;
    EXPECT_EQ(rows.size(), 3u);

    struct Case {
        const char* what;
        std::vector<mg::GlCall> calls;
    };
    // Each bad stream starts as a copy of good and is broken below.
    std::vector<Case> bad = {
        {"wrong mode", good},
        {"texture before normal", good},
        {"no glEnd", std::vector<mg::GlCall>(good.begin(), good.end() - 1)},
        {"partial row", good},
        {"two rows only", good},
    };
    bad[0].calls[0].mode = 5; // GL_TRIANGLE_STRIP
    // Calls 4 and 5 exchanged: the second row sends TexCoord before Normal.
    std::swap(bad[1].calls[4], bad[1].calls[5]);
    // Call 9, the third row's Vertex, removed, leaving that row partial.
    bad[3].calls.erase(bad[3].calls.begin() + 9);
    // Calls 7 to 9, the whole third row, removed: two rows do not make a triangle.
    bad[4].calls.erase(bad[4].calls.begin() + 7, bad[4].calls.begin() + 10);
    // rows and error are reused; only the result matters here.
    for (const Case& c : bad)
        EXPECT_FALSE(mg::parseCalls(c.calls, rows, error)) << c.what;
}

} // namespace
