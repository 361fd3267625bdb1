/*
 * Plays one music file held in memory through the FMOD sound library. Load frees earlier music,
 * takes the bytes from an archive member or reads the whole file, starts sound output once, and
 * then opens the bytes first as a stream, with this player as end and sync callback data, or else
 * as a module. Play starts whichever one opened, only while Channel is -1. Free releases the
 * stream, sync records, song and owned bytes in that order, and Close also drops the sample
 * records and shuts output down.
 */
#include "zel_music.h"

#include <cstdio>
#include <cstdlib>

#include "zel_archive.h"
#include "zel_file.h"

namespace {
constexpr unsigned kStreamMode = FSOUND_LOADMEMORY | FSOUND_MPEGACCURATE | FSOUND_NORMAL;  // 0x28130
}

zel_sSample::~zel_sSample()
{
    // Each channel in use is stopped before the sample is freed, and -1 marks it unused.
    for (int32_t& channel : Channels) {
        if (channel == -1) continue;
        FSOUND_StopSound(channel);
        channel = -1;
    }
    if (Handle != nullptr) {
        FSOUND_Sample_Free(Handle);
        Handle = nullptr;
    }
}

// The arrays' own destructors then run, the sample array's first.
zel_cMusic::~zel_cMusic() { Close(); }

bool zel_cMusic::InitSound()
{
    if (SoundInitialized) return true;
    // The output mixes at 44100 Hz with 32 channels; since the flag is set only when the result is
    // nonzero, a failed start is retried on the next Load.
    if (FSOUND_Init(44100, 32, 0) != 0) SoundInitialized = true;
    return SoundInitialized;
}

void zel_cMusic::Free()
{
    // The stream goes first: its close waits for a running callback, and the
    // callback reads the sync records, which may go only after that.
    if (Stream != nullptr) {
        FSOUND_Stream_Close(Stream);
        Stream = nullptr;
    }
    SyncCallbacks.RemoveAll();
    if (Song != nullptr) {
        FMUSIC_FreeSong(Song);
        Song = nullptr;
    }
    // Archive bytes are never freed here, because OwnsData stays false for them.
    if (OwnsData) std::free(Data);
    Data = nullptr;
    OwnsData = false;
    // A Channel of -1 lets Play start the next music.
    Channel = -1;
}

void zel_cMusic::ClearSamples() { Samples.RemoveAll(); }

void zel_cMusic::Close()
{
    Free();
    ClearSamples();
    // Output is shut down even if it never started, and the next Load starts it again.
    FSOUND_Close();
    SoundInitialized = false;
}

bool zel_cMusic::Load(const char* name, zel_cArchive* archive)
{
    Free();
    if (name == nullptr) return false;

    int length = 0;
    if (archive != nullptr) {
        Data = archive->GetMemberData(name);
        if (Data != nullptr) {
            const zel_sArchiveEntry* entry = archive->GetEntry(name);
            // The length stays 0 if the archive has data but no entry for the name.
            length = entry != nullptr ? int(entry->Size) : 0;
        }
    } else {
        FILE* stream = std::fopen(name, "rb");
        if (stream != nullptr) {
            zel_cFile file;
            file.Attach(stream, true);
            Data = static_cast<unsigned char*>(file.ReadAll());
            if (Data != nullptr) {
                length = file.GetSize();
                OwnsData = true;
            }
        }  // the file closes here
    }
    if (Data == nullptr) return false;
    if (!InitSound()) return false;

    const char* bytes = reinterpret_cast<const char*>(Data);
    Stream = FSOUND_Stream_Open(bytes, kStreamMode, 0, length);
    if (Stream != nullptr) {
        FSOUND_Stream_SetEndCallback(Stream, &zel_cMusic::OnStreamCallback, this);
        FSOUND_Stream_SetSyncCallback(Stream, &zel_cMusic::OnStreamCallback, this);
        return true;
    }
    // Only when the stream fails are the same bytes tried as a tracker module.
    Song = FMUSIC_LoadSongEx(bytes, 0, length, FSOUND_LOADMEMORY, nullptr, 0);
    return Song != nullptr;
}

void zel_cMusic::SetTime(uint32_t milliseconds)
{
    if (Stream != nullptr) FSOUND_Stream_SetTime(Stream, int(milliseconds));
}

void zel_cMusic::Play()
{
    // A Channel of 0 or more means music was already started, so calling this every frame never
    // restarts it.
    if (Channel >= 0) return;
    if (Stream != nullptr) {
        Channel = FSOUND_Stream_PlayEx(FSOUND_FREE, Stream, nullptr, 1);
        // The stream starts paused, then takes the player's Paused flag, so it sounds only when
        // that flag is false.
        FSOUND_SetPaused(Channel, Paused ? 1 : 0);
    } else if (Song != nullptr) {
        Channel = FMUSIC_PlaySong(Song);
    }
}

signed char zel_cMusic::OnStreamCallback(FSOUND_STREAM* /*stream*/, void* data, int length, void* user)
{
    // Null data marks the end callback; the return is 1 on every path.
    if (data == nullptr) return 1;  // the stream has ended
    // The sync point's name carries the record's index in its first four
    // bytes, little-endian; a shorter name selects nothing.
    if (length < 4 || user == nullptr) return 1;
    const unsigned char* name = static_cast<const unsigned char*>(data);
    // Name bytes 02 00 00 00 give index 2.
    const uint32_t index = uint32_t(name[0]) | uint32_t(name[1]) << 8 | uint32_t(name[2]) << 16 |
                           uint32_t(name[3]) << 24;
    const zel_cMusic* player = static_cast<const zel_cMusic*>(user);
    // An index past the records selects nothing.
    if (index >= player->SyncCallbacks.Count) return 1;
    const zel_sSyncCallback* record = player->SyncCallbacks.Items[index];
    if (record == nullptr || record->Function == nullptr) return 1;
    record->Function();
    return 1;
}
