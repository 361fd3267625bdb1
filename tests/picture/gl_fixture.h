#pragma once
// One real Mesa context per test process: the demo kernel's 640 x 480 window
// (SDL's offscreen driver under CTest), created once and reset before each test.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Texture bound to GL_TEXTURE_2D.
    static GLint BoundTexture();
    // Level 0 of the bound texture: width, height and internal format.
    static GLint LevelParameter(GLenum what);
    // Level 0 of the bound texture read back as RGBA, top of the texture (t = 0) first.
    static std::vector<unsigned char> Level0Rgba();
    // The colour of window pixel (x, y), y counted from the bottom.
    static std::vector<unsigned char> WindowPixel(int x, int y);
    // A file path unique to this process.
    static std::string TempPath(const std::string& name);
};
