// The XM writer: what it refuses, the bytes it lays out, and that a player
// sounds its instruments at the notes, levels and pans written.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "sound_fixtures.h"
#include "sound_test_support.h"
#include "xm/synth.h"
#include "xm/xm_writer.h"

namespace {

struct InvalidCase {
    std::string name;
    // Change applied to a valid module; each case breaks one rule only.
    std::function<void(xm::Module&)> spoil;
    std::string message;  // part of the expected error
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class XmValidate : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(XmValidate, RefusesModulesThatPlayersWouldMisread)
{
    xm::Module m = sound_fixtures::MakeModule({4, 4});
    // The module is checked valid first, so the error found afterwards can come only from this
    // case's change.
    ASSERT_EQ(xm::Validate(m), "");
    GetParam().spoil(m);
    EXPECT_NE(xm::Validate(m).find(GetParam().message), std::string::npos) << xm::Validate(m);
    // Write gives an empty buffer for any module that Validate rejects.
    EXPECT_TRUE(xm::Write(m).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, XmValidate,
    ::testing::Values(
        InvalidCase{"NoChannels", [](xm::Module& m) { m.channels = 0; }, "channel count"},
        InvalidCase{"SpeedZero", [](xm::Module& m) { m.speed = 0; }, "speed"},
        InvalidCase{"TempoTooLow", [](xm::Module& m) { m.tempo = 20; }, "tempo"},
        InvalidCase{"NoOrders", [](xm::Module& m) { m.orders.clear(); }, "order list"},
        InvalidCase{"OrderOfAMissingPattern", [](xm::Module& m) { m.orders.push_back(7); }, "missing pattern"},
        InvalidCase{"RestartOutsideOrders", [](xm::Module& m) { m.restartPosition = 2; }, "restart"},
        InvalidCase{"PatternWidthDiffers", [](xm::Module& m) { m.patterns.emplace_back(4, 3); }, "channel count differs"},
        InvalidCase{"NoteAboveKeyOff", [](xm::Module& m) { m.patterns[0].At(1, 0).note = 98; }, "note"},
        InvalidCase{"MissingInstrument", [](xm::Module& m) { m.patterns[1].At(3, 1).instrument = 2; }, "instrument"},
        InvalidCase{"EffectBeyondZ", [](xm::Module& m) { m.patterns[0].At(0, 0).effect = 36; }, "effect"},
        InvalidCase{"LoopPastTheSample", [](xm::Module& m) { m.instruments[0].samples[0].loopLength += 1; }, "loop"},
        InvalidCase{"EnvelopeTicksBackwards",
                    [](xm::Module& m) {
                        m.instruments[0].volumeEnvelope.enabled = true;
                        m.instruments[0].volumeEnvelope.points = {{0, 64}, {10, 32}, {5, 0}};
                    },
                    "envelope ticks"},
        InvalidCase{"NoteMapsToAMissingSample", [](xm::Module& m) { m.instruments[0].noteSample[40] = 1; }, "missing sample"},
        InvalidCase{"VibratoTooDeep", [](xm::Module& m) { m.instruments[0].vibratoDepth = 16; }, "auto-vibrato"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

// Reads a little-endian unsigned value of 1 to 4 bytes at offset at, taking the bytes from the
// highest address down; the bytes 04 01 give 0x0104.
uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

TEST(XmWrite, LaysOutHeaderPatternsAndDeltaCodedSamples)
{
    xm::Module m;
    m.name = "layout";
    m.channels = 2;
    m.speed = 5;
    m.tempo = 140;
    // Both orders play pattern 0, so the header counts 2 orders but only 1 pattern.
    m.orders = {0, 0};
    m.patterns.emplace_back(2, 2);
    m.patterns[0].At(0, 0).note = xm::Note(9, 4);
    m.patterns[0].At(1, 1) = {xm::Note(0, 3), 1, xm::VolumeColumn(40), xm::kSync, 0x7F};
    xm::Instrument in;
    in.vibratoType = 1;
    in.vibratoSweep = 20;
    in.vibratoDepth = 3;
    in.vibratoRate = 40;
    in.fadeout = 0x1234;
    xm::Sample s;
    s.data = {100, 50, -50};
    in.samples.push_back(s);
    m.instruments.push_back(in);
    const std::vector<uint8_t> b = xm::Write(m);
    ASSERT_FALSE(b.empty());

    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 23), "layout");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(Le(b, 58, 2), 0x0104u);
    // The header size counts from offset 60, so the first pattern starts at 60 + 276 = 336, the p
    // used below.
    EXPECT_EQ(Le(b, 60, 4), 276u);
    EXPECT_EQ(Le(b, 64, 2), 2u);   // orders
    EXPECT_EQ(Le(b, 68, 2), 2u);   // channels
    EXPECT_EQ(Le(b, 70, 2), 1u);   // patterns
    EXPECT_EQ(Le(b, 72, 2), 1u);   // instruments
    EXPECT_EQ(Le(b, 74, 2), 1u);   // linear frequencies
    EXPECT_EQ(Le(b, 76, 2), 5u);
    EXPECT_EQ(Le(b, 78, 2), 140u);

    // Pattern: header of 9 bytes, then the packed cells.
    const std::size_t p = 336;
    EXPECT_EQ(Le(b, p, 4), 9u);
    EXPECT_EQ(Le(b, p + 5, 2), 2u);  // rows
    // The length of the packed data is read from the pattern header at p + 7, so only the cell
    // bytes are compared.
    const std::vector<uint8_t> packed(b.begin() + p + 9, b.begin() + p + 9 + Le(b, p + 7, 2));
    const std::vector<uint8_t> expected = {0x81, 58, 0x80, 0x80, 37, 1, 0x10 + 40, 35, 0x7F};
    EXPECT_EQ(packed, expected);

    // Instrument of 263 bytes, one 40-byte sample header, then the deltas.
    const std::size_t i = p + 9 + packed.size();
    // The instrument follows the packed cells directly.
    EXPECT_EQ(Le(b, i, 4), 263u);
    EXPECT_EQ(Le(b, i + 27, 2), 1u);
    EXPECT_EQ(Le(b, i + 235, 4), 0x28031401u);  // auto-vibrato type, sweep, depth, rate
    EXPECT_EQ(Le(b, i + 239, 2), 0x1234u);      // fadeout
    const std::size_t sh = i + 263;
    // Three 16-bit sample values take 6 bytes.
    EXPECT_EQ(Le(b, sh, 4), 6u);        // length in bytes
    EXPECT_EQ(b[sh + 14], 0x10);        // 16-bit, no loop
    const std::size_t data = sh + 40;
    // The sample data end the file, with nothing after them.
    ASSERT_EQ(b.size(), data + 6);
    // Each stored value is the difference from the one before: 100 − 0 = 100, 50 − 100 = −50, −50
    // − 50 = −100.
    EXPECT_EQ(int16_t(Le(b, data, 2)), 100);
    EXPECT_EQ(int16_t(Le(b, data + 2, 2)), -50);
    EXPECT_EQ(int16_t(Le(b, data + 4, 2)), -100);
}

// ---- what a player makes of the written instruments ----

struct Tone {
    double frequency = 0;  // from the rising zero crossings of the left channel
    double left = 0;       // RMS per channel
    double right = 0;
};

// Plays `m` through the sound layer and measures frames [from, to).
Tone Measure(const xm::Module& m, int from, int to)
{
    Tone t;
    const std::vector<uint8_t> bytes = xm::Write(m);
    EXPECT_FALSE(bytes.empty()) << xm::Validate(m);
    // Loads the written bytes from memory through the FMOD 3 music API, so the check covers what a
    // player reads and not only the writer's layout.
    FMUSIC_MODULE* song =
        FMUSIC_LoadSongEx(reinterpret_cast<const char*>(bytes.data()), 0, int(bytes.size()), FSOUND_LOADMEMORY, nullptr, 0);
    EXPECT_NE(song, nullptr);
    if (song == nullptr) return t;
    FMUSIC_PlaySong(song);
    // Renders interleaved stereo frames from the start up to frame to; from must be at least 1,
    // because each frame is compared with the one before.
    const std::vector<float> out = fmod3_testing::Render(to);
    FMUSIC_FreeSong(song);
    double first = -1, last = -1, sumL = 0, sumR = 0;
    int crossings = 0;
    for (int i = from; i < to; ++i) {
        const float l = out[std::size_t(i) * 2], r = out[std::size_t(i) * 2 + 1];
        sumL += double(l) * l;
        sumR += double(r) * r;
        const float previous = out[std::size_t(i - 1) * 2];
        if (previous < 0 && l >= 0) {
            // Linear interpolation between the two frames gives each crossing a fractional
            // position, which keeps the frequency within the tight tolerance the tests use.
            const double at = i - 1 + double(-previous) / double(l - previous);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // There are crossings − 1 whole periods between the first and the last crossing; for example,
    // 100 crossings spanning 16,731 frames give 99 × 44100 / 16731 ≈ 261 Hz.
    if (crossings > 1) t.frequency = (crossings - 1) * 44100.0 / (last - first);
    t.left = std::sqrt(sumL / (to - from));
    t.right = std::sqrt(sumR / (to - from));
    return t;
}

xm::Sample SineSample(double period, bool sixteenBit = true)
{
    xm::Sample s;
    s.data = xm::Synthesize(xm::Waveform::Sine, int(period * 16), period, 0.5);
    s.sixteenBit = sixteenBit;
    s.loop = xm::Loop::Forward;
    // A forward loop over the whole sample keeps the note sounding for as long as the pattern
    // runs.
    s.loopLength = uint32_t(s.data.size());
    return s;
}

// One note held on channel 0 of a module whose only instrument is `in`.
xm::Module Held(const xm::Instrument& in, uint8_t note)
{
    xm::Module m;
    m.channels = 2;
    m.orders = {0};
    // The 64-row pattern keeps the note held across the measured window; instrument 1 is the
    // first, since instrument numbers count from 1.
    m.patterns.emplace_back(64, 2);
    m.patterns[0].At(0, 0).note = note;
    m.patterns[0].At(0, 0).instrument = 1;
    m.instruments.push_back(in);
    return m;
}

struct PitchCase {
    std::string name;
    std::function<xm::Instrument()> instrument;
    uint8_t note;
    double semitonesFromC4;  // of the sample's own C-4 rate, 8363 Hz over a 32-frame period
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class XmPlayback : public sound_test::ManualSound, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(XmPlayback, NoteSoundsAtItsPitch)
{
    const PitchCase& c = GetParam();
    // Frames 4410 to 22050 are 0.1 s to 0.5 s at 44,100 frames a second, taken after the note has
    // started.
    const Tone t = Measure(Held(c.instrument(), c.note), 4410, 22050);
    // kC4Rate over the 32-frame period gives the C-4 frequency, 8363 / 32 ≈ 261.3 Hz, and each
    // semitone multiplies it by 2^(1/12); A-4 at +9 expects about 439.5 Hz, with a tolerance of
    // 0.3 %.
    const double expected = xm::kC4Rate / 32.0 * std::pow(2.0, c.semitonesFromC4 / 12.0);
    EXPECT_NEAR(t.frequency, expected, expected * 0.003);
    EXPECT_GT(t.left, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, XmPlayback,
    ::testing::Values(
        PitchCase{"C4", [] { xm::Instrument in; in.samples.push_back(SineSample(32)); return in; }, xm::Note(0, 4), 0},
        PitchCase{"A4", [] { xm::Instrument in; in.samples.push_back(SineSample(32)); return in; }, xm::Note(9, 4), 9},
        PitchCase{"C3EightBit",
                  [] { xm::Instrument in; in.samples.push_back(SineSample(32, false)); return in; }, xm::Note(0, 3), -12},
        PitchCase{"RelativeNote",
                  [] {
                      xm::Instrument in;
                      in.samples.push_back(SineSample(32));
                      in.samples[0].relativeNote = 7;
                      return in;
                  },
                  xm::Note(0, 4), 7},
        PitchCase{"Finetune",
                  [] {
                      xm::Instrument in;
                      in.samples.push_back(SineSample(32));
                      in.samples[0].finetune = -64;  // half a semitone down
                      return in;
                  },
                  xm::Note(0, 4), -0.5},
        PitchCase{"NoteMapPicksTheSecondSample",
                  [] {
                      // Notes from C-5 on play sample 1, an octave higher for its period of 16.
                      xm::Instrument in;
                      in.samples.push_back(SineSample(32));
                      in.samples.push_back(SineSample(16));
                      // Entries 48 to 95 map to sample 1; the expected 26 is D-5's 14 semitones
                      // above C-4 plus 12 for the halved period.
                      for (int n = 48; n < 96; ++n) in.noteSample[std::size_t(n)] = 1;
                      return in;
                  },
                  xm::Note(2, 5), 26}),
    [](const ::testing::TestParamInfo<PitchCase>& info) { return info.param.name; });

using XmPlaybackLevels = sound_test::ManualSound;

TEST_F(XmPlaybackLevels, SampleVolumePanningAndEnvelopeAreHeard)
{
    auto with = [](const std::function<void(xm::Instrument&)>& change) {
        xm::Instrument in;
        in.samples.push_back(SineSample(32));
        change(in);
        // Every variant measures frames 4410 to 13230 of the same held C-4, so only the change
        // differs from plain.
        return Measure(Held(in, xm::Note(0, 4)), 4410, 13230);
    };
    const Tone plain = with([](xm::Instrument&) {});
    ASSERT_GT(plain.left, 0.05);
    // The default panning sounds equally in both channels, within 5 %.
    EXPECT_NEAR(plain.right / plain.left, 1.0, 0.05) << "centre";

    const Tone half = with([](xm::Instrument& in) { in.samples[0].volume = 32; });
    // Sample volume 32 out of 64 halves the RMS.
    EXPECT_NEAR(half.left / plain.left, 0.5, 0.05);

    const Tone left = with([](xm::Instrument& in) { in.samples[0].panning = 0; });
    // Panning 0 and 255 put nearly all of the sound on one side.
    EXPECT_LT(left.right, 0.05 * left.left);
    const Tone right = with([](xm::Instrument& in) { in.samples[0].panning = 255; });
    EXPECT_LT(right.left, 0.05 * right.right);

    // Down to silence by tick 4 (speed 6, 882 frames a tick): quiet from frame 4410 on.
    const Tone enveloped = with([](xm::Instrument& in) {
        in.volumeEnvelope.enabled = true;
        in.volumeEnvelope.points = {{0, 64}, {4, 0}};
    });
    // The envelope reaches zero at tick 4, which is 4 × 882 = 3528 frames in, before the window
    // starts at 4410; so the level must fall below 1 % of plain.
    EXPECT_LT(enveloped.left, 0.01 * plain.left);
}

}  // namespace
