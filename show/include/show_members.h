#pragma once
// The members of Data.bin: every picture the scenes load, the alpha companions
// of the pictures with transparency, and the music. The content build makes
// each member that has a generator and packs them in this order.
namespace show {

inline constexpr const char* kDataMembers[] = {
    // pictures
    "fond01.bmp",
    "texelradial.bmp",
    "halo.bmp",
    "ken_gatchaman.bmp",
    "texturepiece_2.bmp",
    "text_synaspe.bmp",
    "screen_mask.bmp",
    "flottewave.bmp",
    "staticmetal.bmp",
    "text_tunnel.bmp",
    "chrometxt.bmp",
    "chrometxtround.bmp",
    "chrome_spot.bmp",
    "wavechrome.bmp",
    "steelchrome.bmp",
    "mtitle.bmp",
    "machineslavation.bmp",
    "twirl.bmp",
    "picdesign.bmp",
    "super_ciel.bmp",
    "logo_ferrum.bmp",
    "desertgirl.bmp",
    "cubetext.bmp",
    "greetscreen.bmp",
    "skin.bmp",
    "eye.bmp",
    "cheveux.bmp",
    "plume.bmp",
    "font.bmp",
    // alpha companions
    "mtitle_alpha.bmp",
    "twirl_alpha.bmp",
    "picdesign_alpha.bmp",
    "cubetext_alpha.bmp",
    "greetscreen_alpha.bmp",
    "font_alpha.bmp",
    // music
    "marble_orchestra.oxm",
};

inline constexpr int kDataMemberCount = int(sizeof(kDataMembers) / sizeof(kDataMembers[0]));
static_assert(kDataMemberCount == 36, "29 pictures, 6 alpha companions and the music");

}  // namespace show
