// The FMOD 3 entry points over the mixer. Handles are checked against the
// mixer's sets, so a null, stale or foreign handle is refused harmlessly.
#include <cstring>
#include <vector>

#include "internal.h"

using fmod3::Mixer;
using fmod3::Song;
using fmod3::Stream;

namespace {

Song* FindSong(Mixer& m, FMUSIC_MODULE* handle)
{
    // A handle is only a cast pointer, and it counts only while the mixer's song set holds it, so
    // null, freed or foreign values give null and are never dereferenced. Every caller holds mu
    // first, because the set is shared with the rendering thread.
    Song* s = reinterpret_cast<Song*>(handle);
    return m.songs.count(s) != 0 ? s : nullptr;
}

Stream* FindStream(Mixer& m, FSOUND_STREAM* handle)
{
    Stream* s = reinterpret_cast<Stream*>(handle);
    return m.streams.count(s) != 0 ? s : nullptr;
}

// Refuses null data, a negative offset and a zero or negative length; the stream then reads
// `length` bytes starting at data + offset.
bool ValidRange(const char* data, int offset, int length)
{
    return data != nullptr && offset >= 0 && length > 0;
}

}  // namespace

extern "C" {

signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int /*flags*/)
{
    // The flags are ignored. Init also returns true when the output already runs, and the rate and
    // channel count then stay as they were.
    return Mixer::Get().Init(mixrate, maxchannels) ? 1 : 0;
}

void FSOUND_Close(void) { Mixer::Get().Close(); }

FSOUND_STREAM* FSOUND_Stream_Open(const char* data, unsigned int mode, int offset, int length)
{
    // Streams open from memory only; the program never streams from a file.
    if ((mode & FSOUND_LOADMEMORY) == 0 || !ValidRange(data, offset, length)) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(data) + offset;
    std::unique_ptr<fmod3::Decoder> decoder;
    try {
        // The copy gives the decoder its own bytes, so the caller may free its buffer. The try
        // also catches an allocation failure here and anything a decoder throws, so no exception
        // leaves the C entry point.
        std::vector<uint8_t> bytes(p, p + length);
        switch (fmod3::DetectStream(bytes.data(), bytes.size())) {
        case fmod3::StreamKind::Wave: decoder = fmod3::OpenWave(std::move(bytes)); break;
        case fmod3::StreamKind::Vorbis: decoder = fmod3::OpenVorbis(std::move(bytes)); break;
        case fmod3::StreamKind::Mpeg: decoder = fmod3::OpenMpeg(std::move(bytes)); break;
        // An unrecognised header leaves the decoder null, and it is refused below.
        case fmod3::StreamKind::None: break;
        }
    } catch (...) {
        return nullptr;
    }
    if (!decoder) return nullptr;
    // With nothrow, an allocation failure returns null instead of throwing.
    Stream* s = new (std::nothrow) Stream(std::move(decoder));
    if (s == nullptr) return nullptr;
    Mixer& m = Mixer::Get();
    // Prepare reads m.rate, and the insert must not race with Render, so both run under mu.
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    if (!s->Prepare(m.rate)) {
        // A stream that fails Prepare never entered the set, so it is deleted here directly.
        delete s;
        return nullptr;
    }
    m.streams.insert(s);
    return reinterpret_cast<FSOUND_STREAM*>(s);
}

signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Stream* s = FindStream(m, stream);
    if (s == nullptr) return 0;
    s->endCallback = callback;
    s->endUser = user;
    return 1;
}

signed char FSOUND_Stream_SetSyncCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Stream* s = FindStream(m, stream);
    if (s == nullptr) return 0;
    // The sync callback is only stored; the mixer invokes just the end callback.
    s->syncCallback = callback;
    s->syncUser = user;
    return 1;
}

int FSOUND_Stream_PlayEx(int channel, FSOUND_STREAM* stream, FSOUND_DSPUNIT* /*dsp*/, signed char paused)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Stream* s = FindStream(m, stream);
    if (s == nullptr || !m.running) return -1;
    // FSOUND_FREE takes the lowest channel that is empty or already holds this stream. For
    // example, with channels [A, null, B], stream B gets channel 1 and stream A gets channel 0.
    if (channel == FSOUND_FREE) {
        channel = -1;
        for (std::size_t c = 0; c < m.channels.size(); ++c)
            if (m.channels[c] == nullptr || m.channels[c] == s) {
                channel = int(c);
                break;
            }
        if (channel < 0) return -1;
    } else if (channel < 0 || std::size_t(channel) >= m.channels.size()) {
        return -1;
    }
    // Stopping the stream's old channel first keeps it on at most one channel, and then whatever
    // occupies the target is evicted. RestartIfEnded rewinds a stream that has already finished.
    m.StopChannel(s->channel);
    m.StopChannel(channel);
    s->RestartIfEnded();
    s->paused = paused != 0;
    s->channel = channel;
    m.channels[std::size_t(channel)] = s;
    return channel;
}

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Stream* s = FindStream(m, stream);
    if (s == nullptr) return 0;
    s->Seek(ms);
    return 1;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Stream* s = FindStream(m, stream);
    if (s == nullptr) return 0;
    m.FreeStream(s);
    return 1;
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    // Returns 0 for a channel out of range or one with nothing playing on it.
    if (channel < 0 || std::size_t(channel) >= m.channels.size() || m.channels[std::size_t(channel)] == nullptr)
        return 0;
    m.channels[std::size_t(channel)]->paused = paused != 0;
    return 1;
}

signed char FSOUND_StopSound(int channel)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    if (channel < 0 || std::size_t(channel) >= m.channels.size() || m.channels[std::size_t(channel)] == nullptr)
        return 0;
    m.StopChannel(channel);
    return 1;
}

// No samples are ever loaded, so there is nothing to free.
void FSOUND_Sample_Free(FSOUND_SAMPLE* /*sample*/) {}

FMUSIC_MODULE* FMUSIC_LoadSongEx(const char* data, int offset, int length, unsigned int mode,
                                 const int* /*samplelist*/, int /*samplelistnum*/)
{
    if ((mode & FSOUND_LOADMEMORY) == 0 || !ValidRange(data, offset, length)) return nullptr;
    // The module is parsed without holding mu, because loading touches no mixer state. The lock is
    // taken only to publish the song.
    std::unique_ptr<Song> song =
        fmod3::LoadSong(reinterpret_cast<const uint8_t*>(data) + offset, std::size_t(length));
    if (!song) return nullptr;
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    // From here the mixer's set owns the song, until FMUSIC_FreeSong or FSOUND_Close frees it.
    Song* s = song.release();
    m.songs.insert(s);
    return reinterpret_cast<FMUSIC_MODULE*>(s);
}

signed char FMUSIC_PlaySong(FMUSIC_MODULE* module)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Song* s = FindSong(m, module);
    if (s == nullptr || !m.running) return 0;
    // Start always rewinds to order 0, row 0, even when the song is already playing.
    s->Start();
    return 1;
}

signed char FMUSIC_FreeSong(FMUSIC_MODULE* module)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Song* s = FindSong(m, module);
    if (s == nullptr) return 0;
    // FreeSong deletes the song at once, or defers the delete to the end of the mix when it is
    // called from a callback during Render.
    m.FreeSong(s);
    return 1;
}

signed char FMUSIC_SetZxxCallback(FMUSIC_MODULE* module, FMUSIC_CALLBACK callback)
{
    Mixer& m = Mixer::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mu);
    Song* s = FindSong(m, module);
    if (s == nullptr) return 0;
    // A null callback stops Zxx calls. FireRow rereads this field before each parameter, so a
    // change made from inside the callback applies to that same row's remaining cells.
    s->zxxCallback = callback;
    return 1;
}

}  // extern "C"
