// Every content generator, run twice at the same time on two threads, makes the
// same bytes both times, and the same bytes as the build packed into Data.bin.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>

#include "built_archive.h"
#include "content.h"

namespace {

// The test parameter is an index into content::Registry(); the suite is instantiated over every
// index below.
class Generators : public ::testing::TestWithParam<size_t> {};

TEST_P(Generators, MakeTheSameBytesOnEveryRun)
{
    const content::Generator& g = content::Registry()[GetParam()];
    content::Context context;
    context.dataDir = MO_CONTENT_DATA_PATH;
    content::Members first, second;
    std::string firstError, secondError;
    bool firstOk = false;
    // One generation runs on a second thread while the other runs here, and both read the same
    // context at once, so shared state between runs would show up as differing bytes.
    std::thread other([&]() { firstOk = g.generate(context, &first, &firstError); });
    const bool secondOk = g.generate(context, &second, &secondError);
    other.join();
    // The assertions wait until after join, because a fatal assertion returns from the test, and
    // destroying a joinable std::thread calls std::terminate.
    ASSERT_TRUE(firstOk) << firstError;
    ASSERT_TRUE(secondOk) << secondError;
    // The size must match, and each listed name must appear exactly once, so a generator yields
    // precisely its listed members and no others.
    ASSERT_EQ(first.size(), g.names.size());
    for (const std::string& name : g.names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(first.count(name), 1u);
        ASSERT_FALSE(first[name].empty());
        EXPECT_TRUE(first[name] == second[name]) << "two runs differ";
        EXPECT_TRUE(first[name] == BuiltMember(name)) << "differs from the member in Data.bin";
    }
}

// Turns the first member name into a test name by replacing every non-alphanumeric character with
// '_', so "a.bin" becomes "a_bin".
std::string GeneratorName(const ::testing::TestParamInfo<size_t>& info)
{
    std::string name = content::Registry()[info.param].names.front();
    for (char& c : name) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Content, Generators, ::testing::Range<size_t>(0, content::Registry().size()),
                         GeneratorName);

}  // namespace
