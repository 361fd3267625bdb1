#include "music/instruments.h"

#include <algorithm>
#include <cmath>

#include "music/dsp.h"

namespace music {

namespace {

// ---- the voice ------------------------------------------------------------------
//
// Every instrument is one patch of the same voice:
//
//   oscillator layers -> drive -> filter (with envelope) -> amplitude envelope
//     -> saturation -> room -> low cut (no DC, no rumble) -> high cut
//
// A layer is a waveform at the note's pitch (times a ratio) or at a fixed
// pitch, with unison copies, a pitch drop, a glide, frequency modulation, a
// filter of its own and its own decay. The patches below are rows of
// parameters; only the looped sub bass is drawn by code of its own.

enum class Wave { Sine, Saw, Pulse, Noise, Metal, Fm };
enum class Mode { None, Low, Band, High };

struct Layer {
    Wave wave = Wave::Saw;
    double level = 1.0;
    double ratio = 1.0;  // pitch as a multiple of the note's
    double hz = 0.0;     // a fixed pitch instead (drums); 0: the note's
    int unison = 1;      // detuned copies, `spread` cents from the lowest to the highest
    double spread = 0.0;
    double width = 0.5;  // pulse width
    double drop = 0.0, dropTau = 1.0, drop2 = 0.0, drop2Tau = 1.0;  // pitch * (1 + drop e^-t/tau + ...)
    double glide = 0.0;  // octaves risen over the whole sound
    double fmRatio = 1.0, fmIndex = 0.0, fmTau = 1e9, fmFloor = 0.0;  // index e^-t/tau + floor
    Mode mode = Mode::None;  // a filter of the layer's own
    double cutoff = 1000.0, res = 0.0;
    double lowpass = 0.0;  // and a low-pass after it (Hz; 0: none)
    double attack = 0.0, decay = 0.0;  // seconds; decay 0: none
    double drive = 0.0;                // saturation of the layer alone

    Layer& Level(double v) { level = v; return *this; }
    Layer& Ratio(double v) { ratio = v; return *this; }
    Layer& Hz(double v) { hz = v; return *this; }
    Layer& Unison(int n, double cents) { unison = n; spread = cents; return *this; }
    Layer& Width(double v) { width = v; return *this; }
    Layer& Drop(double a, double tau, double b = 0.0, double tau2 = 1.0)
    {
        drop = a;
        dropTau = tau;
        drop2 = b;
        drop2Tau = tau2;
        return *this;
    }
    Layer& Glide(double octaves) { glide = octaves; return *this; }
    Layer& Fm(double r, double index, double tau, double floor)
    {
        fmRatio = r;
        fmIndex = index;
        fmTau = tau;
        fmFloor = floor;
        return *this;
    }
    Layer& Filter(Mode m, double hz0, double r = 0.0) { mode = m; cutoff = hz0; res = r; return *this; }
    Layer& Lowpass(double v) { lowpass = v; return *this; }
    Layer& Attack(double v) { attack = v; return *this; }
    Layer& Decay(double v) { decay = v; return *this; }
    Layer& Drive(double v) { drive = v; return *this; }
};

Layer Osc(Wave w, double level = 1.0)
{
    Layer l;
    l.wave = w;
    l.level = level;
    return l;
}

struct Formant {
    double hz, level, res;
};

struct Patch {
    const char* name;   // the recipe the song names
    const char* title;  // the instrument's name in the module
    std::vector<double> zones{60.0};  // MIDI pitches sampled (each note plays the nearest)
    double seconds = 1.0;
    std::vector<Layer> layers;
    bool halfRate = false;  // stored at 22,050 Hz (little above 10 kHz)
    uint32_t seed = 1;

    double drive = 0.0;  // saturation before the filter
    Mode mode = Mode::None;
    double cutoff = 20000.0, keyTrack = 0.0;  // Hz + keyTrack * note Hz
    double env = 0.0, envTau = 1.0, env2 = 0.0, env2Tau = 1.0;  // + env e^-t/tau + ...
    double sweepTo = 0.0;  // or rising exponentially to this over the whole sound
    double res = 0.0;
    std::vector<Formant> formants;  // a vowel: band-passes in parallel, before the filter

    double attack = 0.002, hold = 0.0, decay = 0.0;  // decay 0: none
    double decay2 = 0.0, mix2 = 0.0;                 // a second, shorter decay mixed in
    double keyDecay = 0.0;  // decay * (220 Hz / note)^keyDecay: high notes die sooner
    int flams = 0;          // hand claps: short bursts `flamGap` apart before the tail
    double flamGap = 0.01;
    double swell = 0.0;  // amplitude * x^swell over the sound (x 0..1)
    double postDrive = 0.0;

    double room = 0.0, roomSize = 0.5, roomDamping = 0.4, roomTail = 0.0;
    double lowCut = 20.0, highCut = 0.0;  // Hz; highCut 0: none
    double fade = 0.02;
    double loopStart = -1.0, crossfade = 0.0;  // seconds; -1: no loop

    uint8_t volume = 64, panning = 128;
    bool sustained = false;  // volume envelope holding until key off, then fading
    uint16_t fadeout = 0, attackTicks = 0;
    uint8_t vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    Buffer (*drawn)(double* midi) = nullptr;  // a looped sound drawn by code of its own (sets its pitch)

    Patch(const char* n, const char* t) : name(n), title(t) {}
    Patch& Zones(std::vector<double> z) { zones = std::move(z); return *this; }
    Patch& Length(double s) { seconds = s; return *this; }
    Patch& Layers(std::vector<Layer> l) { layers = std::move(l); return *this; }
    Patch& HalfRate() { halfRate = true; return *this; }
    Patch& Seed(uint32_t s) { seed = s; return *this; }
    Patch& Drive(double d) { drive = d; return *this; }
    Patch& Filter(Mode m, double hz, double r, double track = 0.0)
    {
        mode = m;
        cutoff = hz;
        res = r;
        keyTrack = track;
        return *this;
    }
    Patch& FilterEnv(double a, double tau, double b = 0.0, double tau2 = 1.0)
    {
        env = a;
        envTau = tau;
        env2 = b;
        env2Tau = tau2;
        return *this;
    }
    Patch& Sweep(double to) { sweepTo = to; return *this; }
    Patch& Vowel(std::vector<Formant> f) { formants = std::move(f); return *this; }
    Patch& Amp(double a, double h, double d) { attack = a; hold = h; decay = d; return *this; }
    Patch& Amp2(double d, double mix) { decay2 = d; mix2 = mix; return *this; }
    Patch& KeyDecay(double k) { keyDecay = k; return *this; }
    Patch& Flams(int n, double gap) { flams = n; flamGap = gap; return *this; }
    Patch& Swell(double s) { swell = s; return *this; }
    Patch& PostDrive(double d) { postDrive = d; return *this; }
    Patch& Room(double wet, double size, double damping, double tail)
    {
        room = wet;
        roomSize = size;
        roomDamping = damping;
        roomTail = tail;
        return *this;
    }
    Patch& Cut(double low, double high = 0.0) { lowCut = low; highCut = high; return *this; }
    Patch& Fade(double s) { fade = s; return *this; }
    Patch& Loop(double start, double xfade) { loopStart = start; crossfade = xfade; return *this; }
    Patch& Xm(uint8_t v, uint8_t pan = 128) { volume = v; panning = pan; return *this; }
    Patch& Held(uint16_t out, uint16_t attackIn = 0) { sustained = true; fadeout = out; attackTicks = attackIn; return *this; }
    Patch& Vibrato(uint8_t sweep, uint8_t depth, uint8_t rate)
    {
        vibratoSweep = sweep;
        vibratoDepth = depth;
        vibratoRate = rate;
        return *this;
    }
    Patch& Drawn(Buffer (*draw)(double* midi)) { drawn = draw; return *this; }
};

double Cents(double c) { return std::pow(2.0, c / 1200.0); }
double Decay(double t, double tau) { return std::exp(-t / tau); }
double SoftClip(double x, double drive) { return drive > 0.0 ? std::tanh(x * drive) / std::tanh(drive) : x; }

// One layer running: its oscillators (the unison copies, or the six of a
// metallic cluster), its modulator and its filters.
class LayerVoice {
public:
    LayerVoice(const Layer& l, Noise& phases, uint32_t seed) : l_(l), noise_(seed)
    {
        const int copies = l.wave == Wave::Metal ? 6 : std::max(1, l.unison);
        for (int i = 0; i < copies; ++i) {
            oscillators_.emplace_back(l.unison > 1 ? phases.Uniform() : 0.0);
            const double x = copies > 1 ? 2.0 * i / (copies - 1) - 1.0 : 0.0;  // -1..1 across the copies
            static const double kMetal[6] = {1.0, 1.4828, 1.8003, 2.5462, 2.6303, 3.8968};
            ratios_.push_back(l.wave == Wave::Metal ? kMetal[i] : Cents(0.5 * l.spread * x));
            levels_.push_back(l.wave == Wave::Metal ? 1.0 / 6.0 : 1.0 - 0.35 * std::fabs(x));
        }
    }

    double Run(double t, double x, double noteHz)
    {
        const double drop = 1.0 + l_.drop * Decay(t, l_.dropTau) + l_.drop2 * Decay(t, l_.drop2Tau);
        const double base = (l_.hz > 0.0 ? l_.hz : noteHz * l_.ratio) * drop * std::pow(2.0, l_.glide * x);
        double v = 0.0;
        if (l_.wave == Wave::Noise) {
            v = noise_.Next();
        } else if (l_.wave == Wave::Fm) {
            const double index = l_.fmIndex * Decay(t, l_.fmTau) + l_.fmFloor;
            v = std::sin(2.0 * kPi * carrier_ + index * modulator_.Sine(base * l_.fmRatio));
            carrier_ += base / kRate;
            carrier_ -= std::floor(carrier_);
        } else {
            for (std::size_t i = 0; i < oscillators_.size(); ++i) {
                const double hz = base * ratios_[i];
                const double s = l_.wave == Wave::Sine    ? oscillators_[i].Sine(hz)
                                 : l_.wave == Wave::Saw   ? oscillators_[i].Saw(hz)
                                                          : oscillators_[i].Pulse(hz, l_.width);
                v += levels_[i] * s;
            }
        }
        if (l_.mode != Mode::None) {
            const Svf::Out f = filter_.Run(v, l_.cutoff, l_.res);
            v = l_.mode == Mode::Low ? f.low : l_.mode == Mode::Band ? f.band : f.high;
        }
        if (l_.lowpass > 0.0) v = lowpass_.Low(v, l_.lowpass, 0.0);
        double amp = l_.attack > 0.0 && t < l_.attack ? t / l_.attack : 1.0;
        if (l_.decay > 0.0) amp *= Decay(t, l_.decay);
        return l_.level * SoftClip(v * amp, l_.drive);
    }

private:
    const Layer& l_;
    Noise noise_;
    std::vector<Oscillator> oscillators_;
    std::vector<double> ratios_, levels_;
    Oscillator modulator_;
    double carrier_ = 0.0;
    Svf filter_, lowpass_;
};

double AmpEnvelope(const Patch& p, double t, double x, double decay)
{
    double a = p.attack > 0.0 && t < p.attack ? t / p.attack : 1.0;
    if (p.flams > 0) {
        // Short bursts, then the tail from the last one.
        const double tail = p.flams * p.flamGap;
        a = 0.0;
        for (int k = 0; k < p.flams; ++k) {
            const double at = t - k * p.flamGap;
            if (at >= 0.0 && at < 0.9 * p.flamGap) a = std::max(a, Decay(at, 0.0032));
        }
        if (t >= tail) a = std::max(a, Decay(t - tail, decay));
        return a;
    }
    if (decay > 0.0 && t > p.hold) {
        const double d = t - p.hold;
        a *= (1.0 - p.mix2) * Decay(d, decay) + (p.mix2 > 0.0 ? p.mix2 * Decay(d, p.decay2) : 0.0);
    }
    if (p.swell > 0.0) a *= std::pow(x, p.swell);
    return a;
}

// Removes what DC the chain left: a sample that loops has none over its loop;
// a sample that plays once sums to nothing (its residue is taken off where the
// sound is, in proportion to its magnitude, so the silence stays silent).
void RemoveDc(Buffer& b, int loopStart)
{
    if (b.empty()) return;
    if (loopStart >= 0) {
        double sum = 0.0;
        for (std::size_t i = std::size_t(loopStart); i < b.size(); ++i) sum += b[i];
        const double mean = sum / double(b.size() - std::size_t(loopStart));
        for (double& v : b) v -= mean;
        return;
    }
    double sum = 0.0, weight = 0.0;
    for (double v : b) {
        sum += v;
        weight += std::fabs(v);
    }
    if (weight <= 0.0) return;
    const double k = sum / weight;
    for (double& v : b) v -= k * std::fabs(v);
}

// The sound of a patch at `midi`, at kRate.
Buffer Render(const Patch& p, double midi)
{
    const double noteHz = NoteHz(midi);
    const int n = Frames(p.seconds);
    const double decay = p.decay * (p.keyDecay > 0.0 ? std::pow(220.0 / noteHz, p.keyDecay) : 1.0);
    Noise phases(p.seed);
    std::vector<LayerVoice> layers;
    layers.reserve(p.layers.size());
    for (std::size_t i = 0; i < p.layers.size(); ++i) layers.emplace_back(p.layers[i], phases, p.seed * 31u + uint32_t(i) + 7u);
    std::vector<Svf> formants(p.formants.size());
    Svf filter;
    Buffer out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate, x = double(i) / n;
        double v = 0.0;
        for (LayerVoice& l : layers) v += l.Run(t, x, noteHz);
        v = SoftClip(v, p.drive);
        if (!p.formants.empty()) {
            double s = 0.0;
            for (std::size_t f = 0; f < formants.size(); ++f)
                s += p.formants[f].level * formants[f].Band(v, p.formants[f].hz, p.formants[f].res);
            v = s;
        }
        if (p.mode != Mode::None) {
            const double cutoff = p.sweepTo > 0.0 ? p.cutoff * std::pow(p.sweepTo / p.cutoff, x)
                                                  : p.cutoff + p.keyTrack * noteHz + p.env * Decay(t, p.envTau) +
                                                        p.env2 * Decay(t, p.env2Tau);
            const Svf::Out f = filter.Run(v, cutoff, p.res);
            v = p.mode == Mode::Low ? f.low : p.mode == Mode::Band ? f.band : f.high;
        }
        out.push_back(SoftClip(v * AmpEnvelope(p, t, x, decay), p.postDrive));
    }
    if (p.room > 0.0) AddReverb(out, p.room, p.roomSize, p.roomDamping, p.roomTail);
    Svf low1, low2, high;
    for (double& v : out) {
        v = low2.High(low1.High(v, p.lowCut, 0.0), p.lowCut, 0.0);
        if (p.highCut > 0.0) v = high.Low(v, p.highCut, 0.0);
    }
    if (p.fade > 0.0) FadeOut(out, p.fade);
    return out;
}

// The looped sub bass: whole periods of a sine with its second to fourth
// harmonics (which carry the line on small speakers), so that the loop joins
// without a seam.
Buffer SubCycle(double* midi)
{
    const int period = 800;  // 55.125 Hz
    *midi = 69.0 + 12.0 * std::log2(kRate / period / 440.0);
    Buffer b;
    for (int i = 0; i < period * 8; ++i) {
        const double w = 2.0 * kPi * i / period;
        b.push_back(SoftClip(0.7 * std::sin(w) + 0.6 * std::sin(2 * w) + 0.35 * std::sin(3 * w) + 0.15 * std::sin(4 * w), 1.6));
    }
    return b;
}

// ---- the patches -----------------------------------------------------------------

using W = Wave;
using M = Mode;

const std::vector<Patch>& Patches()
{
    static const std::vector<Patch> patches = {
        // drums and effects
        Patch("kick", "kick").Length(0.45).Seed(11)
            .Layers({Osc(W::Sine, 1.1).Hz(52).Drop(2.4, 0.03, 10.0, 0.0025).Decay(0.14).Drive(1.8),
                     Osc(W::Sine, 0.25).Hz(190).Drop(0.6, 0.01).Decay(0.035),  // the knock small speakers play
                     Osc(W::Noise, 0.5).Filter(M::High, 3000, 0.1).Decay(0.008)})
            .Amp(0.0005, 0.0, 0.0).Cut(30).Xm(64),
        Patch("snare", "snare").Length(0.32).Seed(23)
            .Layers({Osc(W::Sine, 0.55).Hz(185).Drop(0.35, 0.012).Decay(0.055),
                     Osc(W::Sine, 0.3).Hz(330).Drop(0.2, 0.01).Decay(0.035),
                     Osc(W::Noise, 0.95).Filter(M::High, 1400, 0.2).Lowpass(10000).Decay(0.11)})
            .Room(0.5, 0.45, 0.35, 0.35).Cut(120).Fade(0.1).Xm(52),
        Patch("clap", "clap").Length(0.3).Seed(37)
            .Layers({Osc(W::Noise).Filter(M::Band, 2000, 0.45)})
            .Flams(3, 0.0103).Amp(0.0, 0.0, 0.075).PostDrive(2.0).Room(0.8, 0.5, 0.3, 0.35).Cut(500).Fade(0.1).Xm(56),
        Patch("hat", "closed hat").Length(0.12).Seed(43)
            .Layers({Osc(W::Metal).Hz(420).Filter(M::Band, 8000, 0.3), Osc(W::Noise, 0.55)})
            .Filter(M::High, 5000, 0.1).Amp(0.002, 0.0, 0.03).Cut(3500).Fade(0.04).Xm(46, 176),
        Patch("openhat", "open hat").Length(0.55).Seed(47)
            .Layers({Osc(W::Metal).Hz(420).Filter(M::Band, 8000, 0.3), Osc(W::Noise, 0.55)})
            .Filter(M::High, 5000, 0.1).Amp(0.002, 0.0, 0.17).Cut(3500).Fade(0.05).Xm(32, 80),
        Patch("crash", "crash").Length(2.6).Seed(41)
            .Layers({Osc(W::Metal, 0.6).Hz(570), Osc(W::Metal, 0.42).Hz(833), Osc(W::Noise)})
            .Filter(M::Low, 5000, 0.0).FilterEnv(9000, 0.4).Amp(0.003, 0.0, 0.75).Amp2(0.12, 0.35)
            .Cut(2500).Fade(0.4).Xm(40, 100),
        Patch("shaker", "shaker").Length(0.16).Seed(53)
            .Layers({Osc(W::Noise)}).Filter(M::Band, 5000, 0.4).Amp(0.018, 0.0, 0.035).Cut(2000).Xm(30, 200),
        Patch("rim", "rim").Length(0.12).Seed(59)
            .Layers({Osc(W::Sine, 0.6).Hz(1750).Decay(0.01), Osc(W::Sine, 0.5).Hz(520).Decay(0.018),
                     Osc(W::Noise, 0.4).Filter(M::Band, 3000, 0.5).Decay(0.006)})
            .Amp(0.0005, 0.0, 0.0).Room(0.6, 0.4, 0.4, 0.25).Cut(200).Fade(0.05).Xm(36, 80),
        Patch("tom", "tom").Zones({45}).Length(0.55).Seed(61)  // at A2; the song's notes tune it
            .Layers({Osc(W::Sine).Drop(0.5, 0.04).Decay(0.22).Drive(1.5),
                     Osc(W::Noise, 0.15).Filter(M::Low, 2500).Decay(0.02)})
            .Amp(0.0005, 0.0, 0.0).Room(0.35, 0.5, 0.4, 0.2).Cut(60).Fade(0.05).Xm(50),
        Patch("riser", "riser").Length(4.0).Seed(67).HalfRate()  // noise through a band-pass sweeping up
            .Layers({Osc(W::Noise), Osc(W::Saw, 0.08).Hz(110).Glide(3.0)})
            .Filter(M::Band, 250, 0.55).Sweep(9000).Swell(1.6).Cut(150).Fade(0.01).Xm(36),
        Patch("impact", "impact").Length(2.2).Seed(71).HalfRate()  // a falling boom and a noise sweep down
            .Layers({Osc(W::Sine, 0.7).Hz(46).Drop(1.0, 0.12).Decay(0.4).Drive(1.4), Osc(W::Noise, 0.7).Decay(0.5)})
            .Filter(M::Low, 150, 0.2).FilterEnv(7000, 0.25).Amp(0.0, 0.0, 0.0).Room(0.5, 0.8, 0.5, 0.6)
            .Cut(38).Fade(0.5).Xm(52),

        // basses
        Patch("bass", "bass").Zones({33, 45}).Length(0.7).Seed(73)  // two saws and a sine, a closing filter
            .Layers({Osc(W::Saw, 1.1).Unison(2, 14), Osc(W::Sine, 0.45)})
            .Filter(M::Low, 260, 0.3).FilterEnv(2300, 0.075).Amp(0.003, 0.0, 0.9).PostDrive(1.8)
            .Cut(35).Fade(0.05).Xm(64).Held(6000),
        Patch("acid", "acid").Zones({33, 45}).Length(0.5).Seed(79)  // the machine room's resonant squelch
            .Layers({Osc(W::Saw)}).Filter(M::Low, 240, 0.86).FilterEnv(6000, 0.09).Amp(0.002, 0.12, 0.11)
            .PostDrive(2.0).Cut(80).Fade(0.03).Xm(44).Held(8000),
        Patch("sub", "sub").Drawn(SubCycle).Xm(56).Held(1200, 2),

        // plucked and struck
        Patch("pluck", "pluck").Zones({57, 69, 81}).Length(0.9).Seed(79)
            .Layers({Osc(W::Saw).Unison(2, 12), Osc(W::Pulse, 0.35).Width(0.25)})
            .Filter(M::Low, 0, 0.35, 1.5).FilterEnv(8000, 0.05, 1200, 0.3).Amp(0.002, 0.0, 0.28)
            .Cut(90).Fade(0.05).Xm(44).Held(3000),
        Patch("stab", "stab").Zones({57, 69}).Length(0.6).Seed(83)
            .Layers({Osc(W::Saw).Unison(5, 28)}).Filter(M::Low, 1800, 0.3).FilterEnv(10000, 0.1)
            .Amp(0.002, 0.0, 0.22).Cut(110).Fade(0.05).Xm(44).Held(4000),
        Patch("epiano", "e-piano").Zones({57, 69, 81}).Length(2.4)  // a round body and a short bright tine
            .Layers({Osc(W::Fm, 0.8).Fm(1.0, 1.3, 0.35, 0.2), Osc(W::Fm, 0.3).Fm(14.0, 1.2, 0.03, 0.0).Decay(0.12)})
            .Amp(0.002, 0.0, 1.7).KeyDecay(0.35).Cut(60).Fade(0.3).Xm(48).Held(1400),
        Patch("bell", "bell").Zones({81}).Length(3.0)  // glassy, inharmonic
            .Layers({Osc(W::Fm).Fm(3.5, 2.2, 0.5, 0.25).Decay(1.2), Osc(W::Sine, 0.25).Ratio(2.76).Decay(0.35)})
            .Amp(0.001, 0.0, 0.0).Room(0.35, 0.7, 0.5, 0.0).Cut(200).Fade(0.4).Xm(40).Held(700),

        // held, looped
        Patch("pad", "pad").Zones({45, 57, 69, 81}).Length(2.6).Seed(89).HalfRate()  // a soft, wide supersaw
            .Layers({Osc(W::Saw).Unison(6, 34)}).Filter(M::Low, 1500, 0.12, 2.0)
            .Amp(0.0, 0.0, 0.0).Cut(110).Fade(0.0).Loop(0.9, 0.7).Xm(40).Held(500, 8),
        Patch("lead", "lead").Zones({57, 69, 81}).Length(1.7).Seed(97)  // the bright supersaw lead
            .Layers({Osc(W::Saw).Unison(7, 48).Lowpass(8000), Osc(W::Saw, 0.25).Ratio(2.0).Lowpass(8000)})
            .Drive(1.3).Filter(M::Low, 9000, 0.1).Amp(0.002, 0.0, 0.0).Cut(180).Fade(0.0).Loop(0.6, 0.5)
            .Xm(64).Held(1800).Vibrato(40, 3, 14),
        Patch("choir", "choir").Zones({57, 69}).Length(2.6).Seed(101).HalfRate()  // a soft "aah"
            .Layers({Osc(W::Saw).Unison(3, 18)}).Vowel({{780, 1.0, 0.93}, {1180, 0.6, 0.94}, {2800, 0.3, 0.95}})
            .Filter(M::Low, 4000, 0.0).Amp(0.0, 0.0, 0.0).Cut(150).Fade(0.0).Loop(0.9, 0.7)
            .Xm(40).Held(450, 12).Vibrato(60, 2, 10),
    };
    return patches;
}

// One sample of an instrument: the sound, the pitch it was made at, its loop.
xm::Sample MakeSample(const Patch& p, std::size_t zone, Buffer sound, double midi, int loopStart, int crossfade)
{
    double rate = kRate;
    if (p.halfRate) {
        sound = Decimate2(sound);
        rate = kRate / 2.0;
        loopStart = loopStart >= 0 ? loopStart / 2 : -1;
        crossfade /= 2;
    }
    // At the stored rate, so that the loop's last frame meets its start exactly.
    if (loopStart > 0) CrossfadeLoop(sound, loopStart, crossfade);
    RemoveDc(sound, loopStart);
    Normalize(sound, 0.97);
    xm::Sample s;
    s.name = std::string(p.title) + " " + std::to_string(zone + 1);
    s.data = ToPcm16(sound);
    const Tuning tuning = TuningFor(midi, rate);
    s.relativeNote = tuning.relativeNote;
    s.finetune = tuning.finetune;
    s.volume = p.volume;
    s.panning = p.panning;
    if (loopStart >= 0) {
        s.loop = xm::Loop::Forward;
        s.loopStart = uint32_t(loopStart);
        s.loopLength = uint32_t(s.data.size()) - uint32_t(loopStart);
    }
    return s;
}

xm::Instrument MakeFromPatch(const Patch& p)
{
    xm::Instrument in;
    in.name = p.title;
    std::vector<double> zones = p.zones;
    for (std::size_t z = 0; z < zones.size(); ++z) {
        if (p.drawn != nullptr) {
            Buffer cycle = p.drawn(&zones[z]);
            in.samples.push_back(MakeSample(p, z, std::move(cycle), zones[z], 0, 0));
        } else {
            in.samples.push_back(MakeSample(p, z, Render(p, zones[z]), zones[z],
                                            p.loopStart >= 0.0 ? Frames(p.loopStart) : -1, Frames(p.crossfade)));
        }
    }
    for (int n = 0; n < 96; ++n) {
        const double midi = n + 12;  // XM note n + 1; C-4 (49) is MIDI 60
        std::size_t best = 0;
        for (std::size_t z = 1; z < zones.size(); ++z)
            if (std::fabs(zones[z] - midi) < std::fabs(zones[best] - midi)) best = z;
        in.noteSample[std::size_t(n)] = uint8_t(best);
    }
    if (p.sustained) {
        // Full level (or rising over attackTicks) until key off, then fading by
        // `fadeout` per tick (65536: at once).
        in.volumeEnvelope.enabled = true;
        if (p.attackTicks > 0)
            in.volumeEnvelope.points = {{0, 0}, {p.attackTicks, 64}};
        else
            in.volumeEnvelope.points = {{0, 64}, {1, 64}};
        in.volumeEnvelope.sustainPoint = 1;
        in.fadeout = p.fadeout;
    }
    in.vibratoSweep = p.vibratoSweep;
    in.vibratoDepth = p.vibratoDepth;
    in.vibratoRate = p.vibratoRate;
    return in;
}

}  // namespace

std::vector<std::string> InstrumentRecipes()
{
    std::vector<std::string> names;
    for (const Patch& p : Patches()) names.push_back(p.name);
    return names;
}

bool MakeInstrument(const std::string& recipe, xm::Instrument* out, std::string* error)
{
    for (const Patch& p : Patches()) {
        if (recipe == p.name) {
            *out = MakeFromPatch(p);
            return true;
        }
    }
    *error = "unknown instrument recipe \"" + recipe + "\"";
    return false;
}

}  // namespace music
