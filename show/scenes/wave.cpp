// The wave scene: the desert picture, 33 faint halos turned 22 degrees apart
// about all three axes, and the wave sphere rippling in front of them, first
// translucent with its own texture, then with an added chrome sheen.
#include <GL/glu.h>

#include "show.h"
#include "toolkit.h"

namespace {

// Chrome pass: additive, with the normals' length restored after the sphere's
// scale of 2, since the sphere map reads them.
void WaveChromeSetup()
{
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_RESCALE_NORMAL);
}
void WaveChromeTeardown()
{
    glDisable(GL_RESCALE_NORMAL);
}

void LookAtSphere()
{
    gluLookAt(0.0, 0.0, 300.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

}  // namespace

void DrawUnitQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

bool SceneWave_Init(uint32_t, uint32_t)
{
    g_texFlotteWave.Load("flottewave.bmp", nullptr, g_pArchive);
    g_texWaveChrome.Load("wavechrome.bmp", nullptr, g_pArchive);
    g_texDesertGirl.Load("desertgirl.bmp", nullptr, g_pArchive);
    g_texHalo.Load("halo.bmp", nullptr, g_pArchive);
    SetSphereMapModes();
    return true;
}

bool SceneWave_Run(float elapsed)
{
    zel_cPictureDisplayer displayer;
    // Blending and the depth test are off here: the picture goes down opaque
    // and leaves the depth buffer as cleared.
    Overlay(displayer, g_texDesertGirl);

    // Halos, added twice each, without depth test, in the overlay's white.
    for (int k = 0; k < 720; k += 22) {
        glLoadIdentity();
        glEnable(GL_CULL_FACE);
        LookAtSphere();
        glScalef(400.0f, 400.0f, 400.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        RotateMinusThird();
        Rotate(float(k), float(k), float(k));
        g_texHalo.Bind();
        DrawUnitQuad();
        DrawUnitQuad();
        glDisable(GL_BLEND);
    }

    // One step of the wave per frame, whatever the elapsed time.
    glLoadIdentity();
    DeformMeshWave(2286, g_waveSphereBase, g_waveSpherePositions, 2.0f, 0.0f, 2.0f, 20, 0, 20, 5.0f, 0.0f, 5.0f);

    // The sphere at three quarters opacity over the halos...
    LookAtSphere();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glScalef(2.0f, 2.0f, 2.0f);
    RotateMinusThird();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    g_texFlotteWave.Bind();
    DrawMeshWaveSphere();
    glDisable(GL_BLEND);

    // ...and its chrome added at full strength: under (ONE, ONE) the colour's
    // alpha of 0.75 does not count.
    ChromePass(g_texWaveChrome, DrawMeshWaveSphere, {WaveChromeSetup, WaveChromeTeardown});

    Advance(g_rotX, 0.64, elapsed);
    Advance(g_rotY, 1.28, elapsed);
    Advance(g_rotZ, 1.6, elapsed);
    return true;
}

void SceneWave_Release()
{
    g_texFlotteWave.Free();
    g_texWaveChrome.Free();
    g_texDesertGirl.Free();
    g_texHalo.Free();
}
