// The cubes: over a background picture, a chrome core seen from inside, a
// glowing cube of 21 additive shells and a solid picture cube at its centre
// that moves to and from the viewer with the pulse; a text picture on top.
// Every layer is drawn without depth test: the drawing order decides.
#include "models.h"
#include "show.h"
#include "toolkit.h"

namespace {

// A cube of side 2 about the origin, each face counter-clockwise from outside,
// with a texture coordinate per corner and no normal or colour.
struct CubeCorner {
    float x, y, z, s, t;
};
const CubeCorner kCube[6][4] = {
    {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}},          // z = +1
    {{-1, -1, -1, 1, 0}, {-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1}, {1, -1, -1, 0, 0}},      // z = -1
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, -1, 1, 1}},          // y = +1
    {{-1, -1, -1, 1, 1}, {1, -1, -1, 0, 1}, {1, -1, 1, 0, 0}, {-1, -1, 1, 1, 0}},      // y = -1
    {{1, -1, -1, 1, 0}, {1, 1, -1, 1, 1}, {1, 1, 1, 0, 1}, {1, -1, 1, 0, 0}},          // x = +1
    {{-1, -1, -1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, 1, 1, 1, 1}, {-1, 1, -1, 0, 1}},      // x = -1
};

void DrawCube()
{
    glBegin(GL_QUADS);
    for (const auto& face : kCube)
        for (const CubeCorner& c : face) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(c.x, c.y, c.z);
        }
    glEnd();
}

constexpr float kCubesDepth = 6.0f;  // the cubes' centre lies at z = pulse - 6
constexpr int kGlowShells = 21;
constexpr float kGlowStep = 1.03f;

}  // namespace

void DrawPictureCube()
{
    g_texPictureCube.Bind();
    DrawCube();
}

void DrawGlowCube()
{
    g_texTexelRadial.Bind();
    DrawCube();
}

bool SceneCubes_Init(uint32_t, uint32_t)
{
    g_texFond01.Load("fond01.bmp", nullptr, g_pArchive);
    g_texTexelRadial.Load("texelradial.bmp", nullptr, g_pArchive);
    g_texPictureCube.Load("ken_gatchaman.bmp", nullptr, g_pArchive);
    g_texChromeCubes.Load("chrometxt.bmp", nullptr, g_pArchive);
    g_texCubeText.Load("cubetext.bmp", "cubetext_alpha.bmp", g_pArchive);
    SetSphereMapModes();
    SetAdditiveBlend();
    return true;
}

bool SceneCubes_Run(float elapsed)
{
    UpdatePulse();
    zel_cPictureDisplayer backgroundDisplayer;
    zel_cPictureDisplayer textDisplayer;
    Overlay(backgroundDisplayer, g_texFond01);

    // The core, in chrome only, from inside: the eye stays at the origin and
    // culling keeps the inner surface around it. Added in the overlay's white.
    glLoadIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glScalef(2.0f, 2.0f, 2.0f);
    RotateMinusThird();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    g_texChromeCubes.Bind();
    DrawMeshChromeCore();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_CULL_FACE);

    // The glow: shells growing by 3 % each, innermost first, each adding the
    // radial texture tinted by the glow colour (its alpha plays no part).
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, g_pulse - kCubesDepth);
    glColor4f(0.1f, 0.07f, 0.03f, 0.05f);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    RotateShared();
    for (int shell = 0; shell < kGlowShells; ++shell) {
        glScalef(kGlowStep, kGlowStep, kGlowStep);
        DrawGlowCube();
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    // The picture cube, opaque over everything drawn so far; culling alone
    // removes its hidden faces.
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glTranslatef(0.0f, 0.0f, g_pulse - kCubesDepth);
    RotateShared();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPictureCube();
    glDisable(GL_CULL_FACE);

    AlphaOverlay(textDisplayer, g_texCubeText);

    Advance(g_rotX, 1.28, elapsed);
    Advance(g_rotY, 2.56, elapsed);
    Advance(g_rotZ, 3.2, elapsed);
    Advance(g_pulseTime, 1.0, elapsed);
    return true;
}

void SceneCubes_Release()
{
    g_texFond01.Free();
    g_texTexelRadial.Free();
    g_texPictureCube.Free();
    g_texChromeCubes.Free();
    g_texCubeText.Free();
}
