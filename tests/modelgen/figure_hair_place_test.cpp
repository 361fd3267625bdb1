// The hair's place lines: each names one position of the divided surface and where its height
// and depth go ("-" keeps one); a line naming no position, or one placed twice, is refused. Its
// region lines: an offset and the positions (with their partners) textured with it, which the
// built model's texture coordinates carry.
#include "builders.h"
#include "builders/figure_hair.h"
#include "figure_hair_place.h"
#include "stored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

const std::string kData = MO_MODEL_DATA_DIR;

class FigureHairPlaces : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("mo_hair_place_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        std::ifstream in(kData + "/figure_hair.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        source_ = s.str();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The data with its lines of one kind ("place ", "region ") replaced by these.
    void writeWith(const std::string& kind, const std::string& lines)
    {
        std::istringstream in(source_);
        std::string text;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(kind, 0) != 0)
                text += line + "\n";
        std::ofstream(dir_ / "figure_hair.txt", std::ios::binary) << text << lines;
    }
    std::vector<mg::HairPlace> placesWith(const std::string& lines)
    {
        writeWith("place ", lines);
        return mg::hairPlaces(dir_.string(), mg::hairSurface(dir_.string()));
    }
    std::vector<mg::HairRegion> regionsWith(const std::string& lines)
    {
        writeWith("region ", lines);
        return mg::hairRegions(dir_.string(), mg::hairSurface(dir_.string()));
    }
    fs::path dir_;
    std::string source_;
};

TEST_F(FigureHairPlaces, NameTheirPositionAndPlace)
{
    const mg::HairSurface s = mg::hairSurface(kData);
    const auto places = placesWith("place edge 29 11 57.85 -26.7298\nplace face 19 - -25.5\n");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(s.keys[places[0].position], "edge 11 29");
    EXPECT_EQ(places[0].at.u, 57.85);
    EXPECT_EQ(places[0].at.v, -26.7298);
    EXPECT_EQ(s.keys[places[1].position], "face 9 11 25 29"); // the file's face 19
    EXPECT_TRUE(std::isnan(places[1].at.u));
    EXPECT_EQ(places[1].at.v, -25.5);
}

TEST_F(FigureHairPlaces, RefuseWhatNamesNoPosition)
{
    const std::pair<std::string, std::string> cases[] = {
        {"place edge 11 13 1 2\nplace vertex 13 1 2\nplace edge 13 11 3 4\n", "twice"},
        {"place edge 11 12 1 2\n", "names no position"},
        {"place face 72 1 2\n", "no such cage face"},
        {"place corner 11 1 2\n", "expected vertex, edge or face"},
        {"place vertex 11 1\n", "figure_hair.txt"},
    };
    for (const auto& [lines, expected] : cases) {
        std::string error;
        try {
            placesWith(lines);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(expected), std::string::npos) << lines << error;
    }
}

TEST_F(FigureHairPlaces, RegionsNameTheirPositionsWithTheirPartners)
{
    const mg::HairSurface s = mg::hairSurface(kData);
    const auto regions = regionsWith("region 0.3 -0.6 vertex 11 edge 29 11\nregion -1 0.25 face 19\n");
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].offset.u, 0.3);
    EXPECT_EQ(regions[0].offset.v, -0.6);
    std::vector<std::string> keys;
    for (int i : regions[0].members)
        keys.push_back(s.keys[i]);
    // The seam's vertex 11 once, the edge with its mirror partner.
    EXPECT_EQ(keys, (std::vector<std::string>{"vertex 11", "edge 11 29", "right edge 11 29"}));
    ASSERT_EQ(regions[1].members.size(), 2u);
    EXPECT_EQ(s.keys[regions[1].members[0]], "face 9 11 25 29"); // the file's face 19
    EXPECT_EQ(s.keys[regions[1].members[1]], "right face 9 11 25 29");
}

TEST_F(FigureHairPlaces, RegionsRefuseWhatNamesNoPositionOrOneTwice)
{
    const std::pair<std::string, std::string> cases[] = {
        {"region 0.3 -0.6 edge 11 29 vertex 13 edge 29 11\n", "twice"},
        {"region 0.3 -0.6 edge 11 29\nregion 0.1 0 edge 29 11\n", "in two regions"},
        {"region 0.3 -0.6 edge 11 12\n", "names no position"},
        {"region 0.3 -0.6 face 72\n", "no such cage face"},
        {"region 0.3 -0.6 corner 11\n", "expected vertex, edge or face"},
        {"region 0.3 -0.6 edge 11\n", "figure_hair.txt"},
        {"region 0.3 vertex 11\n", "figure_hair.txt"},
    };
    for (const auto& [lines, expected] : cases) {
        std::string error;
        try {
            regionsWith(lines);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(expected), std::string::npos) << lines << error;
    }
}

// Every position a region names is textured at its place less the region's offset (the side
// projection, to the last digit); with the offset 0.01 off in height or 0.02 in depth (a few
// units of the last digit), none is.
TEST(FigureHairRegions, TheBuiltModelCarriesTheirOffsets)
{
    const mg::HairSurface s = mg::hairSurface(kData);
    const std::vector<mg::HairRegion> regions = mg::hairRegions(kData, s);
    ASSERT_FALSE(regions.empty());
    const mg::Model m = mg::buildFigureHair(kData);
    std::vector<mg::Vec2> tex(m.mesh.pos.size());
    for (std::size_t t = 0; t < m.mesh.tri.size(); ++t)
        for (int k = 0; k < 3; ++k)
            tex[m.mesh.tri[t][k]] = m.cornerTex[3 * t + k];
    const struct {
        double dy, dz;
        bool carried;
    } cases[] = {{0, 0, true}, {0.01, 0, false}, {0, 0.02, false}};
    for (const auto& c : cases)
        for (const mg::HairRegion& r : regions)
            for (int i : r.members) {
                const mg::Vec3 p = m.mesh.pos[i];
                const double u = mg::round4(s.tex[0] * (p.z - r.offset.v - c.dz) + s.tex[1]);
                const double v = mg::round4(s.tex[2] * (p.y - r.offset.u - c.dy) + s.tex[3]);
                const bool carried = std::fabs(tex[i].u - u) <= 0.0001 + 1e-6 && std::fabs(tex[i].v - v) <= 0.0001 + 1e-6;
                EXPECT_EQ(carried, c.carried) << s.keys[i] << " with the offset " << c.dy << ", " << c.dz << " off";
            }
}

} // namespace
