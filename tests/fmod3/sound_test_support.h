/*
 * Test scaffolding around the sound layer. ManualSound switches output to manual mode before
 * FSOUND_Init, so each test drives mixing itself through fmod3_testing::Render, and on teardown it
 * checks that no module or stream was left open. ZxxRecorder collects Zxx callbacks in one
 * process-wide list that a mutex guards and that each SetUp clears.
 */
#pragma once
// Shared pieces of the sound tests: the manual output fixture and a recorder
// of Zxx events.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fmod.h"
#include "fmod3/testing.h"

namespace sound_test {

struct ZxxEvent {
    FMUSIC_MODULE* module;
    unsigned char parameter;
    int64_t frame;
    std::thread::id thread;
};

class ZxxRecorder {
public:
    static ZxxRecorder& Get()
    {
        static ZxxRecorder recorder;
        return recorder;
    }
    // Static so it can be handed over as a plain function pointer. It takes the lock because it
    // may run on another thread than the test, and it stamps each event with the mixer's frame
    // position and the calling thread.
    static void Callback(FMUSIC_MODULE* module, unsigned char parameter)
    {
        ZxxRecorder& r = Get();
        std::lock_guard<std::mutex> lock(r.mu_);
        r.events_.push_back({module, parameter, fmod3_testing::FramePosition(), std::this_thread::get_id()});
    }
    // Returns a copy, so the caller can inspect it while callbacks keep arriving.
    std::vector<ZxxEvent> Events()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return events_;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return events_.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mu_);
        events_.clear();
    }

private:
    std::mutex mu_;
    std::vector<ZxxEvent> events_;
};

// The sound output in manual mode for the length of a test.
class ManualSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZxxRecorder::Get().Clear();
        // Must come before FSOUND_Init, which the next assertion shows then picks manual output.
        fmod3_testing::SetManualOutput(true);
        ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
        ASSERT_EQ(fmod3_testing::CurrentOutput(), fmod3_testing::Output::Manual);
    }
    void TearDown() override
    {
        FSOUND_Close();
        fmod3_testing::SetManualOutput(false);
        EXPECT_EQ(fmod3_testing::OpenModules(), 0);
        EXPECT_EQ(fmod3_testing::OpenStreams(), 0);
    }
    // Renders `frames` frames in blocks of `block`.
    static std::vector<float> RenderFrames(int frames, int block = 1000)
    {
        std::vector<float> all;
        while (frames > 0) {
            const int n = std::min(frames, block);
            std::vector<float> part = fmod3_testing::Render(n);
            all.insert(all.end(), part.begin(), part.end());
            frames -= n;
        }
        return all;
    }
};

}  // namespace sound_test
