// The scenes' texture objects (show_textures.h), defined in their declaration
// order; each scene loads its own in its Init and frees them in its Release.
#include "toolkit.h"

#include "zel_font.h"

#define MO_DEFINE_TEXTURE(name) zel_cTexture name;
MO_SHOW_TEXTURES(MO_DEFINE_TEXTURE)
#undef MO_DEFINE_TEXTURE

#define MO_TEXTURE_ADDRESS(name) &name,
zel_cTexture* const g_ShowTextures[kShowTextureCount] = {MO_SHOW_TEXTURES(MO_TEXTURE_ADDRESS)};
#undef MO_TEXTURE_ADDRESS

void ReleaseShowGL()
{
    // Block 1's first list exists from Font_Build to Font_Delete.
    if (g_FontBase != 0 && glIsList(g_FontBase + 256u)) Font_Delete();
    for (zel_cTexture* texture : g_ShowTextures) texture->Free();
}
