#pragma once
// What the scenes share: the texture objects, the animation values carried
// from scene to scene, and the drawing patterns (overlay, alpha overlay,
// chrome pass, rotation triple, pulse).
#include <GL/gl.h>

#include <cmath>

#include "meshes.h"
#include "show_state.h"
#include "show_textures.h"
#include "zel_picturedisplayer.h"
#include "zel_texture.h"

// The texture objects (show_textures.h), defined in textures.cpp.
#define MO_DECLARE_TEXTURE(name) extern zel_cTexture name;
MO_SHOW_TEXTURES(MO_DECLARE_TEXTURE)
#undef MO_DECLARE_TEXTURE

// All of them in declaration order, for tests and the tear-down.
extern zel_cTexture* const g_ShowTextures[kShowTextureCount];

// Frees every texture and deletes the font lists while the GL context still
// exists: the tear-down's last GL work, whatever scene the show ended in.
void ReleaseShowGL();

// Shared animation values, never reset: g_rotX, g_rotY, g_rotZ, g_pulseTime
// and g_pulse (show_state.h).

// value += rate x elapsed, summed in double, stored in the value's own type.
inline void Advance(float& value, double rate, float elapsed)
{
    value = float(double(value) + rate * double(elapsed));
}
inline void Advance(double& value, double rate, float elapsed)
{
    value = value + rate * double(elapsed);
}

// g_pulse = 2 cos(g_pulseTime x K), K the degree factor of meshes.h.
inline void UpdatePulse()
{
    g_pulse = float(2.0 * std::cos(DegreesToRadians(g_pulseTime)));
}

// R(a, b, c): rotations about x, then y, then z.
inline void Rotate(float a, float b, float c)
{
    glRotatef(a, 1.0f, 0.0f, 0.0f);
    glRotatef(b, 0.0f, 1.0f, 0.0f);
    glRotatef(c, 0.0f, 0.0f, 1.0f);
}
constexpr float kMinusThird = -0.33333334f;
// R(-rot/3) and R(rot) of the shared angles.
inline void RotateMinusThird()
{
    Rotate(g_rotX * kMinusThird, g_rotY * kMinusThird, g_rotZ * kMinusThird);
}
inline void RotateShared()
{
    Rotate(g_rotX, g_rotY, g_rotZ);
}

// Overlay: the texture as one quad over the whole viewport, white, in the
// current blend, depth and cull state.
inline void Overlay(zel_cPictureDisplayer& displayer, zel_cTexture& texture)
{
    const zel_sDisplayParams params = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, true};
    displayer.Display(&texture, &params);
}

// Alpha overlay: the texture's alpha cuts it out over the frame; leaves
// blending off and the additive function (GL_ONE, GL_ONE) set.
inline void AlphaOverlay(zel_cPictureDisplayer& displayer, zel_cTexture& texture)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Overlay(displayer, texture);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
}

// Text pass: the font's texture, blended by its alpha. Font_Print leaves the
// depth test on; EndTextPass leaves blending off and the function as it is.
inline void BeginTextPass()
{
    g_texFont.Bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
inline void EndTextPass()
{
    glDisable(GL_BLEND);
}

// Sets the sphere-map texture generation modes, as the 3D scenes' Inits do.
inline void SetSphereMapModes()
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

// Chrome pass: the model, already drawn with its own texture, drawn again
// under the same modelview with sphere-mapped coordinates, the chrome texture
// added on top (depth GL_LEQUAL lets it pass where the base pass is in front).
// `setup` and `teardown` are the scene's own steps inside the pass.
struct ChromeStyle {
    void (*setup)() = nullptr;
    void (*teardown)() = nullptr;
};
// Additive blending, (GL_ONE, GL_ONE): set by the Inits of the scenes that
// draw all their additive layers with it, and by the chrome pass of those
// whose Init does not.
inline void SetAdditiveBlend()
{
    glBlendFunc(GL_ONE, GL_ONE);
}
constexpr ChromeStyle kChromeAdditive = {SetAdditiveBlend, nullptr};

template <typename Draw>
inline void ChromePass(zel_cTexture& chrome, const Draw& draw, const ChromeStyle& style = {})
{
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    if (style.setup != nullptr) style.setup();
    chrome.Bind();
    draw();
    if (style.teardown != nullptr) style.teardown();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
