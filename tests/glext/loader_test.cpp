// Detection: whole-word tests, version flags, the list, the WGL strings, the
// error flag and the flag record.
#include "loader_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One parameter of WholeWordTest: the advertised text, the name to look for, and the 0 or 1 that
// both the GL and the WGL query must return.
struct WordCase {
    const char* text;
    const char* name;
    std::int32_t expected;
};

const WordCase kWordCases[] = {
    // A name is not a prefix of a longer one.
    {"GL_NV_texture_shader2 GL_NV_texture_shader3", "GL_NV_texture_shader", 0},
    {"GL_NV_texture_shader2 GL_NV_texture_shader3", "GL_NV_texture_shader2", 1},
    {"GL_NV_texture_shader2 GL_NV_texture_shader3", "GL_NV_texture_shader3", 1},
    {"GL_NV_vertex_program1_1", "GL_NV_vertex_program", 0},
    {"GL_NV_register_combiners2", "GL_NV_register_combiners", 0},
    // First, last and only word.
    {"GL_EXT_abgr GL_EXT_bgra GL_EXT_fog_coord", "GL_EXT_abgr", 1},
    {"GL_EXT_abgr GL_EXT_bgra", "GL_EXT_bgra", 1},
    {"GL_EXT_bgra", "GL_EXT_bgra", 1},
    {"GL_EXT_abgr GL_EXT_bgra ", "GL_EXT_bgra", 1},
    // Found at a later occurrence after one inside a longer word.
    {"GL_ARB_multitexture_plus GL_ARB_multitexture", "GL_ARB_multitexture", 1},
    {"MY_GL_EXT_bgra GL_EXT_bgra", "GL_EXT_bgra", 1},
    // Not a word of its own.
    {"MY_GL_EXT_bgra GL_EXT_abgr", "GL_EXT_bgra", 0},
    {"XGL_EXT_bgra_GL_EXT_bgra", "GL_EXT_bgra", 0},
    // The search goes on right behind a rejected occurrence, and an occurrence
    // that begins exactly there counts as beginning a word.
    {"GL_EXT_bgraGL_EXT_bgra", "GL_EXT_bgra", 1},
    {"GL_EXT_abgr GL_EXT_bgraGL_EXT_bgra", "GL_EXT_bgra", 1},
    // Only the blank separates names.
    {"GL_EXT_abgr\tGL_EXT_bgra", "GL_EXT_bgra", 0},
    {"GL_EXT_abgr\nGL_EXT_bgra", "GL_EXT_abgr", 0},
    // Nothing there.
    {"", "GL_EXT_bgra", 0},
    {"GL_EXT_abgr", "GL_EXT_bgr", 0},
};

// Lets gtest print a case as its name and text instead of raw bytes.
void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << '"' << c.name << "\" in \"" << c.text << '"';
}

// Each parameter gets a fresh LoaderTest SetUp, so the list and flags start empty.
class WholeWordTest : public LoaderTest, public testing::WithParamInterface<WordCase> {};

TEST_P(WholeWordTest, GLQueryFindsWholeWordsAndListsThem)
{
    const WordCase& c = GetParam();
    Driver().extensions = c.text;
    EXPECT_EQ(glext_QueryExtension(c.name), c.expected);
    // A hit appends the name plus one blank to the list. A miss leaves the list as SetUp cleared
    // it.
    EXPECT_EQ(std::string(glext_ExtensionList), c.expected ? std::string(c.name) + " " : std::string());
    // Each query fetches GL_EXTENSIONS exactly once and never asks for GL_VERSION.
    EXPECT_EQ(Driver().stringQueries, std::vector<GLenum>{GL_EXTENSIONS});
}

TEST_P(WholeWordTest, WGLQueryUsesTheSameTestAndListsNothing)
{
    const WordCase& c = GetParam();
    Driver().hasGetterARB = true;
    Driver().wglStringARB = c.text;
    // glext_InitWGL resolves the ARB getter, through which the query then reads c.text.
    ASSERT_EQ(glext_InitWGL(), 0);
    EXPECT_EQ(glext_QueryWGLExtension(c.name), c.expected);
    // WGL hits are never added to the list.
    EXPECT_STREQ(glext_ExtensionList, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeWordTest, testing::ValuesIn(kWordCases));

TEST_F(LoaderTest, NameWithBlankOrEmptyIsNeverFoundAndTheTextIsNotFetched)
{
    Driver().extensions = "GL_EXT_abgr GL_EXT_bgra";
    Driver().hasGetterARB = true;
    Driver().wglStringARB = "WGL_ARB_pbuffer WGL_ARB_pixel_format";
    ASSERT_EQ(glext_InitWGL(), 0);
    // The counts are taken after initialisation, so only the rejected queries below are measured.
    const std::size_t dcCalls = Driver().currentDCCalls;
    const std::size_t getterCalls = Driver().getterARBCalls.size();

    // Names with a blank, and the empty name, return 0 even though the text would contain them.
    for (const char* name : {"GL_EXT_abgr GL_EXT_bgra", "GL_EXT_abgr ", " GL_EXT_bgra", "", " "}) {
        EXPECT_EQ(glext_QueryExtension(name), 0) << '"' << name << '"';
    }
    for (const char* name : {"WGL_ARB_pbuffer WGL_ARB_pixel_format", "WGL_ARB_pbuffer ", ""}) {
        EXPECT_EQ(glext_QueryWGLExtension(name), 0) << '"' << name << '"';
    }
    EXPECT_EQ(glext_QueryExtension(nullptr), 0);
    EXPECT_EQ(glext_QueryWGLExtension(nullptr), 0);

    // None of the rejected names caused a GL string fetch, a device-context request or a getter
    // call.
    EXPECT_TRUE(Driver().stringQueries.empty());
    EXPECT_EQ(Driver().currentDCCalls, dcCalls);
    EXPECT_EQ(Driver().getterARBCalls.size(), getterCalls);
    EXPECT_STREQ(glext_ExtensionList, "");
}

TEST_F(LoaderTest, ExtensionsTextIsFetchedAnewForEveryQuery)
{
    Driver().extensions = "GL_EXT_abgr";
    EXPECT_EQ(glext_QueryExtension("GL_EXT_abgr"), 1);
    Driver().extensions = "GL_EXT_bgra";
    EXPECT_EQ(glext_QueryExtension("GL_EXT_abgr"), 0);
    EXPECT_EQ(glext_QueryExtension("GL_EXT_bgra"), 1);
    // Three queries give three fetches, so nothing is cached between calls.
    EXPECT_EQ(Driver().stringQueries.size(), 3u);
    // The list keeps both hits in query order.
    EXPECT_STREQ(glext_ExtensionList, "GL_EXT_abgr GL_EXT_bgra ");
}

struct VersionCase {
    const char* version;
    std::int32_t v12, v13, v14;
};

// The byte right after the first "1." decides the flags: from '2' up sets 1.2, from '3' up adds
// 1.3, and from '4' up adds 1.4. For example, "1.3.1" gives 1,1,0, while "2.0.0" contains no "1."
// and gives all zeros.
const VersionCase kVersionCases[] = {
    {"1.1.0", 0, 0, 0},
    {"1.2.1", 1, 0, 0},
    {"1.3.1", 1, 1, 0},
    {"1.4.0", 1, 1, 1},
    {"1.5.0", 1, 1, 1},
    {"1.5.0 Vendor 3.0", 1, 1, 1},
    {"2.0.0", 0, 0, 0},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 0, 0, 0},
    {"OpenGL 1.3 build 7", 1, 1, 0},  // the first "1." anywhere
    {"1.", 0, 0, 0},                  // nothing after the dot
    {"1.\x80", 0, 0, 0},              // a byte of 0x80 or more is below "2"
    {"1.A", 1, 1, 1},                 // any byte from "4" up
    {"", 0, 0, 0},
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << '"' << c.version << '"';
}

class VersionTest : public LoaderTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, SetsTheVersionFlagsFromTheFirstOneDot)
{
    const VersionCase& c = GetParam();
    // Earlier values do not survive a query.
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_2) = 1;
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_3) = 1;
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_4) = 1;
    Driver().version = c.version;
    // One call re-derives all three version flags and overwrites the 1s set above.
    glext_QuerySupportedExtensions();
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_2), c.v12);
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_3), c.v13);
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_4), c.v14);
    // GL_VERSION is the first string the full query asks for.
    EXPECT_EQ(Driver().stringQueries.front(), static_cast<GLenum>(GL_VERSION));
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTest, testing::ValuesIn(kVersionCases));

TEST_F(LoaderTest, MissingVersionStringStopsGLDetectionButNotTheWGLPart)
{
    Driver().version = nullptr;
    Driver().extensions = "GL_ARB_multitexture GL_EXT_abgr";
    Driver().hasGetterARB = true;
    Driver().wglStringARB = "WGL_ARB_pixel_format";
    // The list is pre-filled to show it is emptied even when GL detection stops early.
    std::strcpy(glext_ExtensionList, "stale ");
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_3) = 1;

    // Initialize still returns 0 with no version string.
    EXPECT_EQ(glext_Initialize(), 0);

    EXPECT_STREQ(glext_ExtensionList, "");
    // Only GL_VERSION is asked for, so the extensions string is never fetched.
    EXPECT_EQ(Driver().stringQueries, std::vector<GLenum>{GL_VERSION});
    // No flag changes: what was there stays, nothing new is found.
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_3), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_ARB_multitexture), 0);
    // The WGL flags are still set, because the WGL part runs on its own.
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_pixel_format), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_extensions_string), 1);
}

TEST_F(LoaderTest, MissingExtensionsStringFindsNothing)
{
    Driver().version = "1.3.0";
    Driver().extensions = nullptr;
    EXPECT_EQ(glext_Initialize(), 0);
    // Flags from GL_ARB_imaging up to GL_VERSION_1_2 are the GL extension flags. With a null
    // extensions string all of them stay 0.
    for (int i = GLEXT_FLAG_GL_ARB_imaging; i < GLEXT_FLAG_GL_VERSION_1_2; ++i)
        EXPECT_EQ(Flag(static_cast<glext_eFlag>(i)), 0) << glext_FlagNames[i];
    // The version flags still come from the version string.
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_3), 1);
    EXPECT_STREQ(glext_ExtensionList, "");
}

TEST_F(LoaderTest, ListFollowsQueryOrderWhateverTheStringOrder)
{
    for (const char* text : {"GL_ARB_imaging GL_ARB_depth_texture", "GL_ARB_depth_texture GL_ARB_imaging"}) {
        // SetUp is called by hand to reset the recorder and loader between the two strings.
        SetUp();
        Driver().extensions = text;
        glext_QuerySupportedExtensions();
        // The list follows the order of the queries, not the advertised order.
        EXPECT_STREQ(glext_ExtensionList, "GL_ARB_depth_texture GL_ARB_imaging ") << text;
        EXPECT_EQ(Flag(GLEXT_FLAG_GL_ARB_imaging), 1);
        EXPECT_EQ(Flag(GLEXT_FLAG_GL_ARB_depth_texture), 1);
    }
}

TEST_F(LoaderTest, FullListHoldsEveryGLNameInQueryOrder)
{
    // Record order with four names moved: imaging after fragment_program,
    // texture_env_dot3 after texture_env_crossbar, draw_range_elements right
    // after cull_vertex, SGIX_depth_texture before SGIX_shadow.
    std::vector<std::string> order(glext_FlagNames + GLEXT_FLAG_GL_ARB_imaging,
                                   glext_FlagNames + GLEXT_FLAG_GL_VERSION_1_2);
    // Removes name and reinserts it right after anchor, turning record order into the loader's
    // query order.
    auto move_after = [&order](const std::string& name, const std::string& anchor) {
        order.erase(std::find(order.begin(), order.end(), name));
        order.insert(std::find(order.begin(), order.end(), anchor) + 1, name);
    };
    move_after("GL_ARB_imaging", "GL_ARB_fragment_program");
    move_after("GL_ARB_texture_env_dot3", "GL_ARB_texture_env_crossbar");
    move_after("GL_EXT_draw_range_elements", "GL_EXT_cull_vertex");
    move_after("GL_SGIX_shadow", "GL_SGIX_depth_texture");
    std::string expected;
    for (const std::string& name : order)
        expected += name + " ";

    // Advertised in reverse record order, as one long string.
    std::string advertised;
    // Advertised in reverse, so matching order cannot come from the string.
    for (int i = GLEXT_FLAG_GL_VERSION_1_2 - 1; i >= GLEXT_FLAG_GL_ARB_imaging; --i)
        advertised += std::string(glext_FlagNames[i]) + " ";
    Driver().extensions = advertised.c_str();
    // With "1.1" no version flag is set, and the test looks only at the extension list.
    Driver().version = "1.1";
    glext_QuerySupportedExtensions();

    EXPECT_EQ(std::string(glext_ExtensionList), expected);
    // Pins the full list, with its terminating NUL, at 2193 bytes.
    EXPECT_EQ(expected.size() + 1, 2193u);
    // One GL_VERSION fetch plus one fetch per GL extension flag, 108 - 12 = 96 of them.
    EXPECT_EQ(Driver().stringQueries.size(), 1u + 96u);
}

TEST_F(LoaderTest, ListNeverOverflowsItsBuffer)
{
    // 7 + 120 = 127 characters, so each list entry takes 128 bytes with its blank.
    const std::string name = "GL_EXT_" + std::string(120, 'x');
    Driver().extensions = name.c_str();
    // 40 hits would need 40 * 128 = 5120 bytes, more than the list takes.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(glext_QueryExtension(name.c_str()), 1);
    const std::size_t length = std::strlen(glext_ExtensionList);
    EXPECT_LT(length, GLEXT_EXTENSION_LIST_SIZE);
    // Only whole entries are kept, never a cut name.
    EXPECT_EQ(length % (name.size() + 1), 0u);  // whole entries only
    // The list stops when one more entry, its blank and the NUL would no longer fit.
    EXPECT_GT(length + name.size() + 2, GLEXT_EXTENSION_LIST_SIZE);
}

TEST_F(LoaderTest, WGLNamesAreReadFromTheARBStringWhenBothGettersExist)
{
    Driver().hasGetterARB = true;
    Driver().hasGetterEXT = true;
    Driver().wglStringARB = "WGL_ARB_pbuffer";
    Driver().wglStringEXT = "WGL_ARB_pbuffer WGL_EXT_swap_control";
    glext_InitWGL();
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_extensions_string), 1);
    // The EXT string flag is set from the resolved getter, even though the ARB string is the one
    // read.
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_extensions_string), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_pbuffer), 1);
    // The name is only in the EXT string, which is never read while the ARB getter exists.
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_swap_control), 0);
    EXPECT_EQ(Driver().getterEXTCalls, 0);
    // One device context and one string per query of the ten WGL flags.
    EXPECT_EQ(Driver().currentDCCalls, 10);
    // Each query asks wglGetCurrentDC once and passes that handle to the ARB getter.
    EXPECT_EQ(Driver().getterARBCalls, std::vector<HDC>(10, fake::CurrentDC()));
}

TEST_F(LoaderTest, WGLNamesAreReadFromTheEXTStringWithoutTheARBGetter)
{
    Driver().hasGetterEXT = true;
    Driver().wglStringEXT = "WGL_EXT_swap_control WGL_ARB_multisample";
    glext_InitWGL();
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_extensions_string), 0);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_extensions_string), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_swap_control), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_multisample), 1);
    // Without the ARB getter, the EXT getter is called once per query, and no device context is
    // asked for.
    EXPECT_EQ(Driver().getterEXTCalls, 10);
    EXPECT_EQ(Driver().currentDCCalls, 0);
}

TEST_F(LoaderTest, NullWGLStringFindsNothing)
{
    Driver().hasGetterARB = true;
    Driver().wglStringARB = nullptr;
    EXPECT_EQ(glext_InitWGL(), 0);
    for (int i = 0; i < GLEXT_FLAG_GL_ARB_imaging; ++i) {
        // The ARB string flag is set because the getter resolved, even though its string is null.
        if (i != GLEXT_FLAG_WGL_ARB_extensions_string) {
            EXPECT_EQ(Flag(static_cast<glext_eFlag>(i)), 0) << glext_FlagNames[i];
        }
    }
}

TEST_F(LoaderTest, WithoutStringGettersNoWGLExtensionAndNoFailure)
{
    Driver().wglStringARB = "WGL_ARB_pbuffer";
    Driver().wglStringEXT = "WGL_ARB_pbuffer";
    // A preset error shows that Initialize resets the flag.
    glext_Error = 1;
    EXPECT_EQ(glext_Initialize(), 0);
    EXPECT_EQ(glext_Error, 0);
    for (int i = 0; i < GLEXT_FLAG_GL_ARB_imaging; ++i)
        EXPECT_EQ(Flag(static_cast<glext_eFlag>(i)), 0) << glext_FlagNames[i];
    // The query fails without touching wglGetCurrentDC when no getter resolved.
    EXPECT_EQ(glext_QueryWGLExtension("WGL_ARB_pbuffer"), 0);
    EXPECT_EQ(Driver().currentDCCalls, 0);
}

TEST_F(LoaderTest, GetProcAddressRaisesTheErrorFlagOnlyOnNull)
{
    Driver().missing = {"glMissing"};
    EXPECT_NE(glext_GetProcAddress("glPresent"), nullptr);
    EXPECT_EQ(glext_Error, 0);
    EXPECT_EQ(glext_GetProcAddress("glMissing"), nullptr);
    // A null lookup raises the error flag.
    EXPECT_EQ(glext_Error, 1);
    EXPECT_NE(glext_GetProcAddress("glPresent"), nullptr);
    // A later successful lookup does not clear the error flag.
    EXPECT_EQ(glext_Error, 1);
}

TEST_F(LoaderTest, SupportedExtensionsIsACopyOfTheFinishedRecord)
{
    Driver().version = "1.4.0";
    Driver().extensions = "GL_EXT_abgr GL_NV_fence";
    Driver().hasGetterARB = true;
    Driver().wglStringARB = "WGL_ARB_multisample";
    EXPECT_EQ(glext_Initialize(), 0);
    // After Initialize the supported record matches the working record byte for byte.
    EXPECT_EQ(std::memcmp(&glext_SupportedExtensions, &glext_Extensions, sizeof glext_Extensions), 0);
    EXPECT_EQ(glext_Flag(glext_SupportedExtensions, GLEXT_FLAG_GL_EXT_abgr), 1);
    EXPECT_EQ(glext_Flag(glext_SupportedExtensions, GLEXT_FLAG_WGL_ARB_multisample), 1);
    EXPECT_EQ(glext_Flag(glext_SupportedExtensions, GLEXT_FLAG_WGL_ARB_extensions_string), 1);
    EXPECT_EQ(glext_Flag(glext_SupportedExtensions, GLEXT_FLAG_GL_VERSION_1_4), 1);
    EXPECT_STREQ(glext_ExtensionList, "GL_EXT_abgr GL_NV_fence ");
}

// The record's members keep their names where the GL headers' feature macros
// are put aside, and sit at the documented positions.
#include "zel_glext_names_off.inc"
TEST(ExtensionRecord, MembersSitInRecordOrder)
{
    struct Place {
        const std::int32_t* member;
        int index;
        const char* name;
    };
    const Place places[] = {
        {&glext_Extensions.WGL_ARB_buffer_region, 0, "WGL_ARB_buffer_region"},
        {&glext_Extensions.WGL_NV_render_texture_rectangle, 11, "WGL_NV_render_texture_rectangle"},
        {&glext_Extensions.GL_ARB_imaging, 12, "GL_ARB_imaging"},
        {&glext_Extensions.GL_ARB_texture_env_dot3, 25, "GL_ARB_texture_env_dot3"},
        {&glext_Extensions.GL_EXT_draw_range_elements, 55, "GL_EXT_draw_range_elements"},
        {&glext_Extensions.GL_ATIX_point_sprites, 71, "GL_ATIX_point_sprites"},
        {&glext_Extensions.GL_NV_half_float, 83, "GL_NV_half_float"},
        {&glext_Extensions.GL_SGIX_depth_texture, 107, "GL_SGIX_depth_texture"},
        {&glext_Extensions.GL_VERSION_1_2, 108, "GL_VERSION_1_2"},
        {&glext_Extensions.GL_VERSION_1_4, 110, "GL_VERSION_1_4"},
    };
    const char* base = reinterpret_cast<const char*>(&glext_Extensions);
    for (const Place& place : places) {
        // Each flag is a 4-byte member at 4 * index, so GL_ARB_imaging at index 12 lies 48 bytes
        // into the record.
        EXPECT_EQ(reinterpret_cast<const char*>(place.member) - base, 4 * place.index) << place.name;
        // The names table is indexed the same way as the record.
        EXPECT_STREQ(glext_FlagNames[place.index], place.name);
        // glext_Flag returns a reference to the member itself, not to a copy.
        EXPECT_EQ(&glext_Flag(glext_Extensions, static_cast<glext_eFlag>(place.index)), place.member);
    }
    EXPECT_EQ(sizeof(glext_Extensions.GL_VERSION_1_4), 4u);
}
#include "zel_glext_names_on.inc"

#ifndef GL_ARB_imaging
#error "the GL headers' feature macros come back after the record's names"
#endif

}  // namespace
