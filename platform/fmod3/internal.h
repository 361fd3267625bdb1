#pragma once
// Inner workings of the sound layer: the mixer that owns every stream and
// module, the outputs that drive it, and the decoders.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <SDL_audio.h>

#include "fmod.h"
#include "fmod3/output.h"

namespace openmpt {
class module;
}

namespace fmod3 {

// PCM source of a stream: native sample format, channel count and rate.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Up to `bytes` bytes of whole frames; 0 at the end or on a decoding error.
    virtual int Read(uint8_t* out, int bytes) = 0;
    virtual bool SeekFrame(int64_t frame) = 0;
    SDL_AudioFormat format = AUDIO_F32SYS;
    int channels = 0;
    int rate = 0;
    int FrameBytes() const { return int(SDL_AUDIO_BITSIZE(format) / 8) * channels; }
};

// The stream kinds, recognised by their first bytes only.
enum class StreamKind { None, Wave, Vorbis, Mpeg };
StreamKind DetectStream(const uint8_t* data, std::size_t size);
// Decoders over a private copy of the bytes; null when they do not decode.
std::unique_ptr<Decoder> OpenWave(std::vector<uint8_t> bytes);
std::unique_ptr<Decoder> OpenVorbis(std::vector<uint8_t> bytes);
std::unique_ptr<Decoder> OpenMpeg(std::vector<uint8_t> bytes);

// Float stereo from one rate to another through a windowed-sinc kernel, at
// exact positions: output frame n lies at input frame n * in / out, so N
// input frames make ceil(N * out / in) output frames, however the input
// arrives.
class RateConverter {
public:
    RateConverter(int inRate, int outRate);
    // Forgets all input; the next output frame lies at input frame 0.
    void Reset();
    // Appends interleaved stereo frames.
    void Put(const float* frames, int count);
    // No more input comes: what is missing on the right is silence.
    void Finish() { finished_ = true; }
    // Frames that can be made from the input so far.
    int64_t Ready() const;
    // Adds up to `count` output frames into `out`; returns how many.
    int Mix(float* out, int count);

private:
    float Kernel(double x) const;
    int64_t up_ = 1;    // output rate / gcd
    int64_t down_ = 1;  // input rate / gcd
    int reach_ = 0;     // kernel half width in input frames
    double scale_ = 1;  // kernel table entries per input frame
    std::vector<float> kernel_;
    std::vector<float> input_;  // interleaved stereo, from frame inputStart_
    int64_t inputStart_ = 0;
    int64_t outFrame_ = 0;
    bool finished_ = false;
};

class Stream {
public:
    explicit Stream(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
    ~Stream();
    // Checks that the stream converts to the mixer's format at `rate`.
    bool Prepare(int rate);
    // Mixes up to `frames` frames into `out`; false once the stream has ended.
    bool Mix(float* out, int frames, int rate);
    void Seek(int ms);
    // A stream played to its end starts again from the beginning.
    void RestartIfEnded();

    FSOUND_STREAMCALLBACK endCallback = nullptr;
    void* endUser = nullptr;
    FSOUND_STREAMCALLBACK syncCallback = nullptr;  // kept; no sync points exist
    void* syncUser = nullptr;
    int channel = -1;
    bool paused = false;
    bool dead = false;  // freed while a callback ran; deleted after the mix

private:
    bool EnsureConverter(int rate);
    // Decodes the next piece into the rate converter; false at the end.
    bool Pull();
    std::unique_ptr<Decoder> decoder_;
    SDL_AudioStream* converter_ = nullptr;  // to float stereo at the stream's own rate
    std::unique_ptr<RateConverter> resampler_;  // to the mixer's rate
    int converterRate_ = 0;
    bool drained_ = false;  // decoder exhausted
    bool ended_ = false;
    std::vector<uint8_t> input_;
    std::vector<float> output_;
};

class Song {
public:
    Song(std::unique_ptr<openmpt::module> module);
    ~Song();
    void Start();
    // Mixes `frames` frames into `out` in chunks of at most a quarter tick and
    // calls the Zxx callback for each Zxx cell of every newly played row.
    void Mix(float* out, int frames, int rate, int64_t firstFrame);

    FMUSIC_CALLBACK zxxCallback = nullptr;
    bool playing = false;
    bool dead = false;

private:
    // What the layer needs of one pattern row.
    struct Row {
        std::vector<uint8_t> zxx;  // Zxx parameters in channel order
        int delay = 0;             // pattern delay: the row plays 1 + delay times
        int fineDelay = 0;         // extra ticks per repetition (IT S6x)
    };
    int ChunkFrames(int rate) const;
    const Row* FindRow(int pattern, int row) const;
    void FireRow(const Row& row, int64_t frame);
    std::unique_ptr<openmpt::module> module_;
    std::vector<std::vector<Row>> rows_;  // per pattern and row
    int lastOrder_ = -1;
    int lastRow_ = -1;
    double rowTicks_ = 0.0;  // ticks played since the last row was seen to start
    std::vector<float> scratch_;
};

// Opens a tracker module from bytes (XM, IT, S3M, MOD); null otherwise.
std::unique_ptr<Song> LoadSong(const uint8_t* data, std::size_t size);

class Mixer {
public:
    static Mixer& Get();

    // Output control (serialised by `control`).
    bool Init(int rate, int maxChannels);
    void Close();

    // Mixes `frames` frames into `out` (interleaved stereo, overwritten).
    void Render(float* out, int frames);

    std::recursive_mutex mu;  // held while mixing and by every call that changes state
    std::mutex control;
    std::set<Song*> songs;
    std::set<Stream*> streams;
    std::vector<Stream*> channels;
    bool running = false;
    bool rendering = false;
    int rate = 44100;
    std::vector<Song*> deadSongs;
    std::vector<Stream*> deadStreams;

    std::atomic<int64_t> frames{0};
    std::atomic<Output> output{Output::None};
    std::atomic<bool> manual{false};
    std::atomic<bool> failDevice{false};

    // Frees a song or stream now, or after the mix when a callback asks.
    void FreeSong(Song* song);
    void FreeStream(Stream* stream);
    void StopChannel(int channel);

private:
    Mixer() = default;
    void StopOutput();
    void SilentLoop();
    static void DeviceCallback(void* user, Uint8* stream, int len);
    static void PumpToClock(uint32_t clockMs);

    SDL_AudioDeviceID device_ = 0;
    bool sdlAudio_ = false;
    std::thread silent_;
    std::mutex silentMu_;
    std::condition_variable silentWake_;
    bool silentStop_ = false;
    std::vector<float> silentBuffer_;
    uint32_t clockAtInit_ = 0;  // deterministic run: the frame clock at Init
    std::vector<float> pumpBuffer_;
};

// The frame at which the chunk that raised the running callback ends, on the
// thread that runs it; -1 elsewhere.
extern thread_local int64_t tCallbackFrame;

}  // namespace fmod3
