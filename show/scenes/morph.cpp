// The morph scene: the morph object changing shape in front of the sky; a
// large black copy far behind, edged with lines in the sky's colours, under
// the design picture, and a small metal copy with a chrome sheen in front.
#include <GL/glu.h>

#include "show.h"
#include "toolkit.h"

namespace {

// Chrome pass: additive, in a grey that tones the chrome down.
void MorphChromeSetup()
{
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.75f, 0.75f, 0.75f);
}
void MorphChromeTeardown()
{
    glColor3f(1.0f, 1.0f, 1.0f);
}

void LookAtObject()
{
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 100.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

}  // namespace

bool SceneMorph_Init(uint32_t, uint32_t)
{
    g_texStaticMetal.Load("staticmetal.bmp", nullptr, g_pArchive);
    g_texSteelChrome.Load("steelchrome.bmp", nullptr, g_pArchive);
    g_texSkyMorph.Load("super_ciel.bmp", nullptr, g_pArchive);
    g_texPicDesign.Load("picdesign.bmp", "picdesign_alpha.bmp", g_pArchive);
    SetSphereMapModes();
    return true;
}

bool SceneMorph_Run(float elapsed)
{
    zel_cPictureDisplayer sky;
    zel_cPictureDisplayer design;
    // Drawn in the state the previous frame left. After a greetings frame that
    // printed a name the depth test is still on: the sky then writes its depth
    // over the whole screen and neither copy shows in this first frame.
    Overlay(sky, g_texSkyMorph);

    // One step of the blend per frame, whatever the elapsed time.
    DeformMeshMorph(438, g_morphShapeA, g_morphShapeB, g_morphPositions, 50);

    // Back copy, 250 units away at scale 3.6: a black solid, then its edges
    // as lines in the colours of the sky picture, still bound.
    LookAtObject();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glTranslatef(0.0f, 0.0f, -150.0f);
    glScalef(3.6f, 3.6f, 3.6f);
    RotateMinusThird();
    glColor3f(0.0f, 0.0f, 0.0f);
    DrawMeshMorph();
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawMeshMorphLines();

    glDisable(GL_DEPTH_TEST);
    AlphaOverlay(design, g_texPicDesign);

    // Front copy at the origin, in the overlay's white, then its chrome.
    LookAtObject();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    RotateMinusThird();
    g_texStaticMetal.Bind();
    DrawMeshMorph();
    ChromePass(g_texSteelChrome, DrawMeshMorph, {MorphChromeSetup, MorphChromeTeardown});

    Advance(g_rotX, 1.0, elapsed);
    Advance(g_rotY, 3.0, elapsed);
    Advance(g_rotZ, 4.5, elapsed);
    return true;
}

void SceneMorph_Release()
{
    g_texSteelChrome.Free();
    g_texStaticMetal.Free();
    g_texSkyMorph.Free();
    g_texPicDesign.Free();
}
