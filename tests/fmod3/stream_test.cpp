// Streams of the sound layer: what opens as a stream, how it plays, seeks,
// pauses and ends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "sound_fixtures.h"
#include "sound_test_support.h"

namespace {

using sound_test::ManualSound;

// FSOUND_LOADMEMORY makes the name argument a pointer to the bytes themselves; the helpers open
// with this mode unless told otherwise.
constexpr unsigned kMode = FSOUND_LOADMEMORY | FSOUND_MPEGACCURATE | FSOUND_NORMAL;

// Opens the bytes from `offset` on and passes as length only what lies behind the offset, e.g.
// offset 3 of a 103-byte buffer gives length 100.
FSOUND_STREAM* Open(const std::vector<uint8_t>& b, int offset = 0, unsigned mode = kMode)
{
    return FSOUND_Stream_Open(reinterpret_cast<const char*>(b.data()), mode, offset, int(b.size()) - offset);
}

std::vector<uint8_t> XmBytes()
{
    auto m = sound_fixtures::MakeModule({4});
    return xm::Write(m);
}

// An XM whose sample data is a run of MPEG frame headers.
std::vector<uint8_t> XmWithMpegSync()
{
    auto m = sound_fixtures::MakeModule({4});
    // An 8-bit sample whose values carry each MPEG byte in their high byte, so MPEG frame headers
    // appear throughout the module's body, from 256 copies of a one-frame MPEG stream.
    xm::Sample s;
    s.sixteenBit = false;
    for (int i = 0; i < 256; ++i) {
        const std::vector<uint8_t> frame = sound_fixtures::MakeMpeg(1);
        for (uint8_t b : frame) s.data.push_back(int16_t(b << 8));
    }
    m.instruments[0].samples.push_back(s);
    auto bytes = xm::Write(m);
    return bytes;
}

// A mono 16-bit WAVE of `frames` frames of the tone whose data chunk declares `declared` bytes.
std::vector<uint8_t> WaveDeclaring(int frames, uint32_t declared)
{
    std::vector<uint8_t> b = sound_fixtures::MakeToneWave(frames, 1);
    // Overwrites the 32-bit little-endian size of the data chunk, which in the 44-byte header sits
    // at bytes 40 to 43.
    for (int i = 0; i < 4; ++i) b[40 + std::size_t(i)] = uint8_t(declared >> (8 * i));
    return b;
}

// A WAVE with a chunk before its data that claims more bytes than follow.
std::vector<uint8_t> WaveWithOversizedListChunk()
{
    std::vector<uint8_t> b = sound_fixtures::MakeWave(100);
    const uint8_t list[8] = {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0x7F};
    // Inserts the LIST chunk header at byte 36, where the data chunk's header begins after the fmt
    // chunk, so it comes between fmt and data; no body follows it, though its size field claims
    // more bytes than the whole file holds.
    b.insert(b.begin() + 36, list, list + 8);
    return b;
}

std::vector<uint8_t> Random(std::size_t n, uint32_t seed)
{
    std::vector<uint8_t> b(n);
    for (auto& v : b) {
        // A linear congruential generator, so each seed gives the same bytes on every run; each
        // byte is the top byte of the state.
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    return b;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct OpenCase {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
    bool opens;
};

// Lets gtest print a case by its name instead of by its members.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

std::vector<OpenCase> OpenCases()
{
    using namespace sound_fixtures;
    // Built once and captured by value, so the cases that use it all see the same 600 bytes.
    const std::vector<uint8_t> garbage = Random(600, 7);
    // Each case states whether the stream layer opens it. Recognition goes by the leading bytes,
    // so modules, damaged headers, and sync words that are not where the stream starts are
    // refused, while a WAVE cut inside its data still opens.
    return {
        {"Wave16Mono", [] { return MakeWave(1000); }, true},
        {"Wave8Stereo22k", [] { return MakeWave(1000, 2, 22050, 8); }, true},
        {"WaveWithOversizedChunkBeforeData", &WaveWithOversizedListChunk, false},
        {"WaveAtAnAbsurdRate", [] { return MakeWave(100, 2, 5636130, 8); }, false},
        {"WaveWithoutFrames", [] { return MakeWave(0); }, true},
        {"VorbisStereo", [] { return MakeVorbis(0.2); }, true},
        {"VorbisMono22k", [] { return MakeVorbis(0.2, 1, 22050); }, true},
        {"Mpeg", [] { return MakeMpeg(8); }, true},
        {"MpegBehindId3", [] { return MakeMpeg(8, true); }, true},
        {"XmModule", [] { return XmBytes(); }, false},
        {"XmHoldingMpegSync", [] { return XmWithMpegSync(); }, false},
        {"RandomBytes", [=] { return garbage; }, false},
        {"WaveCutInItsFormatChunk", [] {
             auto b = MakeWave(100);
             // Twenty bytes keep the RIFF header and the fmt chunk's header but none of its body.
             b.resize(20);
             return b;
         }, false},
        {"WaveCutInItsData", [] {
             auto b = MakeWave(100);
             // Sixty bytes keep the 44-byte header and 16 bytes of samples; that is enough to
             // open.
             b.resize(60);
             return b;
         }, true},
        {"OggPageWithoutVorbis", [=] { return Concat({'O', 'g', 'g', 'S', 0, 2}, garbage); }, false},
        {"Id3WithoutFrames", [=] { return Concat({'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(400, 0)); }, false},
        {"OneMpegHeaderThenGarbage", [=] { return Concat({0xFF, 0xFB, 0x10, 0xC0}, std::vector<uint8_t>(400, 0x11)); }, false},
        {"MpegFramesAfterOffsetZero", [] { return Concat({0}, MakeMpeg(8)); }, false},
        {"CutVorbis", [] {
             auto b = MakeVorbis(0.2);
             b.resize(60);
             return b;
         }, false},
    };
}

class StreamOpen : public ManualSound, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(StreamOpen, RecognisesStreamsByTheirFirstBytes)
{
    const std::vector<uint8_t> bytes = GetParam().bytes();
    ASSERT_FALSE(bytes.empty());
    FSOUND_STREAM* s = Open(bytes);
    // A stream that opens is closed again, and Close must report success, so TearDown's count of
    // open streams stays at zero.
    EXPECT_EQ(s != nullptr, GetParam().opens);
    if (s != nullptr) {
        EXPECT_EQ(FSOUND_Stream_Close(s), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamOpen, ::testing::ValuesIn(OpenCases()),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(ManualSound, StreamOpenRefusesBadArguments)
{
    const auto wave = sound_fixtures::MakeWave(100);
    const char* data = reinterpret_cast<const char*>(wave.data());
    // Each call breaks one rule: no data, zero length, negative offset, and no FSOUND_LOADMEMORY,
    // which makes the pointer a file name.
    EXPECT_EQ(FSOUND_Stream_Open(nullptr, kMode, 0, 100), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(data, kMode, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(data, kMode, -1, int(wave.size())), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(data, FSOUND_NORMAL, 0, int(wave.size())), nullptr) << "file names are not streamed";
    // The offset moves the start: the header must be there.
    const auto shifted = Concat({1, 2, 3}, wave);
    // The offset skips the three leading bytes, which puts the RIFF header at the start again.
    FSOUND_STREAM* s = Open(shifted, 3);
    EXPECT_NE(s, nullptr);
    FSOUND_Stream_Close(s);
}

struct EndRecord {
    int calls = 0;
    FSOUND_STREAM* stream = nullptr;
    // Non-null and negative starting values, so a test can tell that the end callback really wrote
    // null and 0.
    void* data = reinterpret_cast<void*>(1);
    int length = -1;
    void* user = nullptr;
    int64_t frame = -1;
};

signed char RecordEnd(FSOUND_STREAM* stream, void* data, int length, void* user)
{
    EndRecord* r = static_cast<EndRecord*>(user);
    ++r->calls;
    r->stream = stream;
    r->data = data;
    r->length = length;
    r->user = user;
    // The mixer's frame position when the end was signalled, used to check how late the end comes.
    r->frame = fmod3_testing::FramePosition();
    return 1;
}

// Shared counter, which the test that uses it resets before playing.
int g_syncCalls = 0;
signed char CountSync(FSOUND_STREAM*, void*, int, void*)
{
    ++g_syncCalls;
    return 1;
}

TEST_F(ManualSound, WavePlaysItsSamplesAndEndsOnceWithNullData)
{
    const auto wave = sound_fixtures::MakeWave(4410);
    FSOUND_STREAM* s = Open(wave);
    ASSERT_NE(s, nullptr);
    EndRecord end;
    g_syncCalls = 0;
    EXPECT_EQ(FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end), 1);
    EXPECT_EQ(FSOUND_Stream_SetSyncCallback(s, &CountSync, nullptr), 1);
    // FSOUND_FREE picks any free channel; the last argument 0 starts it unpaused, while 1 in other
    // tests starts it paused.
    const int channel = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    ASSERT_GE(channel, 0);
    // 8000 frames, past the wave's 4410, in blocks of 512, so the end falls inside a block.
    const std::vector<float> out = RenderFrames(8000, 512);
    // Checks every 97th frame of the mono wave on both sides of the interleaved stereo output,
    // since a mono stream plays the same in each.
    for (int i = 0; i < 4410; i += 97) {
        ASSERT_NEAR(out[std::size_t(i) * 2], sound_fixtures::WaveValue(i, 0), 1e-3) << i;
        ASSERT_NEAR(out[std::size_t(i) * 2 + 1], sound_fixtures::WaveValue(i, 0), 1e-3) << i;
    }
    for (std::size_t i = 4410 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.stream, s);
    EXPECT_EQ(end.data, nullptr);
    EXPECT_EQ(end.length, 0);
    // The end is seen during the block that runs past frame 4410, so it comes no later than one
    // 512-frame block after it.
    EXPECT_GE(end.frame, 4410);
    EXPECT_LE(end.frame, 4410 + 512);
    EXPECT_EQ(g_syncCalls, 0) << "no sync points exist";
    // Once ended, the channel is released, so setting its pause state fails.
    EXPECT_EQ(FSOUND_SetPaused(channel, 0), 0) << "the channel was released at the end";
    FSOUND_Stream_Close(s);
}

TEST_F(ManualSound, SetTimeSeeksBeforeAndDuringPlay)
{
    const auto wave = sound_fixtures::MakeWave(44100);
    FSOUND_STREAM* s = Open(wave);
    ASSERT_NE(s, nullptr);
    // 250 ms at 44.1 kHz is frame 11025, where playback must begin.
    EXPECT_EQ(FSOUND_Stream_SetTime(s, 250), 1);
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), 0);
    std::vector<float> out = fmod3_testing::Render(100);
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(out[std::size_t(i) * 2], sound_fixtures::WaveValue(11025 + i, 0), 1e-3);
    // A seek during play takes effect from the next rendered frame: 10 ms is frame 441.
    FSOUND_Stream_SetTime(s, 10);
    out = fmod3_testing::Render(100);
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(out[std::size_t(i) * 2], sound_fixtures::WaveValue(441 + i, 0), 1e-3);
    FSOUND_Stream_Close(s);
}

TEST_F(ManualSound, PausedChannelIsSilentUntilUnpaused)
{
    const auto wave = sound_fixtures::MakeWave(2000);
    FSOUND_STREAM* s = Open(wave);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    const int channel = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 1);
    ASSERT_GE(channel, 0);
    // 4000 frames, twice the wave's length, are all silent, and the end is never reached.
    for (float v : RenderFrames(4000)) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(end.calls, 0);
    EXPECT_EQ(FSOUND_SetPaused(channel, 0), 1);
    const std::vector<float> out = fmod3_testing::Render(10);
    // out[2] is the left sample of the second frame; matching frame 1 of the wave shows that
    // nothing was consumed while paused.
    EXPECT_NEAR(out[2], sound_fixtures::WaveValue(1, 0), 1e-3) << "starts where it was paused";
    RenderFrames(4000);
    EXPECT_EQ(end.calls, 1);
    FSOUND_Stream_Close(s);
}

TEST_F(ManualSound, ClosedStreamCallsNothingMore)
{
    const auto wave = sound_fixtures::MakeWave(1000);
    FSOUND_STREAM* s = Open(wave);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    fmod3_testing::Render(500);
    // Closing during play stops it at once: all later output is silent and the end callback never
    // runs.
    EXPECT_EQ(FSOUND_Stream_Close(s), 1);
    for (float v : RenderFrames(3000)) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(end.calls, 0);
    EXPECT_EQ(FSOUND_Stream_Close(s), 0) << "a closed handle is refused";
    EXPECT_EQ(FSOUND_Stream_SetTime(s, 0), 0);
}

TEST_F(ManualSound, StopSoundFreesTheChannelWithoutEnding)
{
    const auto wave = sound_fixtures::MakeWave(4000);
    FSOUND_STREAM* s = Open(wave);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    const int channel = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    fmod3_testing::Render(100);
    // Stopping the channel is not an end, so the stream's end callback is not called.
    EXPECT_EQ(FSOUND_StopSound(channel), 1);
    for (float v : RenderFrames(5000)) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(end.calls, 0);
    // The channel is already free and -5 is no channel, so both calls return 0.
    EXPECT_EQ(FSOUND_StopSound(channel), 0);
    EXPECT_EQ(FSOUND_StopSound(-5), 0);
    // Called with null only to see that the call returns.
    FSOUND_Sample_Free(nullptr);
    FSOUND_Stream_Close(s);
}

// Amplitude of the fixtures' tone in channel `channel` of interleaved stereo
// frames [first, first + count) at the mixer's rate (Hann-windowed projection),
// and the window's RMS.
struct ToneMeasure {
    double amplitude;
    double rms;
};

// Multiplies each sample by a Hann window and by the tone's cosine and sine at its absolute frame
// time; twice the magnitude over the window's total weight gives the amplitude. The RMS is taken
// over the raw samples, so a pure tone gives amplitude/sqrt(2) and anything added to it raises
// that.
ToneMeasure MeasureTone(const std::vector<float>& stereo, int first, int count, int channel)
{
    double re = 0, im = 0, weights = 0, squares = 0;
    for (int i = 0; i < count; ++i) {
        // Hann weight at the sample's centre: near 0 at the edges and 1 in the middle.
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / count);
        const double x = stereo[std::size_t(first + i) * 2 + std::size_t(channel)];
        const double phase = 2.0 * M_PI * sound_fixtures::kToneHz * (first + i) / 44100.0;
        re += w * x * std::cos(phase);
        im += w * x * std::sin(phase);
        weights += w;
        squares += x * x;
    }
    return {2.0 * std::hypot(re, im) / weights, std::sqrt(squares / count)};
}

// Every kind at every rate plays exactly its length at the mixer's 44.1 kHz,
// carrying its tone up to its last frame, and then ends. The lossless ones
// carry it sample by sample: the rate conversion adds no error beyond 16 bits'.
struct LengthCase {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
    int frames;  // at the mixer's 44.1 kHz
    bool lossless = false;  // the tone comes out sample by sample
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class StreamLength : public ManualSound, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StreamLength, PlaysExactlyItsLengthWithItsToneThenEnds)
{
    const auto bytes = GetParam().bytes();
    ASSERT_FALSE(bytes.empty());
    FSOUND_STREAM* s = Open(bytes);
    ASSERT_NE(s, nullptr);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), 0);
    const int expected = GetParam().frames;
    // Renders exactly the expected frames; the end must not come within them but must come with
    // the one frame after.
    const std::vector<float> out = RenderFrames(expected, 1000);
    EXPECT_EQ(end.calls, 0) << "ended before its last frame (at " << end.frame << ")";
    fmod3_testing::Render(1);
    EXPECT_EQ(end.calls, 1) << "still playing after its last frame";

    // The tone throughout, up to the end: a window at the start, one in the
    // middle and the last one.
    const int window = 2048;
    // Windows at the start, middle and end, e.g. for 17640 frames they begin at 0, 7796 and 15592.
    for (int first : {0, (expected - window) / 2, expected - window})
        for (int channel = 0; channel < 2; ++channel) {
            const ToneMeasure m = MeasureTone(out, first, window, channel);
            EXPECT_NEAR(m.amplitude, sound_fixtures::kToneAmplitude, 0.1 * sound_fixtures::kToneAmplitude)
                << "frames " << first << "+" << window << ", channel " << channel;
            // An RMS within 3% of amplitude/sqrt(2) means the window holds little besides the
            // tone, such as noise or a second tone.
            EXPECT_NEAR(m.rms, m.amplitude / std::sqrt(2.0), 0.03 * m.rms) << "more than the tone at " << first;
        }
    if (GetParam().lossless) {
        // Sample by sample, at the output's own times (away from the cut edges).
        for (int i = 100; i < expected - 100; ++i) {
            // The tone at output frame i at 44.1 kHz, the result the conversion from the stream's
            // own rate must give.
            const double tone = sound_fixtures::kToneAmplitude * std::sin(2 * M_PI * sound_fixtures::kToneHz * i / 44100.0);
            ASSERT_NEAR(out[std::size_t(i) * 2], tone, 1e-4) << "frame " << i;
            ASSERT_NEAR(out[std::size_t(i) * 2 + 1], tone, 1e-4) << "frame " << i;
        }
    }
    FSOUND_Stream_Close(s);
}

std::vector<LengthCase> LengthCases()
{
    using namespace sound_fixtures;
    std::vector<LengthCase> cases;
    // 0.4 s is a whole number of frames at each rate, 17640 at 44.1 kHz.
    for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}) {
        // 0.4 s at each rate, e.g. 3200 frames at 8000 and 38400 at 96000; each plays as 17640
        // frames at 44.1 kHz.
        const int frames = rate * 2 / 5;
        cases.push_back({"WaveStereo" + std::to_string(rate), [=] { return MakeToneWave(frames, 2, rate); }, 17640, true});
        cases.push_back({"WaveMono" + std::to_string(rate), [=] { return MakeToneWave(frames, 1, rate); }, 17640, true});
    }
    for (int rate : {11025, 22050, 44100, 48000}) {
        // Lossy kinds are checked only by their length and their windowed tone.
        cases.push_back({"VorbisStereo" + std::to_string(rate), [rate] { return MakeVorbis(0.4, 2, rate); }, 17640});
        cases.push_back({"VorbisMono" + std::to_string(rate), [rate] { return MakeVorbis(0.4, 1, rate); }, 17640});
    }
    for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000}) {
        cases.push_back({"Mp3Stereo" + std::to_string(rate), [rate] { return MakeMp3(0.4, 2, rate); }, 17640});
        cases.push_back({"Mp3Mono" + std::to_string(rate), [rate] { return MakeMp3(0.4, 1, rate); }, 17640});
    }
    // A rate prime to 44.1 kHz: 8002 frames make ceil(8002 * 44100 / 44101).
    cases.push_back({"WaveStereo44101", [] { return MakeToneWave(8002, 2, 44101); }, 8002, true});
    // The data chunk claims more bytes than the file holds; only the 8820 frames present may play.
    cases.push_back({"WaveDeclaringGigabytesPlaysWhatItHolds", [] { return WaveDeclaring(8820, 0xDFDFDFDF); }, 8820, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsAndRates, StreamLength, ::testing::ValuesIn(LengthCases()),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

// A stream faster than the mixer is low-passed below the mixer's Nyquist
// frequency (22.05 kHz) before it is resampled: a tone above it is removed,
// not folded back into the audible band as an alias, while a tone below it
// passes at its level.
struct AliasCase {
    int rate;
    double hz;
    bool passes;
};

void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.hz << " Hz at " << c.rate; }

class StreamAlias : public ManualSound, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(StreamAlias, ToneAboveTheMixersNyquistFrequencyIsRemoved)
{
    const AliasCase& c = GetParam();
    // Half a second of mono at the case's rate, which is 22050 frames at the mixer.
    const int frames = c.rate / 2;  // 0.5 s
    // A WAVE of the right size whose samples are then overwritten with the test tone, starting at
    // byte 44.
    std::vector<uint8_t> bytes = sound_fixtures::MakeWave(frames, 1, c.rate, 16);
    for (int i = 0; i < frames; ++i) {
        const double v = sound_fixtures::kToneAmplitude * std::sin(2 * M_PI * c.hz * i / c.rate);
        // Scaled to 16 bits and stored as a two's-complement word, low byte first.
        const uint16_t word = uint16_t(int16_t(std::lround(v * 32767.0)));
        bytes[44 + std::size_t(i) * 2] = uint8_t(word & 0xFF);
        bytes[45 + std::size_t(i) * 2] = uint8_t(word >> 8);
    }
    FSOUND_STREAM* s = Open(bytes);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), 0);
    const std::vector<float> out = RenderFrames(22050);
    // The middle of the output, away from the start's edge.
    double squares = 0;
    // Only frames 5000 to 17000 of the left side count, away from the start and from the end at
    // 22050.
    for (int i = 5000; i < 17000; ++i) squares += double(out[std::size_t(i) * 2]) * out[std::size_t(i) * 2];
    const double rms = std::sqrt(squares / 12000);
    const double toneRms = sound_fixtures::kToneAmplitude / std::sqrt(2.0);
    // toneRms is 0.25/sqrt(2), about 0.177; a passing tone must come within 5% of it and a removed
    // one below 0.000177.
    if (c.passes)
        EXPECT_NEAR(rms, toneRms, 0.05 * toneRms);
    else
        EXPECT_LT(rms, toneRms * 1e-3) << "not 60 dB down: an alias of the tone";  // measured: at most 1e-4 of it
    FSOUND_Stream_Close(s);
}

// Tones above 22.05 kHz must vanish; e.g. 30 kHz at 96 kHz would otherwise fold to 44100 - 30000 =
// 14100 Hz. 15 kHz passes at both rates.
INSTANTIATE_TEST_SUITE_P(RatesAndTones, StreamAlias,
                         ::testing::Values(AliasCase{96000, 30000, false}, AliasCase{96000, 40000, false},
                                           AliasCase{88200, 25000, false}, AliasCase{48000, 23500, false},
                                           AliasCase{96000, 15000, true}, AliasCase{48000, 15000, true}),
                         [](const ::testing::TestParamInfo<AliasCase>& info) {
                             // Gives names such as 30000HzAt96000.
                             return std::to_string(int(info.param.hz)) + "HzAt" + std::to_string(info.param.rate);
                         });

TEST_F(ManualSound, StreamPlaysAgainAfterItEnded)
{
    const auto wave = sound_fixtures::MakeWave(1000);
    FSOUND_STREAM* s = Open(wave);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    // 3000 frames outlast the 1000-frame wave, so it has ended once.
    RenderFrames(3000);
    ASSERT_EQ(end.calls, 1);
    // Playing again after the end starts from the beginning, as out[2] matching frame 1 shows.
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), 0);
    const std::vector<float> out = fmod3_testing::Render(10);
    EXPECT_NEAR(out[2], sound_fixtures::WaveValue(1, 0), 1e-3);
    RenderFrames(3000);
    EXPECT_EQ(end.calls, 2);
    FSOUND_Stream_Close(s);
}

TEST_F(ManualSound, ChannelsRunOut)
{
    // 32 channels from SetUp; each stream takes one.
    const auto wave = sound_fixtures::MakeWave(100);
    std::vector<FSOUND_STREAM*> streams;
    for (int i = 0; i < 33; ++i) streams.push_back(Open(wave));
    // Free channels are handed out from 0 upward, all paused, so the 33rd stream finds none.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, streams[std::size_t(i)], nullptr, 1), i);
    EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, streams[32], nullptr, 1), -1);
    for (FSOUND_STREAM* s : streams) FSOUND_Stream_Close(s);
}

// SetTime on each kind: the stream plays exactly what is left behind the
// seek point, the tone going on from there, then ends; a point past the end
// ends it at once.
struct SeekCase {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
    int ms;
    int framesLeft;  // at the mixer's 44.1 kHz
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class StreamSeek : public ManualSound, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(StreamSeek, PlaysExactlyWhatIsLeftBehindTheSeekPoint)
{
    const auto bytes = GetParam().bytes();
    FSOUND_STREAM* s = Open(bytes);
    ASSERT_NE(s, nullptr);
    EndRecord end;
    FSOUND_Stream_SetEndCallback(s, &RecordEnd, &end);
    // Seeks before playing; SetTime also accepts a point past the end.
    ASSERT_EQ(FSOUND_Stream_SetTime(s, GetParam().ms), 1);
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), 0);
    const int left = GetParam().framesLeft;
    // Renders in blocks of 256; after a seek past the end no frames are rendered, and the single
    // next frame must end it.
    const std::vector<float> out = RenderFrames(left, 256);
    EXPECT_EQ(end.calls, 0) << "ended before its last frame (at " << end.frame << ")";
    fmod3_testing::Render(1);
    EXPECT_EQ(end.calls, 1) << "still playing after its last frame";
    // Projects frames 1000 to 3048 onto the tone's sine and cosine at the seek point's time plus
    // the output time, e.g. frame 1000 after a 300 ms seek falls at 0.3227 s. If the tone goes on
    // in phase, the sine part gives the amplitude and the cosine part vanishes.
    if (left > 0) {
        // From the seek point on, in phase with the tone as it was written.
        const int first = 1000, window = 2048;
        const double start = GetParam().ms / 1000.0;
        double re = 0, im = 0;
        for (int i = first; i < first + window; ++i) {
            const double phase = 2 * M_PI * sound_fixtures::kToneHz * (start + i / 44100.0);
            re += out[std::size_t(i) * 2] * std::sin(phase);
            im += out[std::size_t(i) * 2] * std::cos(phase);
        }
        EXPECT_NEAR(2 * re / window, sound_fixtures::kToneAmplitude, 0.1 * sound_fixtures::kToneAmplitude);
        EXPECT_NEAR(2 * im / window, 0.0, 0.05 * sound_fixtures::kToneAmplitude) << "out of phase";
    }
    FSOUND_Stream_Close(s);
}

std::vector<SeekCase> SeekCases()
{
    using namespace sound_fixtures;
    // Half a second; 300 ms in leaves 8820 frames at 44.1 kHz.
    return {
        {"Wave", [] { return MakeToneWave(22050); }, 300, 8820},
        {"Wave22050", [] { return MakeToneWave(11025, 2, 22050); }, 300, 8820},
        {"Wave48000", [] { return MakeToneWave(24000, 1, 48000); }, 300, 8820},
        {"Vorbis", [] { return MakeVorbis(0.5); }, 300, 8820},
        {"Vorbis48000", [] { return MakeVorbis(0.5, 2, 48000); }, 300, 8820},
        {"Mp3", [] { return MakeMp3(0.5); }, 300, 8820},
        {"Mp3At22050", [] { return MakeMp3(0.5, 1, 22050); }, 300, 8820},
        {"WavePastTheEnd", [] { return MakeToneWave(22050); }, 5000, 0},
        {"VorbisPastTheEnd", [] { return MakeVorbis(0.5); }, 5000, 0},
        {"Mp3PastTheEnd", [] { return MakeMp3(0.5); }, 5000, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamSeek, ::testing::ValuesIn(SeekCases()),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

}  // namespace
