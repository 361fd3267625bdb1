#pragma once
// Fixture for the loader's tests: a fresh recorder and a loader in its
// program-start state (flags 0, variables null, list empty, no error).
#include "fake_platform.h"
#include "zel_glext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        std::memset(&glext_Extensions, 0, sizeof glext_Extensions);
        std::memset(&glext_SupportedExtensions, 0, sizeof glext_SupportedExtensions);
        std::memset(glext_ExtensionList, 0, sizeof glext_ExtensionList);
        glext_Error = 0;
        glext::wglGetExtensionsStringARB = nullptr;
        glext::wglGetExtensionsStringEXT = nullptr;
        ClearTableVariables();
    }

    // Nulls every pointer variable of the table; empty where a test links
    // no table.
    static void ClearTableVariables();

    static fake::Driver& Driver() { return fake::State(); }

    static std::int32_t Flag(glext_eFlag flag) { return glext_Flag(glext_Extensions, flag); }

    // The names of the flags in [first, last), joined by blanks.
    static std::string JoinedFlagNames(int first, int last)
    {
        std::string text;
        for (int i = first; i < last; ++i) {
            if (!text.empty())
                text += ' ';
            text += glext_FlagNames[i];
        }
        return text;
    }

    static std::string AllGLExtensions() { return JoinedFlagNames(GLEXT_FLAG_GL_ARB_imaging, GLEXT_FLAG_GL_VERSION_1_2); }
    static std::string AllWGLExtensions() { return JoinedFlagNames(0, GLEXT_FLAG_GL_ARB_imaging); }
};
