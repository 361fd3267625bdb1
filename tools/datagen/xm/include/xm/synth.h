#pragma once
// Sample synthesis for XM instruments. A sample played at C-4 without relative
// note or finetune runs at 8363 frames per second, so a loop of one period of
// 32 frames sounds close to middle C.
#include <cstdint>
#include <vector>

namespace xm {

constexpr double kC4Rate = 8363.0;

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

// `frames` frames of the waveform at `periodFrames` frames per cycle, peak
// amplitude `amplitude` (0..1), multiplied by exp(-decay * t) with t in
// seconds at the C-4 rate. Noise is reproducible for a given seed.
std::vector<int16_t> Synthesize(Waveform waveform, int frames, double periodFrames, double amplitude,
                                double decay = 0.0, uint32_t seed = 1);

}  // namespace xm
