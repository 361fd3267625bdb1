// The neurons: 131 neurons strung along a helix that turns about the line of
// sight and slides toward the viewer, each drawn textured and then in chrome,
// on the cleared black frame; the mask picture is added over them and the
// title laid on top by its alpha.
#include <GL/glu.h>

#include <cmath>

#include "models.h"
#include "show.h"
#include "toolkit.h"

float g_neuronTime = 0.0f;

bool SceneNeurons_Init(uint32_t, uint32_t)
{
    g_texChromeSpot.Load("chrome_spot.bmp", nullptr, g_pArchive);
    g_texSynapse.Load("text_synaspe.bmp", nullptr, g_pArchive);
    g_texScreenMask.Load("screen_mask.bmp", nullptr, g_pArchive);
    g_texTitle.Load("mtitle.bmp", "mtitle_alpha.bmp", g_pArchive);
    SetSphereMapModes();
    SetAdditiveBlend();
    return true;
}

bool SceneNeurons_Run(float elapsed)
{
    zel_cPictureDisplayer maskDisplayer;
    zel_cPictureDisplayer titleDisplayer;
    const float t = g_neuronTime;
    // The instance index counts in single precision, as the angle and the
    // offset along the line of sight are formed from it.
    for (float i = 0.0f; i <= 130.0f; i += 1.0f) {
        glLoadIdentity();
        // Shifted in eye coordinates: the translation comes before the camera.
        const double angle = t * 0.25 + i;
        glTranslatef(float(18.0 * std::cos(angle)), float(18.0 * std::sin(angle)), float(30.0 * t - 8.0 * i));
        gluLookAt(0.0, 0.0, 50.0, 0.0, double(t * kMinusThird), 0.0, 0.0, 1.0, 0.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glRotatef(15.0f * i, 1.0f, 1.0f, 1.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        g_texSynapse.Bind();
        DrawMeshNeuron();
        ChromePass(g_texChromeSpot, DrawMeshNeuron);
    }
    Advance(g_neuronTime, 0.03, elapsed);

    // The mask is added wherever no neuron lies nearer than the overlay
    // (about 2 units from the eye).
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    Overlay(maskDisplayer, g_texScreenMask);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    AlphaOverlay(titleDisplayer, g_texTitle);
    return true;
}

void SceneNeurons_Release()
{
    g_texChromeSpot.Free();
    g_texSynapse.Free();
    g_texScreenMask.Free();
    g_texTitle.Free();
}
