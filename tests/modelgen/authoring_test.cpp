// Each authored data file is what its authoring step makes of the committed source data,
// byte for byte, and records the hash of that source.
#include "author.h"
#include "authored.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace mg {

// Shown as its model's stem in the test list, not as a byte dump.
void PrintTo(const Authoring& a, std::ostream* os) { *os << a.model; }

} // namespace mg

namespace {

const std::string kData = MO_MODEL_DATA_DIR;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

} // namespace
