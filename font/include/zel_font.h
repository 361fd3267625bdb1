#pragma once
// Bitmap font: one display list per glyph and cell size, cut from whatever
// font texture (a 16 x 16 grid of glyphs) is bound when text is printed.
// Text is placed in a 640 x 480 space with the origin at the lower left.
#include <cstdint>

// First of the 5120 display-list names reserved by Font_Build; 0 until then.
extern uint32_t g_FontBase;

// Compiles 19 blocks of 256 glyph lists, cell sizes 8 to 152 pixels.
void Font_Build();

// Prints text with the lower-left corner of its first glyph at (x, y), in glyph
// set 0 or 1 (larger sets print as 1), with cells of 8 * (size / 8) pixels.
// A null text prints nothing.
void Font_Print(int x, int y, const char* text, int set, int size);

// The x at which a text of length characters is centred in the 640 width.
int Font_CenterX(int size, int length);

// The x at which a text of length characters ends near the right edge.
int Font_RightX(int size, int length);

// Deletes the 5120 lists from g_FontBase.
void Font_Delete();
