// Opens arbitrary bytes through the sound layer's loaders, as the music
// player does (stream first, then module), and mixes a little of whatever
// opens, seeking streams and firing Zxx callbacks on the way.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "fmod.h"
#include "fmod3/testing.h"

namespace {
unsigned g_events = 0;
void CountZxx(FMUSIC_MODULE*, unsigned char parameter) { g_events += parameter; }
signed char OnEnd(FSOUND_STREAM*, void*, int, void*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        fmod3_testing::SetManualOutput(true);
        return FSOUND_Init(44100, 4, 0) != 0;
    }();
    if (!started || size == 0 || size > INT_MAX) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const int length = int(size);

    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(bytes, FSOUND_LOADMEMORY | FSOUND_MPEGACCURATE | FSOUND_NORMAL, 0, length);
    if (stream != nullptr) {
        FSOUND_Stream_SetEndCallback(stream, &OnEnd, nullptr);
        FSOUND_Stream_SetTime(stream, 100);
        FSOUND_Stream_PlayEx(FSOUND_FREE, stream, nullptr, 0);
        fmod3_testing::Render(4096);
        FSOUND_Stream_SetTime(stream, 0);
        fmod3_testing::Render(4096);
        FSOUND_Stream_Close(stream);
        return 0;
    }

    FMUSIC_MODULE* module = FMUSIC_LoadSongEx(bytes, 0, length, FSOUND_LOADMEMORY, nullptr, 0);
    if (module != nullptr) {
        FMUSIC_SetZxxCallback(module, &CountZxx);
        FMUSIC_PlaySong(module);
        fmod3_testing::Render(8192);
        FMUSIC_FreeSong(module);
    }
    return 0;
}
