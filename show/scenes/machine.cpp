// The machine: one machine piece right of and above the centre, turning by the
// shared angles and breathing in width with the pulse, drawn textured and
// then in chrome over the engine hall picture.
#include <GL/glu.h>

#include "models.h"
#include "show.h"
#include "toolkit.h"

bool SceneMachine_Init(uint32_t, uint32_t)
{
    g_texMachineBack.Load("machineslavation.bmp", nullptr, g_pArchive);
    g_texChromeRound.Load("chrometxtround.bmp", nullptr, g_pArchive);
    g_texTexturePiece2.Load("texturepiece_2.bmp", nullptr, g_pArchive);
    SetSphereMapModes();
    SetAdditiveBlend();
    return true;
}

bool SceneMachine_Run(float elapsed)
{
    zel_cPictureDisplayer displayer;
    // Drawn with the depth test off, as every run before leaves it: the
    // picture writes no depth that would hide the piece.
    Overlay(displayer, g_texMachineBack);
    UpdatePulse();

    glLoadIdentity();
    gluLookAt(0.0, 0.0, 23.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Turned about its own origin, then widened along the view's horizontal.
    glTranslatef(5.5f, 3.0f, 0.0f);
    glScalef(g_pulse * 0.0625f + 2.0f, 2.0f, 2.0f);
    RotateMinusThird();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    g_texTexturePiece2.Bind();
    DrawMeshMachinePiece();
    ChromePass(g_texChromeRound, DrawMeshMachinePiece);

    Advance(g_rotX, 0.64, elapsed);
    Advance(g_rotY, 1.28, elapsed);
    Advance(g_rotZ, 1.6, elapsed);
    Advance(g_pulseTime, 4.0, elapsed);
    return true;
}

void SceneMachine_Release()
{
    g_texMachineBack.Free();
    g_texChromeRound.Free();
    g_texTexturePiece2.Free();
}
