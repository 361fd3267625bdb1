// The XM writer: what it refuses, and the bytes it lays out. That players
// read its output is shown by the Zxx and module tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sound_fixtures.h"
#include "xm/xm_writer.h"

namespace {

struct InvalidCase {
    std::string name;
    std::function<void(xm::Module&)> spoil;
    std::string message;  // part of the expected error
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class XmValidate : public ::testing::TestWithParam<InvalidCase> {};

// Starts from a module that Validate accepts with an empty message and spoils one thing; the
// message must then name it and Write must produce nothing.
TEST_P(XmValidate, RefusesModulesThatPlayersWouldMisread)
{
    xm::Module m = sound_fixtures::MakeModule({4, 4});
    ASSERT_EQ(xm::Validate(m), "");
    GetParam().spoil(m);
    EXPECT_NE(xm::Validate(m).find(GetParam().message), std::string::npos) << xm::Validate(m);
    EXPECT_TRUE(xm::Write(m).empty());
}

// Each spoil breaks one rule of the two-pattern, two-order, one-instrument fixture, e.g. order 7
// with only patterns 0 and 1, restart position 2 of two orders, envelope ticks going 0, 10, 5,
// note 40 mapped to sample 1 when there is one sample, and effect 36 where 35 is the last
// accepted.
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
        InvalidCase{"NoteMapsToAMissingSample", [](xm::Module& m) { m.instruments[0].noteSample[40] = 1; }, "missing sample"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes)
{
    uint32_t v = 0;
    // Reads from the highest byte down, shifting each in below the previous ones, so the bytes at
    // `at` are read little-endian.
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
    m.orders = {0, 0};
    m.patterns.emplace_back(2, 2);
    m.patterns[0].At(0, 0).note = xm::Note(9, 4);
    m.patterns[0].At(1, 1) = {xm::Note(0, 3), 1, xm::VolumeColumn(40), xm::kSync, 0x7F};
    xm::Instrument in;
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
    // The header size is counted from byte 60, so the pattern starts at 60 + 276 = 336.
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
    // The pattern header's own length is 9, followed by the packing type at p + 4, the rows at p +
    // 5 and the packed size at p + 7.
    EXPECT_EQ(Le(b, p, 4), 9u);
    EXPECT_EQ(Le(b, p + 5, 2), 2u);  // rows
    const std::vector<uint8_t> packed(b.begin() + p + 9, b.begin() + p + 9 + Le(b, p + 7, 2));
    // Row 0: 0x81 flags a note only, and Note(9, 4) is written as 58. Channel 1 of row 0 and
    // channel 0 of row 1 are empty, each 0x80. Row 1, channel 1 has all five fields, written as a
    // plain cell without a flag byte: note 37, instrument 1, volume 0x10 + 40, effect 35 (kSync),
    // parameter 0x7F.
    const std::vector<uint8_t> expected = {0x81, 58, 0x80, 0x80, 37, 1, 0x10 + 40, 35, 0x7F};
    EXPECT_EQ(packed, expected);

    // Instrument of 263 bytes, one 40-byte sample header, then the deltas.
    const std::size_t i = p + 9 + packed.size();
    // The instrument header is 263 bytes and holds the sample count at i + 27; the sample header
    // follows right after it.
    EXPECT_EQ(Le(b, i, 4), 263u);
    EXPECT_EQ(Le(b, i + 27, 2), 1u);
    const std::size_t sh = i + 263;
    // Three 16-bit samples take six bytes.
    EXPECT_EQ(Le(b, sh, 4), 6u);        // length in bytes
    EXPECT_EQ(b[sh + 14], 0x10);        // 16-bit, no loop
    const std::size_t data = sh + 40;
    ASSERT_EQ(b.size(), data + 6);
    // Samples are stored as deltas: 100, then 50 - 100 = -50, then -50 - 50 = -100.
    EXPECT_EQ(int16_t(Le(b, data, 2)), 100);
    EXPECT_EQ(int16_t(Le(b, data + 2, 2)), -50);
    EXPECT_EQ(int16_t(Le(b, data + 4, 2)), -100);
}

}  // namespace
