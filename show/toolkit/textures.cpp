// The scenes' 32 texture objects. They are constructed in this order before the
// program's entry and destroyed in the reverse order after it; each scene loads
// its own in its Init and frees them in its Release.
#include "toolkit.h"

#include "zel_font.h"

zel_cTexture g_texFond01;
zel_cTexture g_texTexelRadial;
zel_cTexture g_texHalo;
zel_cTexture g_texPictureCube;
zel_cTexture g_texTexturePiece2;
zel_cTexture g_texSynapse;
zel_cTexture g_texScreenMask;
zel_cTexture g_texFlotteWave;
zel_cTexture g_texStaticMetal;
zel_cTexture g_texTunnel;
zel_cTexture g_texChromeCubes;
zel_cTexture g_texChromeRound;
zel_cTexture g_texChromeSpot;
zel_cTexture g_texWaveChrome;
zel_cTexture g_texSteelChrome;
zel_cTexture g_texChromeTunnel;
zel_cTexture g_texTitle;
zel_cTexture g_texMachineBack;
zel_cTexture g_texTwirl;
zel_cTexture g_texPicDesign;
zel_cTexture g_texSkyMorph;
zel_cTexture g_texLogoEnd;
zel_cTexture g_texDesertGirl;
zel_cTexture g_texLogoIntro;
zel_cTexture g_texCubeText;
zel_cTexture g_texGreetScreen;
zel_cTexture g_texSkyGreetings;
zel_cTexture g_texSkin;
zel_cTexture g_texEye;
zel_cTexture g_texHair;
zel_cTexture g_texPlume;
zel_cTexture g_texFont;

zel_cTexture* const g_ShowTextures[32] = {
    &g_texFond01,       &g_texTexelRadial, &g_texHalo,        &g_texPictureCube,  &g_texTexturePiece2,
    &g_texSynapse,      &g_texScreenMask,  &g_texFlotteWave,  &g_texStaticMetal,  &g_texTunnel,
    &g_texChromeCubes,  &g_texChromeRound, &g_texChromeSpot,  &g_texWaveChrome,   &g_texSteelChrome,
    &g_texChromeTunnel, &g_texTitle,       &g_texMachineBack, &g_texTwirl,        &g_texPicDesign,
    &g_texSkyMorph,     &g_texLogoEnd,     &g_texDesertGirl,  &g_texLogoIntro,    &g_texCubeText,
    &g_texGreetScreen,  &g_texSkyGreetings, &g_texSkin,       &g_texEye,          &g_texHair,
    &g_texPlume,        &g_texFont,
};

void ReleaseShowGL()
{
    // Block 1's first list exists from Font_Build to Font_Delete.
    if (g_FontBase != 0 && glIsList(g_FontBase + 256u)) Font_Delete();
    for (zel_cTexture* texture : g_ShowTextures) texture->Free();
}
