// The mesh toolkit and the literal writer that every generated model goes through.
#include "emit.h"
#include "mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

mg::PolyMesh unitCube()
{
    mg::PolyMesh c;
    for (int i = 0; i < 8; ++i)
        c.pos.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    // Counter-clockwise seen from outside.
    c.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return c;
}

int euler(const mg::Mesh& m)
{
    return static_cast<int>(m.pos.size()) - static_cast<int>(mg::edges(m).size()) + static_cast<int>(m.tri.size());
}

bool closedAndConsistent(const mg::Mesh& m)
{
    const auto es = mg::edges(m);
    return std::all_of(es.begin(), es.end(), [](const mg::Edge& e) { return e.forward == 1 && e.backward == 1; });
}

TEST(MeshKit, CubeVolumeTopologyAndNormals)
{
    const mg::Mesh cube = mg::triangulate(unitCube());
    EXPECT_DOUBLE_EQ(mg::signedVolume(cube), 1.0);
    EXPECT_DOUBLE_EQ(mg::surfaceArea(cube), 6.0);
    EXPECT_TRUE(closedAndConsistent(cube));
    EXPECT_EQ(euler(cube), 2);
    EXPECT_EQ(mg::components(cube), 1);
    EXPECT_TRUE(mg::boundaryLoops(cube).empty());
    const mg::Vec3 c = mg::volumeCentroid(cube);
    EXPECT_NEAR(c.x, 0.5, 1e-12);
    EXPECT_NEAR(c.z, 0.5, 1e-12);
    // At a corner three faces meet at right angles: the angle-weighted normal is the diagonal,
    // whatever the triangulation.
    const auto normals = mg::angleWeightedNormals(cube);
    for (std::size_t k = 0; k < normals.size(); ++k)
        if (cube.tri[k / 3][k % 3] == 7) {
            EXPECT_NEAR(normals[k].x, 1 / std::sqrt(3.0), 1e-12);
            EXPECT_NEAR(normals[k].y, 1 / std::sqrt(3.0), 1e-12);
            EXPECT_NEAR(normals[k].z, 1 / std::sqrt(3.0), 1e-12);
        }
    // An output map is applied after normalising: a half turn about x.
    const auto turned = mg::angleWeightedNormals(cube, mg::Mat3{}, nullptr, mg::rotXDeg(180));
    EXPECT_NEAR(turned[0].y, -normals[0].y, 1e-12);
    // Regions split the normal of a position: one region per face gives face normals.
    std::vector<int> region(cube.tri.size() * 3);
    for (std::size_t k = 0; k < region.size(); ++k)
        region[k] = static_cast<int>(k / 6);
    const auto faceted = mg::angleWeightedNormals(cube, mg::Mat3{}, &region);
    EXPECT_NEAR(faceted[0].z, -1.0, 1e-12); // first face lies in z = 0, facing -z
}

TEST(MeshKit, CatmullClarkStepOfACube)
{
    const mg::PolyMesh once = mg::catmullClark(unitCube());
    EXPECT_EQ(once.pos.size(), 26u); // 8 vertex points, 12 edge points, 6 face points
    EXPECT_EQ(once.faces.size(), 24u);
    const mg::Mesh m = mg::triangulate(once);
    EXPECT_TRUE(closedAndConsistent(m));
    EXPECT_EQ(euler(m), 2);
    EXPECT_GT(mg::signedVolume(m), 0.0);
    EXPECT_LT(mg::signedVolume(m), 1.0); // the step shrinks a convex cage
    // The corner's vertex point: (F + 2R + (n - 3)P) / n with n = 3.
    EXPECT_NEAR(once.pos[7].x, (2.0 / 3 + 2 * (5.0 / 6)) / 3, 1e-12);

    // The same step as weights over the cage gives the same points, each weight set summing to 1.
    const mg::PolyMesh cage = unitCube();
    const mg::CatmullClarkWeights w = mg::catmullClarkWeights(cage.faces);
    auto apply = [&](const std::map<int, double>& weights) {
        mg::Vec3 p;
        double sum = 0;
        for (const auto& [q, v] : weights) {
            p = p + cage.pos[q] * v;
            sum += v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
        return p;
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(mg::length(apply(w.vertex.at(i)) - once.pos[i]), 0.0, 1e-12) << "vertex point " << i;
    for (std::size_t f = 0; f < cage.faces.size(); ++f)
        EXPECT_NEAR(mg::length(apply(w.face[f]) - once.pos[26 - 6 + f]), 0.0, 1e-12) << "face point " << f;
    EXPECT_EQ(w.edge.size(), 12u);
    const mg::Vec3 edge01 = apply(w.edge.at({0, 1}));
    EXPECT_NEAR(edge01.x, 0.5, 1e-12); // on the edge from (0, 0, 0) to (1, 0, 0), pulled toward the cube
    EXPECT_NEAR(edge01.y, 0.125, 1e-12);
    EXPECT_NEAR(edge01.z, 0.125, 1e-12);
}

TEST(MeshKit, SplitAndCollapseKeepTheSurfaceClosed)
{
    mg::Mesh m = mg::triangulate(unitCube());
    const int n = mg::splitEdge(m, 0, 3, {0.5, 0.5, 0});
    EXPECT_EQ(m.tri.size(), 14u);
    EXPECT_TRUE(closedAndConsistent(m));
    EXPECT_EQ(euler(m), 2);
    EXPECT_DOUBLE_EQ(mg::signedVolume(m), 1.0);
    mg::collapseEdge(m, 0, n, {0, 0, 0});
    mg::compact(m);
    EXPECT_EQ(m.pos.size(), 8u);
    EXPECT_EQ(m.tri.size(), 12u);
    EXPECT_TRUE(closedAndConsistent(m));
}

TEST(MeshKit, WeldAndBoundaryLoops)
{
    // An open box: the cube without its top face, as a soup.
    mg::PolyMesh box = unitCube();
    box.faces.erase(box.faces.begin() + 1);
    const mg::Mesh indexed = mg::triangulate(box);
    std::vector<mg::Vec3> soup;
    for (const mg::Tri& t : indexed.tri)
        for (int c : t)
            soup.push_back(indexed.pos[c] + mg::Vec3{1e-9, 0, 0});
    std::vector<int> map;
    const mg::Mesh welded = mg::weld(soup, 1e-6, &map);
    EXPECT_EQ(welded.pos.size(), 8u);
    EXPECT_EQ(map.size(), soup.size());
    const auto loops = mg::boundaryLoops(welded);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_EQ(mg::weld(soup, 0).pos.size(), 8u); // exact weld of exact copies
}

TEST(Literal, FourDecimalsNoNegativeZero)
{
    struct Case {
        double value;
        const char* literal;
    } cases[] = {{0.9713, "0.9713f"}, {-0.115, "-0.115f"}, {1.0, "1.0f"},       {0.0, "0.0f"},
                 {-0.0, "0.0f"},     {-0.00004, "0.0f"},  {0.00006, "0.0001f"}, {-0.00006, "-0.0001f"},
                 {59.24257, "59.2426f"}, {-1060.58014, "-1060.5801f"}, {12.3, "12.3f"}};
    for (const Case& c : cases)
        EXPECT_EQ(mg::literal(mg::quantize(c.value)), c.literal) << c.value;
}

TEST(Literal, SourceHasOneBatchAndSplitsLongBodies)
{
    std::vector<mg::Row> rows(7, mg::Row{{0, 0, 1}, {0.5, 0.25}, {1, 2, 3}});
    std::vector<mg::FRow> sent;
    const std::string whole = mg::modelSource("DrawMeshTest", rows, &sent, 100);
    const std::string split = mg::modelSource("DrawMeshTest", rows, nullptr, 3);
    for (const std::string* s : {&whole, &split}) {
        EXPECT_NE(s->find("void DrawMeshTest()\n{\n    glBegin(GL_TRIANGLES);\n"), std::string::npos);
        EXPECT_EQ(s->find("glBegin"), s->rfind("glBegin"));
        std::size_t calls = 0;
        for (std::size_t at = s->find("glVertex3f(1.0f, 2.0f, 3.0f);"); at != std::string::npos;
             at = s->find("glVertex3f(", at + 1))
            ++calls;
        EXPECT_EQ(calls, 7u);
    }
    EXPECT_NE(split.find("Rows2();"), std::string::npos);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[6].t[1], 0.25f);
}

} // namespace

namespace {

TEST(MeshKit, ConvexHullOfACubeWithInnerPoints)
{
    mg::PolyMesh cube = unitCube();
    std::vector<mg::Vec3> pts = cube.pos;
    pts.push_back({0.5, 0.5, 0.5});
    pts.push_back({0.25, 0.5, 0.9});
    const std::vector<mg::Tri> hull = mg::convexHull(pts);
    mg::Mesh m{pts, hull};
    EXPECT_EQ(hull.size(), 12u);
    EXPECT_NEAR(mg::signedVolume(m), 1.0, 1e-12); // counter-clockwise seen from outside
    EXPECT_TRUE(closedAndConsistent(m));
    EXPECT_NEAR(mg::depthInHull(pts, hull, pts[8]), 0.5, 1e-12);
    EXPECT_NEAR(mg::depthInHull(pts, hull, pts[9]), 0.1, 1e-12);
    EXPECT_NEAR(mg::depthInHull(pts, hull, pts[0]), 0.0, 1e-12);
    EXPECT_NEAR(mg::depthInHull(pts, hull, {2, 0.5, 0.5}), -1.0, 1e-12);
}

} // namespace

// The least change meets independent conditions exactly; a later condition that repeats a
// combination of earlier ones, asking a little more (a bound held just inside a pinned
// value), adds nothing and pulls none of them off.
TEST(MeshKit, LeastChangeMeetsConditionsAndIgnoresARepeat)
{
    const std::vector<std::vector<double>> rows{{100, 0, 0, 0}, {0, 100, 100, 0}, {0, 0, 1, 1}};
    const std::vector<double> values{200, 300, 1};
    const std::vector<double> x = mg::leastChange(rows, values);
    ASSERT_EQ(x.size(), 4u);
    auto met = [&](const std::vector<double>& at, double tol) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double s = 0;
            for (std::size_t k = 0; k < at.size(); ++k)
                s += rows[i][k] * at[k];
            EXPECT_NEAR(s, values[i], tol) << "condition " << i;
        }
    };
    met(x, 1e-9);

    std::vector<std::vector<double>> repeat = rows;
    repeat.push_back({1, 0.5, 0.5, 0}); // the first two conditions over 100, asking 0.0003 more
    const std::vector<double> y = mg::leastChange(repeat, {200, 300, 1, 2 + 1.5 + 0.0003});
    ASSERT_EQ(y.size(), 4u);
    met(y, 1e-9);
}
