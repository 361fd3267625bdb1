#pragma once
// The end scroller: its text and its drawing.
#include <cstdint>

constexpr int kEndScrollerLineCount = 183;
extern const char* const g_EndScrollerLines[kEndScrollerLineCount];

extern float g_ScrollerY;       // scroll offset in pixels, advanced by the end run
extern int32_t g_ScrollerX;     // x of every line
extern int32_t g_ScrollerLineY;  // running y offset inside DrawEndScroller

// Prints every line at the current offset; line n stands at
// trunc(g_ScrollerY - 16 (n - 1)). The caller binds the font and sets blending.
void DrawEndScroller();
