// The layer's outputs: the SDL device (SDL's dummy driver under the tests),
// the silent real-time fallback, and start-up and shut-down rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "sound_fixtures.h"
#include "sound_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using sound_fixtures::MakeModule;
using sound_fixtures::SetEffect;
using sound_test::ZxxRecorder;

// Speed 1 at 125 BPM: a row every 20 ms, Z on each of 64 rows.
std::vector<uint8_t> SyncEveryRow()
{
    // The Z on channel 1 of each row takes the row number as its parameter, so the n-th event's
    // parameter should be n.
    auto m = MakeModule({64});
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    for (int r = 0; r < 64; ++r) SetEffect(m, 0, r, 1, xm::kSync, uint8_t(r));
    return xm::Write(m);
}

FMUSIC_MODULE* LoadSong(const std::vector<uint8_t>& b)
{
    return FMUSIC_LoadSongEx(reinterpret_cast<const char*>(b.data()), 0, int(b.size()), FSOUND_LOADMEMORY, nullptr, 0);
}

// Polls in short sleeps until `count` events came or `limit` passed.
bool WaitForEvents(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    // Returns false once the deadline passes; with 5 ms sleeps the wait may end up to one sleep
    // late.
    const auto end = Clock::now() + limit;
    while (ZxxRecorder::Get().Count() < count) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class RealTimeOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is shared across tests, so earlier events are cleared. With manual output
        // off, FSOUND_Init picks the device or the silent fallback.
        ZxxRecorder::Get().Clear();
        fmod3_testing::SetManualOutput(false);
    }
    void TearDown() override
    {
        // Runs even after a failed assertion: it closes, clears the forced device failure for
        // later tests, and checks that Close leaves no output.
        FSOUND_Close();
        fmod3_testing::SetDeviceFailure(false);
        EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
    }

    void PlaysAndFiresOffTheCallersThread()
    {
        const auto bytes = SyncEveryRow();
        FMUSIC_MODULE* song = LoadSong(bytes);
        ASSERT_NE(song, nullptr);
        FMUSIC_SetZxxCallback(song, &ZxxRecorder::Callback);
        const auto start = Clock::now();
        ASSERT_EQ(FMUSIC_PlaySong(song), 1);
        ASSERT_TRUE(WaitForEvents(10));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Row 9 starts 180 ms in: the output keeps real time, never faster.
        EXPECT_GT(elapsed, 0.12);
        const auto events = ZxxRecorder::Get().Events();
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(events[i].parameter, i);
            // Each event must come from the output's thread, never from the one that called
            // PlaySong.
            EXPECT_NE(events[i].thread, std::this_thread::get_id());
        }
        EXPECT_EQ(FMUSIC_FreeSong(song), 1);
    }
};

// A stream and a module, each played to its end by the output's thread while
// this thread waits: the stream's end callback comes once, off this thread;
// the module's last Zxx fires and nothing after; both are freed after.
struct EndRecord {
    // mu guards ends and thread; RecordEnd writes them on the output's thread while the waiting
    // test thread reads them.
    std::mutex mu;
    int ends = 0;
    std::thread::id thread;
};

signed char RecordEnd(FSOUND_STREAM*, void* data, int, void* user)
{
    // Only a call with null data counts as the end; any other call returns 1 without touching the
    // record.
    if (data != nullptr) return 1;
    auto* r = static_cast<EndRecord*>(user);
    std::lock_guard<std::mutex> lock(r->mu);
    ++r->ends;
    r->thread = std::this_thread::get_id();
    return 1;
}

void PlaysToTheEndOffTheCallersThread()
{
    EndRecord record;
    const auto wave = sound_fixtures::MakeWave(4410, 2);  // 100 ms
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(reinterpret_cast<const char*>(wave.data()), FSOUND_LOADMEMORY, 0, int(wave.size()));
    ASSERT_NE(stream, nullptr);
    FSOUND_Stream_SetEndCallback(stream, &RecordEnd, &record);
    // FSOUND_FREE lets the layer pick a channel; a negative result means the stream did not start.
    ASSERT_GE(FSOUND_Stream_PlayEx(FSOUND_FREE, stream, nullptr, 0), 0);

    // Eight rows of 20 ms, Z on the last.
    auto m = MakeModule({8});
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    SetEffect(m, 0, 7, 1, xm::kSync, 7);
    const auto bytes = xm::Write(m);
    FMUSIC_MODULE* song = LoadSong(bytes);
    ASSERT_NE(song, nullptr);
    FMUSIC_SetZxxCallback(song, &ZxxRecorder::Callback);
    ASSERT_EQ(FMUSIC_PlaySong(song), 1);

    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(record.mu);
            // Both ends must arrive before the deadline. The lock is released before each sleep,
            // so RecordEnd is never held up for 5 ms.
            if (record.ends > 0 && ZxxRecorder::Get().Count() > 0) break;
        }
        ASSERT_LT(Clock::now(), end) << "the stream or the module did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One pass of the module lasts 8 × 20 = 160 ms, so another 200 ms would show a second end
    // callback or a repeated Z7 if either replayed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past both ends
    {
        std::lock_guard<std::mutex> lock(record.mu);
        EXPECT_EQ(record.ends, 1);
        EXPECT_NE(record.thread, std::this_thread::get_id());
    }
    const auto events = ZxxRecorder::Get().Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameter, 7);
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(FSOUND_Stream_Close(stream), 1);
    EXPECT_EQ(FMUSIC_FreeSong(song), 1);
}

TEST_F(RealTimeOutput, DevicePlaysAStreamAndAModuleToTheirEnds)
{
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    ASSERT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Device);
    PlaysToTheEndOffTheCallersThread();
}

TEST_F(RealTimeOutput, SilentOutputPlaysAStreamAndAModuleToTheirEnds)
{
    // With the device forced to fail, FSOUND_Init still returns 1 and runs the silent output
    // instead.
    fmod3_testing::SetDeviceFailure(true);
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    ASSERT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Silent);
    PlaysToTheEndOffTheCallersThread();
}

TEST_F(RealTimeOutput, DevicePlaysTheModuleAndFiresOnTheAudioThread)
{
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Device);
    PlaysAndFiresOffTheCallersThread();
}

TEST_F(RealTimeOutput, WithoutADeviceTheSilentOutputKeepsTime)
{
    fmod3_testing::SetDeviceFailure(true);
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Silent);
    PlaysAndFiresOffTheCallersThread();
}

std::atomic<int> g_inside{0};
std::atomic<int> g_calls{0};
// g_inside is 1 for the 3 ms a call lasts, and g_calls counts calls. Both are atomic because the
// output thread writes them while the test thread reads them.
void SlowCallback(FMUSIC_MODULE*, unsigned char)
{
    g_inside = 1;
    g_calls++;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    g_inside = 0;
}

TEST_F(RealTimeOutput, FreeSongAndCloseWaitForARunningCallback)
{
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    const auto bytes = SyncEveryRow();
    // Round 0 stops with FMUSIC_FreeSong, and round 1 with FSOUND_Close on the output still
    // running from round 0.
    for (int round = 0; round < 2; ++round) {
        g_calls = 0;
        FMUSIC_MODULE* song = LoadSong(bytes);
        FMUSIC_SetZxxCallback(song, &SlowCallback);
        FMUSIC_PlaySong(song);
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (g_calls < 3 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(g_calls, 3);
        if (round == 0)
            FMUSIC_FreeSong(song);
        else
            FSOUND_Close();
        // g_inside reads 0 only if the stop waited for any call in progress. The 80 ms spans four
        // more rows, so an unchanged count shows that no call came after the stop.
        EXPECT_EQ(g_inside, 0);
        const int calls = g_calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        EXPECT_EQ(g_calls, calls);
    }
}

TEST(SoundStartAndStop, CloseIsHarmlessWithoutInitAndTwice)
{
    FSOUND_Close();
    FSOUND_Close();
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
    fmod3_testing::SetManualOutput(true);
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    EXPECT_EQ(FSOUND_Init(44100, 32, 0), 1) << "a running output stays";
    FSOUND_Close();
    FSOUND_Close();
    // Once closed, the manual output renders nothing; after a new Init, 100 frames give 200
    // values, two per frame.
    EXPECT_TRUE(fmod3_testing::Render(100).empty());
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1) << "starts again after Close";
    EXPECT_EQ(fmod3_testing::Render(100).size(), 200u);
    FSOUND_Close();
    fmod3_testing::SetManualOutput(false);
}

TEST(SoundStartAndStop, InitRefusesUnusableArguments)
{
    fmod3_testing::SetManualOutput(true);
    // Zero rate, zero channels and a rate of one million are each refused, and no output is left
    // started.
    EXPECT_EQ(FSOUND_Init(0, 32, 0), 0);
    EXPECT_EQ(FSOUND_Init(44100, 0, 0), 0);
    EXPECT_EQ(FSOUND_Init(1000000, 32, 0), 0);
    EXPECT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::None);
    fmod3_testing::SetManualOutput(false);
}

TEST(SoundStartAndStop, NothingPlaysWithoutInit)
{
    const auto bytes = SyncEveryRow();
    FMUSIC_MODULE* song = LoadSong(bytes);
    ASSERT_NE(song, nullptr) << "loading needs no output";
    // Without FSOUND_Init, PlaySong returns 0 and Stream_PlayEx returns -1, yet both objects still
    // load and free, leaving no open module.
    EXPECT_EQ(FMUSIC_PlaySong(song), 0);
    const auto wave = sound_fixtures::MakeWave(100);
    FSOUND_STREAM* s = FSOUND_Stream_Open(reinterpret_cast<const char*>(wave.data()), FSOUND_LOADMEMORY, 0, int(wave.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0), -1);
    FMUSIC_FreeSong(song);
    FSOUND_Stream_Close(s);
    EXPECT_EQ(fmod3_testing::OpenModules(), 0);
}

// The program's player is a global object whose destructor closes the sound
// output after main has returned, while the module still plays.
struct ClosesAtExit {
    // Runs during static destruction and closes twice, as the player may.
    ~ClosesAtExit()
    {
        FSOUND_Close();
        FSOUND_Close();
    }
};

void PlayThenExit()
{
    // Function-local statics are destroyed in reverse order of construction, so closer, built
    // first, runs its Close after bytes is gone.
    static ClosesAtExit closer;
    static std::vector<uint8_t> bytes = SyncEveryRow();
    // Exit codes 2 and 3 tell which step failed; std::_Exit skips static destructors, so the
    // closer does not run on these paths.
    if (FSOUND_Init(44100, 32, 0) == 0) std::_Exit(2);
    FMUSIC_MODULE* song = LoadSong(bytes);
    FMUSIC_SetZxxCallback(song, &ZxxRecorder::Callback);
    if (FMUSIC_PlaySong(song) == 0) std::_Exit(3);
    // Two events show the output's thread is playing before std::exit starts static destruction.
    // Exit code 0 needs the destructor's Close calls to return while the song still plays.
    WaitForEvents(2);
    std::exit(0);
}

TEST(SoundStartAndStop, CloseDuringStaticDestruction)
{
    // The threadsafe style re-runs the test binary for the child instead of forking a process
    // whose threads would not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
