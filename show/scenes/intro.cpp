// The intro: the makers' logo over the whole screen and five captions that
// follow the music's sync counter. Its Init also builds the font for the show.
#include "show.h"
#include "toolkit.h"
#include "zel_font.h"

bool SceneIntro_Init(uint32_t, uint32_t)
{
    g_texLogoIntro.Load("logo_ferrum.bmp", nullptr, g_pArchive);
    g_texFont.Load("font.bmp", "font_alpha.bmp", g_pArchive);
    Font_Build();
    return true;
}

bool SceneIntro_Run(float)
{
    zel_cPictureDisplayer displayer;
    Overlay(displayer, g_texLogoIntro);
    glLoadIdentity();
    BeginTextPass();

    // The counter is read anew by every test.
    if (sync_buffer == 2) Font_Print(Font_CenterX(33, 7), 50, "Presents", 1, 32);
    if (sync_buffer == 3 || sync_buffer == 4) {
        Font_Print(Font_CenterX(33, 9), 50, "a PC Demo", 1, 32);
        if (sync_buffer == 4) Font_Print(Font_CenterX(33, 16), 18, "presented at the", 1, 32);
    }
    if (sync_buffer == 5) Font_Print(Font_CenterX(33, 15), 50, "la(NTERNA) 2004", 1, 32);
    if (sync_buffer == 6) Font_Print(Font_CenterX(33, 6), 50, "called", 1, 32);

    glColor3f(1.0f, 1.0f, 1.0f);
    EndTextPass();
    return true;
}

void SceneIntro_Release()
{
    g_texLogoIntro.Free();
}
