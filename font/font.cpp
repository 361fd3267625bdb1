#include "zel_font.h"

#include <windows.h>

#include <GL/gl.h>

#include <climits>
#include <cstring>

uint32_t g_FontBase = 0;

namespace {

// 20 blocks of 256 names; block 0 stays empty so that byte c of a text maps
// to list base + 256 * block + 128 * set + c - 32 without a gap.
const GLsizei kFontLists = 5120;

// The constant shared by the centring helpers, in single precision.
const float kCharWidthRatio = 0.75471693f;

// Truncation toward zero, saturated at the int range; a size of 0 makes the
// arithmetic NaN, which gives 0 instead of an undefined conversion.
int TruncToInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT_MAX;
    }
    if (v <= -2147483648.0) {
        return INT_MIN;
    }
    return int(v);
}

}  // namespace

void Font_Build()
{
    g_FontBase = glGenLists(kFontLists);
    for (int k = 1; k <= 19; ++k) {
        const int d = 8 * k;
        const double advance = d - d / 3;
        for (int g = 0; g < 256; ++g) {
            const float u = float(g % 16) * 0.0625f;
            const float r = float(g / 16) * 0.0625f;
            const float top = 1.0f - r;
            const float bottom = top - 0.0625f;
            glNewList(g_FontBase + 256u * k + g, GL_COMPILE);
            glBegin(GL_QUADS);
            glTexCoord2f(u, bottom);
            glVertex2i(0, 0);
            glTexCoord2f(u + 0.0625f, bottom);
            glVertex2i(d, 0);
            glTexCoord2f(u + 0.0625f, top);
            glVertex2i(d, d);
            glTexCoord2f(u, top);
            glVertex2i(0, d);
            glEnd();
            glTranslated(advance, 0.0, 0.0);
            glEndList();
        }
    }
}

void Font_Print(int x, int y, const char* text, int set, int size)
{
    if (set > 1) {
        set = 1;
    }
    // A null text prints like an empty one rather than crashing.
    if (!text) {
        text = "";
    }
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0.0);
    // Unsigned arithmetic: a negative set or size moves the base down, modulo 2^32.
    glListBase(g_FontBase - 32u + 128u * (uint32_t(set) + 2u * uint32_t(size / 8)));
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

int Font_CenterX(int size, int length)
{
    const double w = double(size) * double(kCharWidthRatio);
    const double q = 640.0 / w;
    return TruncToInt(((q * 0.5 - double(length / 2)) + double(length / 12)) * w);
}

int Font_RightX(int size, int length)
{
    const double w = double(size) * double(kCharWidthRatio);
    const double r = float(640.0 / w - 1.0);
    return TruncToInt(((r - double(length)) + double(length / 6)) * w);
}

void Font_Delete()
{
    // Without a current context the lists went with their context.
    if (wglGetCurrentContext() != nullptr) glDeleteLists(g_FontBase, kFontLists);
}
