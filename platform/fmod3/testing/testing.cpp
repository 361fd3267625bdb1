// Test controls of the sound layer (fmod3/testing.h): linked by tests, never
// by the program.
#include "fmod3/testing.h"

#include "internal.h"

using fmod3::Mixer;

namespace fmod3_testing {

void SetManualOutput(bool manual) { Mixer::Get().manual = manual; }

void SetDeviceFailure(bool fail) { Mixer::Get().failDevice = fail; }

Output CurrentOutput() { return Mixer::Get().output; }

std::vector<float> Render(int frames)
{
    Mixer& m = Mixer::Get();
    // Only a running manual output renders; the buffer starts zeroed and is filled on this thread.
    if (frames <= 0 || m.output != Output::Manual) return {};
    std::vector<float> out(std::size_t(frames) * 2);
    m.Render(out.data(), frames);
    return out;
}

int64_t FramePosition()
{
    // A negative tCallbackFrame means no callback is running, so the mixer's running total is
    // returned instead.
    if (fmod3::tCallbackFrame >= 0) return fmod3::tCallbackFrame;
    return Mixer::Get().frames;
}

int OpenStreams()
{
    Mixer& m = Mixer::Get();
    // Counts while holding the mixer's lock.
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    return int(m.streams.size());
}

int OpenModules()
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    return int(m.songs.size());
}

}  // namespace fmod3_testing
