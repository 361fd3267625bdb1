// Each authored data file is what its authoring step makes of the committed source data,
// byte for byte, and records the hash of that source.
#include "author.h"
#include "authored.h"
#include "read_all.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace mg {

// Shown as its model's stem in the test list, not as a byte dump.
void PrintTo(const Authoring& a, std::ostream* os) { *os << a.model; }

} // namespace mg

namespace {

const std::string kData = MO_MODEL_DATA_DIR;

class Authored : public testing::TestWithParam<mg::Authoring> {};

TEST_P(Authored, IsWhatItsAuthoringMakesOfItsSource)
{
    const std::string committed = readAll(kData + "/" + GetParam().file);
    ASSERT_FALSE(committed.empty()) << GetParam().file;
    const std::string made = GetParam().author(kData);
    EXPECT_TRUE(made == committed) << GetParam().file << " differs from what `modelgen_author " << GetParam().model
                                   << "` makes: re-author it and commit the result";
    const mg::ContentFile file(kData + "/" + GetParam().file);
    EXPECT_NO_THROW(mg::checkMadeFrom(file, kData, GetParam().model));
}

INSTANTIATE_TEST_SUITE_P(Models, Authored, testing::ValuesIn(mg::authorings()),
                         [](const testing::TestParamInfo<mg::Authoring>& info) { return std::string(info.param.model); });

// What an authoring run made is held as the build holds it, the figure's models also against
// one another: a garment cage moved 0.05 down sinks too deep into the skin.
TEST(AuthoredModel, IsHeldWithTheOtherModelsOfTheFigure)
{
    std::vector<std::string> gaps;
    EXPECT_TRUE(mg::authoredModelBroken("figure_garment", kData, &gaps).empty());

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mo_authored_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(kData, dir, fs::copy_options::recursive);
    const std::string cagePath = (dir / "figure_garment_cage.txt").string();
    std::istringstream in(readAll(cagePath));
    std::string moved, line;
    while (std::getline(in, line)) {
        int i = 0, j = 0, k = 0;
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "cage %d %d %d %lf %lf %lf", &i, &j, &k, &x, &y, &z) == 6) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "cage %d %d %d %.17g %.17g %.17g", i, j, k, x, y - 0.05, z);
            line = buf;
        }
        moved += line + "\n";
    }
    std::ofstream(cagePath, std::ios::binary) << moved;
    const std::vector<std::string> broken = mg::authoredModelBroken("figure_garment", dir.string(), &gaps);
    fs::remove_all(dir);
    bool sinks = false;
    for (const std::string& b : broken)
        sinks |= b.find("figure: the garment sinks") != std::string::npos;
    EXPECT_TRUE(sinks) << broken.size() << " broken, none of them the garment's sink into the skin";
}

} // namespace
