#pragma once
// Building blocks of the instrument synthesis: band-limited oscillators,
// filters, a small reverb and the sample-shaping steps (normalise, fade,
// crossfaded loop). Everything is computed in double precision at one fixed
// rate and is deterministic: noise comes from a seeded generator.
#include <cstdint>
#include <vector>

namespace music {

constexpr double kRate = 44100.0;  // every sample is made at this rate
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

// Frequency of a MIDI note number (A4 = 69 = 440 Hz); fractional notes allowed.
double NoteHz(double midi);

// Frames in `seconds` at kRate.
int Frames(double seconds);

// xorshift32: reproducible white noise in [-1, 1).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next();
    double Uniform() { return 0.5 * (Next() + 1.0); }  // [0, 1)

private:
    uint32_t state_;
};

// Phase accumulator oscillators with PolyBLEP edges (no audible aliasing for
// the pitches used). `phase` in [0, 1).
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : phase_(phase) {}
    double Saw(double hz);
    double Pulse(double hz, double width);
    double Sine(double hz);

private:
    void Advance(double dt);
    double phase_;
};

// Topology-preserving state-variable filter; cutoff in Hz, resonance 0..1
// (1 rings forever).
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out Run(double in, double cutoff, double resonance);
    double Low(double in, double cutoff, double resonance) { return Run(in, cutoff, resonance).low; }
    double Band(double in, double cutoff, double resonance) { return Run(in, cutoff, resonance).band; }
    double High(double in, double cutoff, double resonance) { return Run(in, cutoff, resonance).high; }

private:
    double ic1_ = 0.0, ic2_ = 0.0;
};

// Mono room reverb (eight damped combs into four allpasses); returns the wet
// signal only.
class Reverb {
public:
    Reverb(double size, double damping);
    double Run(double in);

private:
    struct Comb {
        std::vector<double> line;
        std::size_t at = 0;
        double store = 0.0;
    };
    struct Allpass {
        std::vector<double> line;
        std::size_t at = 0;
    };
    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
    double feedback_, damping_;
};

// Adds `wet` times the reverb of `b` to it, after `tail` seconds of silence
// have been appended for the reverb to ring out.
void AddReverb(Buffer& b, double wet, double size, double damping, double tail);

// Scales `b` so that its largest magnitude is `peak`.
void Normalize(Buffer& b, double peak);

// Linear fade to silence over the last `seconds`.
void FadeOut(Buffer& b, double seconds);

// Makes [loopStart, end of b) loop seamlessly: the last `crossfade` frames are
// blended (equal power) towards the frames just before loopStart, so that
// jumping from the end back to loopStart continues the sound.
void CrossfadeLoop(Buffer& b, int loopStart, int crossfade);

// Half the rate: low-pass below the new Nyquist frequency, then every second
// frame. For sounds without much above 10 kHz, to keep the module small.
Buffer Decimate2(const Buffer& b);

// Samples of `b` as 16-bit, rounded and clamped.
std::vector<int16_t> ToPcm16(const Buffer& b);

// Relative note and finetune of an XM sample made at `rate` whose pitch is the
// MIDI note `midi`, so that the tracker note of that pitch plays it at `rate`
// (XM C-4 is MIDI 60; linear frequency table).
struct Tuning {
    int8_t relativeNote;
    int8_t finetune;
};
Tuning TuningFor(double midi, double rate = kRate);

}  // namespace music
