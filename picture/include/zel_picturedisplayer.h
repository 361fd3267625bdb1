#pragma once
// Draws a texture as one flat quad over a rectangle of the window, at window
// depth 0.95, whatever projection is current. Blending, depth test and the
// rest of the drawing state are the caller's.
#include "zel_texture.h"

struct zel_sDisplayParams {
    float Red;
    float Green;
    float Blue;
    float Alpha;
    float DepthOffset;  // added to the z of the quad's corners (eye space)
    bool FillViewport;  // true: the viewport's size; false: the picture's size in pixels
};

class zel_cPictureDisplayer {
public:
    zel_cPictureDisplayer() = default;
    virtual ~zel_cPictureDisplayer() = default;

    // Needs the caller's current OpenGL context. Draws nothing, and makes no
    // OpenGL call, without a texture or parameters, or when the texture's
    // picture has no pixels, no area, or is not RGB24 or RGBA32.
    void Display(zel_cTexture* texture, const zel_sDisplayParams* params);
};
