// The entry-point table: rows, guards, order, shared names, the sub-lists of
// GL_NV_half_float, and which failed lookups count.
#include "loader_fixture.h"
#include "table_rows.h"

#include <cstddef>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Writes null into every function-pointer variable of the table, walking the entry list macro so
// no variable can be skipped when the table grows.
void LoaderTest::ClearTableVariables()
{
// Only the name is used; kind, result type and parameter list are ignored, so WGL, GL and the
// loader's own entries are all cleared alike.
#define CLEAR_ENTRY(kind, result, name, params) glext::name = nullptr;
    GLEXT_FOR_EACH_ENTRY(CLEAR_ENTRY)
#undef CLEAR_ENTRY
}

namespace {

using Entry = void (*)();

// Pairs a variable's name with its value cast to one common function-pointer type, so pointers of
// different signatures fit in one vector and can be compared with null or with the fake driver's
// results.
struct Variable {
    const char* name;
    Entry value;
};

// Every pointer variable of the table with its current value.
std::vector<Variable> TableVariables()
{
    std::vector<Variable> variables;
// The cast is only for comparison; nothing in these tests calls through an Entry.
#define LIST_ENTRY(kind, result, name, params) variables.push_back({#name, reinterpret_cast<Entry>(glext::name)});
    GLEXT_FOR_EACH_ENTRY(LIST_ENTRY)
#undef LIST_ENTRY
    return variables;
}

// Takes a fresh snapshot and scans it in order. An unknown name records a non-fatal failure and
// returns null, so a following EXPECT_NE on the result fails too instead of passing silently.
Entry VariableValue(const std::string& name)
{
    // A new snapshot on every call, so the value read is the current one, not one from before the
    // last glext_Initialize.
    for (const Variable& variable : TableVariables()) {
        if (variable.name == name)
            return variable.value;
    }
    ADD_FAILURE() << "no variable " << name;
    return nullptr;
}

// Counts the variables the last run wrote; a bool comparison adds 0 or 1.
std::size_t NonNullVariables()
{
    std::size_t count = 0;
    for (const Variable& variable : TableVariables())
        count += variable.value != nullptr;
    return count;
}

// One loader group as the tests expect it to behave, indexed by the same one-based number as
// kRowNames.
struct Row {
    int number;
    glext_eFlag guard;
    const char* first;  // first name asked for
    // Equals the word count of the row's entry in kRowNames, which one test checks.
    std::size_t all;    // lookups with every guard it reads set
    // Differs from all only for row 52, where the sub-list guards add 26 lookups (46 against 20).
    std::size_t alone;  // lookups with only its own guard set
};

// The groups in the order in which they run.
const Row kRows[] = {
    {1, GLEXT_FLAG_WGL_ARB_make_current_read, "wglMakeContextCurrentARB", 2, 2},
    {2, GLEXT_FLAG_WGL_EXT_swap_control, "wglSwapIntervalEXT", 2, 2},
    {3, GLEXT_FLAG_WGL_ARB_render_texture, "wglBindTexImageARB", 3, 3},
    {4, GLEXT_FLAG_WGL_ARB_pixel_format, "wglGetPixelFormatAttribivARB", 3, 3},
    {5, GLEXT_FLAG_WGL_ARB_pbuffer, "wglCreatePbufferARB", 5, 5},
    {6, GLEXT_FLAG_WGL_ARB_buffer_region, "wglCreateBufferRegionARB", 4, 4},
    {7, GLEXT_FLAG_GL_ARB_fragment_program, "glProgramStringARB", 19, 19},
    {8, GLEXT_FLAG_GL_ARB_imaging, "glBlendColor", 34, 34},
    {9, GLEXT_FLAG_GL_ARB_matrix_palette, "glCurrentPaletteMatrixARB", 5, 5},
    {10, GLEXT_FLAG_GL_ARB_multisample, "glSampleCoverageARB", 1, 1},
    {11, GLEXT_FLAG_GL_ARB_multitexture, "glActiveTextureARB", 34, 34},
    {12, GLEXT_FLAG_GL_ARB_point_parameters, "glPointParameterfARB", 2, 2},
    {13, GLEXT_FLAG_GL_ARB_texture_compression, "glCompressedTexImage3DARB", 7, 7},
    {14, GLEXT_FLAG_GL_ARB_transpose_matrix, "glLoadTransposeMatrixfARB", 4, 4},
    {15, GLEXT_FLAG_GL_ARB_vertex_blend, "glWeightbvARB", 10, 10},
    {16, GLEXT_FLAG_GL_ARB_vertex_program, "glVertexAttrib1sARB", 62, 62},
    {17, GLEXT_FLAG_GL_ARB_window_pos, "glWindowPos2dARB", 16, 16},
    {18, GLEXT_FLAG_GL_EXT_blend_color, "glBlendColorEXT", 1, 1},
    {19, GLEXT_FLAG_GL_EXT_blend_func_separate, "glBlendFuncSeparateEXT", 1, 1},
    {20, GLEXT_FLAG_GL_EXT_blend_minmax, "glBlendEquationEXT", 1, 1},
    {21, GLEXT_FLAG_GL_EXT_compiled_vertex_array, "glLockArraysEXT", 2, 2},
    {22, GLEXT_FLAG_GL_EXT_cull_vertex, "glCullParameterfvEXT", 2, 2},
    {23, GLEXT_FLAG_GL_EXT_draw_range_elements, "glDrawRangeElementsEXT", 1, 1},
    {24, GLEXT_FLAG_GL_EXT_fog_coord, "glFogCoordfEXT", 5, 5},
    {25, GLEXT_FLAG_GL_EXT_multi_draw_arrays, "glMultiDrawArraysEXT", 2, 2},
    {26, GLEXT_FLAG_GL_EXT_point_parameters, "glPointParameterfEXT", 2, 2},
    {27, GLEXT_FLAG_GL_EXT_secondary_color, "glSecondaryColor3bEXT", 17, 17},
    {28, GLEXT_FLAG_GL_EXT_stencil_two_side, "glActiveStencilFaceEXT", 1, 1},
    {29, GLEXT_FLAG_GL_EXT_vertex_shader, "glBeginVertexShaderEXT", 42, 42},
    {30, GLEXT_FLAG_GL_EXT_vertex_weighting, "glVertexWeightfEXT", 3, 3},
    {31, GLEXT_FLAG_GL_ATI_draw_buffers, "glDrawBuffersATI", 1, 1},
    {32, GLEXT_FLAG_GL_ATI_element_array, "glElementPointerATI", 3, 3},
    {33, GLEXT_FLAG_GL_ATI_envmap_bumpmap, "glTexBumpParameterivATI", 4, 4},
    {34, GLEXT_FLAG_GL_ATI_fragment_shader, "glGenFragmentShadersATI", 14, 14},
    {35, GLEXT_FLAG_GL_ATI_map_object_buffer, "glMapObjectBufferATI", 2, 2},
    {36, GLEXT_FLAG_GL_ATI_pn_triangles, "glPNTrianglesiATI", 2, 2},
    {37, GLEXT_FLAG_GL_ATI_separate_stencil, "glStencilOpSeparateATI", 2, 2},
    {38, GLEXT_FLAG_GL_ATI_vertex_array_object, "glNewObjectBufferATI", 12, 12},
    {39, GLEXT_FLAG_GL_ATI_vertex_attrib_array_object, "glVertexAttribArrayObjectATI", 3, 3},
    {40, GLEXT_FLAG_GL_ATI_vertex_streams, "glClientActiveVertexStreamATI", 37, 37},
    {41, GLEXT_FLAG_GL_NV_element_array, "glElementPointerNV", 5, 5},
    {42, GLEXT_FLAG_GL_NV_fence, "glGenFencesNV", 7, 7},
    {43, GLEXT_FLAG_GL_NV_fragment_program, "glProgramNamedParameter4fNV", 6, 6},
    {44, GLEXT_FLAG_GL_NV_occlusion_query, "glGenOcclusionQueriesNV", 7, 7},
    {45, GLEXT_FLAG_GL_NV_pixel_data_range, "glPixelDataRangeNV", 2, 2},
    {46, GLEXT_FLAG_GL_NV_point_sprite, "glPointParameteriNV", 2, 2},
    {47, GLEXT_FLAG_GL_NV_primitive_restart, "glPrimitiveRestartNV", 2, 2},
    {48, GLEXT_FLAG_GL_NV_register_combiners, "glCombinerParameterfvNV", 13, 13},
    {49, GLEXT_FLAG_GL_NV_register_combiners2, "glCombinerStageParameterfvNV", 2, 2},
    {50, GLEXT_FLAG_GL_NV_vertex_array_range, "glFlushVertexArrayRangeNV", 4, 4},
    {51, GLEXT_FLAG_GL_NV_vertex_program, "glBindProgramNV", 64, 64},
    {52, GLEXT_FLAG_GL_NV_half_float, "glVertex2hNV", 46, 20},
    {53, GLEXT_FLAG_GL_VERSION_1_2, "glTexImage3D", 4, 4},
    {54, GLEXT_FLAG_GL_VERSION_1_3, "glActiveTexture", 46, 46},
    {55, GLEXT_FLAG_GL_VERSION_1_4, "glBlendColor", 45, 45},
};

// Found by googletest through argument-dependent lookup, so a failing parameterised test names the
// row instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "row " << row.number;
}

// The 21 names asked for by two rows: the 19 program names of rows 7 and 16, and glBlendColor and
// glBlendEquation of rows 8 and 55. With all guards set they turn 607 distinct names into 628
// lookups.
const std::set<std::string> kSharedNames = {
    "glProgramStringARB", "glBindProgramARB", "glDeleteProgramsARB", "glGenProgramsARB",
    "glProgramEnvParameter4dARB", "glProgramEnvParameter4dvARB", "glProgramEnvParameter4fARB",
    "glProgramEnvParameter4fvARB", "glProgramLocalParameter4dARB", "glProgramLocalParameter4dvARB",
    "glProgramLocalParameter4fARB", "glProgramLocalParameter4fvARB", "glGetProgramEnvParameterdvARB",
    "glGetProgramEnvParameterfvARB", "glGetProgramLocalParameterdvARB", "glGetProgramLocalParameterfvARB",
    "glGetProgramivARB", "glGetProgramStringARB", "glIsProgramARB", "glBlendColor", "glBlendEquation",
};

// Rows 1 to 6 are the WGL groups and the rest the GL groups, in run order. Row 7 gives index 6,
// which is not below the WGL count of 6, so it maps to GLGroups[0]; row 55 maps to GLGroups[48].
// The mapping relies on the counts 6 and 49 checked elsewhere in this suite.
glext_pfnGroupLoader LoaderOfRow(const Row& row)
{
    // Row numbers start at 1, array indices at 0.
    const std::size_t index = static_cast<std::size_t>(row.number - 1);
    if (index < glext_GroupTable.WGLGroupCount)
        return glext_GroupTable.WGLGroups[index];
    return glext_GroupTable.GLGroups[index - glext_GroupTable.WGLGroupCount];
}

// Adds a way to set every guard through the fake driver instead of writing flags by hand.
class TableTest : public LoaderTest {
protected:
    // Every guard set: version 1.4, all GL and all WGL extensions advertised.
    void AdvertiseEverything()
    {
        // The driver keeps only c_str() pointers, so the strings live in members that outlast the
        // call; a local string would leave the driver pointing at freed memory.
        allGL_ = AllGLExtensions();
        allWGL_ = AllWGLExtensions();
        // Version 1.4 sets the three version guards, the same as the expected 4 + 46 + 45 lookups
        // of the version rows.
        Driver().version = "1.4.0";
        Driver().extensions = allGL_.c_str();
        // Only the ARB getter is turned on here; its string carries every WGL extension name.
        Driver().hasGetterARB = true;
        Driver().wglStringARB = allWGL_.c_str();
    }

    std::string allGL_;
    std::string allWGL_;
};

// Equal totals of variables and distinct names show that no variable is listed twice, even though
// 21 names are looked up twice; 6 WGL and 49 GL groups give the 55 rows.
TEST_F(TableTest, HasOneVariableForEachOfItsNames)
{
    const std::vector<Variable> variables = TableVariables();
    std::set<std::string> names;
    for (const Variable& variable : variables)
        names.insert(variable.name);
    EXPECT_EQ(variables.size(), 607u);
    EXPECT_EQ(names.size(), 607u);
    EXPECT_EQ(glext_GroupTable.WGLGroupCount, 6u);
    EXPECT_EQ(glext_GroupTable.GLGroupCount, 49u);
}

// Walks the lookup log from each row's expected start: it begins at 611 for the WGL rows, jumps
// back to 0 at row 7, and adds each row's all count. The WGL rows take 2 + 2 + 3 + 3 + 5 + 4 = 19
// lookups, ending at 630; the GL rows take 628 - 19 = 609, ending exactly at the first getter.
TEST_F(TableTest, EveryGuardSetRunsAllRowsInOrder)
{
    AdvertiseEverything();
    EXPECT_EQ(glext_Initialize(), 0);

    // The GL rows first, then the string getters, then the WGL rows.
    const std::vector<fake::Lookup>& lookups = Driver().lookups;
    // Two string getters plus 628 table lookups.
    ASSERT_EQ(lookups.size(), 2u + 628u);
    EXPECT_EQ(lookups[609].name, "wglGetExtensionsStringARB");
    EXPECT_EQ(lookups[610].name, "wglGetExtensionsStringEXT");

    std::vector<std::string> expected_order;
    for (const Row& row : kRows)
        expected_order.push_back(row.first);
    std::vector<std::string> firsts;
    // 609 GL lookups plus the two getters at 609 and 610.
    std::size_t at = 611;  // the WGL rows follow the getters
    for (const Row& row : kRows) {
        // Row 7 is the first GL group, and the GL groups run before the WGL groups.
        if (row.number == 7)
            at = 0;
        ASSERT_LT(at, lookups.size()) << "row " << row.number;
        firsts.push_back(lookups[at].name);
        at += row.all;
    }
    EXPECT_EQ(firsts, expected_order);
    EXPECT_EQ(at, 609u);  // the GL rows end where the getters begin

    // 628 table lookups cover 607 distinct names, the difference being the 21 shared names.
    const std::vector<std::string> table = Driver().TableLookups();
    EXPECT_EQ(table.size(), 628u);
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), 607u);
}

// Splits on any whitespace through stream extraction; empty text gives an empty vector.
std::vector<std::string> Words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Where two name sequences first differ, or "" when they are equal.
std::string FirstDifference(const std::vector<std::string>& asked, const std::vector<std::string>& expected)
{
    // Runs to the end of the longer list and shows "(nothing)" on the shorter side. For asked {a,
    // b} and expected {a, b, c} the result is "lookup 2: asked (nothing), expected c".
    for (std::size_t i = 0; i < asked.size() || i < expected.size(); ++i) {
        const std::string a = i < asked.size() ? asked[i] : "(nothing)";
        const std::string e = i < expected.size() ? expected[i] : "(nothing)";
        if (a != e)
            return "lookup " + std::to_string(i) + ": asked " + a + ", expected " + e;
    }
    return "";
}

// Ties the text list of table_rows.h to kRows, so a change in one without the other fails here.
TEST_F(TableTest, RowsMatchTheirGuardsAndCounts)
{
    // Equal lengths first, so the loop can index both arrays with the same i.
    ASSERT_EQ(std::size(kRowNames), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(kRows[i].number, kRowNames[i].number);
        // glext_FlagNames is indexed by the enum value of the guard.
        EXPECT_STREQ(glext_FlagNames[kRows[i].guard], kRowNames[i].guard) << "row " << kRows[i].number;
        EXPECT_EQ(Words(kRowNames[i].names).size(), kRows[i].all) << "row " << kRows[i].number;
    }
}

// With every guard set, each table name is asked at most twice, exactly the shared names twice,
// and each variable ends up with the last result; so the row run later wins, such as row 16 over
// row 7 and row 55 over row 8.
TEST_F(TableTest, SharedNamesAreAskedTwiceAndKeepTheLaterResult)
{
    AdvertiseEverything();
    glext_Initialize();

    std::set<std::string> twice;
    for (const std::string& name : Driver().TableLookups()) {
        const std::size_t times = Driver().TimesAsked(name);
        EXPECT_LE(times, 2u) << name;
        if (times == 2)
            twice.insert(name);
    }
    EXPECT_EQ(twice, kSharedNames);

    // Each variable holds what the last lookup of its name gave.
    for (const Variable& variable : TableVariables()) {
        EXPECT_NE(variable.value, nullptr) << variable.name;
        EXPECT_EQ(variable.value, reinterpret_cast<Entry>(Driver().LastResult(variable.name))) << variable.name;
    }
}

// No version flag and no extension flag means every row's guard is clear, yet both getters are
// still asked, ARB first.
TEST_F(TableTest, VersionOneOneWithoutExtensionsAsksOnlyTheStringGetters)
{
    Driver().version = "1.1.0";
    Driver().extensions = "";
    EXPECT_EQ(glext_Initialize(), 0);
    ASSERT_EQ(Driver().lookups.size(), 2u);
    EXPECT_EQ(Driver().lookups[0].name, "wglGetExtensionsStringARB");
    EXPECT_EQ(Driver().lookups[1].name, "wglGetExtensionsStringEXT");
    EXPECT_EQ(NonNullVariables(), 0u);
}

// Runs once for each entry of kRows.
class RowTest : public TableTest, public testing::WithParamInterface<Row> {};

// Calls the row's loader directly, so it reads exactly the flags set here and nothing from
// glext_Initialize.
TEST_P(RowTest, GuardAloneRunsItsOwnNamesOnly)
{
    const Row& row = GetParam();
    glext_pfnGroupLoader loader = LoaderOfRow(row);

    // Guard clear, every other flag set: nothing asked, nothing written.
    for (int i = 0; i < GLEXT_FLAG_COUNT; ++i)
        glext_Flag(glext_Extensions, static_cast<glext_eFlag>(i)) = i != row.guard;
    // Every flag but the row's own is set, so any lookup here would show the row reading a foreign
    // guard.
    loader();
    EXPECT_TRUE(Driver().lookups.empty());
    EXPECT_EQ(NonNullVariables(), 0u);

    // Guard alone.
    std::memset(&glext_Extensions, 0, sizeof glext_Extensions);
    // Guard alone: for row 52 its five sub-lists stay off, giving 20 lookups; for row 16 all 62
    // names are distinct, so 62 variables become non-null.
    glext_Flag(glext_Extensions, row.guard) = 1;
    loader();
    ASSERT_EQ(Driver().lookups.size(), row.alone);
    EXPECT_EQ(Driver().lookups.front().name, row.first);
    EXPECT_EQ(NonNullVariables(), row.alone);
    EXPECT_EQ(glext_Error, 0);
}

// All flags set, so row 52 also runs its sub-lists; the asked names must match the row's words in
// the same order, and the message names the first lookup that differs.
TEST_P(RowTest, LoaderAsksForItsRowsNamesInOrder)
{
    const Row& row = GetParam();
    for (int i = 0; i < GLEXT_FLAG_COUNT; ++i)
        glext_Flag(glext_Extensions, static_cast<glext_eFlag>(i)) = 1;
    LoaderOfRow(row)();
    std::vector<std::string> asked;
    for (const fake::Lookup& lookup : Driver().lookups)
        asked.push_back(lookup.name);
    // Index by number minus one, the same as the position in kRowNames.
    EXPECT_EQ(FirstDifference(asked, Words(kRowNames[row.number - 1].names)), "");
}

// Names the cases Row1 to Row55 instead of by position.
INSTANTIATE_TEST_SUITE_P(Rows, RowTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return "Row" + std::to_string(info.param.number);
                         });

// Lookups of row 52: its names all end in "hNV" or "hvNV".
std::size_t HalfFloatLookups(const std::vector<std::string>& names)
{
    std::size_t count = 0;
    for (const std::string& name : names) {
        // The length checks keep size() - 3 and size() - 4 from wrapping around on short names.
        // Examples: "glVertex2hNV" ends in "hNV", "glFogCoordhvNV" in "hvNV", "glFogCoordfEXT" in
        // neither.
        const bool h = name.size() > 3 && name.compare(name.size() - 3, 3, "hNV") == 0;
        const bool hv = name.size() > 4 && name.compare(name.size() - 4, 4, "hvNV") == 0;
        count += h || hv;
    }
    return count;
}

// One combination of version and extension strings and the number of half-float lookups it should
// cause.
struct HalfFloatCase {
    const char* version;
    const char* extensions;
    std::size_t lookups;
    // Asked for exactly once when set, which shows that the right sub-list ran and not just one of
    // the same size.
    const char* marker;  // a name that must be asked for, or null
};

// Counts add 20 for the row, 8 for multitexturing, 2 each for fog coordinates, secondary color and
// vertex weighting, and 12 for vertex programs. For fog and vertex program alone: 20 + 2 + 12 =
// 34. Version 1.3 turns on the multitexture sub-list by itself, the same as GL_ARB_multitexture.
const HalfFloatCase kHalfFloatCases[] = {
    {"1.1.0", "GL_NV_half_float", 20, nullptr},
    // Through the version flag, without GL_ARB_multitexture.
    {"1.3.0", "GL_NV_half_float", 28, "glMultiTexCoord1hNV"},
    {"1.1.0", "GL_NV_half_float GL_ARB_multitexture", 28, "glMultiTexCoord4hvNV"},
    {"1.3.0", "GL_NV_half_float GL_ARB_multitexture", 28, "glMultiTexCoord1hNV"},
    {"1.1.0", "GL_NV_half_float GL_EXT_fog_coord", 22, "glFogCoordhNV"},
    {"1.1.0", "GL_NV_half_float GL_EXT_secondary_color", 22, "glSecondaryColor3hvNV"},
    {"1.1.0", "GL_NV_half_float GL_EXT_vertex_weighting", 22, "glVertexWeighthNV"},
    {"1.1.0", "GL_NV_half_float GL_NV_vertex_program", 32, "glVertexAttribs4hvNV"},
    // A clear sub-guard skips only its own sub-list.
    {"1.1.0", "GL_NV_half_float GL_EXT_fog_coord GL_NV_vertex_program", 34, "glVertexAttrib1hNV"},
    {"1.4.0",
     "GL_NV_half_float GL_EXT_fog_coord GL_EXT_secondary_color GL_EXT_vertex_weighting GL_NV_vertex_program", 46,
     "glVertexAttribs4hvNV"},
    // Without its own guard the row does nothing, whatever the others hold.
    {"1.4.0", "GL_ARB_multitexture GL_EXT_fog_coord GL_EXT_secondary_color GL_EXT_vertex_weighting "
              "GL_NV_vertex_program",
     0, nullptr},
};

void PrintTo(const HalfFloatCase& c, std::ostream* os)
{
    *os << c.version << " \"" << c.extensions << '"';
}

class HalfFloatTest : public TableTest, public testing::WithParamInterface<HalfFloatCase> {};

// Both the half-float lookups and the non-null half-float variables must equal the case's count,
// so a sub-list that is asked but not stored, or stored without a lookup, fails.
TEST_P(HalfFloatTest, SubListsFollowTheirOwnGuards)
{
    const HalfFloatCase& c = GetParam();
    Driver().version = c.version;
    Driver().extensions = c.extensions;
    glext_Initialize();
    EXPECT_EQ(HalfFloatLookups(Driver().TableLookups()), c.lookups);
    if (c.marker != nullptr) {
        EXPECT_EQ(Driver().TimesAsked(c.marker), 1u);
    }
    // Skipped sub-lists leave their variables null.
    std::size_t resolved = 0;
    for (const Variable& variable : TableVariables()) {
        // A one-name vector reuses the suffix test, giving 1 exactly for half-float names.
        if (HalfFloatLookups({variable.name}) == 1)
            resolved += variable.value != nullptr;
    }
    EXPECT_EQ(resolved, c.lookups);
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfFloatTest, testing::ValuesIn(kHalfFloatCases));

// The 19 fragment-program names are a subset of the vertex-program row, so 62 + 19 = 81 lookups
// fill only 62 variables.
TEST_F(TableTest, VertexAndFragmentProgramShareNineteenVariables)
{
    Driver().extensions = "GL_ARB_vertex_program GL_ARB_fragment_program";
    glext_Initialize();
    EXPECT_EQ(Driver().TableLookups().size(), 81u);
    EXPECT_EQ(NonNullVariables(), 62u);
    EXPECT_EQ(Driver().TimesAsked("glIsProgramARB"), 2u);
    EXPECT_EQ(reinterpret_cast<Entry>(glext::glIsProgramARB),
              reinterpret_cast<Entry>(Driver().LastResult("glIsProgramARB")));

    // SetUp runs again so the second half starts from the fixture's initial state instead of the
    // first half's results.
    SetUp();
    Driver().extensions = "GL_ARB_fragment_program";
    glext_Initialize();
    EXPECT_EQ(Driver().TableLookups().size(), 19u);
    EXPECT_EQ(NonNullVariables(), 19u);
    EXPECT_EQ(glext::glVertexAttrib1sARB, nullptr);
    EXPECT_EQ(glext::glGetVertexAttribPointervARB, nullptr);
}

// Version 1.4 also sets the 1.2 and 1.3 guards, so rows 8, 53, 54 and 55 all run; the two shared
// names are asked by rows 8 and 55.
TEST_F(TableTest, ImagingAndVersionOneFourAskForBlendColorTwice)
{
    Driver().version = "1.4.0";
    Driver().extensions = "GL_ARB_imaging";
    glext_Initialize();
    EXPECT_EQ(Driver().TimesAsked("glBlendColor"), 2u);
    EXPECT_EQ(Driver().TimesAsked("glBlendEquation"), 2u);
    EXPECT_EQ(reinterpret_cast<Entry>(glext::glBlendColor),
              reinterpret_cast<Entry>(Driver().LastResult("glBlendColor")));
    // Rows 8, 53, 54 and 55.
    EXPECT_EQ(Driver().TableLookups().size(), 34u + 4u + 46u + 45u);
}

// A version string and the table lookups it should cause with no extension advertised.
struct VersionRowsCase {
    const char* version;
    std::size_t lookups;
};

void PrintTo(const VersionRowsCase& c, std::ostream* os)
{
    *os << "version " << c.version << ", " << c.lookups << " lookups";
}

class VersionRowsTest : public TableTest, public testing::WithParamInterface<VersionRowsCase> {};

// Only the version rows can run here: 1.2 gives row 53, 1.3 adds row 54 and 1.4 adds row 55. The
// cases expect 1.5 to act like 1.4 and 2.0 to set none of them.
TEST_P(VersionRowsTest, VersionFlagsGuardTheCoreNames)
{
    Driver().version = GetParam().version;
    Driver().extensions = "";
    glext_Initialize();
    EXPECT_EQ(Driver().TableLookups().size(), GetParam().lookups);
}

// 4, 50 and 95 are the running sums of the 4, 46 and 45 names of rows 53, 54 and 55.
INSTANTIATE_TEST_SUITE_P(Cases, VersionRowsTest,
                         testing::Values(VersionRowsCase{"1.1.0", 0}, VersionRowsCase{"1.2.1", 4},
                                         VersionRowsCase{"1.3.1", 4 + 46}, VersionRowsCase{"1.4.0", 4 + 46 + 45},
                                         VersionRowsCase{"1.5.0", 4 + 46 + 45}, VersionRowsCase{"2.0.0", 0}));

// One set of advertised names and the names the fake driver refuses to resolve.
struct MissingCase {
    const char* label;
    const char* extensions;
    const char* wglExtensions;
    std::set<std::string> missing;
    // Expected both from glext_Initialize and in glext_Error afterwards.
    std::int32_t result;
    // Shows that loading goes on after a failed lookup in the same row.
    const char* resolvedAfter;  // a later name of the same row, still resolved
};

// A missing name in a WGL row gives 1, in a GL row 0, also when the name starts with wgl but sits
// in GL row 50. A missing getter leaves the result 0, and with a missing WGL and a missing GL name
// the result is 1.
const MissingCase kMissingCases[] = {
    {"WglSwapInterval", "", "WGL_EXT_swap_control", {"wglGetSwapIntervalEXT"}, 1, "wglSwapIntervalEXT"},
    {"WglPbufferMiddle", "", "WGL_ARB_pbuffer", {"wglReleasePbufferDCARB"}, 1, "wglQueryPbufferARB"},
    {"WglAndGl", "GL_NV_fence", "WGL_ARB_buffer_region", {"wglCreateBufferRegionARB", "glGenFencesNV"}, 1,
     "wglRestoreBufferRegionARB"},
    {"GlMultitexture", "GL_ARB_multitexture", "WGL_ARB_pbuffer", {"glMultiTexCoord2fARB"}, 0,
     "glMultiTexCoord4svARB"},
    {"WglNameInGlRow", "GL_NV_vertex_array_range", "", {"wglAllocateMemoryNV"}, 0, "wglFreeMemoryNV"},
    {"SharedName", "GL_ARB_imaging", "", {"glBlendColor"}, 0, "glResetMinmax"},
    {"StringGetterARB", "", "WGL_ARB_make_current_read", {"wglGetExtensionsStringARB"}, 0, nullptr},
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.label;
}

class MissingEntryTest : public TableTest, public testing::WithParamInterface<MissingCase> {};

// Both getters are on and both return the same list, so the outcome does not depend on which of
// them the loader reads.
TEST_P(MissingEntryTest, OnlyWGLRowsDecideTheResult)
{
    const MissingCase& c = GetParam();
    Driver().version = "1.4.0";
    Driver().extensions = c.extensions;
    Driver().hasGetterARB = true;
    Driver().hasGetterEXT = true;
    Driver().wglStringARB = c.wglExtensions;
    Driver().wglStringEXT = c.wglExtensions;
    Driver().missing = c.missing;

    EXPECT_EQ(glext_Initialize(), c.result);
    EXPECT_EQ(glext_Error, c.result);
    for (const Variable& variable : TableVariables()) {
        // Only the refused names must be null; all other variables may hold results.
        if (c.missing.count(variable.name) != 0) {
            EXPECT_EQ(variable.value, nullptr) << variable.name;
        }
    }
    // The last case has no later name to check.
    if (c.resolvedAfter != nullptr) {
        EXPECT_NE(VariableValue(c.resolvedAfter), nullptr) << c.resolvedAfter;
    }
    // The copy is taken whatever the result.
    EXPECT_EQ(std::memcmp(&glext_SupportedExtensions, &glext_Extensions, sizeof glext_Extensions), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingEntryTest, testing::ValuesIn(kMissingCases),
                         [](const testing::TestParamInfo<MissingCase>& info) { return info.param.label; });

// Called directly, each of the two rows sets glext_Error to 1 when its lookup of the shared
// glBlendEquation fails, although through glext_Initialize the MissingEntry cases end with 0 for
// failures in GL rows.
TEST_F(TableTest, MissingSharedNameRaisesTheErrorAtEachLookup)
{
    Driver().missing = {"glBlendEquation"};
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_ARB_imaging) = 1;
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_4) = 1;
    glext_InitGL_ARB_imaging();
    EXPECT_EQ(glext_Error, 1);
    // Cleared so the next check sees only the 1.4 row's failure.
    glext_Error = 0;
    glext_InitGL_VERSION_1_4();
    EXPECT_EQ(glext_Error, 1);
    // Both lookups of glBlendEquation failed, so it stays null while glBlendColor of the same rows
    // resolves.
    EXPECT_EQ(glext::glBlendEquation, nullptr);
    EXPECT_NE(glext::glBlendColor, nullptr);
}

}  // namespace
