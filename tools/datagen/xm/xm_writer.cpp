/*
 * Serialises a Module into XM file bytes, after Validate has checked every range the format's
 * fields can hold. Write emits the fixed header and the 256-byte order table. It then writes each
 * pattern packed cell by cell, and each instrument with its sample headers followed by its
 * delta-coded sample data. All fields go through Out, a little-endian byte buffer whose PatchU16
 * fills in a pattern's packed size once its cells are written.
 */
#include "xm/xm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace xm {

// A pattern with zero or negative rows or channels holds no cells; Validate refuses such a pattern
// before writing.
Pattern::Pattern(int rows, int channels)
    : rows_(rows), channels_(channels),
      cells_(rows > 0 && channels > 0 ? std::size_t(rows) * std::size_t(channels) : 0)
{
}

Cell& Pattern::At(int row, int channel)
{
    // Cells are stored row-major with the channel varying fastest; any index outside the pattern
    // throws std::out_of_range.
    if (row < 0 || row >= rows_ || channel < 0 || channel >= channels_) throw std::out_of_range("xm::Pattern::At");
    return cells_[std::size_t(row) * std::size_t(channels_) + std::size_t(channel)];
}

const Cell& Pattern::At(int row, int channel) const
{
    // The const overload reuses the same bounds check and index arithmetic.
    return const_cast<Pattern*>(this)->At(row, channel);
}

namespace {

class Out {
public:
    std::vector<uint8_t> bytes;
    void U8(unsigned v) { bytes.push_back(uint8_t(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Fixed-width text field, cut or padded with `pad`.
    void Text(const std::string& s, std::size_t width, uint8_t pad = 0)
    {
        // Longer text is cut at `width` with no terminator.
        for (std::size_t i = 0; i < width; ++i) U8(i < s.size() ? uint8_t(s[i]) : pad);
    }
    void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    // Overwrites two bytes reserved earlier, low byte first.
    void PatchU16(std::size_t at, unsigned v)
    {
        bytes[at] = uint8_t(v & 0xFF);
        bytes[at + 1] = uint8_t((v >> 8) & 0xFF);
    }
};

std::string ValidateEnvelope(const Envelope& e, const std::string& where)
{
    if (e.points.size() > 12) return where + ": more than 12 envelope points";
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        if (e.points[i].value > 64) return where + ": envelope value above 64";
        // Equal ticks count as not increasing, so each point needs a later tick than the one
        // before.
        if (i > 0 && e.points[i].tick <= e.points[i - 1].tick) return where + ": envelope ticks not increasing";
    }
    const int n = int(e.points.size());
    // Any negative sustain point means none.
    if (e.sustainPoint >= n) return where + ": sustain point outside the envelope";
    // Start and end must both be set or both be negative.
    if ((e.loopStart >= 0) != (e.loopEnd >= 0)) return where + ": loop needs a start and an end";
    if (e.loopStart >= 0 && (e.loopStart > e.loopEnd || e.loopEnd >= n)) return where + ": loop outside the envelope";
    if (e.enabled && n == 0) return where + ": enabled envelope without points";
    return {};
}

void WriteEnvelopePoints(Out& out, const Envelope& e)
{
    for (std::size_t i = 0; i < 12; ++i) {
        out.U16(i < e.points.size() ? e.points[i].tick : 0);
        out.U16(i < e.points.size() ? e.points[i].value : 0);
    }
}

unsigned EnvelopeFlags(const Envelope& e)
{
    unsigned flags = 0;
    if (e.enabled) flags |= 1;
    if (e.sustainPoint >= 0) flags |= 2;
    if (e.loopStart >= 0) flags |= 4;
    return flags;
}

void WritePattern(Out& out, const Pattern& p)
{
    // 9 = the 4-byte length, the packing type, the 2-byte row count and the 2-byte packed size.
    out.U32(9);  // pattern header length
    out.U8(0);   // packing type
    out.U16(unsigned(p.Rows()));
    const std::size_t sizeAt = out.bytes.size();
    // Placeholder for the packed size, patched after the cells are written.
    out.U16(0);
    const std::size_t start = out.bytes.size();
    for (int r = 0; r < p.Rows(); ++r) {
        for (int c = 0; c < p.Channels(); ++c) {
            const Cell& cell = p.At(r, c);
            unsigned flags = 0;
            if (cell.note) flags |= 1;
            if (cell.instrument) flags |= 2;
            if (cell.volume) flags |= 4;
            if (cell.effect) flags |= 8;
            if (cell.param) flags |= 16;
            // A cell with all five fields is written as five plain bytes; a reader can tell it
            // from a packed cell because a note byte, at most 97 after Validate, never has bit 7
            // set.
            if (flags == 31) {
                out.U8(cell.note);
                out.U8(cell.instrument);
                out.U8(cell.volume);
                out.U8(cell.effect);
                out.U8(cell.param);
                continue;
            }
            // Otherwise a flag byte with bit 7 set lists the fields that follow: a cell with only
            // a note and an effect becomes 0x89, note, effect, and an empty cell is the single
            // byte 0x80.
            out.U8(0x80 | flags);
            if (flags & 1) out.U8(cell.note);
            if (flags & 2) out.U8(cell.instrument);
            if (flags & 4) out.U8(cell.volume);
            if (flags & 8) out.U8(cell.effect);
            if (flags & 16) out.U8(cell.param);
        }
    }
    // At most 256 rows × 32 channels × 5 bytes = 40960 bytes, so the size fits the 16-bit field.
    out.PatchU16(sizeAt, unsigned(out.bytes.size() - start));
}

void WriteInstrument(Out& out, const Instrument& in)
{
    const bool hasSamples = !in.samples.empty();
    // 29 bytes cover the length, the 22-byte name, the type and the sample count; 263 adds the
    // sample header size, 96 note mappings, 2 × 48 envelope bytes, the point counts, the sustain
    // and loop indices, the flags, the vibrato, the fadeout and 22 reserved bytes.
    out.U32(hasSamples ? 263 : 29);
    out.Text(in.name, 22);
    out.U8(0);
    out.U16(unsigned(in.samples.size()));
    // An instrument without samples ends after the short header.
    if (!hasSamples) return;
    out.U32(40);  // sample header size
    for (uint8_t s : in.noteSample) out.U8(s);
    WriteEnvelopePoints(out, in.volumeEnvelope);
    WriteEnvelopePoints(out, in.panningEnvelope);
    out.U8(unsigned(in.volumeEnvelope.points.size()));
    out.U8(unsigned(in.panningEnvelope.points.size()));
    for (const Envelope* e : {&in.volumeEnvelope, &in.panningEnvelope}) {
        // Indices of -1 are written as 0; the flag bits from EnvelopeFlags tell a reader whether
        // they apply.
        out.U8(unsigned(std::max(e->sustainPoint, 0)));
        out.U8(unsigned(std::max(e->loopStart, 0)));
        out.U8(unsigned(std::max(e->loopEnd, 0)));
    }
    out.U8(EnvelopeFlags(in.volumeEnvelope));
    out.U8(EnvelopeFlags(in.panningEnvelope));
    out.U8(in.vibratoType);
    out.U8(in.vibratoSweep);
    out.U8(in.vibratoDepth);
    out.U8(in.vibratoRate);
    out.U16(in.fadeout);
    out.Zeros(22);

    for (const Sample& s : in.samples) {
        // Lengths and loop bounds are in bytes, so a 16-bit sample of 1000 frames is written as
        // 2000.
        const uint32_t bytesPerFrame = s.sixteenBit ? 2 : 1;
        out.U32(uint32_t(s.data.size()) * bytesPerFrame);
        // Without a loop, both bounds are written as 0.
        out.U32(s.loop == Loop::None ? 0 : s.loopStart * bytesPerFrame);
        out.U32(s.loop == Loop::None ? 0 : s.loopLength * bytesPerFrame);
        out.U8(s.volume);
        out.U8(uint8_t(s.finetune));
        // The low bits hold the loop type, and 0x10 marks 16-bit data.
        out.U8(unsigned(s.loop) | (s.sixteenBit ? 0x10 : 0));
        out.U8(s.panning);
        out.U8(uint8_t(s.relativeNote));
        out.U8(0);
        out.Text(s.name, 22);
    }
    // Sample data, delta coded.
    for (const Sample& s : in.samples) {
        // All of an instrument's sample headers precede any of its data. Each frame is stored as
        // its difference from the previous one, wrapping in the sample's width, so 100, 150, 120
        // becomes 100, 50, -30.
        if (s.sixteenBit) {
            int16_t previous = 0;
            for (int16_t v : s.data) {
                out.U16(uint16_t(int16_t(v - previous)));
                previous = v;
            }
        } else {
            int8_t previous = 0;
            for (int16_t v : s.data) {
                // 8-bit samples keep only the high byte of each frame before the difference is
                // taken.
                const int8_t b = int8_t(v >> 8);
                out.U8(uint8_t(int8_t(b - previous)));
                previous = b;
            }
        }
    }
}

}  // namespace

std::string Validate(const Module& m)
{
    if (m.channels < 1 || m.channels > 32) return "channel count outside 1..32";
    if (m.speed < 1 || m.speed > 31) return "speed outside 1..31";
    if (m.tempo < 32 || m.tempo > 255) return "tempo outside 32..255";
    if (m.orders.empty() || m.orders.size() > 256) return "order list must hold 1..256 entries";
    // The restart position is an index into the order list.
    if (m.restartPosition < 0 || m.restartPosition >= int(m.orders.size())) return "restart position outside the orders";
    if (m.patterns.empty() || m.patterns.size() > 256) return "pattern count outside 1..256";
    if (m.instruments.size() > 128) return "more than 128 instruments";
    // Each order entry is a pattern index, so it must be below the pattern count.
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size()) return "order names a missing pattern";
    for (std::size_t i = 0; i < m.patterns.size(); ++i) {
        const Pattern& p = m.patterns[i];
        const std::string where = "pattern " + std::to_string(i);
        if (p.Rows() < 1 || p.Rows() > 256) return where + ": rows outside 1..256";
        if (p.Channels() != m.channels) return where + ": channel count differs from the module's";
        for (int r = 0; r < p.Rows(); ++r)
            for (int c = 0; c < p.Channels(); ++c) {
                const Cell& cell = p.At(r, c);
                if (cell.note > kKeyOff) return where + ": note above key off";
                // Instruments are 1-based in cells, so a value equal to the count is still valid.
                if (cell.instrument > m.instruments.size()) return where + ": instrument that does not exist";
                // 35 is 0x23, the Zxx sync effect, the highest value in Effect.
                if (cell.effect > 35) return where + ": effect number above 35";
            }
    }
    for (std::size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& in = m.instruments[i];
        const std::string where = "instrument " + std::to_string(i + 1);
        if (in.samples.size() > 16) return where + ": more than 16 samples";
        if (in.vibratoType > 3 || in.vibratoDepth > 15 || in.vibratoRate > 63) return where + ": auto-vibrato out of range";
        for (uint8_t s : in.noteSample)
            if (!in.samples.empty() && s >= in.samples.size()) return where + ": note maps to a missing sample";
        for (const Sample& s : in.samples) {
            if (s.volume > 64) return where + ": sample volume above 64";
            // Bounding the frames at 0x3FFFFFFF keeps the doubled byte length of a 16-bit sample
            // within 32 bits.
            if (s.data.size() > 0x3FFFFFFF) return where + ": sample too long";
            // loopStart is compared with the size first, so the subtraction after it cannot wrap.
            if (s.loop != Loop::None &&
                (s.loopLength == 0 || s.loopStart > s.data.size() || s.loopLength > s.data.size() - s.loopStart))
                return where + ": sample loop outside its data";
        }
        std::string e = ValidateEnvelope(in.volumeEnvelope, where + " volume");
        // The volume envelope's error is reported before the panning one.
        if (e.empty()) e = ValidateEnvelope(in.panningEnvelope, where + " panning");
        if (!e.empty()) return e;
    }
    return {};
}

std::vector<uint8_t> Write(const Module& m)
{
    // An invalid module yields an empty vector; the reason is available only from calling
    // Validate.
    if (!Validate(m).empty()) return {};
    Out out;
    out.Text("Extended Module: ", 17);
    out.Text(m.name, 20);
    out.U8(0x1A);
    out.Text(m.tracker, 20);
    out.U16(0x0104);
    out.U32(276);  // header size from this field on: 20 bytes + the 256-byte order table
    out.U16(unsigned(m.orders.size()));
    out.U16(unsigned(m.restartPosition));
    out.U16(unsigned(m.channels));
    out.U16(unsigned(m.patterns.size()));
    out.U16(unsigned(m.instruments.size()));
    out.U16(m.linearFrequencies ? 1 : 0);
    out.U16(unsigned(m.speed));
    out.U16(unsigned(m.tempo));
    // Orders beyond the list are padded with pattern 0 up to the fixed 256 entries.
    for (std::size_t i = 0; i < 256; ++i) out.U8(i < m.orders.size() ? m.orders[i] : 0);
    for (const Pattern& p : m.patterns) WritePattern(out, p);
    for (const Instrument& in : m.instruments) WriteInstrument(out, in);
    return std::move(out.bytes);
}

}  // namespace xm
