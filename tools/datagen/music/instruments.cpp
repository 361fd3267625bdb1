#include "music/instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "music/dsp.h"

namespace music {

namespace {

// ---- building blocks ------------------------------------------------------

double Cents(double c) { return std::pow(2.0, c / 1200.0); }

double Env(double t, double tau) { return std::exp(-t / tau); }

// Detuned saws around `hz`: offsets in cents and their levels, random phases.
struct SawStack {
    std::vector<Oscillator> oscillators;
    std::vector<double> ratios, levels;
    SawStack(const std::vector<double>& cents, const std::vector<double>& mix, uint32_t seed)
    {
        Noise noise(seed);
        for (std::size_t i = 0; i < cents.size(); ++i) {
            oscillators.emplace_back(noise.Uniform());
            ratios.push_back(Cents(cents[i]));
            levels.push_back(mix[i]);
        }
    }
    double Run(double hz)
    {
        double v = 0.0;
        for (std::size_t i = 0; i < oscillators.size(); ++i) v += levels[i] * oscillators[i].Saw(hz * ratios[i]);
        return v;
    }
};

// Metallic cluster of six pulse oscillators at inharmonic ratios (the sound of
// analogue hats and cymbals).
struct Metal {
    Oscillator oscillators[6];
    double Run(double base)
    {
        static const double kRatios[6] = {1.0, 1.4828, 1.8003, 2.5462, 2.6303, 3.8968};
        double v = 0.0;
        for (int i = 0; i < 6; ++i) v += oscillators[i].Pulse(base * kRatios[i], 0.5);
        return v / 6.0;
    }
};

double SoftClip(double x, double drive) { return std::tanh(x * drive) / std::tanh(drive); }

// One sample of an instrument: its sound, the pitch it was made at (MIDI),
// whether it is stored at half the rate, and where its loop starts (-1: no
// loop) with the length of the crossfade that makes the loop seamless, both in
// frames at kRate.
struct Zone {
    double midi = 60.0;
    Buffer sound;
    int loopStart = -1;
    int crossfade = 0;
    bool halfRate = false;
};

xm::Sample MakeSample(const std::string& name, const Zone& zone, uint8_t volume, uint8_t panning)
{
    Buffer sound = zone.sound;
    int loopStart = zone.loopStart;
    int crossfade = zone.crossfade;
    double rate = kRate;
    if (zone.halfRate) {
        sound = Decimate2(sound);
        rate = kRate / 2.0;
        loopStart = loopStart >= 0 ? loopStart / 2 : -1;
        crossfade /= 2;
    }
    // At the stored rate, so that the loop's last frame meets its start exactly.
    if (loopStart > 0) CrossfadeLoop(sound, loopStart, crossfade);
    Normalize(sound, 0.97);
    xm::Sample s;
    s.name = name;
    s.data = ToPcm16(sound);
    const Tuning tuning = TuningFor(zone.midi, rate);
    s.relativeNote = tuning.relativeNote;
    s.finetune = tuning.finetune;
    s.volume = volume;
    s.panning = panning;
    if (loopStart >= 0) {
        s.loop = xm::Loop::Forward;
        s.loopStart = uint32_t(loopStart);
        s.loopLength = uint32_t(s.data.size()) - uint32_t(loopStart);
    }
    return s;
}

// An instrument from its zones: every note plays the zone nearest in pitch.
xm::Instrument FromZones(const std::string& name, const std::vector<Zone>& zones, uint8_t volume, uint8_t panning = 128)
{
    xm::Instrument in;
    in.name = name;
    for (std::size_t z = 0; z < zones.size(); ++z)
        in.samples.push_back(MakeSample(name + " " + std::to_string(z + 1), zones[z], volume, panning));
    for (int n = 0; n < 96; ++n) {
        const double midi = n + 12;  // XM note n + 1; C-4 (49) is MIDI 60
        std::size_t best = 0;
        for (std::size_t z = 1; z < zones.size(); ++z)
            if (std::fabs(zones[z].midi - midi) < std::fabs(zones[best].midi - midi)) best = z;
        in.noteSample[std::size_t(n)] = uint8_t(best);
    }
    return in;
}

// A volume envelope that holds at full level until the key is released, then
// fades out by `fadeout` per tick (65536 = at once).
void Sustained(xm::Instrument& in, uint16_t fadeout, uint16_t attackTicks = 0)
{
    in.volumeEnvelope.enabled = true;
    if (attackTicks > 0)
        in.volumeEnvelope.points = {{0, 0}, {attackTicks, 64}};
    else
        in.volumeEnvelope.points = {{0, 64}, {1, 64}};
    in.volumeEnvelope.sustainPoint = 1;
    in.fadeout = fadeout;
}

std::vector<Zone> Zones(const std::vector<double>& midis, const std::function<Zone(double)>& make)
{
    std::vector<Zone> zones;
    for (double m : midis) zones.push_back(make(m));
    return zones;
}

// ---- drums ------------------------------------------------------------------

Zone Kick()
{
    Zone z;
    const int n = Frames(0.5);
    Oscillator body;
    Noise noise(11);
    Svf clickFilter;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double hz = 46.0 + 150.0 * Env(t, 0.032) + 500.0 * Env(t, 0.0025);
        const double amp = t < 0.015 ? 1.0 : Env(t - 0.015, 0.2);
        const double click = clickFilter.High(noise.Next(), 3000, 0.1) * Env(t, 0.004) * 0.35;
        z.sound.push_back(SoftClip(body.Sine(hz) * amp * 1.1, 1.8) + click);
    }
    FadeOut(z.sound, 0.02);
    return z;
}

Zone Snare()
{
    Zone z;
    const int n = Frames(0.32);
    Oscillator a, b;
    Noise noise(23);
    Svf hp, lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double body = 0.55 * a.Sine(185.0 * (1.0 + 0.35 * Env(t, 0.012))) * Env(t, 0.055) +
                            0.3 * b.Sine(330.0 * (1.0 + 0.2 * Env(t, 0.01))) * Env(t, 0.035);
        const double hiss = lp.Low(hp.High(noise.Next(), 1400, 0.2), 9000, 0.0) * Env(t, 0.11);
        z.sound.push_back(body + 0.9 * hiss);
    }
    AddReverb(z.sound, 0.5, 0.45, 0.35, 0.35);
    FadeOut(z.sound, 0.1);
    return z;
}

Zone Clap()
{
    Zone z;
    const int n = Frames(0.3);
    Noise noise(37);
    Svf band, hp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        double env = 0.0;
        for (double start : {0.0, 0.0095, 0.0205}) {
            if (t >= start && t < start + 0.009) env = std::max(env, Env(t - start, 0.0032));
        }
        if (t >= 0.031) env = std::max(env, Env(t - 0.031, 0.075));
        const double v = band.Band(noise.Next(), 1250, 0.55);
        z.sound.push_back(SoftClip(hp.High(v, 600, 0.0) * env * 3.0, 2.0));
    }
    AddReverb(z.sound, 0.8, 0.5, 0.3, 0.35);
    FadeOut(z.sound, 0.1);
    return z;
}

Zone Hat(double decay, double length, uint32_t seed)
{
    Zone z;
    const int n = Frames(length);
    Metal metal;
    Noise noise(seed);
    Svf band, hp1, hp2;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double m = band.Band(metal.Run(420.0), 9500, 0.3);
        const double v = hp1.High(m + 0.55 * noise.Next(), 7000, 0.1);
        z.sound.push_back(hp2.High(v, 6000, 0.0) * (t < 0.002 ? t / 0.002 : Env(t - 0.002, decay)));
    }
    FadeOut(z.sound, std::min(0.05, length / 3));
    return z;
}

Zone Crash()
{
    Zone z;
    const int n = Frames(2.6);
    Metal metal, metal2;
    Noise noise(41);
    Svf hp, hp2, lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double m = metal.Run(570.0) + 0.7 * metal2.Run(833.0);
        const double v = hp2.High(hp.High(0.6 * m + noise.Next(), 3200, 0.15), 2500, 0.0);
        const double bright = lp.Low(v, 5000 + 9000 * Env(t, 0.4), 0.0);
        const double env = (t < 0.003 ? t / 0.003 : 1.0) * (0.65 * Env(t, 0.75) + 0.35 * Env(t, 0.12));
        z.sound.push_back(bright * env);
    }
    FadeOut(z.sound, 0.4);
    return z;
}

Zone Shaker()
{
    Zone z;
    const int n = Frames(0.16);
    Noise noise(53);
    Svf band;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double env = t < 0.018 ? t / 0.018 : Env(t - 0.018, 0.035);
        z.sound.push_back(band.Band(noise.Next(), 6500, 0.4) * env);
    }
    FadeOut(z.sound, 0.02);
    return z;
}

Zone Rim()
{
    Zone z;
    const int n = Frames(0.12);
    Oscillator a, b;
    Noise noise(59);
    Svf band;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double tone = 0.6 * a.Sine(1750) * Env(t, 0.01) + 0.5 * b.Sine(520) * Env(t, 0.018);
        z.sound.push_back(tone + 0.4 * band.Band(noise.Next(), 3000, 0.5) * Env(t, 0.006));
    }
    AddReverb(z.sound, 0.6, 0.4, 0.4, 0.25);
    FadeOut(z.sound, 0.05);
    return z;
}

// A tom at A2; the notes of the song tune it.
Zone Tom()
{
    Zone z;
    z.midi = 45;
    const int n = Frames(0.55);
    Oscillator body;
    Noise noise(61);
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double hz = 110.0 * (1.0 + 0.5 * Env(t, 0.04));
        const double v = SoftClip(body.Sine(hz) * Env(t, 0.22), 1.5) + 0.15 * lp.Low(noise.Next(), 2500, 0) * Env(t, 0.02);
        z.sound.push_back(v);
    }
    AddReverb(z.sound, 0.35, 0.5, 0.4, 0.2);
    FadeOut(z.sound, 0.05);
    return z;
}

// Noise through a band-pass that sweeps up over `seconds`, swelling.
Zone Riser(double seconds)
{
    Zone z;
    z.halfRate = true;
    const int n = Frames(seconds);
    Noise noise(67);
    Svf band;
    Oscillator tone;
    for (int i = 0; i < n; ++i) {
        const double x = double(i) / n;
        const double cutoff = 250.0 * std::pow(9000.0 / 250.0, x);
        const double v = band.Band(noise.Next(), cutoff, 0.55) + 0.08 * tone.Saw(110.0 * std::pow(8.0, x));
        z.sound.push_back(v * std::pow(x, 1.6));
    }
    FadeOut(z.sound, 0.01);
    return z;
}

// The hit at the start of a section: a falling sub boom and a noise sweep down.
Zone Impact()
{
    Zone z;
    z.halfRate = true;
    const int n = Frames(2.2);
    Oscillator sub;
    Noise noise(71);
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double boom = SoftClip(sub.Sine(38.0 + 40.0 * Env(t, 0.12)) * Env(t, 0.55), 1.4);
        const double sweep = lp.Low(noise.Next(), 150.0 + 7000.0 * Env(t, 0.25), 0.2) * Env(t, 0.5);
        z.sound.push_back(boom + 0.6 * sweep);
    }
    AddReverb(z.sound, 0.5, 0.8, 0.5, 0.6);
    FadeOut(z.sound, 0.5);
    return z;
}

// ---- pitched ---------------------------------------------------------------

// Offbeat and rolling bass: two saws and a sine at the same pitch through a
// closing filter.
Zone Bass(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(0.7);
    SawStack saws({-7, 7}, {0.6, 0.6}, 73);
    Oscillator sub;
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double v = saws.Run(hz) + 0.6 * sub.Sine(hz);
        const double f = lp.Low(v, 220.0 + 2100.0 * Env(t, 0.075), 0.3);
        z.sound.push_back(SoftClip(f * (t < 0.003 ? t / 0.003 : 1.0), 1.6) * Env(t, 0.9));
    }
    FadeOut(z.sound, 0.05);
    return z;
}

// A resonant squelch for the machine room.
Zone Acid(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(0.5);
    Oscillator saw;
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double f = lp.Low(saw.Saw(hz), 160.0 + 2800.0 * Env(t, 0.09), 0.86);
        z.sound.push_back(SoftClip(f * 1.4, 2.0) * (t < 0.002 ? t / 0.002 : 1.0) * (t < 0.12 ? 1.0 : Env(t - 0.12, 0.11)));
    }
    FadeOut(z.sound, 0.03);
    return z;
}

// A round sub bass with a seamless loop: a whole number of periods of a sine
// with a little second and third harmonic.
Zone Sub()
{
    Zone z;
    const int period = 800;  // 55.125 Hz
    const double hz = kRate / period;
    z.midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    for (int i = 0; i < period * 8; ++i) {
        const double p = 2.0 * kPi * i / period;
        z.sound.push_back(SoftClip(std::sin(p) + 0.18 * std::sin(2 * p) + 0.06 * std::sin(3 * p), 1.2));
    }
    z.loopStart = 0;
    return z;
}

Zone Pluck(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(0.9);
    SawStack saws({-6, 6}, {0.5, 0.5}, 79);
    Oscillator pulse;
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double v = saws.Run(hz) + 0.35 * pulse.Pulse(hz, 0.25);
        const double cutoff = hz * 1.5 + 6000.0 * Env(t, 0.05) + 900.0 * Env(t, 0.3);
        z.sound.push_back(lp.Low(v, cutoff, 0.35) * (t < 0.002 ? t / 0.002 : 1.0) * Env(t, 0.28));
    }
    FadeOut(z.sound, 0.05);
    return z;
}

Zone Stab(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(0.6);
    SawStack saws({-14, -5, 0, 5, 14}, {0.6, 0.8, 1.0, 0.8, 0.6}, 83);
    Svf lp;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double f = lp.Low(saws.Run(hz), 500.0 + 7500.0 * Env(t, 0.07), 0.3);
        z.sound.push_back(f * (t < 0.002 ? t / 0.002 : 1.0) * Env(t, 0.22));
    }
    FadeOut(z.sound, 0.05);
    return z;
}

// A wide, soft supersaw pad, looped.
Zone Pad(double midi)
{
    Zone z;
    z.midi = midi;
    z.halfRate = true;
    const double hz = NoteHz(midi);
    const int n = Frames(2.6);
    SawStack saws({-17, -10, -4, 4, 10, 17}, {0.7, 0.85, 1.0, 1.0, 0.85, 0.7}, 89);
    Svf lp, hp;
    for (int i = 0; i < n; ++i) {
        const double v = lp.Low(saws.Run(hz), std::max(1500.0, hz * 3.0), 0.12);
        z.sound.push_back(hp.High(v, 110, 0.0));
    }
    z.loopStart = Frames(0.9);
    z.crossfade = Frames(0.7);
    return z;
}

// The bright supersaw lead, looped.
Zone Lead(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(1.7);
    SawStack saws({-24, -14, -6, 0, 6, 14, 24}, {0.55, 0.7, 0.85, 1.0, 0.85, 0.7, 0.55}, 97);
    Oscillator octave;
    Svf pre, lp, hp;
    for (int i = 0; i < n; ++i) {
        // Saturated a little (denser and louder for the same peak), between two
        // low-passes so that what the saturation adds stays below the top octave.
        const double v = pre.Low(saws.Run(hz) + 0.25 * octave.Saw(hz * 2.0), 8000, 0.0);
        z.sound.push_back(hp.High(lp.Low(SoftClip(v * 0.6, 2.2), 6500, 0.1), 180, 0.0));
    }
    z.loopStart = Frames(0.6);
    z.crossfade = Frames(0.5);
    return z;
}

// Electric piano by frequency modulation: a round body and a short bright tine.
Zone EPiano(double midi)
{
    Zone z;
    z.midi = midi;
    const double hz = NoteHz(midi);
    const int n = Frames(2.4);
    const double decay = 1.7 * std::pow(220.0 / hz, 0.35);
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double w = 2.0 * kPi * hz * t;
        const double index = 1.3 * Env(t, 0.35) + 0.2;
        const double body = std::sin(w + index * std::sin(w));
        const double tine = std::sin(w + 1.2 * Env(t, 0.03) * std::sin(14.0 * w)) * Env(t, 0.12);
        const double attack = t < 0.002 ? t / 0.002 : 1.0;
        z.sound.push_back(attack * (0.8 * body * Env(t, decay) + 0.3 * tine));
    }
    FadeOut(z.sound, 0.3);
    return z;
}

// A glassy bell (inharmonic frequency modulation).
Zone Bell()
{
    Zone z;
    z.midi = 81;  // A5
    const double hz = NoteHz(z.midi);
    const int n = Frames(3.0);
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double w = 2.0 * kPi * hz * t;
        const double main = std::sin(w + (2.2 * Env(t, 0.5) + 0.25) * std::sin(3.5 * w)) * Env(t, 1.2);
        const double partial = 0.25 * std::sin(2.0 * kPi * hz * 2.76 * t) * Env(t, 0.35);
        z.sound.push_back((t < 0.001 ? t / 0.001 : 1.0) * (main + partial));
    }
    AddReverb(z.sound, 0.35, 0.7, 0.5, 0.0);
    FadeOut(z.sound, 0.4);
    return z;
}

// A soft "aah" choir: detuned saws through three vowel formants, looped.
Zone Choir(double midi)
{
    Zone z;
    z.midi = midi;
    z.halfRate = true;
    const double hz = NoteHz(midi);
    const int n = Frames(2.6);
    SawStack saws({-9, 0, 9}, {0.8, 1.0, 0.8}, 101);
    Svf f1, f2, f3, lp;
    for (int i = 0; i < n; ++i) {
        const double v = saws.Run(hz);
        const double s = f1.Band(v, 780, 0.93) + 0.6 * f2.Band(v, 1180, 0.94) + 0.3 * f3.Band(v, 2800, 0.95);
        z.sound.push_back(lp.Low(s, 4000, 0.0));
    }
    z.loopStart = Frames(0.9);
    z.crossfade = Frames(0.7);
    return z;
}

// ---- the recipes ---------------------------------------------------------------

struct Recipe {
    const char* name;
    std::function<xm::Instrument()> make;
};

xm::Instrument Drum(const std::string& name, Zone zone, uint8_t volume, uint8_t panning = 128)
{
    return FromZones(name, {std::move(zone)}, volume, panning);
}

const std::vector<Recipe>& Recipes()
{
    static const std::vector<Recipe> recipes = {
        {"kick", [] { return Drum("kick", Kick(), 64); }},
        {"snare", [] { return Drum("snare", Snare(), 52); }},
        {"clap", [] { return Drum("clap", Clap(), 58); }},
        {"hat", [] { return Drum("closed hat", Hat(0.028, 0.12, 43), 34, 150); }},
        {"openhat", [] { return Drum("open hat", Hat(0.17, 0.55, 47), 30, 150); }},
        {"crash", [] { return Drum("crash", Crash(), 40, 110); }},
        {"shaker", [] { return Drum("shaker", Shaker(), 28, 170); }},
        {"rim", [] { return Drum("rim", Rim(), 36, 100); }},
        {"tom", [] { return Drum("tom", Tom(), 50); }},
        {"riser", [] { return Drum("riser", Riser(4.0), 36); }},
        {"impact", [] { return Drum("impact", Impact(), 56); }},
        {"bass",
         [] {
             xm::Instrument in = FromZones("bass", Zones({33, 45}, Bass), 64);
             Sustained(in, 6000);
             return in;
         }},
        {"acid",
         [] {
             xm::Instrument in = FromZones("acid", Zones({33, 45}, Acid), 44);
             Sustained(in, 8000);
             return in;
         }},
        {"sub",
         [] {
             xm::Instrument in = FromZones("sub", {Sub()}, 56);
             Sustained(in, 1200, 2);
             return in;
         }},
        {"pluck",
         [] {
             xm::Instrument in = FromZones("pluck", Zones({57, 69, 81}, Pluck), 44);
             Sustained(in, 3000);
             return in;
         }},
        {"stab",
         [] {
             xm::Instrument in = FromZones("stab", Zones({57, 69}, Stab), 44);
             Sustained(in, 4000);
             return in;
         }},
        {"pad",
         [] {
             xm::Instrument in = FromZones("pad", Zones({45, 57, 69, 81}, Pad), 40);
             Sustained(in, 500, 8);
             return in;
         }},
        {"lead",
         [] {
             xm::Instrument in = FromZones("lead", Zones({57, 69, 81}, Lead), 64);
             Sustained(in, 1800);
             in.vibratoType = 0;
             in.vibratoSweep = 40;
             in.vibratoDepth = 3;
             in.vibratoRate = 14;
             return in;
         }},
        {"epiano",
         [] {
             xm::Instrument in = FromZones("e-piano", Zones({57, 69, 81}, EPiano), 48);
             Sustained(in, 1400);
             return in;
         }},
        {"bell",
         [] {
             xm::Instrument in = FromZones("bell", {Bell()}, 40);
             Sustained(in, 700);
             return in;
         }},
        {"choir",
         [] {
             xm::Instrument in = FromZones("choir", Zones({57, 69}, Choir), 40);
             Sustained(in, 450, 12);
             in.vibratoSweep = 60;
             in.vibratoDepth = 2;
             in.vibratoRate = 10;
             return in;
         }},
    };
    return recipes;
}

}  // namespace

std::vector<std::string> InstrumentRecipes()
{
    std::vector<std::string> names;
    for (const Recipe& r : Recipes()) names.push_back(r.name);
    return names;
}

bool MakeInstrument(const std::string& recipe, xm::Instrument* out, std::string* error)
{
    for (const Recipe& r : Recipes()) {
        if (recipe == r.name) {
            *out = r.make();
            return true;
        }
    }
    *error = "unknown instrument recipe \"" + recipe + "\"";
    return false;
}

}  // namespace music
