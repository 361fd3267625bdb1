#pragma once
// The scenes' texture objects, written once, in their declaration order: they
// are constructed in this order before the program's entry and destroyed in
// the reverse order after it. Adding a picture: its generator, its member name
// (show_members.h) and one row here.
#define MO_SHOW_TEXTURES(X) \
    X(g_texFond01)          \
    X(g_texTexelRadial)     \
    X(g_texHalo)            \
    X(g_texPictureCube)     \
    X(g_texTexturePiece2)   \
    X(g_texSynapse)         \
    X(g_texScreenMask)      \
    X(g_texFlotteWave)      \
    X(g_texStaticMetal)     \
    X(g_texTunnel)          \
    X(g_texChromeCubes)     \
    X(g_texChromeRound)     \
    X(g_texChromeSpot)      \
    X(g_texWaveChrome)      \
    X(g_texSteelChrome)     \
    X(g_texChromeTunnel)    \
    X(g_texTitle)           \
    X(g_texMachineBack)     \
    X(g_texTwirl)           \
    X(g_texPicDesign)       \
    X(g_texSkyMorph)        \
    X(g_texLogoEnd)         \
    X(g_texDesertGirl)      \
    X(g_texLogoIntro)       \
    X(g_texCubeText)        \
    X(g_texGreetScreen)     \
    X(g_texSkyGreetings)    \
    X(g_texSkin)            \
    X(g_texEye)             \
    X(g_texHair)            \
    X(g_texPlume)           \
    X(g_texFont)

#define MO_COUNT_TEXTURE(name) +1
inline constexpr int kShowTextureCount = 0 MO_SHOW_TEXTURES(MO_COUNT_TEXTURE);
#undef MO_COUNT_TEXTURE

// The objects' names, in the same order ("g_texFond01", ...).
#define MO_TEXTURE_NAME(name) #name,
inline constexpr const char* kShowTextureNames[] = {MO_SHOW_TEXTURES(MO_TEXTURE_NAME)};
#undef MO_TEXTURE_NAME
