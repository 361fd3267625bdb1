#pragma once
// The FMOD 3 calls used by the program, on our own sound layer: output at a
// fixed mixing rate, streams (WAV, Ogg Vorbis, MP3) and tracker modules (XM,
// IT, S3M, MOD) opened from memory, the stream end callback and the module's
// Zxx callback.
//
// Callbacks run on the layer's mixing thread (or, in the test layer's manual
// output mode, on the thread that renders). FSOUND_Stream_Close,
// FMUSIC_FreeSong and FSOUND_Close return only when no callback of what they
// close can run any more.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSOUND_STREAM FSOUND_STREAM;
typedef struct FMUSIC_MODULE FMUSIC_MODULE;
typedef struct FSOUND_SAMPLE FSOUND_SAMPLE;
typedef struct FSOUND_DSPUNIT FSOUND_DSPUNIT;

// Stream callback: the end callback gets data == NULL and length 0; a sync
// callback would get the sync point's name and its length in bytes. The
// result is ignored.
typedef signed char (*FSOUND_STREAMCALLBACK)(FSOUND_STREAM* stream, void* data, int length, void* user);

// Module callback: the module and the effect parameter (Zxx: xx).
typedef void (*FMUSIC_CALLBACK)(FMUSIC_MODULE* module, unsigned char parameter);

// Open modes.
#define FSOUND_LOOP_OFF 0x00000001
#define FSOUND_8BITS 0x00000008
#define FSOUND_16BITS 0x00000010
#define FSOUND_MONO 0x00000020
#define FSOUND_SIGNED 0x00000100
#define FSOUND_2D 0x00002000
#define FSOUND_LOADMEMORY 0x00008000
#define FSOUND_MPEGACCURATE 0x00020000
#define FSOUND_NORMAL (FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO)

// Channel argument: any free channel.
#define FSOUND_FREE (-1)

// Output start. Non-zero on success. The mixing rate is the output's
// (8,000..192,000 Hz); maxchannels bounds the streams playing at once.
signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int flags);
// Stops the output and frees every stream and module still open. Harmless
// when the output is not running, twice, and during static destruction.
void FSOUND_Close(void);

// Streams. Only FSOUND_LOADMEMORY opens are supported: data points at length
// bytes, of which the stream uses those from offset on. The kind is taken from
// the header at that offset only: RIFF/WAVE (PCM), OggS (Vorbis), ID3 or two
// consecutive MPEG audio frame headers (MP3). NULL when the bytes are none of
// these or do not decode. The bytes are copied; the caller may free them.
FSOUND_STREAM* FSOUND_Stream_Open(const char* data, unsigned int mode, int offset, int length);
signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user);
signed char FSOUND_Stream_SetSyncCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user);
// The channel (0..maxchannels-1) on which the stream plays, or -1.
int FSOUND_Stream_PlayEx(int channel, FSOUND_STREAM* stream, FSOUND_DSPUNIT* dsp, signed char paused);
signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);

// Channels.
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_StopSound(int channel);

// Samples: the layer loads none; freeing is accepted and does nothing.
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

// Tracker modules, played once from the start. The bytes are copied.
FMUSIC_MODULE* FMUSIC_LoadSongEx(const char* data, int offset, int length, unsigned int mode,
                                 const int* samplelist, int samplelistnum);
signed char FMUSIC_PlaySong(FMUSIC_MODULE* module);
signed char FMUSIC_FreeSong(FMUSIC_MODULE* module);
// Every Zxx effect that the module plays calls the callback once with its
// parameter. NULL removes it. A NULL module does nothing.
signed char FMUSIC_SetZxxCallback(FMUSIC_MODULE* module, FMUSIC_CALLBACK callback);

#ifdef __cplusplus
}
#endif
