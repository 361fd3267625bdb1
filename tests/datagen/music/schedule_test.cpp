// The built music, "marble_orchestra.oxm" in Data.bin, played through the
// music player and the sound layer exactly as the show plays it: the times of
// its sync events against what the intro, greetings and tunnel scenes need,
// its ending, and its master (DC, peak, loudness per scene, band balance,
// stereo width). The whole render is also written as a WAV file for listening
// and for its spectrogram (build/tools/datagen/music/mo_listen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fmod.h"
#include "fmod3/testing.h"
#include "music/mix_figures.h"
#include "zel_archive.h"
#include "zel_music.h"

namespace {

constexpr int kRate = 44100;
constexpr double kRenderSeconds = 245.0;
constexpr double kHold = 1500.0;   // least time a caption or camera is on screen (ms)
constexpr double kMargin = 500.0;  // margin at a scene edge (ms)
constexpr double kQuit = 227.0;    // the show quits (s)
constexpr double kSilentFrom = 226.5;  // silent from here on, so that a late quit falls in silence too (s)

// Scene windows of the show's script (ms).
constexpr double kIntroEnd = 13007, kGreetStart = 66009, kGreetEnd = 95006, kTunnelStart = 115005, kTunnelEnd = 132000;

struct Event {
    double ms;
    unsigned parameter;
};

// Everything measured in one render of the whole song.
struct Render {
    bool loaded = false;
    bool streamOpened = true;
    bool module = false;
    std::size_t bytes = 0;
    std::vector<Event> events;
    music::MixFigures mix;
    bool wavWritten = false;
};

std::vector<Event>* g_events = nullptr;

void OnSync(FMUSIC_MODULE*, unsigned char parameter)
{
    g_events->push_back(Event{fmod3_testing::FramePosition() * 1000.0 / kRate, parameter});
}

// Written under a name of its own, then renamed into place, so that test
// processes running side by side never leave a mixed file.
class WavFile {
public:
    explicit WavFile(const std::string& path)
        : path_(path), temporary_(path + "." + std::to_string(getpid()) + ".part"), f_(std::fopen(temporary_.c_str(), "wb"))
    {
        if (f_ != nullptr) std::fwrite(header_, 1, sizeof header_, f_);
    }
    ~WavFile() { Close(); }
    void Write(const std::vector<float>& frames)
    {
        if (f_ == nullptr) return;
        std::vector<int16_t> pcm(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(frames[i], -1.0f, 1.0f) * 32767.0f));
        std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), f_);
        samples_ += pcm.size();
    }
    bool Close()
    {
        if (f_ == nullptr) return false;
        const uint32_t data = uint32_t(samples_ * 2);
        auto put32 = [this](long at, uint32_t v) {
            std::fseek(f_, at, SEEK_SET);
            const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            std::fwrite(b, 1, 4, f_);
        };
        put32(4, 36 + data);
        put32(40, data);
        const bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok && std::rename(temporary_.c_str(), path_.c_str()) == 0;
    }

private:
    // 16-bit PCM, stereo, 44,100 Hz; the two lengths are filled in at the end.
    unsigned char header_[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16,  0,   0,   0,   1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,
                                 4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    std::string path_, temporary_;
    FILE* f_;
    std::size_t samples_ = 0;
};

Render RenderSong()
{
    Render r;

    zel_cArchive archive;
    if (!archive.Open(MO_DATA_BIN)) return r;
    const zel_sArchiveEntry* entry = archive.GetEntry("marble_orchestra.oxm");
    unsigned char* bytes = archive.GetMemberData("marble_orchestra.oxm");
    if (entry == nullptr || bytes == nullptr) return r;
    r.bytes = entry->Size;

    fmod3_testing::SetManualOutput(true);
    // What the player tries first: the bytes must not open as a stream.
    if (FSOUND_Init(44100, 32, 0)) {
        FSOUND_STREAM* stream = FSOUND_Stream_Open(reinterpret_cast<const char*>(bytes),
                                                   FSOUND_NORMAL | FSOUND_MPEGACCURATE | FSOUND_LOADMEMORY, 0, int(r.bytes));
        r.streamOpened = stream != nullptr;
        if (stream != nullptr) FSOUND_Stream_Close(stream);
        FSOUND_Close();
    }

    // Then as the show plays it: the player loads the member, the sync callback
    // is hooked, the song starts.
    zel_cMusic player;
    r.loaded = player.Load("marble_orchestra.oxm", &archive);
    r.module = player.Song != nullptr && player.Stream == nullptr;
    if (!r.module) return r;
    std::vector<Event> events;
    g_events = &events;
    FMUSIC_SetZxxCallback(player.Song, &OnSync);
    player.Play();

    // Well past the end of the song, so that a loop back would be heard.
    WavFile wav(MO_MUSIC_WAV);
    const int block = 1024;
    std::vector<float> stereo;
    stereo.reserve(std::size_t(kRenderSeconds * kRate) * 2 + 2 * block);
    while (stereo.size() < std::size_t(kRenderSeconds * kRate) * 2) {
        const std::vector<float> out = fmod3_testing::Render(block);
        if (out.empty()) break;
        stereo.insert(stereo.end(), out.begin(), out.end());
        wav.Write(out);
    }
    r.wavWritten = wav.Close();
    r.mix = music::MeasureMix(stereo, kRate, music::ShowSections(), kSilentFrom);
    player.Close();
    g_events = nullptr;
    fmod3_testing::SetManualOutput(false);
    r.events = std::move(events);
    return r;
}

class BuiltMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        render_ = new Render(RenderSong());
        const Render& r = *render_;
        std::printf("marble_orchestra.oxm: %zu bytes\n", r.bytes);
        std::printf("%-6s %10s  %s\n", "event", "ms", "Zxx");
        for (std::size_t i = 0; i < r.events.size(); ++i)
            std::printf("%-6zu %10.1f  Z%02X\n", i + 1, r.events[i].ms, r.events[i].parameter);
        std::fputs(music::FormatMix(r.mix).c_str(), stdout);
        std::printf("WAV: %s\n", MO_MUSIC_WAV);
    }
    static void TearDownTestSuite()
    {
        delete render_;
        render_ = nullptr;
    }
    // t_k in ms (k from 1); a time far beyond the song when there is no k-th event.
    static double T(int k)
    {
        return k >= 1 && std::size_t(k) <= render_->events.size() ? render_->events[std::size_t(k - 1)].ms : 1e12;
    }
    static const Render* render_;
};

const Render* BuiltMusic::render_ = nullptr;

TEST_F(BuiltMusic, OpensAsAModuleAndNotAsAStream)
{
    EXPECT_GT(render_->bytes, 0u) << "no marble_orchestra.oxm in " << MO_DATA_BIN;
    EXPECT_FALSE(render_->streamOpened);
    EXPECT_TRUE(render_->loaded);
    EXPECT_TRUE(render_->module);
    EXPECT_TRUE(render_->wavWritten) << MO_MUSIC_WAV;
    // A few megabytes at most.
    EXPECT_LT(render_->bytes, 5u * 1024 * 1024);
}

// A counter value (or a run of values that look the same) on screen inside a
// scene window: from max(t_first, lo) to min(t_{last+1}, hi).
struct Hold {
    std::string what;
    int first, last;
    double lo, hi;
};

std::vector<Hold> Holds()
{
    std::vector<Hold> holds;
    // Intro captions 2..6 ("called" until the cut to the neurons).
    for (int k = 2; k <= 6; ++k) holds.push_back({"intro caption " + std::to_string(k), k, k, 0, kIntroEnd});
    // Greetings: the six cameras, then the names 21..35.
    static const int kCameras[6][2] = {{19, 22}, {23, 25}, {26, 28}, {29, 31}, {32, 34}, {35, 37}};
    for (const auto& c : kCameras)
        holds.push_back({"camera " + std::to_string(c[0]) + "-" + std::to_string(c[1]), c[0], c[1], kGreetStart, kGreetEnd});
    for (int k = 21; k <= 35; ++k) holds.push_back({"group name " + std::to_string(k), k, k, kGreetStart, kGreetEnd});
    // Tunnel credits: 44; 45 and 46 (they look the same); 47; 48.
    holds.push_back({"credits 44", 44, 44, kTunnelStart, kTunnelEnd});
    holds.push_back({"credits 45-46", 45, 46, kTunnelStart, kTunnelEnd});
    holds.push_back({"credits 47", 47, 47, kTunnelStart, kTunnelEnd});
    holds.push_back({"credits 48", 48, 48, kTunnelStart, kTunnelEnd});
    return holds;
}

// Single events against scene edges: t_k <= bound (atMost) or t_k >= bound.
struct Edge {
    const char* what;
    int k;
    double bound;
    bool atMost;
};

const Edge kEdges[] = {
    {"intro captions end in time to be read", 6, kIntroEnd - kHold, true},
    {"\"called\" stays until the neurons", 7, kIntroEnd, false},
    {"greetings camera set before the scene", 19, kGreetStart - kMargin, true},
    {"every greetings value is seen", 20, kGreetStart, false},
    {"greetings camera kept to the last frame", 38, kGreetEnd + kMargin, false},
    {"all between-scene events before the tunnel", 43, kTunnelStart - kMargin, true},
    {"the tunnel opens without credits", 44, kTunnelStart, false},
};

TEST_F(BuiltMusic, SyncEventsFollowTheSchedule)
{
    const std::vector<Event>& events = render_->events;
    ASSERT_FALSE(events.empty());
    // Each Zxx carries its own number: a missing, repeated or stray effect
    // (on another channel, or replayed by a loop) breaks the sequence.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].parameter, i + 1) << "event " << i + 1;
        if (i > 0) {
            EXPECT_GT(events[i].ms, events[i - 1].ms) << "event " << i + 1;
        }
    }
    const auto before = std::count_if(events.begin(), events.end(), [](const Event& e) { return e.ms < kTunnelEnd; });
    EXPECT_EQ(before, 48);
    // Nothing blanks the last credits around the cut to the end scene.
    for (const Event& e : events) EXPECT_FALSE(e.ms > T(48) && e.ms < kTunnelEnd + kMargin) << "event at " << e.ms << " ms";

    for (const Hold& h : Holds()) {
        const double from = std::max(T(h.first), h.lo);
        const double to = std::min(T(h.last + 1), h.hi);
        EXPECT_GE(to - from, kHold) << h.what << ": on screen from " << from << " to " << to << " ms";
    }
    for (const Edge& e : kEdges) {
        if (e.atMost)
            EXPECT_LE(T(e.k), e.bound) << e.what << " (event " << e.k << ")";
        else
            EXPECT_GE(T(e.k), e.bound) << e.what << " (event " << e.k << ")";
    }
}

const music::SpanFigures& Scene(const music::MixFigures& mix, const std::string& name)
{
    static const music::SpanFigures none;
    for (const music::SpanFigures& f : mix.spans)
        if (f.span.name == name) return f;
    ADD_FAILURE() << "no scene " << name;
    return none;
}

TEST_F(BuiltMusic, ReachesItsLastChordAndFallsSilentBeforeTheShowQuits)
{
    const music::MixFigures& mix = render_->mix;
    // Below -60 dBFS from 226.5 s to the end of the render, 18 s after the
    // song's last row: it neither rings into the quit nor starts over.
    EXPECT_LT(mix.lastAudibleSeconds, kSilentFrom) << "still sounding at " << mix.lastAudibleSeconds << " s";
    EXPECT_LT(mix.peakAfterDb, -60.0);
    // ... and no sync event after the credits' last one (a loop back would
    // count from Z01 again).
    EXPECT_EQ(render_->events.size(), 48u);
    // The end is music up to its last chord, not an early stop: it sounds
    // until less than ten seconds before the quit.
    EXPECT_GT(mix.lastAudibleSeconds, kQuit - 10.0);
    EXPECT_GT(Scene(mix, "end").rmsDb, -30.0) << "the end scene is as good as silent";
}

TEST_F(BuiltMusic, CarriesNoDc)
{
    const music::MixFigures& mix = render_->mix;
    ASSERT_GE(mix.dc.size(), std::size_t(kQuit / mix.windowSeconds));
    for (std::size_t w = 0; w < mix.dc.size(); ++w)
        EXPECT_LE(mix.dc[w], 0.001) << "the " << w * 10 << "-" << (w + 1) * 10 << " s window";
}

TEST_F(BuiltMusic, PeaksBelowMinusOneDbfsWithoutClipping)
{
    const music::MixFigures& mix = render_->mix;
    EXPECT_EQ(mix.clipped, 0);
    EXPECT_LT(mix.peak, std::pow(10.0, -1.0 / 20.0)) << 20.0 * std::log10(mix.peak) << " dBFS";
    EXPECT_GT(mix.peak, 0.25) << "suspiciously quiet";
}

TEST_F(BuiltMusic, LoudnessFollowsTheShow)
{
    const music::MixFigures& mix = render_->mix;
    for (const music::SpanFigures& f : mix.spans) EXPECT_GT(f.rmsDb, -30.0) << f.span.name << " is as good as silent";
    const double tunnel = Scene(mix, "tunnel").rmsDb;
    // The tunnel is the climax, clearly above the greetings' main theme.
    EXPECT_GE(tunnel, Scene(mix, "greetings").rmsDb + 2.0);
    // The intro and the end are the quietest scenes.
    for (const music::SpanFigures& f : mix.spans) {
        if (f.span.name == "intro" || f.span.name == "end") continue;
        if (f.span.name != "tunnel") {
            EXPECT_LT(f.rmsDb, tunnel) << f.span.name;
        }
        EXPECT_GT(f.rmsDb, Scene(mix, "intro").rmsDb + 0.5) << f.span.name;
        EXPECT_GT(f.rmsDb, Scene(mix, "end").rmsDb + 0.5) << f.span.name;
    }
}

// The band balance decided per scene, for small speakers and a PA alike:
// the lows (20-60 Hz: kick and sub) present but never the bulk of the energy,
// the presence band (2-6 kHz: attacks, hats, the lead's edge) neither dull
// nor harsh, and the chords, pads and echoes spread in stereo.
TEST_F(BuiltMusic, BalancesItsBandsAndItsWidth)
{
    for (const music::SpanFigures& f : render_->mix.spans) {
        SCOPED_TRACE(f.span.name);
        EXPECT_LE(f.lowDb, -9.0);
        EXPECT_GE(f.lowDb, -18.0);
        EXPECT_LE(f.presenceDb, -7.0);
        EXPECT_GE(f.presenceDb, -15.0);
        EXPECT_GE(f.sideDb, -12.0);
        EXPECT_LE(f.sideDb, -5.0);
    }
}

}  // namespace
