// The loader on a real Mesa context, created by the kernel through the
// Windows layer (SDL's offscreen driver under the test main).
#include "zel_demokernel.h"
#include "zel_glext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Entry = void (*)();

class MesaLoaderTest : public testing::Test {
protected:
    // Create runs glext_Initialize as its last step and fails when it does.
    void SetUp() override { ASSERT_TRUE(kernel_.Create("t", 640, 480, -1, -1, 32)); }

    zel_cDemoKernel kernel_;
};

// The names of the rows whose guards are set that resolved to null.
std::vector<std::string> NullEntriesOfAdvertisedRows()
{
    std::vector<std::string> nulls;
    auto flag = [](glext_eFlag f) { return glext_Flag(glext_Extensions, f) != 0; };
#define CHECK_ENTRY(kind, result, name, params) \
    if (glext::name == nullptr) \
        nulls.push_back(#name);
#define CHECK_ROW(guard, arg) \
    if (flag(GLEXT_FLAG_##guard)) { \
        GLEXT_ROW_##guard(CHECK_ENTRY, CHECK_ENTRY) \
    }
#define CHECK_NESTED_ROW(guard, arg) \
    if (flag(GLEXT_FLAG_##guard)) { \
        GLEXT_ROW_##guard(CHECK_ENTRY, CHECK_ENTRY) \
        if (flag(GLEXT_FLAG_GL_VERSION_1_3) || flag(GLEXT_FLAG_GL_ARB_multitexture)) { \
            GLEXT_SUB_GL_NV_half_float_multitexture(CHECK_ENTRY, CHECK_ENTRY) \
        } \
        if (flag(GLEXT_FLAG_GL_EXT_fog_coord)) { \
            GLEXT_SUB_GL_NV_half_float_fog_coord(CHECK_ENTRY, CHECK_ENTRY) \
        } \
        if (flag(GLEXT_FLAG_GL_EXT_secondary_color)) { \
            GLEXT_SUB_GL_NV_half_float_secondary_color(CHECK_ENTRY, CHECK_ENTRY) \
        } \
        if (flag(GLEXT_FLAG_GL_EXT_vertex_weighting)) { \
            GLEXT_SUB_GL_NV_half_float_vertex_weighting(CHECK_ENTRY, CHECK_ENTRY) \
        } \
        if (flag(GLEXT_FLAG_GL_NV_vertex_program)) { \
            GLEXT_SUB_GL_NV_half_float_vertex_program(CHECK_ENTRY, CHECK_ENTRY) \
        } \
    }
    GLEXT_WGL_ROWS(CHECK_ROW, )
    GLEXT_GL_ROWS(CHECK_ROW, CHECK_NESTED_ROW, )
#undef CHECK_NESTED_ROW
#undef CHECK_ROW
#undef CHECK_ENTRY
    return nulls;
}

TEST_F(MesaLoaderTest, InitializeSucceedsAndAdvertisedEntryPointsResolve)
{
    // The kernel ran the loader as the last step of Create; run it again to
    // see its result.
    EXPECT_EQ(glext_Initialize(), 0);
    EXPECT_EQ(std::memcmp(&glext_SupportedExtensions, &glext_Extensions, sizeof glext_Extensions), 0);

    // The Windows layer advertises no WGL extension.
    for (int i = 0; i < GLEXT_FLAG_GL_ARB_imaging; ++i)
        EXPECT_EQ(glext_Flag(glext_Extensions, static_cast<glext_eFlag>(i)), 0) << glext_FlagNames[i];

    // Mesa's compatibility context advertises multitexturing; the list holds
    // what the flags say.
    EXPECT_EQ(glext_Flag(glext_Extensions, GLEXT_FLAG_GL_ARB_multitexture), 1);
    const std::string list = glext_ExtensionList;
    for (int i = GLEXT_FLAG_GL_ARB_imaging; i < GLEXT_FLAG_GL_VERSION_1_2; ++i) {
        const bool listed = (" " + list).find(std::string(" ") + glext_FlagNames[i] + " ") != std::string::npos;
        EXPECT_EQ(listed, glext_Flag(glext_Extensions, static_cast<glext_eFlag>(i)) == 1) << glext_FlagNames[i];
    }

    EXPECT_EQ(NullEntriesOfAdvertisedRows(), std::vector<std::string>{});
}

TEST_F(MesaLoaderTest, ResolvedEntryPointsAreTheDriversOwn)
{
    ASSERT_EQ(glext_Flag(glext_Extensions, GLEXT_FLAG_GL_ARB_multitexture), 1);
    ASSERT_NE(glext::glActiveTextureARB, nullptr);
    glext::glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE1_ARB);
    glext::glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
