#pragma once
// Figures of a rendered stereo mix, the ones the show's master is judged by:
// level per section, the share of the low (20-60 Hz) and presence (2-6 kHz)
// bands, the side signal against the mid, the DC per window, the peak and
// where the sound ends. Used by the music test and by mo_listen.
#include <cstddef>
#include <string>
#include <vector>

namespace music {

struct Span {
    std::string name;
    double from = 0.0, to = 0.0;  // seconds
};

// The show's scenes, from its script.
std::vector<Span> ShowSections();

struct SpanFigures {
    Span span;
    double rmsDb = -200.0;       // dBFS, both channels
    double peakDb = -200.0;      // dBFS
    double lowDb = -200.0;       // 20-60 Hz energy relative to the whole (dB)
    double presenceDb = -200.0;  // 2-6 kHz energy relative to the whole (dB)
    double sideDb = -200.0;      // side (L-R) energy relative to mid (L+R) (dB)
};

struct MixFigures {
    std::vector<SpanFigures> spans;
    double peak = 0.0;                // largest magnitude, full scale 1
    double windowSeconds = 10.0;
    std::vector<double> dc;           // per window: the larger |mean| of the two channels
    double lastAudibleSeconds = 0.0;  // last frame at or above -60 dBFS (0.001)
    double silenceFrom = 0.0;         // where the figure below starts
    double peakAfterDb = -200.0;      // peak from silenceFrom on (dBFS)
    int clipped = 0;                  // frames at or beyond full scale
};

// `stereo` holds interleaved left/right frames at `rate`.
MixFigures MeasureMix(const std::vector<float>& stereo, int rate, const std::vector<Span>& spans, double silenceFrom);

// A plain-text table of the figures.
std::string FormatMix(const MixFigures& figures);

// Adds the power per FFT bin (size / 2 + 1 bins) of `size` frames (a power of
// two) of one channel (0 left, 1 right) of `stereo` from frame `at`, under a
// Hann window; a full-scale sine reads size * size / 16 in its bin.
void AddBlockPower(const std::vector<float>& stereo, int channel, std::size_t at, std::size_t size, std::vector<double>* power);

}  // namespace music
