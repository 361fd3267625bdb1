/*
 * Implements the synthesis primitives of dsp.h, all at kRate. The oscillators share one phase in
 * [0, 1) that Advance wraps, and PolyBLEP smooths their edges. Svf and Reverb keep their state
 * between Run calls, so each signal needs its own instance, and samples must be fed in order. The
 * buffer functions reshape a finished sound in place, apart from Decimate2, which returns a new
 * one. TuningFor turns a sample's pitch and rate into XM tuning values.
 */
#include "music/dsp.h"

#include <algorithm>
#include <cmath>

namespace music {

// Twelve notes per octave around A4: 81 gives 880 Hz and 57 gives 220 Hz.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Rounds to the nearest frame: 0.5 s is 22,050 frames.
int Frames(double seconds) { return int(std::lround(seconds * kRate)); }

double Noise::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state is never zero (the constructor maps 0 to 1, and xorshift keeps it nonzero), so the
    // result lies in (-1, 1).
    return double(state_) / 2147483648.0 - 1.0;
}

namespace {

// Band-limited step residual of PolyBLEP at phase t for increment dt.
double Blep(double t, double dt)
{
    // Nonzero only within one increment of the wrap. Just after the wrap (t = 0) it gives -1 and
    // just before it gives +1, so a saw minus this meets 0 on both sides of its drop.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

void Oscillator::Advance(double dt)
{
    phase_ += dt;
    // Taking off floor keeps the phase in [0, 1) even when dt is 1 or more.
    phase_ -= std::floor(phase_);
}

double Oscillator::Saw(double hz)
{
    const double dt = hz / kRate;
    // The saw falls by 2 at the wrap, so the correction is subtracted.
    const double v = 2.0 * phase_ - 1.0 - Blep(phase_, dt);
    Advance(dt);
    return v;
}

double Oscillator::Pulse(double hz, double width)
{
    const double dt = hz / kRate;
    double v = phase_ < width ? 1.0 : -1.0;
    v += Blep(phase_, dt);
    // The falling edge sits at `width`. Shifting the phase by 1 - width moves that edge to 0 so
    // Blep can treat it: with width 0.25, phase 0.25 becomes 1.0, which wraps to 0.
    double shifted = phase_ + 1.0 - width;
    shifted -= std::floor(shifted);
    v -= Blep(shifted, dt);
    Advance(dt);
    return v;
}

double Oscillator::Sine(double hz)
{
    const double v = std::sin(2.0 * kPi * phase_);
    Advance(hz / kRate);
    return v;
}

Svf::Out Svf::Run(double in, double cutoff, double resonance)
{
    // Limited to 10 Hz up to 19,845 Hz (0.45 of kRate), which keeps tan finite and the cutoff
    // below Nyquist.
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * cutoff / kRate);
    // Resonance 0 gives k = 2, fully damped; the clamp at 0.99 gives k = 0.02, which stops short
    // of endless ringing.
    const double k = 2.0 - 2.0 * std::clamp(resonance, 0.0, 0.99);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    // Both outputs are computed from the old integrator states before those states are updated;
    // reversing the order would change the filter.
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return Out{v2, v1, in - k * v1 - v2};
}

// Size 0..1 maps the feedback to 0.7..0.98.
Reverb::Reverb(double size, double damping) : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), damping_(damping)
{
    // Comb and allpass delay lengths, in frames.
    static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpasses[] = {556, 441, 341, 225};
    for (int n : kCombs) combs_.push_back(Comb{std::vector<double>(std::size_t(n), 0.0)});
    for (int n : kAllpasses) allpasses_.push_back(Allpass{std::vector<double>(std::size_t(n), 0.0)});
}

double Reverb::Run(double in)
{
    double out = 0.0;
    for (Comb& c : combs_) {
        const double y = c.line[c.at];
        // A one-pole low-pass inside each comb's feedback: a higher damping keeps more of the
        // previous value and so dulls the tail.
        c.store = y * (1.0 - damping_) + c.store * damping_;
        // The input is scaled by 0.015 before the eight combs sum it.
        c.line[c.at] = in * 0.015 + c.store * feedback_;
        c.at = (c.at + 1) % c.line.size();
        out += y;
    }
    for (Allpass& a : allpasses_) {
        const double buffered = a.line[a.at];
        a.line[a.at] = out + buffered * 0.5;
        a.at = (a.at + 1) % a.line.size();
        // Each allpass returns the buffered value minus its input and feeds back half of that
        // buffered value.
        out = buffered - out;
    }
    return out;
}

void AddReverb(Buffer& b, double wet, double size, double damping, double tail)
{
    // The silent tail is appended first so the reverb rings out into it. Run receives v before the
    // +=, so the reverb is fed by the dry signal.
    b.resize(b.size() + std::size_t(Frames(tail)), 0.0);
    Reverb reverb(size, damping);
    for (double& v : b) v += wet * reverb.Run(v);
}

void Normalize(Buffer& b, double peak)
{
    double most = 0.0;
    for (double v : b) most = std::max(most, std::fabs(v));
    // Silent or empty buffers stay unchanged, which avoids dividing by zero.
    if (most <= 0.0) return;
    const double scale = peak / most;
    for (double& v : b) v *= scale;
}

void FadeOut(Buffer& b, double seconds)
{
    const std::size_t n = std::min(b.size(), std::size_t(Frames(seconds)));
    // The last frame is scaled by 0: with n = 4, the last four frames are multiplied by 0, 0.25,
    // 0.5 and 0.75.
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= double(i) / double(n);
}

void CrossfadeLoop(Buffer& b, int loopStart, int crossfade)
{
    const int end = int(b.size());
    // Bounded by the frames before loopStart and by the loop length: loopStart 100, size 150 and
    // crossfade 80 give 50.
    crossfade = std::min({crossfade, loopStart, end - loopStart});
    if (crossfade <= 0) return;
    for (int i = 0; i < crossfade; ++i) {
        // Sampling the middle of each step keeps both ends off exactly 0 and 1; cos² + sin² = 1
        // keeps the power constant.
        const double x = (double(i) + 0.5) / double(crossfade);  // 0 -> 1 across the fade
        const double keep = std::cos(0.5 * kPi * x);
        const double take = std::sin(0.5 * kPi * x);
        const int at = end - crossfade + i;
        b[std::size_t(at)] = keep * b[std::size_t(at)] + take * b[std::size_t(loopStart - crossfade + i)];
    }
}

Buffer Decimate2(const Buffer& b)
{
    // Blackman-windowed sinc, cut off at 0.45 of the new Nyquist frequency's double.
    constexpr int kTaps = 63;
    constexpr int kHalf = kTaps / 2;
    const double cutoff = 0.225;  // of the input rate
    double taps[kTaps];
    double sum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        const double n = i - kHalf;
        const double sinc = n == 0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * n) / (kPi * n);
        // Blackman window across the 63 taps.
        const double w = 0.42 - 0.5 * std::cos(2.0 * kPi * i / (kTaps - 1)) + 0.08 * std::cos(4.0 * kPi * i / (kTaps - 1));
        taps[i] = sinc * w;
        sum += taps[i];
    }
    // An odd final input frame is dropped.
    Buffer out(b.size() / 2);
    for (std::size_t o = 0; o < out.size(); ++o) {
        double acc = 0.0;
        for (int i = 0; i < kTaps; ++i) {
            const long at = long(2 * o) + i - kHalf;
            // Frames beyond either edge count as zero.
            if (at >= 0 && at < long(b.size())) acc += b[std::size_t(at)] * taps[i];
        }
        // Dividing by the tap sum gives a DC gain of exactly 1.
        out[o] = acc / sum;
    }
    return out;
}

std::vector<int16_t> ToPcm16(const Buffer& b)
{
    std::vector<int16_t> out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        out[i] = int16_t(std::clamp<long>(std::lround(b[i] * 32767.0), -32768, 32767));
    return out;
}

Tuning TuningFor(double midi, double rate)
{
    // Semitones from the stored pitch to XM C-4 at 8363 Hz: midi 60 at 16,726 Hz gives 12 with no
    // finetune.
    const double v = 12.0 * std::log2(rate / 8363.0) + 60.0 - midi;
    int r = int(std::floor(v));
    int f = int(std::lround((v - r) * 128.0));
    // Rounding can reach 128 steps, which is carried into the next semitone.
    if (f >= 128) {
        ++r;
        f -= 128;
    }
    return Tuning{int8_t(r), int8_t(f)};
}

}  // namespace music
