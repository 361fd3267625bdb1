// The end scene: the logo again, with the closing text rolling up over it at
// 35.2 pixels per second. Its Release ends the font's life.
#include "end_scroller.h"
#include "show.h"
#include "toolkit.h"
#include "zel_font.h"

float g_ScrollerY = 0.0f;
int32_t g_ScrollerX = 110;
int32_t g_ScrollerLineY = 0;

void DrawEndScroller()
{
    g_ScrollerLineY = 0;
    for (int n = 0; n < kEndScrollerLineCount; ++n) {
        if (n > 0) g_ScrollerLineY -= 16;
        const int y = int(float(g_ScrollerLineY) + g_ScrollerY);  // truncated toward zero
        Font_Print(g_ScrollerX, y, g_EndScrollerLines[n], 1, 16);
    }
}

bool SceneEnd_Init(uint32_t, uint32_t)
{
    g_texLogoEnd.Load("logo_ferrum.bmp", nullptr, g_pArchive);
    return true;
}

bool SceneEnd_Run(float elapsed)
{
    zel_cPictureDisplayer displayer;
    Overlay(displayer, g_texLogoEnd);
    glLoadIdentity();
    BeginTextPass();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawEndScroller();
    glColor3f(1.0f, 1.0f, 1.0f);
    EndTextPass();
    g_ScrollerY = float(double(g_ScrollerY) + double(elapsed) * double(0.58666664f));
    return true;
}

void SceneEnd_Release()
{
    Font_Delete();
    g_texLogoEnd.Free();
    g_texFont.Free();
}
