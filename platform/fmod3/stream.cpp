// Streams: recognition by the first bytes, the three decoders, and mixing:
// an SDL audio stream converts to float stereo at the stream's rate, and a
// windowed-sinc converter of our own brings it to the mixer's rate.
#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "internal.h"

namespace fmod3 {

namespace {

// One MPEG audio frame header; its frame length in bytes, or 0 when invalid.
struct MpegHeader {
    int version = 0;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    int layer = 0;    // 3 = layer I, 2 = layer II, 1 = layer III (as coded)
    int rate = 0;
    std::size_t length = 0;
};

// Reads the four header bytes at p, so callers need four readable bytes there; any invalid field
// returns a default header, whose length of 0 marks it invalid.
MpegHeader ParseMpegHeader(const uint8_t* p)
{
    MpegHeader h;
    // The first eleven bits must all be set: the frame sync.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return {};
    const int version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Refuses the reserved version and layer codes, bitrate indices 0 and 15, rate index 3 and the
    // value 2 in the low two bits of the fourth byte.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || (p[3] & 3) == 2)
        return {};
    static const int kBitrates[2][3][15] = {
        {// MPEG-1: layer III, II, I
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
        {// MPEG-2 and 2.5: layer III, II, I
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // The layer code runs 1 to 3 here, so layer - 1 picks the row; MPEG-2 and 2.5 share the second
    // set of rows.
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    int rate = kRates[rateIndex];
    // The rate index gives the MPEG-1 rate; MPEG-2 halves it and MPEG-2.5 quarters it, so index 0
    // gives 22050 and 11025.
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    h.version = version;
    h.layer = layer;
    h.rate = rate;
    if (layer == 3)
        h.length = std::size_t((12 * bitrate / rate + padding) * 4);
    else if (layer == 1 && !mpeg1)
        h.length = std::size_t(72 * bitrate / rate + padding);
    else
        h.length = std::size_t(144 * bitrate / rate + padding);
    return h;
}

// ---- WAVE through SDL ----

// SDL's reader allocates what the chunk headers declare. Every chunk before
// the sample data must lie within the bytes; a data chunk that runs past
// them (a cut file) is cut to what is there, and whatever follows it goes.
bool FitWaveChunks(std::vector<uint8_t>& b)
{
    // Little-endian reads and writes at byte offsets; the loop keeps them within b.
    auto le32 = [&b](std::size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    auto put32 = [&b](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Chunks start after the 12-byte RIFF header: tag, size and form type.
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        // Bytes that follow this chunk's 8-byte header.
        const std::size_t available = b.size() - (pos + 8);
        const uint32_t size = le32(pos + 4);
        if (std::memcmp(&b[pos], "data", 4) == 0) {
            // For example, a data chunk at 36 declaring 1000 bytes with 600 present keeps 600,
            // which leaves 644 bytes in all and a RIFF size of 636.
            const std::size_t kept = std::min<std::size_t>(size, available);
            put32(pos + 4, uint32_t(kept));
            b.resize(pos + 8 + kept);
            put32(4, uint32_t(b.size() - 8));
            return true;
        }
        // A chunk before the data that overruns the bytes is refused rather than trimmed.
        if (size > available) return false;
        // A chunk body of odd size is followed by one pad byte.
        pos += 8 + std::size_t(size) + (size & 1);
    }
    // Reached when no data chunk header lies within the bytes, including any input shorter than 20
    // bytes.
    return false;
}

// Holds the whole sample data as SDL's loader returns it, with the format, channels and rate SDL
// reports, and plays it out by byte position.
class WaveDecoder : public Decoder {
public:
    ~WaveDecoder() override { SDL_FreeWAV(buffer_); }
    bool Open(const std::vector<uint8_t>& bytes)
    {
        // SDL_RWFromConstMem takes an int size, which is why OpenWave refuses more than 0x7FFFFFFF
        // bytes.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        if (rw == nullptr) return false;
        SDL_AudioSpec spec;
        SDL_zero(spec);
        // A freesrc argument of 1 has SDL close rw. buffer_ is allocated by SDL and freed with
        // SDL_FreeWAV in the destructor.
        if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer_, &length_) == nullptr) return false;
        format = spec.format;
        channels = spec.channels;
        rate = spec.freq;
        // A FrameBytes() below 1 is refused here, so the trim below and the divisions in Read
        // never divide by zero.
        if (channels < 1 || rate < 1 || FrameBytes() < 1) return false;
        // Trimming to whole frames keeps every position on a frame boundary: 1003 bytes of 4-byte
        // frames become 1000.
        length_ -= length_ % Uint32(FrameBytes());
        return true;
    }
    int Read(uint8_t* out, int bytes) override
    {
        // Only whole frames are copied. position_ never exceeds length_, so the difference cannot
        // wrap.
        bytes -= bytes % FrameBytes();
        const int n = int(std::min<Uint32>(Uint32(bytes), length_ - position_));
        if (n <= 0) return 0;
        std::memcpy(out, buffer_ + position_, std::size_t(n));
        position_ += Uint32(n);
        return n;
    }
    bool SeekFrame(int64_t frame) override
    {
        // Frame positions past the data clamp to its end and negative ones to its start, so the
        // seek always succeeds.
        const int64_t at = frame * FrameBytes();
        position_ = Uint32(std::clamp<int64_t>(at, 0, length_));
        return true;
    }

private:
    Uint8* buffer_ = nullptr;
    Uint32 length_ = 0;
    Uint32 position_ = 0;
};

// ---- Ogg Vorbis through libvorbisfile ----

struct MemoryFile {
    // The whole encoded stream. MemorySeekTo and MemoryRead keep position between 0 and
    // bytes.size().
    std::vector<uint8_t> bytes;
    std::size_t position = 0;
};

// fread-style read for libvorbisfile: copies whole items only and returns how many, 0 at the end.
std::size_t MemoryRead(void* out, std::size_t size, std::size_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (size == 0 || count == 0) return 0;
    // Example: with 10 bytes left and size 4, at most 2 items are read and 2 bytes stay unread.
    const std::size_t items = std::min(count, (f->bytes.size() - f->position) / size);
    std::memcpy(out, f->bytes.data() + f->position, items * size);
    f->position += items * size;
    return items;
}

// fseek-style move shared by both decoders. Unlike fseek it refuses a target before the start or
// past the end, returning -1 and leaving position unchanged; otherwise it returns the new offset.
int64_t MemorySeekTo(MemoryFile* f, int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR) base = int64_t(f->position);
    if (whence == SEEK_END) base = int64_t(f->bytes.size());
    const int64_t at = base + offset;
    if (at < 0 || at > int64_t(f->bytes.size())) return -1;
    f->position = std::size_t(at);
    return at;
}

// libvorbisfile wants 0 on success and -1 on failure rather than the offset.
int VorbisSeek(void* user, ogg_int64_t offset, int whence)
{
    return MemorySeekTo(static_cast<MemoryFile*>(user), offset, whence) < 0 ? -1 : 0;
}

long VorbisTell(void* user) { return long(static_cast<MemoryFile*>(user)->position); }

// Owns the encoded bytes, which libvorbisfile reads through the memory callbacks, and hands out
// interleaved 32-bit floats.
class VorbisDecoder : public Decoder {
public:
    explicit VorbisDecoder(std::vector<uint8_t> bytes) { file_.bytes = std::move(bytes); }
    ~VorbisDecoder() override
    {
        // open_ is set as soon as ov_open_callbacks succeeds, so state opened before a later
        // refusal in Open is still cleared here.
        if (open_) ov_clear(&vorbis_);
    }
    bool Open()
    {
        // There is no close callback: file_ is a member and goes with the decoder.
        ov_callbacks callbacks = {&MemoryRead, &VorbisSeek, nullptr, &VorbisTell};
        if (ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks) != 0) return false;
        open_ = true;
        const vorbis_info* info = ov_info(&vorbis_, -1);
        // The layout is fixed from the current link when opening, with up to 8 channels.
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1) return false;
        format = AUDIO_F32SYS;
        channels = info->channels;
        rate = int(info->rate);
        return true;
    }
    int Read(uint8_t* out, int bytes) override
    {
        if (atEnd_) return 0;
        // Works in frames; bytes that do not fill a frame are left unused.
        const int want = bytes / FrameBytes();
        float* dest = reinterpret_cast<float*>(out);
        int done = 0;
        while (done < want) {
            float** pcm = nullptr;
            int section = 0;
            // ov_read_float gives planar channels, pcm[c][i], for at most want - done frames.
            const long got = ov_read_float(&vorbis_, &pcm, want - done, &section);
            // A hole is a gap in the data; it is skipped and decoding goes on.
            if (got == OV_HOLE) continue;
            // Zero is the end of the stream and a negative value an error; both end the read with
            // what was gathered.
            if (got <= 0) break;
            // A chained stream whose next link changes the layout ends here.
            const vorbis_info* info = ov_info(&vorbis_, -1);
            if (info == nullptr || info->channels != channels || info->rate != rate) break;
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c) dest[(done + i) * channels + c] = pcm[c][i];
            done += int(got);
        }
        // Returns the frames gathered times the frame size, which is 0 only at the end or on a
        // layout change.
        return done * FrameBytes();
    }
    bool SeekFrame(int64_t frame) override
    {
        // libvorbisfile refuses a point past the end and stays where it was;
        // such a point is the end.
        const ogg_int64_t total = ov_pcm_total(&vorbis_, -1);
        // A negative total leaves the seek to libvorbisfile. For a 44100-frame stream, any frame
        // from 44100 on marks the end without seeking.
        atEnd_ = total >= 0 && frame >= total;
        return atEnd_ || ov_pcm_seek(&vorbis_, frame) == 0;
    }

private:
    MemoryFile file_;
    OggVorbis_File vorbis_{};
    bool open_ = false;
    bool atEnd_ = false;
};

// ---- MP3 through libmpg123 ----

mpg123_ssize_t MpegRead(void* user, void* out, std::size_t size)
{
    // mpg123 wants a byte count, so items are one byte each.
    return mpg123_ssize_t(MemoryRead(out, 1, size, user));
}

off_t MpegSeek(void* user, off_t offset, int whence)
{
    // Returns the new offset, or -1 when MemorySeekTo refuses the target.
    return off_t(MemorySeekTo(static_cast<MemoryFile*>(user), offset, whence));
}

// Owns the encoded bytes, which libmpg123 reads through the memory callbacks, and yields
// interleaved 32-bit floats at the first frame's rate and channels.
class MpegDecoder : public Decoder {
public:
    explicit MpegDecoder(std::vector<uint8_t> bytes) { file_.bytes = std::move(bytes); }
    ~MpegDecoder() override
    {
        // Open can fail after mpg123_new, so the handle alone decides the cleanup.
        if (handle_ != nullptr) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }
    bool Open()
    {
        // mpg123_init runs once per process, on the first Open; a failure is remembered and
        // refuses every later stream.
        static const bool initialised = mpg123_init() == MPG123_OK;
        if (!initialised) return false;
        handle_ = mpg123_new(nullptr, nullptr);
        if (handle_ == nullptr) return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted output formats, then allows float output in mono or stereo at every
        // rate the library lists, so decoding keeps the stream's own rate and channel count.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        // The null cleanup callback leaves file_ to the decoder.
        if (mpg123_replace_reader_handle(handle_, &MpegRead, &MpegSeek, nullptr) != MPG123_OK) return false;
        if (mpg123_open_handle(handle_, &file_) != MPG123_OK) return false;
        long frameRate = 0;
        int channelCount = 0;
        int encoding = 0;
        // This is the format of the first decoded frame.
        if (mpg123_getformat(handle_, &frameRate, &channelCount, &encoding) != MPG123_OK) return false;
        if (encoding != MPG123_ENC_FLOAT_32 || channelCount < 1 || channelCount > 2 || frameRate < 1) return false;
        // Accurate seeking: index the whole stream once.
        mpg123_scan(handle_);
        // From here on only the found layout is accepted; Read checks any MPG123_NEW_FORMAT
        // against it.
        mpg123_format_none(handle_);
        mpg123_format(handle_, frameRate, channelCount, MPG123_ENC_FLOAT_32);
        format = AUDIO_F32SYS;
        channels = channelCount;
        rate = int(frameRate);
        return true;
    }
    int Read(uint8_t* out, int bytes) override
    {
        // Only whole frames are requested. mpg123_read can return fewer bytes than asked, so the
        // loop keeps reading.
        bytes -= bytes % FrameBytes();
        std::size_t done = 0;
        while (done < std::size_t(bytes)) {
            std::size_t got = 0;
            const int result = mpg123_read(handle_, out + done, std::size_t(bytes) - done, &got);
            done += got;
            // A format notice with the same layout lets the read go on; another layout ends it.
            if (result == MPG123_NEW_FORMAT) {
                long r = 0;
                int c = 0, e = 0;
                mpg123_getformat(handle_, &r, &c, &e);
                if (r != rate || c != channels || e != MPG123_ENC_FLOAT_32) break;
                continue;
            }
            // The end of the data, an error or a call that made no progress stops the loop.
            if (result != MPG123_OK || got == 0) break;
        }
        // Bytes of a partial frame at the end are not counted.
        return int(done - done % std::size_t(FrameBytes()));
    }
    // mpg123 offsets count output frames, so the frame is passed as it is; true when mpg123
    // returns the new offset.
    bool SeekFrame(int64_t frame) override { return mpg123_seek(handle_, off_t(frame), SEEK_SET) >= 0; }

private:
    MemoryFile file_;
    mpg123_handle* handle_ = nullptr;
};

}  // namespace

// Checks signatures in order: RIFF with a WAVE form, an Ogg page, an ID3v2 tag, then a bare MPEG
// stream. A bare MPEG stream must show two headers in a row with the same version, layer and rate.
// Anything else, including null, gives None.
StreamKind DetectStream(const uint8_t* p, std::size_t size)
{
    if (p == nullptr) return StreamKind::None;
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) return StreamKind::Wave;
    if (size >= 4 && std::memcmp(p, "OggS", 4) == 0) return StreamKind::Vorbis;
    // The two bytes after the ID3 tag cannot be 0xFF; ten bytes hold the whole tag header.
    if (size >= 10 && std::memcmp(p, "ID3", 3) == 0 && p[3] != 0xFF && p[4] != 0xFF) return StreamKind::Mpeg;
    if (size >= 4) {
        const MpegHeader first = ParseMpegHeader(p);
        // The second header's four bytes must lie within size, so a 417-byte first frame needs at
        // least 421 bytes.
        if (first.length >= 4 && first.length <= size - 4) {
            const MpegHeader second = ParseMpegHeader(p + first.length);
            if (second.length != 0 && second.version == first.version && second.layer == first.layer &&
                second.rate == first.rate)
                return StreamKind::Mpeg;
        }
    }
    return StreamKind::None;
}

std::unique_ptr<Decoder> OpenWave(std::vector<uint8_t> bytes)
{
    // bytes is this function's own copy, so FitWaveChunks may trim it. Null for input that is too
    // large or cannot be fitted, or when SDL refuses the data.
    if (bytes.size() > 0x7FFFFFFF || !FitWaveChunks(bytes)) return nullptr;
    auto d = std::make_unique<WaveDecoder>();
    if (!d->Open(bytes)) return nullptr;
    return d;
}

// The decoder takes the bytes by move; null when libvorbisfile refuses them or the layout is out
// of range.
std::unique_ptr<Decoder> OpenVorbis(std::vector<uint8_t> bytes)
{
    auto d = std::make_unique<VorbisDecoder>(std::move(bytes));
    if (!d->Open()) return nullptr;
    return d;
}

// Null when libmpg123 cannot open the bytes or the first frame is not mono or stereo float.
std::unique_ptr<Decoder> OpenMpeg(std::vector<uint8_t> bytes)
{
    auto d = std::make_unique<MpegDecoder>(std::move(bytes));
    if (!d->Open()) return nullptr;
    return d;
}

// ---- Rate conversion ----

namespace {

// Kernel half width in frames of the lower rate, and table entries per frame.
constexpr int kHalfTaps = 16;
constexpr int kTableSteps = 512;

// Modified Bessel function I0 by its power series, for terms k = 0 to 29; each term is the
// previous one times (x / 2k)^2.
double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

RateConverter::RateConverter(int inRate, int outRate)
{
    // Reduces the ratio: from 44100 to 48000 the gcd is 300, giving up_ = 160 output steps for
    // down_ = 147 input frames.
    const int64_t g = std::gcd(int64_t(inRate), int64_t(outRate));
    up_ = outRate / g;
    down_ = inRate / g;
    // Equal rates after reduction build no kernel; Mix then copies frames straight through.
    if (up_ == down_) return;
    // Low-pass below the lower rate's Nyquist frequency, Kaiser-windowed.
    const double ratio = std::min(1.0, double(outRate) / double(inRate));
    const double cutoff = 0.45 * ratio;  // cycles per input frame
    // Reach in input frames: from 48000 to 44100 the ratio is 0.91875, so the reach is ceil(17.4)
    // = 18; raising the rate gives 16.
    reach_ = int(std::ceil(kHalfTaps / ratio));
    scale_ = kTableSteps;
    const double beta = 8.0;
    const double norm = BesselI0(beta);
    // Half of the symmetric kernel, sampled kTableSteps times per input frame from 0 through
    // reach_ plus two steps, so that Kernel can interpolate all the way to reach_.
    kernel_.resize(std::size_t(reach_) * kTableSteps + 2);
    for (std::size_t i = 0; i < kernel_.size(); ++i) {
        const double x = double(i) / scale_;
        // Past reach_ the window is held at its edge value instead of taking the root of a
        // negative number.
        const double r = std::min(1.0, x / reach_);
        const double window = BesselI0(beta * std::sqrt(1 - r * r)) / norm;
        const double arg = 2 * M_PI * cutoff * x;
        const double sinc = x == 0 ? 1.0 : std::sin(arg) / arg;
        // Scaled by 2 * cutoff so the weights over input frames one apart sum to about one, which
        // keeps a constant signal at its level.
        kernel_[i] = float(2 * cutoff * sinc * window);
    }
}

// Forgets all input and both positions but keeps the kernel, as needed after a seek.
void RateConverter::Reset()
{
    input_.clear();
    inputStart_ = 0;
    outFrame_ = 0;
    finished_ = false;
}

void RateConverter::Put(const float* frames, int count)
{
    // Appends count interleaved stereo frames after what is already held.
    input_.insert(input_.end(), frames, frames + std::size_t(count) * 2);
}

// Interpolates linearly in the table at |x| input frames and gives 0 from the table's end on. For
// x = -1.25, t = 640 reads entry 640 exactly.
float RateConverter::Kernel(double x) const
{
    const double t = std::abs(x) * scale_;
    const std::size_t i = std::size_t(t);
    if (i + 1 >= kernel_.size()) return 0.0f;
    const float f = float(t - double(i));
    return kernel_[i] + (kernel_[i + 1] - kernel_[i]) * f;
}

int64_t RateConverter::Ready() const
{
    // Frame indices are absolute: inputStart_ is the index of the first held frame since the last
    // reset.
    const int64_t inputEnd = inputStart_ + int64_t(input_.size() / 2);
    // After Finish the tail is flushed with the kernel cut at the end of the input. For example,
    // 1000 input frames from 44100 to 48000 give (160000 + 146) / 147 = 1089 frames in all.
    if (finished_) return (inputEnd * up_ + down_ - 1) / down_ - outFrame_;  // ceil(N * out / in)
    // Frames whose kernel lies within the input so far.
    const int64_t last = inputEnd - 1 - reach_;
    if (last < 0) return 0;
    return std::max<int64_t>(0, (last * up_) / down_ + 1 - outFrame_);
}

int RateConverter::Mix(float* out, int count)
{
    // Adds into out, which must hold count stereo frames; returns fewer than count only when Ready
    // runs short.
    const int n = int(std::min<int64_t>(count, Ready()));
    const int64_t inputEnd = inputStart_ + int64_t(input_.size() / 2);
    for (int k = 0; k < n; ++k, ++outFrame_) {
        // The position is in units of 1/up_ input frame. From 44100 to 48000, output frame 5 is at
        // 735, so centre is 4 and the fraction is 95/160.
        const int64_t position = outFrame_ * down_;
        const int64_t centre = position / up_;
        if (up_ == down_) {
            const std::size_t at = std::size_t(centre - inputStart_) * 2;
            out[2 * k] += input_[at];
            out[2 * k + 1] += input_[at + 1];
            continue;
        }
        const double fraction = double(position % up_) / double(up_);
        float left = 0, right = 0;
        // The taps span centre - reach_ + 1 through centre + reach_, clamped to the held input, so
        // near the start (and near the end, after Finish) some taps are left out.
        const int64_t first = std::max(centre - reach_ + 1, inputStart_);
        const int64_t last = std::min(centre + reach_, inputEnd - 1);
        for (int64_t i = first; i <= last; ++i) {
            // The argument is the distance from the output point to input i; Kernel treats both
            // signs alike.
            const float w = Kernel(double(i - centre) - fraction);
            const std::size_t at = std::size_t(i - inputStart_) * 2;
            left += w * input_[at];
            right += w * input_[at + 1];
        }
        out[2 * k] += left;
        out[2 * k + 1] += right;
    }
    // Input that no later frame reads goes, in large steps.
    const int64_t keepFrom = outFrame_ * down_ / up_ - reach_;
    if (keepFrom - inputStart_ > 8192) {
        const int64_t drop = keepFrom - inputStart_;
        input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(drop * 2));
        inputStart_ += drop;
    }
    return n;
}

// ---- Stream ----

Stream::~Stream()
{
    if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
}

// Must succeed before Mix: it checks the decoder's layout and builds both converters for the
// mixer's rate.
bool Stream::Prepare(int rate)
{
    // Layouts that the converters handle; absurd rates are refused here.
    if (decoder_->channels < 1 || decoder_->channels > 8 || decoder_->rate < 1000 || decoder_->rate > 384000)
        return false;
    return EnsureConverter(rate);
}

bool Stream::EnsureConverter(int rate)
{
    // The SDL stream is built only once, for the decoder's format, channels and rate.
    if (converter_ == nullptr) {
        // Same rate on both sides: SDL only changes the format and the
        // channels, frame for frame.
        converter_ = SDL_NewAudioStream(decoder_->format, Uint8(decoder_->channels), decoder_->rate, AUDIO_F32SYS, 2,
                                        decoder_->rate);
        if (converter_ == nullptr) return false;
    }
    // A change of mixer rate builds a new RateConverter, which starts empty, so input held by the
    // old one is not carried over.
    if (resampler_ == nullptr || converterRate_ != rate) {
        resampler_ = std::make_unique<RateConverter>(decoder_->rate, rate);
        converterRate_ = rate;
    }
    return true;
}

bool Stream::Pull()
{
    // Reads 1024 frames' worth but at least 4096 bytes: 1024 stereo 16-bit frames are 4096 bytes,
    // while 1024 stereo float frames are 8192.
    input_.resize(std::size_t(std::max(decoder_->FrameBytes() * 1024, 4096)));
    const int got = decoder_->Read(input_.data(), int(input_.size()));
    // False at the end of the decoder's data or when SDL refuses the data; Mix then finishes the
    // resampler.
    if (got <= 0 || SDL_AudioStreamPut(converter_, input_.data(), got) != 0) return false;
    const int available = SDL_AudioStreamAvailable(converter_);
    // Sized, in floats, to take everything SDL has ready.
    output_.resize(std::size_t(available) / sizeof(float));
    const int converted = std::max(SDL_AudioStreamGet(converter_, output_.data(), available), 0);
    // A stereo float frame is 8 bytes.
    resampler_->Put(output_.data(), converted / int(2 * sizeof(float)));
    return true;
}

// Adds the given number of stereo frames into out at rate. Returns false once the stream has run
// out, and keeps doing so until Seek or RestartIfEnded.
bool Stream::Mix(float* out, int frames, int rate)
{
    if (ended_) return false;
    if (!EnsureConverter(rate)) {
        ended_ = true;
        return false;
    }
    // Pulls decoded data until the resampler can give a full block or the decoder is spent; Finish
    // then lets Ready count the tail, cut at the input's end.
    while (resampler_->Ready() < frames && !drained_) {
        if (!Pull()) {
            resampler_->Finish();
            drained_ = true;
        }
    }
    // A short block means the tail has run out, so the stream is over after this block.
    if (resampler_->Mix(out, frames) < frames) ended_ = true;
    return !ended_;
}

void Stream::Seek(int ms)
{
    if (ms < 0) ms = 0;
    // Milliseconds become frames at the decoder's rate: 1500 ms at 44100 Hz is frame 66150. A
    // failed seek is not reported.
    decoder_->SeekFrame(int64_t(ms) * decoder_->rate / 1000);
    // Both converters drop what they hold, so no sound from before the seek is mixed after it.
    if (converter_ != nullptr) SDL_AudioStreamClear(converter_);
    if (resampler_ != nullptr) resampler_->Reset();
    drained_ = false;
    ended_ = false;
}

// Plays an ended stream again from its start; a stream that is still playing is left alone.
void Stream::RestartIfEnded()
{
    if (ended_) Seek(0);
}

}  // namespace fmod3
