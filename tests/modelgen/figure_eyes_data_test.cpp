// The eyes' data file as their builder reads it: the openings' centres and plane, which the
// solve's last stage holds the eyes against, refused with a readable error when damaged.
#include "builders.h"
#include "read_all.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kData = MO_MODEL_DATA_DIR;

TEST(FigureEyesData, RefusesDamagedOpeningLines)
{
    const fs::path dir = fs::temp_directory_path() /
                         ("mo_eyes_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // The builder is given only the directory, so both eye files are copied into it, and only
    // figure_eyes.txt is rewritten below.
    for (const char* f : {"figure_eyes.txt", "figure_eyes_shape.txt"})
        fs::copy_file(fs::path(kData) / f, dir / f, fs::copy_options::overwrite_existing);
    const std::string source = readAll(dir / "figure_eyes.txt");
    // These lines must appear exactly, spacing included, in the committed file; the asserts below
    // stop the test before the unchecked find in the loop could miss.
    const std::string second = "openingcentre second  7.20 50.54 8.23\n";
    const std::string plane = "openingplane -0.04382 0.05222 0.84 0.86 0.002\n";
    ASSERT_NE(source.find(second), std::string::npos);
    ASSERT_NE(source.find(plane), std::string::npos);

    struct Case {
        const char* what;
        std::string line, replacement;
        const char* expectedError;
    };
    // Each case damages the source once: an empty replacement drops the line, and expectedError
    // needs only to be a substring of the builder's message.
    const Case cases[] = {
        {"the second opening's centre dropped", second, "", "expected the centres of the first and the second opening"},
        {"an opening named neither first nor second", second, "openingcentre third 7.20 50.54 8.23\n",
         "expected first or second"},
        {"the first opening's centre given twice", second, "openingcentre first 7.20 50.54 8.23\n",
         "the first opening's centre given twice"},
        {"the plane without its tolerance", plane, "openingplane -0.04382 0.05222 0.84 0.86\n",
         "\"openingplane\" needs 5 values"},
        {"the plane dropped", plane, "", "expected one \"openingplane\" line"},
    };
    for (const Case& c : cases) {
        // Every case starts again from the unmodified source, so the damage never piles up.
        std::string text = source;
        text.replace(text.find(c.line), c.line.size(), c.replacement);
        std::ofstream(dir / "figure_eyes.txt", std::ios::binary) << text;
        std::string error;
        // A build that does not throw leaves error empty, so finding any non-empty expected text
        // in it fails the check.
        try {
            mg::buildFigureEyes(dir.string());
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.what << ": " << error;
    }
    // The file as committed builds.
    std::ofstream(dir / "figure_eyes.txt", std::ios::binary) << source;
    // Restoring the original last shows that each refusal came from its edit and not from the
    // copy.
    EXPECT_NO_THROW(mg::buildFigureEyes(dir.string()));
    fs::remove_all(dir);
}

} // namespace
