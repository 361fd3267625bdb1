// The hair's shape file as its builder reads it: each position by the cage element it
// divides, so that another order of the cage's faces keeps the file valid, and damaged
// files refused with a readable error.
#include "authored.h"
#include "builders.h"
#include "figure_hair.h"
#include "read_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kData = MO_MODEL_DATA_DIR;

class FigureHairData : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("mo_hair_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        for (const char* f : {"figure_hair.txt", "figure_hair_shape.txt"})
            fs::copy_file(fs::path(kData) / f, dir_ / f, fs::copy_options::overwrite_existing);
        source_ = readAll(dir_ / "figure_hair.txt");
        shape_ = readAll(dir_ / "figure_hair_shape.txt");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The builder's error on the files in dir_ ("" when it builds).
    std::string builderError()
    {
        try {
            mg::buildFigureHair(dir_.string());
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    // Writes the shape file with one line replaced (or dropped) and returns the error.
    std::string errorWith(const std::string& line, const std::string& replacement)
    {
        std::string text = shape_;
        const std::size_t at = text.find(line + "\n");
        EXPECT_NE(at, std::string::npos) << line;
        text.replace(at, line.size() + 1, replacement.empty() ? "" : replacement + "\n");
        std::ofstream(dir_ / "figure_hair_shape.txt") << text;
        return builderError();
    }
    std::string line(const std::string& start) const
    {
        const std::size_t from = shape_.find("\n" + start) + 1;
        return shape_.substr(from, shape_.find('\n', from) - from);
    }
    fs::path dir_;
    std::string source_, shape_;
};

// Every row as (position, texture coordinate), sorted: the model without its order.
std::vector<std::tuple<double, double, double, double, double>> rowsOf(const mg::Model& m)
{
    std::vector<std::tuple<double, double, double, double, double>> rows;
    for (std::size_t t = 0; t < m.mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            const mg::Vec3 p = m.mesh.pos[m.mesh.tri[t][c]];
            const mg::Vec2 uv = m.cornerTex[3 * t + c];
            rows.emplace_back(p.x, p.y, p.z, uv.u, uv.v);
        }
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(FigureHairData, KeepsEveryPositionWhenTheFacesComeInAnotherOrder)
{
    const mg::Model before = mg::buildFigureHair(dir_.string());
    // Faces 3 and 4 (no line names them by number) swapped, and face 5 begun at its second
    // corner; the shape file made from the changed source.
    const std::string f3 = "face 25 7 9\n", f4 = "face 23 25 41\n", f5 = "face 41 39 23\n";
    std::string text = source_;
    const std::size_t at = text.find(f3 + f4 + f5);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, f3.size() + f4.size() + f5.size(), f4 + f3 + "face 39 23 41\n");
    std::ofstream(dir_ / "figure_hair.txt") << text;
    std::string shape = shape_;
    const std::size_t from = shape.find("madefrom "), to = shape.find('\n', from) + 1;
    shape.replace(from, to - from, mg::madeFromLine(dir_.string(), "figure_hair.txt"));
    std::ofstream(dir_ / "figure_hair_shape.txt") << shape;
    const mg::Model after = mg::buildFigureHair(dir_.string());
    EXPECT_NE(after.mesh.tri, before.mesh.tri);
    EXPECT_EQ(rowsOf(after), rowsOf(before));
}

TEST_F(FigureHairData, IsRefusedWithAReadableError)
{
    ASSERT_EQ(builderError(), "");
    const std::string at = line("at vertex 0 "), cage = line("cage 0 "), face = line("at face ");
    // The same face with its first two corners swapped.
    std::istringstream words(face);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    std::swap(w[2], w[3]);
    std::string unsorted;
    for (const std::string& s : w)
        unsorted += (unsorted.empty() ? "" : " ") + s;
    struct Case {
        const char* what;
        std::string line, replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"a missing position", at, "", "a cage point or a position is missing"},
        {"a missing cage point", cage, "", "a cage point or a position is missing"},
        {"a position given twice", at, at + "\n" + at, "given twice"},
        {"no such cage element", at, "at vertex 999 0 0 0", "no position of the surface is \"vertex 999\""},
        {"a face by unsorted corners", face, unsorted, "no position of the surface"},
        {"a cage point given twice", cage, cage + "\n" + cage, "no such cage point, or one given twice"},
        {"a word for a number", at, "at vertex 0 0.1 y 0.3", "is not a number"},
        {"a value missing", at, "at vertex 0 0.1 0.2", "\"at\" needs 5 values"},
    };
    for (const Case& c : cases) {
        const std::string error = errorWith(c.line, c.replacement);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        if (std::string(c.expected) != "is not a number") { // the line's number names it
            EXPECT_NE(error.find("figure_hair_shape.txt"), std::string::npos) << c.what << ": " << error;
        }
    }
    // Positions made from another source than the one beside them.
    std::ofstream(dir_ / "figure_hair_shape.txt") << shape_;
    std::ofstream(dir_ / "figure_hair.txt", std::ios::app) << "# changed\n";
    EXPECT_NE(builderError().find("made from another figure_hair.txt"), std::string::npos) << builderError();
    fs::remove(dir_ / "figure_hair_shape.txt");
    EXPECT_NE(builderError().find("cannot read"), std::string::npos) << builderError();
}

// The draft's error on the source in dir_ with `from` replaced by `to` ("" when it drafts).
std::string draftError(const fs::path& dir, const std::string& source, const std::string& from, const std::string& to)
{
    std::string text = source;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir / "figure_hair.txt") << text;
    try {
        mg::hairDraft(dir.string());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST_F(FigureHairData, RefusesPinsThatContradictOneAnother)
{
    const std::string pin = "pin vertex 4 0.0983 59.9000 8.1600\n";
    ASSERT_NE(source_.find(pin), std::string::npos);
    // The same pin twice is no conflict; the same position asked somewhere else is, and both
    // lines are named.
    EXPECT_EQ(draftError(dir_, source_, pin, pin + pin), "");
    const std::string error = draftError(dir_, source_, pin, pin + "pin vertex 4 0.0983 61.0 8.16\n");
    EXPECT_NE(error.find("\"pin vertex 4 0.0983 61 8.16\" conflicts with \"pin vertex 4 0.0983 59.9 8.16\""),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("no cage meets them all"), std::string::npos) << error;
}

TEST_F(FigureHairData, NamesThePositionsOffTheSymmetry)
{
    const std::string named = source_.substr(source_.find("offsym right 0.0994"));
    const std::string line = named.substr(0, named.find('\n') + 1);
    // Named, they are the box's nine nearest its centre in the draft with the column's vertex
    // beside the parting pinned across x only (named, they stay the same nine wherever the
    // pins bring them).
    const std::string pin = "pin vertex 27 -4.9000 58.3349 -26.0488\n", across = "pin across vertex 27 -4.9000\n";
    ASSERT_NE(source_.find(pin), std::string::npos);
    std::string acrossOnly = source_;
    acrossOnly.replace(acrossOnly.find(pin), pin.size(), across);
    EXPECT_EQ(draftError(dir_, acrossOnly, line, line), "");
    const mg::HairDraft draft = mg::hairDraft(dir_.string());
    EXPECT_EQ(draftError(dir_, acrossOnly, line, "offsym right 9 -12 12 38.0 66.0 -30.0 -21.0 0.0994 0\n"), "");
    const mg::HairDraft box = mg::hairDraft(dir_.string());
    ASSERT_EQ(box.pos.size(), draft.pos.size());
    for (std::size_t i = 0; i < box.pos.size(); ++i)
        EXPECT_TRUE(box.pos[i].x == draft.pos[i].x && box.pos[i].y == draft.pos[i].y && box.pos[i].z == draft.pos[i].z) << i;
    // A right-half line naming a position on the mirror plane, a plane line naming one off it,
    // and a position named twice.
    const std::pair<std::string, std::string> cases[] = {
        {"offsym right 0.1 0 vertex 11\n", "not one off the mirror plane"},
        {"offsym plane 0.1 0 edge 11 45\n", "not a position on the mirror plane"},
        {"offsym right 0.1 0 face 48 edge 11 45 face 48\n", "twice"},
    };
    for (const auto& [bad, expected] : cases) {
        const std::string error = draftError(dir_, source_, line, bad);
        EXPECT_NE(error.find(expected), std::string::npos) << bad << error;
    }
}

} // namespace
