// Tracker modules through libopenmpt, with Zxx detection: the module is mixed
// in chunks no longer than a quarter tick, and after each chunk the played
// (order, row) is compared with the last one seen. A new one fires the
// callback once for each Zxx cell of that row, found in a table built at load
// time; so does the same one once it has outlasted its length (a loop over
// that single row).
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>

#include "internal.h"

namespace fmod3 {

namespace {

// libopenmpt writes load warnings to a log stream; the layer has no log.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
};

bool PlayableType(const std::string& type)
{
    static const char* const kTypes[] = {"xm", "it", "mptm", "s3m", "mod", "m15", "stk"};
    for (const char* t : kTypes)
        if (type == t) return true;
    return false;
}

uint32_t Le(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// libopenmpt plays a cut XM with silence in place of what is missing. An XM
// (version 1.04, the one in use) is taken only when every pattern, instrument
// and sample that its headers announce lies within the bytes.
bool XmComplete(const uint8_t* p, std::size_t size)
{
    if (size < 80) return false;
    if (Le(p + 58, 2) != 0x0104) return true;  // older layouts: left to libopenmpt
    uint64_t pos = 60 + uint64_t(Le(p + 60, 4));
    const uint32_t patterns = Le(p + 70, 2);
    const uint32_t instruments = Le(p + 72, 2);
    // Beyond what any tracker writes; also bounds the walk below.
    if (patterns > 4000 || instruments > 256) return false;
    for (uint32_t i = 0; i < patterns; ++i) {
        if (pos + 9 > size) return false;
        pos += uint64_t(Le(p + pos, 4)) + Le(p + pos + 7, 2);
    }
    for (uint32_t i = 0; i < instruments; ++i) {
        if (pos + 29 > size) return false;
        const uint32_t headerSize = Le(p + pos, 4);
        const uint32_t samples = Le(p + pos + 27, 2);
        if (samples == 0) {
            pos += std::max<uint32_t>(headerSize, 29);
            continue;
        }
        if (samples > 256 || pos + 33 > size) return false;
        const uint32_t sampleHeaderSize = Le(p + pos + 29, 4);
        pos += headerSize;
        uint64_t data = 0;
        for (uint32_t s = 0; s < samples; ++s) {
            if (pos + 18 > size) return false;
            const uint32_t length = Le(p + pos, 4);
            // A reserved byte of 0xAD marks 4-bit ADPCM: a 16-byte table, then half the length.
            data += p[pos + 17] == 0xAD ? 16 + (uint64_t(length) + 1) / 2 : length;
            pos += sampleHeaderSize;
        }
        pos += data;
    }
    return pos <= size;
}

}  // namespace

std::unique_ptr<Song> LoadSong(const uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0) return nullptr;
    if (size >= 17 && std::memcmp(data, "Extended Module: ", 17) == 0 && !XmComplete(data, size)) return nullptr;
    try {
        NullBuffer nullBuffer;
        std::ostream nullLog(&nullBuffer);
        auto module = std::make_unique<openmpt::module>(data, size, nullLog);
        if (!PlayableType(module->get_metadata("type"))) return nullptr;
        return std::make_unique<Song>(std::move(module));
    } catch (...) {
        return nullptr;
    }
}

Song::Song(std::unique_ptr<openmpt::module> module) : module_(std::move(module))
{
    module_->set_repeat_count(0);
    module_->ctl_set_text("play.at_end", "stop");
    const int patterns = module_->get_num_patterns();
    const int channels = module_->get_num_channels();
    rows_.resize(std::size_t(std::max(patterns, 0)));
    for (int p = 0; p < patterns; ++p) {
        const int rows = module_->get_pattern_num_rows(p);
        rows_[std::size_t(p)].resize(std::size_t(std::max(rows, 0)));
        for (int r = 0; r < rows; ++r) {
            Row& row = rows_[std::size_t(p)][std::size_t(r)];
            for (int c = 0; c < channels; ++c) {
                if (module_->get_pattern_row_channel_command(p, r, c, openmpt::module::command_effect) == 0) continue;
                // The effect letter as the tracker shows it: Zxx in XM, IT and
                // S3M; pattern delay EEx (MOD, XM) or SEx (S3M, IT); fine
                // pattern delay S6x (IT).
                const std::string letter =
                    module_->format_pattern_row_channel_command(p, r, c, openmpt::module::command_effect);
                const uint8_t parameter =
                    module_->get_pattern_row_channel_command(p, r, c, openmpt::module::command_parameter);
                if (letter == "Z") {
                    row.zxx.push_back(parameter);
                } else if ((letter == "E" || letter == "S") && parameter >> 4 == 0xE) {
                    row.delay = std::max(row.delay, parameter & 0x0F);
                } else if (letter == "S" && parameter >> 4 == 0x6) {
                    row.fineDelay = std::max(row.fineDelay, parameter & 0x0F);
                }
            }
        }
    }
}

Song::~Song() = default;

void Song::Start()
{
    module_->set_position_order_row(0, 0);
    lastOrder_ = -1;
    lastRow_ = -1;
    rowTicks_ = 0.0;
    playing = true;
}

int Song::ChunkFrames(int rate) const
{
    // A tick lasts 2.5 / tempo seconds; stay under a quarter of it, and under
    // 256 frames so that event times are exact to a few milliseconds.
    const int tempo = std::max(module_->get_current_tempo(), 1);
    const int tick = int(2.5 * rate / tempo);
    return std::clamp(tick / 4, 16, 256);
}

const Song::Row* Song::FindRow(int pattern, int row) const
{
    if (pattern < 0 || std::size_t(pattern) >= rows_.size()) return nullptr;
    const auto& rows = rows_[std::size_t(pattern)];
    if (row < 0 || std::size_t(row) >= rows.size()) return nullptr;
    return &rows[std::size_t(row)];
}

void Song::FireRow(const Row& row, int64_t frame)
{
    for (uint8_t parameter : row.zxx) {
        FMUSIC_CALLBACK callback = zxxCallback;
        if (callback == nullptr || dead) break;
        tCallbackFrame = frame;
        callback(reinterpret_cast<FMUSIC_MODULE*>(this), parameter);
        tCallbackFrame = -1;
    }
}

void Song::Mix(float* out, int frames, int rate, int64_t firstFrame)
{
    int done = 0;
    while (done < frames && playing && !dead) {
        const int chunk = std::min(frames - done, ChunkFrames(rate));
        scratch_.resize(std::size_t(chunk) * 2);
        std::size_t got = 0;
        try {
            got = module_->read_interleaved_stereo(rate, std::size_t(chunk), scratch_.data());
        } catch (...) {
            got = 0;
        }
        for (std::size_t i = 0; i < got * 2; ++i) out[std::size_t(done) * 2 + i] += scratch_[i];
        if (got < std::size_t(chunk)) {
            // The end: played once, never looped. The position libopenmpt
            // reports after the last short chunk is no row that played.
            playing = false;
            break;
        }
        done += chunk;

        const int order = module_->get_current_order();
        const int row = module_->get_current_row();
        const Row* cells = FindRow(module_->get_current_pattern(), row);
        if (order != lastOrder_ || row != lastRow_) {
            lastOrder_ = order;
            lastRow_ = row;
            rowTicks_ = 0.0;
            if (cells != nullptr) FireRow(*cells, firstFrame + done);
            continue;
        }
        // The same row still reported: it plays again once it has outlasted
        // its length (a pattern loop over this one row). The count starts
        // when the row is seen, at most a quarter tick late, so it never
        // runs ahead of the music; half a tick of margin absorbs rounding.
        const int tempo = std::max(module_->get_current_tempo(), 1);
        rowTicks_ += chunk * double(tempo) / (2.5 * rate);
        if (cells == nullptr) continue;
        const int speed = std::max(module_->get_current_speed(), 1);
        const double length = double(speed + cells->fineDelay) * (1 + cells->delay);
        if (rowTicks_ >= length + 0.5) {
            rowTicks_ -= length;
            FireRow(*cells, firstFrame + done);
        }
    }
}

}  // namespace fmod3
