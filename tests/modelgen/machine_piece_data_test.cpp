// The machine piece as the build makes it: from its positions file, with the same rows as
// the generated drawing function; a damaged file is refused with the file and line named.
#include "emit.h"
#include "gl_recorder.h"
#include "builders.h"
#include "models.h"
#include "read_all.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kData = MO_MODEL_DATA_DIR;

TEST(MachinePieceData, BuildsTheRowsThatTheDrawingFunctionSends)
{
    std::vector<mg::FRow> built;
    mg::modelSource("DrawMeshMachinePiece", mg::toRows(mg::buildMachinePiece(kData)), &built);
    std::vector<mg::FRow> drawn;
    std::string error;
    ASSERT_TRUE(mg::parseCalls(glrec::record(DrawMeshMachinePiece), drawn, error)) << error;
    ASSERT_EQ(built.size(), drawn.size());
    for (std::size_t i = 0; i < built.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&built[i], &drawn[i], sizeof built[i])) << "row " << i;
}

class MachinePieceDamagedData : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("mo_machine_piece_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        text_ = readAll(kData + "/machine_piece_positions.txt");
        ASSERT_FALSE(text_.empty());
        fs::copy_file(kData + "/machine_piece.txt", dir_ / "machine_piece.txt");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes the positions file with one line replaced (or dropped, for an empty replacement)
    // and returns the builder's error.
    std::string errorWith(const std::string& line, const std::string& replacement)
    {
        std::string text = text_;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        text.replace(at, line.size() + 1, replacement.empty() ? "" : replacement + "\n");
        std::ofstream(dir_ / "machine_piece_positions.txt") << text;
        return builderError();
    }
    // The builder's error on the files in dir_ ("" when it builds).
    std::string builderError()
    {
        try {
            mg::buildMachinePiece(dir_.string());
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    fs::path dir_;
    std::string text_;
};

TEST_F(MachinePieceDamagedData, IsRefusedWithAReadableError)
{
    // The first ring line of the file, as written.
    const std::size_t from = text_.find("\nat 1 0 ") + 1;
    const std::string line = text_.substr(from, text_.find('\n', from) - from);
    struct Case {
        const char* what;
        std::string replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"a missing position", "", "expected all 482 grid positions"},
        {"a position given twice", "at 1 1  0.1 0.2 0.3  0 1 0", "position given twice"},
        {"no such position", "at 17 0  0.1 0.2 0.3  0 1 0", "no such grid position"},
        {"a pole segment", "at 0 3  0.1 0.2 0.3  0 1 0", "no such grid position"},
        {"a normal missing", "at 1 0  0.1 0.2 0.3  0 1", "needs 8 values"},
        {"a normal not of unit length", "at 1 0  0.1 0.2 0.3  0 0.9 0", "not of unit length"},
        {"a word for a number", "at 1 0  0.1 y 0.3  0 1 0", "is not a number"},
    };
    for (const Case& c : cases) {
        const std::string error = errorWith(line, c.replacement);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
    // Positions made from another source than the one beside them.
    std::ofstream(dir_ / "machine_piece_positions.txt") << text_;
    std::ofstream(dir_ / "machine_piece.txt", std::ios::app) << "# changed\n";
    EXPECT_NE(builderError().find("made from another machine_piece.txt"), std::string::npos) << builderError();
    fs::remove(dir_ / "machine_piece_positions.txt");
    try {
        mg::buildMachinePiece(dir_.string());
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
    }
}

} // namespace
