#pragma once
// Cairo canvases for the picture generators.
//
// A screen picture is drawn in the show's 640 x 480 screen space (origin top
// left) on a texture-sized Cairo surface: the canvas's transform scales the
// screen onto the texture, so shapes and lettering are rendered straight at the
// texture's resolution and come out right when the texture is stretched back
// over the screen. Model textures and sphere maps use a square canvas whose
// units are its pixels.
#include <cairo.h>

#include <string>

#include "bmp_writer.h"

namespace content {

class Canvas {
public:
    // A width x height ARGB surface, cleared to transparent black; the user
    // space is unitsWide x unitsHigh (the screen: 640 x 480).
    Canvas(int width, int height, double unitsWide, double unitsHigh);
    Canvas(int width, int height) : Canvas(width, height, width, height) {}
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Canvas units per pixel, across and down.
    double UnitX() const { return unitX_; }
    double UnitY() const { return unitY_; }

    // The picture's colours (alpha dropped, colours un-premultiplied) and its
    // coverage as grey levels.
    datagen::RgbImage Rgb() const;
    datagen::GreyImage Alpha() const;

private:
    int width_;
    int height_;
    double unitX_;
    double unitY_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A full-screen picture: by default 1024 x 512 texels holding the 640 x 480
// screen; pictures without fine detail take 512 x 512.
inline constexpr int kScreenTextureWidth = 1024;
inline constexpr int kScreenTextureHeight = 512;
struct ScreenCanvas : Canvas {
    ScreenCanvas(int width = kScreenTextureWidth, int height = kScreenTextureHeight)
        : Canvas(width, height, 640.0, 480.0)
    {
    }
};

// A font face from a font file (the Debian DejaVu fonts), for cairo_set_font_face.
// Loaded once per file and kept for the process; null when the file cannot be read.
cairo_font_face_t* FontFace(const std::string& path);
// The build's two DejaVu faces (bold and regular).
cairo_font_face_t* BoldFace();
cairo_font_face_t* RegularFace();

// Draws text centred on x with its baseline at y.
void CentredText(cairo_t* cr, const std::string& text, double x, double y);

}  // namespace content
