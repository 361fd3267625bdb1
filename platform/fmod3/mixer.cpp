// The mixer and its three outputs: the SDL audio device, a silent thread that
// keeps real time where no device opens, and the tests' manual output.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "internal.h"

#include "headless/run.h"

namespace fmod3 {

thread_local int64_t tCallbackFrame = -1;

Mixer& Mixer::Get()
{
    // Never destroyed: the layer is called from static destructors, and its
    // state must still be there then.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

bool Mixer::Init(int mixRate, int maxChannels)
{
    std::lock_guard<std::mutex> controlLock(control);
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (running) return true;
        if (mixRate < 8000 || mixRate > 192000 || maxChannels < 1 || maxChannels > 1024) return false;
    }
    // An output left running by a Close from inside a callback.
    if (output != Output::None) StopOutput();
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        rate = mixRate;
        channels.assign(std::size_t(maxChannels), nullptr);
        frames = 0;
        running = true;
        if (manual) {
            output = Output::Manual;
            return true;
        }
        if (headless::Enabled()) {
            // The deterministic run: mixed on the main thread, in step with
            // the frame clock, from the clock's value now.
            output = Output::Manual;
            clockAtInit_ = headless::Clock();
            headless::SetAudioPump(&Mixer::PumpToClock);
            return true;
        }
        output = Output::Device;
    }

    // The device's callback takes `mu`, so it is opened without holding it.
    if (!failDevice && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        sdlAudio_ = true;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = mixRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &Mixer::DeviceCallback;
        want.userdata = this;
        SDL_AudioSpec have;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 0);
            return true;
        }
        // No device: SDL's audio stays initialised until the output stops.
        // Quitting it now would wait (about 100 ms) for the device watcher
        // that some of its drivers start, on the way to the first frame.
    }

    output = Output::Silent;
    silentStop_ = false;
    silent_ = std::thread(&Mixer::SilentLoop, this);
    return true;
}

void Mixer::Close()
{
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        // Everything still open goes; no callback runs after this block.
        for (Song* s : std::set<Song*>(songs)) FreeSong(s);
        for (Stream* s : std::set<Stream*>(streams)) FreeStream(s);
        running = false;
        // Called from a callback: the output cannot be stopped from its own
        // thread; it mixes nothing from now on and the next Init or Close
        // outside a callback stops it.
        if (rendering) return;
    }
    std::lock_guard<std::mutex> controlLock(control);
    StopOutput();
}

void Mixer::StopOutput()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
    }
    if (sdlAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
    }
    if (silent_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(silentMu_);
            silentStop_ = true;
        }
        silentWake_.notify_all();
        silent_.join();
    }
    output = Output::None;
}

void Mixer::PumpToClock(uint32_t clockMs)
{
    Mixer& m = Get();
    int64_t due = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m.mu);
        if (!m.running || m.output != Output::Manual) return;
        due = int64_t(clockMs - m.clockAtInit_) * m.rate / 1000;
    }
    while (m.frames < due) {
        const int n = int(std::min<int64_t>(due - m.frames, 1024));
        m.pumpBuffer_.resize(std::size_t(n) * 2);
        m.Render(m.pumpBuffer_.data(), n);
        headless::AudioMixed(m.pumpBuffer_.data(), n, m.rate);
        if (!m.running) break;
    }
}

void Mixer::DeviceCallback(void* user, Uint8* stream, int len)
{
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void Mixer::SilentLoop()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int64_t done = 0;
    std::unique_lock<std::mutex> lock(silentMu_);
    while (!silentStop_) {
        silentWake_.wait_for(lock, std::chrono::milliseconds(5));
        if (silentStop_) break;
        lock.unlock();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int64_t due = int64_t(seconds * rate);
        while (done < due) {
            const int n = int(std::min<int64_t>(due - done, 1024));
            silentBuffer_.resize(std::size_t(n) * 2);
            Render(silentBuffer_.data(), n);
            done += n;
        }
        lock.lock();
    }
}

void Mixer::Render(float* out, int count)
{
    std::memset(out, 0, std::size_t(count) * 2 * sizeof(float));
    std::lock_guard<std::recursive_mutex> lock(mu);
    if (!running || rendering || count <= 0) return;
    rendering = true;
    const int64_t first = frames;

    for (std::size_t c = 0; c < channels.size(); ++c) {
        Stream* s = channels[c];
        if (s == nullptr || s->paused || s->dead) continue;
        if (!s->Mix(out, count, rate)) {
            channels[c] = nullptr;
            s->channel = -1;
            if (s->endCallback != nullptr) {
                tCallbackFrame = first + count;
                s->endCallback(reinterpret_cast<FSOUND_STREAM*>(s), nullptr, 0, s->endUser);
                tCallbackFrame = -1;
            }
        }
        if (!running) break;
    }

    for (Song* s : std::vector<Song*>(songs.begin(), songs.end())) {
        if (!running) break;
        if (s->dead || !s->playing) continue;
        s->Mix(out, count, rate, first);
    }

    frames = first + count;
    rendering = false;
    for (Song* s : deadSongs) delete s;
    deadSongs.clear();
    for (Stream* s : deadStreams) delete s;
    deadStreams.clear();
}

void Mixer::FreeSong(Song* song)
{
    std::lock_guard<std::recursive_mutex> lock(mu);
    if (songs.erase(song) == 0) return;
    song->playing = false;
    song->dead = true;
    if (rendering)
        deadSongs.push_back(song);
    else
        delete song;
}

void Mixer::StopChannel(int channel)
{
    std::lock_guard<std::recursive_mutex> lock(mu);
    if (channel < 0 || std::size_t(channel) >= channels.size() || channels[std::size_t(channel)] == nullptr) return;
    channels[std::size_t(channel)]->channel = -1;
    channels[std::size_t(channel)] = nullptr;
}

void Mixer::FreeStream(Stream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(mu);
    if (streams.erase(stream) == 0) return;
    StopChannel(stream->channel);
    stream->dead = true;
    if (rendering)
        deadStreams.push_back(stream);
    else
        delete stream;
}

}  // namespace fmod3
