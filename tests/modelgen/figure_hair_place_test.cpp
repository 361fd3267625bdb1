// The hair's place lines: each names one position of the divided surface and where its height
// and depth go ("-" keeps one); a line naming no position, or one placed twice, is refused.
#include "builders/figure_hair.h"
#include "figure_hair_place.h"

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
    // The places of the data with its place lines replaced by these.
    std::vector<mg::HairPlace> placesWith(const std::string& lines)
    {
        std::istringstream in(source_);
        std::string text;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("place ", 0) != 0)
                text += line + "\n";
        std::ofstream(dir_ / "figure_hair.txt", std::ios::binary) << text << lines;
        return mg::hairPlaces(dir_.string(), mg::hairSurface(dir_.string()));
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

} // namespace
