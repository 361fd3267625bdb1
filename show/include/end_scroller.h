#pragma once
// The end scroller: its text and its drawing.
#include <cstdint>

#include "show_state.h"

constexpr int kEndScrollerLineCount = 183;
extern const char* const g_EndScrollerLines[kEndScrollerLineCount];

// g_ScrollerY, g_ScrollerX and g_ScrollerLineY: show_state.h.

// Prints every line at the current offset; line n stands at
// trunc(g_ScrollerY - 16 (n - 1)). The caller binds the font and sets blending.
void DrawEndScroller();
