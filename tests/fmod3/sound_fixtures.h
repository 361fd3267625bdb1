#pragma once
// Small sound files made in memory for the sound layer and player tests.
#include <cstdint>
#include <vector>

#include "xm/xm_writer.h"

namespace sound_fixtures {

// A module of `channels` channels with one pattern per entry of `rows`
// (each of that many rows), played in that order, with one looping sine
// instrument. Cells are filled in by the caller.
xm::Module MakeModule(const std::vector<int>& rows, int channels = 2, int speed = 1, int tempo = 125);

// Puts an effect into a cell.
void SetEffect(xm::Module& m, int pattern, int row, int channel, uint8_t effect, uint8_t param);

// RIFF/WAVE PCM of `frames` frames. Sample i of channel c is value(i, c)
// scaled to the bit depth (8 or 16); value(i, c) = ((i * (c + 1)) % 200 - 100) / 128.
std::vector<uint8_t> MakeWave(int frames, int channels = 1, int rate = 44100, int bits = 16);
float WaveValue(int frame, int channel);

// The tone that the encoded fixtures carry: a 440 Hz sine at a quarter of
// full scale, the same in every channel.
constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 0.25;
float ToneValue(int frame, int rate);

// 16-bit RIFF/WAVE PCM of `frames` frames of the tone.
std::vector<uint8_t> MakeToneWave(int frames, int channels = 2, int rate = 44100);

// Ogg Vorbis of `seconds` of the tone, encoded with libvorbisenc.
std::vector<uint8_t> MakeVorbis(double seconds, int channels = 2, int rate = 44100);

// MP3 of `seconds` of the tone, encoded with libmp3lame (the MPEG version
// follows the rate), with the LAME tag that gives its exact length.
std::vector<uint8_t> MakeMp3(double seconds, int channels = 2, int rate = 44100);

// MPEG-1 layer III frames of silence (mono, 44.1 kHz, 32 kbps), each 1152
// frames long, optionally behind an ID3v2 tag: for recognition by the first
// bytes, not for listening.
std::vector<uint8_t> MakeMpeg(int frames, bool id3 = false);

}  // namespace sound_fixtures
