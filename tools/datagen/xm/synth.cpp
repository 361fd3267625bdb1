/*
 * Fills a buffer of 16-bit frames with one waveform, applies an optional exponential decay, and
 * scales and clamps the result to the int16 range.
 */
#include "xm/synth.h"

#include <cmath>

namespace xm {

std::vector<int16_t> Synthesize(Waveform waveform, int frames, double periodFrames, double amplitude,
                                double decay, uint32_t seed)
{
    std::vector<int16_t> out(frames > 0 ? std::size_t(frames) : 0);
    if (periodFrames <= 0.0) periodFrames = 1.0;
    uint32_t state = seed ? seed : 1;
    const double kPi = 3.14159265358979323846;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Phase is the position within the cycle in [0, 1): with 32 frames per period, frame 40
        // has phase 0.25, where the sine peaks.
        const double phase = std::fmod(double(i) / periodFrames, 1.0);
        double v = 0.0;
        switch (waveform) {
        case Waveform::Sine: v = std::sin(2.0 * kPi * phase); break;
        case Waveform::Square: v = phase < 0.5 ? 1.0 : -1.0; break;
        case Waveform::Saw: v = 2.0 * phase - 1.0; break;
        case Waveform::Triangle: v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
        case Waveform::Noise:
            // A xorshift step; a seed of 0 is replaced by 1 above, since an all-zero state would
            // stay zero. Dividing by 2^31 and subtracting 1 maps the state to [−1, 1).
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            v = double(state) / 2147483648.0 - 1.0;
            break;
        }
        const double envelope = decay > 0.0 ? std::exp(-decay * double(i) / kC4Rate) : 1.0;
        double s = v * amplitude * envelope * 32767.0;
        if (s > 32767.0) s = 32767.0;
        if (s < -32768.0) s = -32768.0;
        out[i] = int16_t(std::lround(s));
    }
    return out;
}

}  // namespace xm
