// The compiled-in tables of both meshes against their checker, the checker against tables
// broken on purpose, and the calls of the drawing functions (recorded; any other GL call
// would fail to link).
#include "array_recorder.h"
#include "check/array_mesh_check.h"
#include "stored.h"
#include "meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {

// Copies each mesh's compiled-in tables into a fresh mg::ArrayMesh and runs the mesh checker on
// them, expecting no failure lines. It then breaks one fact at a time through a parameterized
// suite and expects some reported line to contain a given fragment. It also checks that short
// tables and an out-of-range index are reported rather than read. Finally it records each drawing
// function's GL calls through arrayrec and compares them with an exact expected list. Because the
// builders copy into vectors, each breakage changes only its own copy and never the compiled-in
// tables.
mg::ArrayMesh WaveTables()
{
    mg::ArrayMesh m;
    m.indices.assign(std::begin(g_waveSphereIndices), std::end(g_waveSphereIndices));
    m.positions.assign(std::begin(g_waveSphereBase), std::end(g_waveSphereBase));
    m.normals.assign(std::begin(g_waveSphereNormals), std::end(g_waveSphereNormals));
    m.texcoords.assign(std::begin(g_waveSphereTexCoords), std::end(g_waveSphereTexCoords));
    return m;
}

// Only the morph mesh fills shapeB, the second shape that the morph blends towards.
mg::ArrayMesh MorphTables()
{
    mg::ArrayMesh m;
    m.indices.assign(std::begin(g_morphIndices), std::end(g_morphIndices));
    m.positions.assign(std::begin(g_morphShapeA), std::end(g_morphShapeA));
    m.shapeB.assign(std::begin(g_morphShapeB), std::end(g_morphShapeB));
    m.normals.assign(std::begin(g_morphNormals), std::end(g_morphNormals));
    m.texcoords.assign(std::begin(g_morphTexCoords), std::end(g_morphTexCoords));
    return m;
}

// The failures of the mesh's check against its row of the table.
std::vector<std::string> Check(bool morph, const mg::ArrayMesh& m)
{
    // The flag picks which expectation row the tables are judged against; an empty result means
    // every fact held.
    return mg::checkArrayMesh(morph ? mg::expectMorph() : mg::expectWaveSphere(), m);
}

// Each line ends with a newline, so an empty failure list joins to an empty string, and a mismatch
// prints every failure in one message.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST(MeshTables, HoldEveryFact)
{
    // Comparing the joined text with "" rather than checking emptiness shows all failures when the
    // test fails.
    EXPECT_EQ(Joined(Check(false, WaveTables())), "");
    EXPECT_EQ(Joined(Check(true, MorphTables())), "");
}

// One fact broken at a time; the checker names it.
struct Breakage {
    const char* name;
    bool morph;
    std::function<void(mg::ArrayMesh&)> apply;
    // Matched as a substring with find, so the reported line may carry more text, such as counts
    // or vertex numbers.
    const char* expectedFailure; // a fragment of one of the reported lines
};

// Gives gtest the breakage's name to print, instead of the raw bytes of a struct that holds a
// std::function.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

// Moves one vertex of the given table by d along axis.
std::function<void(mg::ArrayMesh&)> Move(std::vector<double> mg::ArrayMesh::*table, int v, int axis, double d)
{
    // For example, Move(&positions, 200, 2, 0.0003) rewrites element 602, the z of vertex 200. The
    // result goes through mg::storedValue, while cases that write raw values, like
    // WaveFiveDecimals, expect the format failure instead.
    return [=](mg::ArrayMesh& m) { (m.*table)[3 * v + axis] = mg::storedValue((m.*table)[3 * v + axis] + d); };
}

// Every triangle turned: the surface seen from inside.
void TurnAll(mg::ArrayMesh& m)
{
    // The i + 2 bound skips any trailing partial triangle; swapping the second and third corners
    // reverses the winding but keeps the same three vertices.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        std::swap(m.indices[i + 1], m.indices[i + 2]);
}

// The first two wave cases apply the same swap of indices 300 and 301 (the first two corners of
// triangle 100) because that single break must show up in two different reported lines.
const Breakage kBreakages[] = {
    // Wave sphere
    {"WaveTriangleTurned", false, [](mg::ArrayMesh& m) { std::swap(m.indices[300], m.indices[301]); }, "cap-band-cap order"},
    {"WaveTriangleTurnedBreaksTheEdges", false, [](mg::ArrayMesh& m) { std::swap(m.indices[300], m.indices[301]); },
     "edges not shared by two triangles running opposite ways"},
    {"WaveInsideOut", false, TurnAll, "not counter-clockwise seen from outside"},
    {"WaveVertexMovedOffTheEllipsoid", false, Move(&mg::ArrayMesh::positions, 200, 2, 0.0003), "off the ellipsoid rule"},
    {"WaveNormalTurned", false, Move(&mg::ArrayMesh::normals, 200, 0, 0.01), "angle-weighted normals"},
    {"WaveTexCoordMoved", false, [](mg::ArrayMesh& m) { m.texcoords[2 * 300] += 0.25; }, "polar projection"},
    {"WaveFiveDecimals", false, [](mg::ArrayMesh& m) { m.positions[7] += 0.00003; }, "not four-decimal floats"},
    {"WaveNegativeZero", false, [](mg::ArrayMesh& m) { m.normals[0] = -0.0; }, "not four-decimal floats"},
    {"WaveSeamVertexRepeated", false,
     [](mg::ArrayMesh& m) {
         // Overwrites vertex 40's position with vertex 1's, so two vertices share one position.
         for (int c = 0; c < 3; ++c)
             m.positions[3 * 40 + c] = m.positions[3 * 1 + c];
     },
     "distinct positions"},
    {"WaveTellingRow", false, [](mg::ArrayMesh& m) { m.normals[3 * 1 + 2] = mg::storedValue(-0.1602); }, "vertex 1 normal z"},
    {"WaveSquashedLess", false,
     [](mg::ArrayMesh& m) {
         // v steps by 3, so v + 2 is each vertex's z; every z grows by 1 per cent.
         for (std::size_t v = 0; v < m.positions.size(); v += 3)
             m.positions[v + 2] = mg::storedValue(m.positions[v + 2] * 1.01);
     },
     "largest z"},
    // Morph object
    {"MorphHeadChanged", true, [](mg::ArrayMesh& m) { std::swap(m.indices[0], m.indices[1]); }, "does not begin 145"},
    {"MorphTriangleTurned", true, [](mg::ArrayMesh& m) { std::swap(m.indices[3 * 40 + 1], m.indices[3 * 40 + 2]); },
     "inconsistent winding"},
    {"MorphInsideOut", true, TurnAll, "shape A triangles not counter-clockwise"},
    {"MorphTriangleRotated", true,
     [](mg::ArrayMesh& m) { std::rotate(m.indices.begin() + 3 * 140, m.indices.begin() + 3 * 140 + 1, m.indices.begin() + 3 * 141); },
     "line segments"},
    {"MorphShapeBCornerMoved", true, Move(&mg::ArrayMesh::shapeB, 0, 1, 0.5), "vertex 0 shape B y"},
    {"MorphShapeBFoldsAThirdTriangle", true,
     [](mg::ArrayMesh& m) {
         // Vertex 55 (+x face, on bar 2's rim at 40 degrees) pulled across bar 2's axis in B.
         m.shapeB[3 * 55 + 1] = mg::storedValue(m.shapeB[3 * 55 + 1] + 3.0);
     },
     "are not two of the inner faces"},
    {"MorphNormalOffItsFirstTriangle", true, Move(&mg::ArrayMesh::normals, 60, 1, 0.0001), "first triangle"},
    {"MorphTexCoordOffTheProjection", true, [](mg::ArrayMesh& m) { m.texcoords[2 * 70] = mg::storedValue(m.texcoords[2 * 70] + 0.0001); },
     "box projection"},
    {"MorphCapStepMoved", true, Move(&mg::ArrayMesh::positions, 138, 0, 0.01), "cap corners off their steps"},
    {"MorphCapStepOutsideTheStepBefore", true, Move(&mg::ArrayMesh::shapeB, 129, 2, 10.0), "not inside the step before"},
    {"MorphRimVertexOffItsRim", true, Move(&mg::ArrayMesh::positions, 30, 1, 0.001), "off the rim rule"},
    {"MorphVertex42OffTheEdge", true, Move(&mg::ArrayMesh::positions, 42, 2, 0.002), "vertex 42's distance from the edge"},
    {"MorphTipMovesFarther", true, Move(&mg::ArrayMesh::shapeB, 132, 1, -0.2), "vertex moving farthest"},
    {"MorphBarTwoClosed", true,
     [](mg::ArrayMesh& m) {
         // The inner faces take bar 2's own rim vertex where they had their own.
         for (std::size_t i = 0; i < m.indices.size(); ++i)
             if (m.indices[i] == 53)
                 m.indices[i] = 87;
     },
     "rim vertices of bar 2's own the inner faces use"},
};

class BrokenTables : public testing::TestWithParam<Breakage> {};

TEST_P(BrokenTables, FailTheCheckByName)
{
    const Breakage& b = GetParam();
    // Each parameter starts from freshly built tables, so breakages never accumulate across cases.
    mg::ArrayMesh m = b.morph ? MorphTables() : WaveTables();
    b.apply(m);
    const std::vector<std::string> failures = Check(b.morph, m);
    // Other failures may be reported alongside the named one; the test only needs one line that
    // names the broken fact.
    const bool named = std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
        return f.find(b.expectedFailure) != std::string::npos;
    });
    EXPECT_TRUE(named) << "expected a failure naming \"" << b.expectedFailure << "\", got:\n" << Joined(failures);
}

// The generator names each instance after Breakage::name, so a failure is reported under the
// breakage it came from.
INSTANTIATE_TEST_SUITE_P(Checker, BrokenTables, testing::ValuesIn(kBreakages),
                         [](const testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

TEST(MeshTables, ShortTablesAreRefusedNotRead)
{
    mg::ArrayMesh wave = WaveTables(), morph = MorphTables();
    wave.normals.pop_back();
    // Cuts 669 indices to 666, one whole triangle short, which must be reported as a count rather
    // than read past.
    morph.indices.resize(666);
    EXPECT_NE(Joined(Check(false, wave)).find("normal values: 2285 instead of 2286"), std::string::npos);
    EXPECT_NE(Joined(Check(true, morph)).find("indices: 666 instead of 669"), std::string::npos);
    // The morph tables are rebuilt so that the bad index below is tested on its own.
    morph = MorphTables();
    // The morph's 438 position values make 146 vertices, so index 146 points past the table, and
    // the checker must stop rather than read it.
    morph.indices[5] = 146;
    EXPECT_NE(Joined(Check(true, morph)).find("cannot be read further"), std::string::npos);
}

// The drawing functions: three client arrays set, one draw over all indices.
TEST(MeshDraws, SetThreeClientArraysAndDrawOnce)
{
    using C = arrayrec::Call;
    struct Case {
        const char* name;
        void (*draw)();
        const double *positions, *normals, *texcoords;
        const unsigned* indices;
        GLenum mode;
        int count;
    };
    // The morph's solid and line draws use the same 669 indices and pointers; only the primitive
    // mode differs.
    const Case cases[] = {
        {"DrawMeshWaveSphere", DrawMeshWaveSphere, g_waveSpherePositions, g_waveSphereNormals, g_waveSphereTexCoords,
         g_waveSphereIndices, GL_TRIANGLES, 4560},
        {"DrawMeshMorph", DrawMeshMorph, g_morphPositions, g_morphNormals, g_morphTexCoords, g_morphIndices, GL_TRIANGLES, 669},
        {"DrawMeshMorphLines", DrawMeshMorphLines, g_morphPositions, g_morphNormals, g_morphTexCoords, g_morphIndices,
         GL_LINES, 669},
    };
    for (const Case& c : cases) {
        // Each client array is enabled and then given its pointer, followed by one DrawElements
        // over every index.
        const std::vector<C> expected = {
            {C::EnableClientState, GL_VERTEX_ARRAY},
            {C::VertexPointer, GL_DOUBLE, 3, 0, 0, c.positions},
            {C::EnableClientState, GL_NORMAL_ARRAY},
            {C::NormalPointer, GL_DOUBLE, 3, 0, 0, c.normals},
            {C::EnableClientState, GL_TEXTURE_COORD_ARRAY},
            {C::TexCoordPointer, GL_DOUBLE, 2, 0, 0, c.texcoords},
            {C::DrawElements, c.mode, c.count, GL_UNSIGNED_INT, 0, c.indices},
        };
        // record runs the draw and returns the calls it made; == on the vectors makes any extra,
        // missing or reordered call fail.
        EXPECT_TRUE(arrayrec::record(c.draw) == expected) << c.name;
    }
}

} // namespace
