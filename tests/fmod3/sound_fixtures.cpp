/*
 * Builds, in memory, the inputs these sound tests load: xm::Module values with one looping sine
 * instrument and a helper to place effects, PCM WAVE files, Ogg Vorbis and MP3 encodings made with
 * libvorbis and LAME, and bare MPEG-1 layer III frames. WaveValue and ToneValue compute the value
 * of any frame, so a test can regenerate what a file holds and compare it with decoded output.
 * MakeWave writes the RIFF header and a sawtooth, MakeToneWave overwrites that data with the sine
 * tone, and both encoders feed the same tone to every channel. The encoders return an empty vector
 * when the library refuses the settings or fails.
 */
#include "sound_fixtures.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "xm/synth.h"

namespace sound_fixtures {

// One pattern per entry, listed once in the order table in the same order; e.g. {8, 4} gives an
// 8-row pattern 0 followed by a 4-row pattern 1. The sine sample loops forward over all its data,
// so a note keeps sounding.
xm::Module MakeModule(const std::vector<int>& rows, int channels, int speed, int tempo)
{
    xm::Module m;
    m.name = "fixture";
    m.channels = channels;
    m.speed = speed;
    m.tempo = tempo;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m.patterns.emplace_back(rows[i], channels);
        m.orders.push_back(uint8_t(i));
    }
    xm::Instrument sine;
    sine.name = "sine";
    xm::Sample s;
    s.data = xm::Synthesize(xm::Waveform::Sine, 32 * 16, 32, 0.5);
    s.loop = xm::Loop::Forward;
    s.loopLength = uint32_t(s.data.size());
    sine.samples.push_back(s);
    m.instruments.push_back(sine);
    return m;
}

void SetEffect(xm::Module& m, int pattern, int row, int channel, uint8_t effect, uint8_t param)
{
    xm::Cell& c = m.patterns[std::size_t(pattern)].At(row, channel);
    c.effect = effect;
    c.param = param;
}

namespace {
// Little-endian; bits above 16 are dropped.
void Put16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, which gives a little-endian 32-bit value.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

// A sawtooth from -100/128 to 99/128 that repeats every 200 frames. Channel c climbs c + 1 times
// as fast; e.g. frame 150 gives 50/128 on channel 0 and 0 on channel 1.
float WaveValue(int frame, int channel) { return float((frame * (channel + 1)) % 200 - 100) / 128.0f; }

std::vector<uint8_t> MakeWave(int frames, int channels, int rate, int bits)
{
    const uint32_t bytesPerFrame = uint32_t(channels * bits / 8);
    const uint32_t dataBytes = uint32_t(frames) * bytesPerFrame;
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field: the 44-byte header less 8 is 36, plus
    // the data.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, unsigned(channels));
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate) * bytesPerFrame);
    Put16(b, bytesPerFrame);
    Put16(b, unsigned(bits));
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float v = WaveValue(i, c);
            // 8-bit PCM is unsigned around 128, so -100/128 is stored as 28; 16-bit PCM is signed,
            // so the same value becomes -25600.
            if (bits == 8)
                b.push_back(uint8_t(int(std::lround(v * 128.0f)) + 128));
            else
                Put16(b, uint16_t(int16_t(std::lround(v * 32768.0f))));
        }
    return b;
}

float ToneValue(int frame, int rate)
{
    return float(kToneAmplitude * std::sin(2.0 * 3.14159265358979 * kToneHz * double(frame) / double(rate)));
}

std::vector<uint8_t> MakeToneWave(int frames, int channels, int rate)
{
    std::vector<uint8_t> b = MakeWave(frames, channels, rate, 16);
    // Data begins after MakeWave's 44-byte header. Each channel gets the same tone, scaled by
    // 32767 so that a value of 1.0 still fits in int16.
    std::size_t at = 44;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const uint16_t v = uint16_t(int16_t(std::lround(ToneValue(i, rate) * 32767.0f)));
            b[at++] = uint8_t(v & 0xFF);
            b[at++] = uint8_t(v >> 8);
        }
    return b;
}

std::vector<uint8_t> MakeVorbis(double seconds, int channels, int rate)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) append(og);

    const int total = int(std::lround(seconds * rate));
    int written = 0;
    bool eos = false;
    while (!eos) {
        // At most 1024 frames per round; e.g. 1 s at 44100 Hz is 43 full rounds and one of 68.
        // After that, wrote(0) marks the end of input, and the loop drains until a page flagged
        // end-of-stream comes out.
        const int n = std::min(1024, total - written);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = ToneValue(written + i, rate);
            vorbis_analysis_wrote(&vd, n);
            written += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    append(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> MakeMp3(double seconds, int channels, int rate)
{
    std::vector<uint8_t> out;
    lame_t lame = lame_init();
    if (lame == nullptr) return out;
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    // 128 kbps above 24 kHz, otherwise 64.
    lame_set_brate(lame, rate > 24000 ? 128 : 64);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    const int total = int(std::lround(seconds * rate));
    std::vector<float> pcm(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) pcm[std::size_t(i)] = ToneValue(i, rate);
    // 1.25 bytes per frame plus 7200, e.g. 62325 bytes for 1 s at 44100 Hz.
    std::vector<uint8_t> buffer(std::size_t(total) * 5 / 4 + 7200);
    // The one tone buffer is passed as both the left and the right input.
    int n = lame_encode_buffer_ieee_float(lame, pcm.data(), pcm.data(), total, buffer.data(), int(buffer.size()));
    if (n >= 0) {
        out.assign(buffer.begin(), buffer.begin() + n);
        n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    }
    if (n >= 0) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        // The first frame was left empty for the tag that holds the encoder
        // delay and padding.
        const std::size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
        // The tag replaces the start of the output only if it fits in both buffers; otherwise, as
        // after an encoding error, the result is empty.
        if (tag > 0 && tag <= buffer.size() && tag <= out.size())
            std::copy(buffer.begin(), buffer.begin() + std::ptrdiff_t(tag), out.begin());
        else
            out.clear();
    } else {
        out.clear();
    }
    lame_close(lame);
    return out;
}

std::vector<uint8_t> MakeMpeg(int frames, bool id3)
{
    std::vector<uint8_t> b;
    if (id3) {
        // ID3v2.3 tag with 10 bytes of padding; the size is syncsafe.
        const uint8_t tag[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
        b.insert(b.end(), tag, tag + 10);
        b.insert(b.end(), 10, 0);
    }
    // Each frame is 4 header bytes plus 100 zeros, 104 bytes in all; e.g. 3 frames with id3 make
    // 20 + 312 = 332 bytes.
    for (int i = 0; i < frames; ++i) {
        // MPEG-1 layer III, no CRC, 32 kbps, 44.1 kHz, no padding, mono:
        // 144 * 32000 / 44100 = 104 bytes. Zero side information and main
        // data decode to silence.
        const uint8_t header[4] = {0xFF, 0xFB, 0x10, 0xC0};
        b.insert(b.end(), header, header + 4);
        b.insert(b.end(), 100, 0);
    }
    return b;
}

}  // namespace sound_fixtures
