#pragma once
// The music player: holds the whole music file in memory and plays it through
// the sound library, as a stream when the library opens the bytes as one,
// otherwise as a tracker module.
#include <cstdint>
#include <string>

#include "fmod.h"
#include "zel_ptrarray.h"

class zel_cArchive;

// A function called when a stream passes the sync point that selects it.
struct zel_sSyncCallback {
    void (*Function)() = nullptr;
};

// A sound library sample and the channels on which it sounds.
struct zel_sSample {
    FSOUND_SAMPLE* Handle = nullptr;
    std::string Name;
    int32_t Channels[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

    zel_sSample() = default;
    zel_sSample(const zel_sSample&) = delete;
    zel_sSample& operator=(const zel_sSample&) = delete;
    ~zel_sSample();
};

class zel_cMusic {
public:
    FMUSIC_MODULE* Song = nullptr;
    bool SoundInitialized = false;
    FSOUND_STREAM* Stream = nullptr;
    unsigned char* Data = nullptr;
    bool OwnsData = false;
    int32_t Channel = -1;
    bool Paused = false;
    zel_cPtrArray<zel_sSyncCallback> SyncCallbacks;
    zel_cPtrArray<zel_sSample> Samples;

    zel_cMusic() = default;
    zel_cMusic(const zel_cMusic&) = delete;
    zel_cMusic& operator=(const zel_cMusic&) = delete;
    virtual ~zel_cMusic();

    // Replaces any earlier music with the named member of the archive, or with
    // the named file when no archive is given.
    bool Load(const char* name, zel_cArchive* archive);
    // Seeks a stream; nothing for a module.
    void SetTime(uint32_t milliseconds);
    // Starts the loaded music once; cheap to call every frame.
    void Play();
    // Frees the music and the sample records and shuts the sound output down.
    void Close();

    bool InitSound();
    void Free();
    void ClearSamples();

    // The stream's end and sync callback; user is the player.
    static signed char OnStreamCallback(FSOUND_STREAM* stream, void* data, int length, void* user);
};
