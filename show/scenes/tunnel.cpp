// The tunnel: the eye inside the tube of a torus that turns about its vertical
// axis, the wall textured and in chrome, the view rolled by 45 degrees; a
// picture with transparency over it and the credits on sync events 44 to 48.
#include <GL/glu.h>

#include <cstring>

#include "models.h"
#include "show.h"
#include "toolkit.h"
#include "zel_font.h"

namespace {

// A credit line, printed while the sync counter lies within [from, to]. Its x
// comes from the font's centring or right alignment for `placeSize`.
enum class Place { Left, Centre, Right };
struct Credit {
    uint32_t from, to;
    const char* text;
    Place place;
    int placeSize;
    int y, set, size;
};
const Credit kCredits[] = {
    {44, 46, "main code,gfx & music", Place::Centre, 36, 310, 1, 32},
    {45, 46, "QUILL", Place::Centre, 97, 210, 0, 96},
    {47, 48, "additional code", Place::Left, 0, 300, 1, 24},
    {47, 48, "RIVET", Place::Left, 0, 240, 0, 64},
    {48, 48, "additional gfx", Place::Right, 25, 180, 1, 24},
    {48, 48, "TARN/GLASSWORK", Place::Right, 49, 130, 0, 48},
};

int CreditX(const Credit& credit)
{
    const int length = int(std::strlen(credit.text));
    switch (credit.place) {
    case Place::Centre: return Font_CenterX(credit.placeSize, length);
    case Place::Right: return Font_RightX(credit.placeSize, length);
    case Place::Left: break;
    }
    return 0;
}

}  // namespace

bool SceneTunnel_Init(uint32_t, uint32_t)
{
    g_texTunnel.Load("text_tunnel.bmp", nullptr, g_pArchive);
    g_texChromeTunnel.Load("chrometxt.bmp", nullptr, g_pArchive);
    g_texTwirl.Load("twirl.bmp", "twirl_alpha.bmp", g_pArchive);
    SetSphereMapModes();
    return true;
}

bool SceneTunnel_Run(float elapsed)
{
    zel_cPictureDisplayer displayer;
    glLoadIdentity();
    // The up vector rolls the view by 45 degrees.
    gluLookAt(350.0, 0.0, 400.0, 350.0, 0.0, 0.0, 1.0, 1.0, 0.0);
    glScalef(2.0f, 2.0f, 2.0f);
    glRotatef(g_rotY * kMinusThird, 0.0f, 1.0f, 0.0f);

    // Unlit, in the white that the previous frame left.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    g_texTunnel.Bind();
    DrawMeshTunnel();
    ChromePass(g_texChromeTunnel, DrawMeshTunnel, kChromeAdditive);
    AlphaOverlay(displayer, g_texTwirl);

    glLoadIdentity();
    BeginTextPass();
    // The counter is read anew by every test.
    for (const Credit& credit : kCredits) {
        const uint32_t s = sync_buffer;
        if (s >= credit.from && s <= credit.to)
            Font_Print(CreditX(credit), credit.y, credit.text, credit.set, credit.size);
    }
    EndTextPass();

    Advance(g_rotY, 4.0, elapsed);
    return true;
}

void SceneTunnel_Release()
{
    g_texTunnel.Free();
    g_texChromeTunnel.Free();
    g_texTwirl.Free();
}
