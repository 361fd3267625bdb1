#pragma once
// Test controls of the deterministic headless run: linked by tests, never by
// the program (which selects the run from its environment only).
#include <cstdint>
#include <functional>

#include "headless/run.h"

namespace headless {

// Select the run in-process, with the given settings, and reset the clock to
// 0; Disable() returns to the real clock. The frame hook runs in EndFrame
// before the clock advances (frame number and clock of the frame that was
// drawn).
using FrameHook = std::function<void(uint64_t frame, uint32_t clockMs)>;
void Enable(const Settings& settings);
void Disable();
void SetFrameHook(FrameHook hook);

}  // namespace headless
