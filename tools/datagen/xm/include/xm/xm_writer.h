#pragma once
// Writer of FastTracker 2 extended modules (XM, version 0x0104): patterns,
// instruments with 8- or 16-bit samples, envelopes, and the effect column
// including the Zxx sync effect. Used by the tests and by the music build.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

// Notes: 1 = C-0 ... 96 = B-7; 97 releases the note (key off); 0 = none.
constexpr uint8_t kNoNote = 0;
constexpr uint8_t kKeyOff = 97;
// semitone 0..11 (C, C#, D, ... B) in the given octave 0..7.
constexpr uint8_t Note(int semitone, int octave) { return uint8_t(1 + octave * 12 + semitone); }

// Effect numbers as stored in the file (the tracker shows 0-9, then A-Z).
enum Effect : uint8_t {
    kArpeggio = 0x00,
    kPortaUp = 0x01,
    kPortaDown = 0x02,
    kTonePorta = 0x03,
    kVibrato = 0x04,
    kVolumeSlide = 0x0A,
    kPositionJump = 0x0B,  // Bxx: continue at order xx
    kSetVolume = 0x0C,
    kPatternBreak = 0x0D,  // Dxy: continue at row 10x+y of the next order
    kExtended = 0x0E,      // Exy; E6x is the pattern loop (E60 marks the start)
    kSetSpeed = 0x0F,      // Fxx: below 0x20 ticks per row, else tempo (BPM)
    kSetGlobalVolume = 0x10,  // Gxx
    kPanning = 0x08,
    kSampleOffset = 0x09,
    kRetrigger = 0x1B,  // Rxy
    kSync = 0x23,       // Zxx: no sound; the player reports it to the program
};

// Extended sub-effects, for param = (sub << 4) | value.
constexpr uint8_t kPatternLoop = 0x6;
constexpr uint8_t kNoteCut = 0xC;
constexpr uint8_t kNoteDelay = 0xD;
constexpr uint8_t kPatternDelay = 0xE;
constexpr uint8_t ExtendedParam(uint8_t sub, uint8_t value) { return uint8_t((sub << 4) | (value & 0x0F)); }

// Volume column: 0 = empty, 0x10..0x50 = set volume 0..64.
constexpr uint8_t VolumeColumn(int volume) { return uint8_t(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume)); }

struct Cell {
    uint8_t note = kNoNote;
    uint8_t instrument = 0;  // 1-based; 0 = none
    uint8_t volume = 0;      // volume column byte
    uint8_t effect = 0;
    uint8_t param = 0;
};

class Pattern {
public:
    Pattern(int rows, int channels);
    int Rows() const { return rows_; }
    int Channels() const { return channels_; }
    Cell& At(int row, int channel);
    const Cell& At(int row, int channel) const;

private:
    int rows_;
    int channels_;
    std::vector<Cell> cells_;
};

enum class Loop : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
    std::string name;
    std::vector<int16_t> data;  // mono frames
    bool sixteenBit = true;     // false: stored as 8 bits (data >> 8)
    Loop loop = Loop::None;
    uint32_t loopStart = 0;   // in frames
    uint32_t loopLength = 0;  // in frames
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;  // semitones added to the played note
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value;  // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points;  // at most 12, ticks increasing
    bool enabled = false;
    int sustainPoint = -1;  // -1 = none
    int loopStart = -1;     // -1 = no loop
    int loopEnd = -1;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;             // at most 16
    std::array<uint8_t, 96> noteSample{};    // sample index (0-based) per note
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    uint16_t fadeout = 0;
    // Auto-vibrato: waveform (0 sine, 1 square, 2 ramp down, 3 ramp up), ticks
    // until full depth, depth 0..15 and speed 0..63.
    uint8_t vibratoType = 0;
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
};

struct Module {
    std::string name;
    std::string tracker = "Marble XM writer";
    int channels = 4;  // 1..32
    int speed = 6;     // ticks per row
    int tempo = 125;   // BPM
    bool linearFrequencies = true;
    int restartPosition = 0;
    std::vector<uint8_t> orders;  // pattern index per order, 1..256 entries
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;  // at most 128
};

// Empty text when the module can be written, else what is wrong with it.
std::string Validate(const Module& module);

// The XM file bytes; empty when Validate finds a fault.
std::vector<uint8_t> Write(const Module& module);

}  // namespace xm
