// The loader core with no groups at all: it still sets the flags, the list
// and the copy, resolves only the two string getters, and reports success.
#include "loader_fixture.h"

#include <string>

const glext_sGroupTable glext_GroupTable = {nullptr, 0, nullptr, 0};

void LoaderTest::ClearTableVariables() {}

namespace {

TEST_F(LoaderTest, EmptyGroupTableStillDetectsEverything)
{
    Driver().version = "1.4.0";
    Driver().extensions = "GL_NV_fence GL_ARB_multitexture";
    Driver().hasGetterARB = true;
    Driver().wglStringARB = "WGL_EXT_swap_control WGL_ARB_pbuffer";

    EXPECT_EQ(glext_Initialize(), 0);

    ASSERT_EQ(Driver().lookups.size(), 2u);
    EXPECT_EQ(Driver().lookups[0].name, "wglGetExtensionsStringARB");
    EXPECT_EQ(Driver().lookups[1].name, "wglGetExtensionsStringEXT");
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_NV_fence), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_ARB_multitexture), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_GL_VERSION_1_4), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_swap_control), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_pbuffer), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_ARB_extensions_string), 1);
    EXPECT_EQ(Flag(GLEXT_FLAG_WGL_EXT_extensions_string), 0);
    EXPECT_STREQ(glext_ExtensionList, "GL_ARB_multitexture GL_NV_fence ");
    EXPECT_EQ(std::memcmp(&glext_SupportedExtensions, &glext_Extensions, sizeof glext_Extensions), 0);
}

}  // namespace
