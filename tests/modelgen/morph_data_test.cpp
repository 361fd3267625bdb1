// The morph object as the build makes it from data/morph.txt: the same tables as the
// compiled ones, and a damaged file refused with the file and line named.
#include "meshes.h"
#include "array_meshes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Data folder fixed at build time by MO_MODEL_DATA_DIR; both tests read morph.txt from it, the
// second only as the text it damages.
const std::string kData = MO_MODEL_DATA_DIR;

TEST(MorphData, BuildsTheCompiledTables)
{
    // buildMorph parses the folder's morph.txt; each table below is compared with its compiled
    // array element by element, exact for doubles, so any rounding difference in parsing fails the
    // test.
    const mg::ArrayMesh m = mg::buildMorph(kData);
    EXPECT_EQ(m.indices, std::vector<unsigned>(std::begin(g_morphIndices), std::end(g_morphIndices)));
    EXPECT_EQ(m.positions, std::vector<double>(std::begin(g_morphShapeA), std::end(g_morphShapeA)));
    EXPECT_EQ(m.shapeB, std::vector<double>(std::begin(g_morphShapeB), std::end(g_morphShapeB)));
    EXPECT_EQ(m.normals, std::vector<double>(std::begin(g_morphNormals), std::end(g_morphNormals)));
    EXPECT_EQ(m.texcoords, std::vector<double>(std::begin(g_morphTexCoords), std::end(g_morphTexCoords)));
}

TEST(MorphData, ADamagedFileIsRefusedByFileAndLine)
{
    std::string text;
    {
        std::ifstream in(kData + "/morph.txt");
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    // An unreadable morph.txt gives empty text; stopping here keeps every case from failing on a
    // missing search string instead.
    ASSERT_FALSE(text.empty());
    // The process number in the folder name keeps concurrent runs from overwriting each other's
    // damaged file.
    const fs::path dir = fs::temp_directory_path() / ("mo_morph_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* what;
        std::string from, to;   // the text replaced
        const char* expected;   // a fragment of the error
    };
    const Case cases[] = {
        {"a value that is no number", "bar 1 A  5.4565", "bar 1 A  5.45x5", "morph.txt:17: \"5.45x5\" is not a number"},
        {"an unknown shape", "block +x B", "block +x C", "morph.txt:9: shape \"C\" is neither A nor B"},
        {"a bar given twice", "bar 2 B", "bar 1 B", "\"bar 1B\" given twice"},
        {"a cap step missing", "cap -x B 3", "# cap -x B 3", "no \"cap -x B 3\" entry"},
        {"a vertex beyond the mesh", "face +x    4  34   6", "face +x    4  34 146", "vertex numbers run from 0 to 145"},
        {"an unknown entry", "chordvertex 42", "chordvertx 42", "unknown entry \"chordvertx\""},
        {"a fourth run of faces", "face -x   11  69  85", "face +x   11  69  85", "the faces run -x, +x, -x"},
    };
    for (const Case& c : cases) {
        std::string damaged = text;
        // Only the first occurrence of from is replaced, so the line number in expected refers to
        // that first match.
        const auto at = damaged.find(c.from);
        // A from that no longer appears in morph.txt stops the test by name instead of passing
        // with nothing damaged.
        ASSERT_NE(at, std::string::npos) << c.what;
        damaged.replace(at, c.from.size(), c.to);
        // The unnamed stream closes at the end of this statement, so the whole damaged text is on
        // disk before buildMorph opens it.
        std::ofstream(dir / "morph.txt") << damaged;
        try {
            mg::buildMorph(dir.string());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            // Only the fragment must appear; e.what() is shown in full when it does not.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
        }
    }
    fs::remove_all(dir);
}

} // namespace
