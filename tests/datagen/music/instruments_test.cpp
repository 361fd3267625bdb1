// The synthesised instruments: made the same every time, full and unclipped,
// free of DC, seamless where they loop, and in tune when the sound layer
// plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fmod.h"
#include "fmod3/testing.h"
#include "music/instruments.h"
#include "xm/xm_writer.h"

namespace {

xm::Instrument Make(const std::string& recipe)
{
    xm::Instrument in;
    std::string error;
    EXPECT_TRUE(music::MakeInstrument(recipe, &in, &error)) << error;
    return in;
}

TEST(Instruments, UnknownRecipeIsRefused)
{
    xm::Instrument in;
    std::string error;
    EXPECT_FALSE(music::MakeInstrument("theremin", &in, &error));
    EXPECT_NE(error.find("theremin"), std::string::npos);
}

class EveryRecipe : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryRecipe, IsDeterministicFullAndSeamless)
{
    const xm::Instrument a = Make(GetParam());
    const xm::Instrument b = Make(GetParam());
    ASSERT_FALSE(a.samples.empty());
    ASSERT_EQ(a.samples.size(), b.samples.size());

    // A module that holds it is one the writer takes.
    xm::Module m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(1, 1);
    m.instruments.push_back(a);
    EXPECT_EQ(xm::Validate(m), "");

    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const xm::Sample& s = a.samples[i];
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(s.data, b.samples[i].data);
        EXPECT_EQ(s.relativeNote, b.samples[i].relativeNote);
        EXPECT_EQ(s.finetune, b.samples[i].finetune);
        ASSERT_GT(s.data.size(), 100u);

        // Normalised just under full scale: neither faint nor clipped.
        int peak = 0;
        for (int16_t v : s.data) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 30000);
        EXPECT_LT(peak, 32767);

        // No DC: a sample played once sums to nothing, a loop has no mean over
        // what repeats (under one step of the 16-bit scale either way).
        const std::size_t from = s.loop == xm::Loop::None ? 0 : s.loopStart;
        double sum = 0.0;
        for (std::size_t k = from; k < s.data.size(); ++k) sum += s.data[k];
        EXPECT_LT(std::fabs(sum / double(s.data.size() - from)), 1.0) << "mean of the sample in steps";

        if (s.loop == xm::Loop::None) continue;
        const std::size_t start = s.loopStart, end = std::size_t(s.loopStart) + s.loopLength;
        ASSERT_EQ(end, s.data.size());
        if (start > 0) {
            // Crossfaded: the loop's last frame is the frame before its start,
            // so the jump back continues the sound.
            EXPECT_NEAR(s.data[end - 1], s.data[start - 1], 0.02 * 32767);
        } else {
            // Whole periods: the jump bends the wave no more than it bends anywhere.
            int bend = 0;
            for (std::size_t k = 1; k + 1 < end; ++k)
                bend = std::max(bend, std::abs(2 * s.data[k] - s.data[k - 1] - s.data[k + 1]));
            EXPECT_LE(std::abs(2 * s.data[end - 1] - s.data[end - 2] - s.data[0]), bend + 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recipes, EveryRecipe, ::testing::ValuesIn(music::InstrumentRecipes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- pitch, through the sound layer ----

// Fundamental of `x` by normalised autocorrelation: the shortest lag whose
// correlation is near the best one, refined between frames.
double Fundamental(const std::vector<double>& x, int minLag, int maxLag)
{
    std::vector<double> r(std::size_t(maxLag + 2), 0.0);
    const std::size_t n = x.size() - std::size_t(maxLag) - 2;
    double best = 0.0;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            xy += x[i] * x[i + std::size_t(lag)];
            xx += x[i] * x[i];
            yy += x[i + std::size_t(lag)] * x[i + std::size_t(lag)];
        }
        r[std::size_t(lag)] = xy / std::sqrt(xx * yy + 1e-30);
        if (lag >= minLag && lag <= maxLag) best = std::max(best, r[std::size_t(lag)]);
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const double a = r[std::size_t(lag - 1)], b = r[std::size_t(lag)], c = r[std::size_t(lag + 1)];
        if (b >= a && b >= c && b >= 0.85 * best) {
            const double shift = 0.5 * (a - c) / (a - 2 * b + c);
            return 44100.0 / (lag + (std::isfinite(shift) ? shift : 0.0));
        }
    }
    return 0.0;
}

struct PitchCase {
    std::string recipe;
    uint8_t note;
    double hz;
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.recipe << " " << c.hz; }

class InstrumentPitch : public ::testing::TestWithParam<PitchCase> {
protected:
    void SetUp() override
    {
        fmod3_testing::SetManualOutput(true);
        ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    }
    void TearDown() override
    {
        FSOUND_Close();
        fmod3_testing::SetManualOutput(false);
    }
};

TEST_P(InstrumentPitch, SoundsAtTheNotePlayed)
{
    const PitchCase& c = GetParam();
    xm::Module m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(64, 1);
    m.patterns[0].At(0, 0).note = c.note;
    m.patterns[0].At(0, 0).instrument = 1;
    m.instruments.push_back(Make(c.recipe));
    const std::vector<uint8_t> bytes = xm::Write(m);
    FMUSIC_MODULE* song =
        FMUSIC_LoadSongEx(reinterpret_cast<const char*>(bytes.data()), 0, int(bytes.size()), FSOUND_LOADMEMORY, nullptr, 0);
    ASSERT_NE(song, nullptr);
    FMUSIC_PlaySong(song);
    const std::vector<float> out = fmod3_testing::Render(44100 * 2 / 5);
    FMUSIC_FreeSong(song);
    // The left channel from 50 to 350 ms.
    std::vector<double> left;
    for (std::size_t i = 2205; i < 15435 + 1800; ++i) left.push_back(out[i * 2]);
    const double hz = Fundamental(left, int(44100 / (c.hz * 1.6)), int(44100 / (c.hz / 1.6)));
    EXPECT_NEAR(hz, c.hz, c.hz * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, InstrumentPitch,
    ::testing::Values(PitchCase{"bass", xm::Note(9, 1), 55.0}, PitchCase{"bass", xm::Note(4, 2), 82.41},
                      PitchCase{"acid", xm::Note(9, 2), 110.0}, PitchCase{"sub", xm::Note(9, 1), 55.0},
                      PitchCase{"sub", xm::Note(2, 2), 73.42}, PitchCase{"pluck", xm::Note(9, 4), 440.0},
                      PitchCase{"pluck", xm::Note(4, 5), 659.26}, PitchCase{"stab", xm::Note(9, 4), 440.0},
                      PitchCase{"pad", xm::Note(9, 3), 220.0}, PitchCase{"pad", xm::Note(4, 4), 329.63},
                      PitchCase{"lead", xm::Note(9, 4), 440.0}, PitchCase{"lead", xm::Note(2, 5), 587.33},
                      PitchCase{"epiano", xm::Note(9, 3), 220.0}, PitchCase{"epiano", xm::Note(0, 5), 523.25},
                      PitchCase{"choir", xm::Note(9, 4), 440.0}),
    [](const ::testing::TestParamInfo<PitchCase>& info) {
        return info.param.recipe + std::to_string(int(std::lround(info.param.hz)));
    });

}  // namespace
