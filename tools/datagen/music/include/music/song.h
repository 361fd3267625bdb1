#pragma once
// The tracker-style song text and its arrangement into an XM module.
//
// A song is written as tracks (columns of rows: note, instrument, volume,
// effect per row, like a tracker's pattern editor) and blocks that lay tracks
// out on named channels, transposed, repeated, delayed (echoes), with their
// volume scaled and their panning set. The order list plays the blocks one
// after another; each block becomes one XM pattern. Sync effects (Zxx) are
// written only by the blocks' `sync` lines, on the sync channel, numbered
// 1, 2, 3... in playing order; tempo changes only by `tempo` lines, on the
// tempo channel. The syntax is described at the top of the show's song file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xm/xm_writer.h"

namespace music {

struct SongCell {
    uint8_t note = 0;  // xm::Note numbering; xm::kKeyOff; 0 = none
    uint8_t instrument = 0;
    int volume = -1;  // 0..64, -1 = none
    int effect = -1;  // 0..35, -1 = none
    uint8_t param = 0;
    bool Empty() const { return note == 0 && instrument == 0 && volume < 0 && effect < 0; }
};

struct SongTrack {
    std::string name;
    int columns = 1;
    std::vector<std::vector<SongCell>> rows;  // [row][column]
    int line = 0;
};

struct SongItem {
    std::string track;
    int transpose = 0;
    int count = 1;
};

struct SongPlacement {
    std::string channel;
    std::vector<SongItem> items;
    int delay = 0;     // rows
    int volume = 100;  // percent
    std::vector<int> pans;  // 0..255 per column (the last one for the columns past it); none = keep
    int instrument = 0;   // replaces the instrument of every cell that names one; 0 = keep
    int line = 0;
};

struct SongBlock {
    std::string name;
    int rows = 0;
    std::vector<std::pair<int, int>> tempos;  // (row, BPM)
    std::vector<SongPlacement> placements;
    std::vector<int> syncRows;
    int gain = 100;  // percent: scales the volumes of every placement in the block
    int line = 0;
};

struct SongInstrument {
    int number = 0;
    std::string recipe;
};

struct Song {
    std::string title;
    int speed = 6;
    std::vector<std::string> channels;
    std::string syncChannel;
    std::string tempoChannel;
    std::vector<SongInstrument> instruments;
    std::vector<SongTrack> tracks;
    std::vector<SongBlock> blocks;
    std::vector<std::string> order;
};

// Reads the song text; false with "line N: what" in *error.
bool ParseSong(const std::string& text, Song* song, std::string* error);

// A sync event of the arranged song: its number (its Zxx parameter), where it
// is played and when, from the start of the song.
struct SyncEvent {
    int number = 0;
    int order = 0;
    int row = 0;
    double seconds = 0.0;
};

struct BlockStart {
    std::string name;
    double seconds = 0.0;
    int tempo = 0;
};

struct ArrangedSong {
    xm::Module module;
    std::vector<SyncEvent> syncs;
    std::vector<BlockStart> blocks;  // one per order entry
    double seconds = 0.0;            // length of the whole song
};

// Makes the instrument of a recipe (the song names recipes).
using InstrumentMaker = std::function<bool(const std::string& recipe, xm::Instrument* out, std::string* error)>;

// Lays the song out into an XM module. Times assume the classic tempo mode at
// 44,100 frames per second: a tick lasts 110,250 / BPM frames, cut down to a
// whole number (as libopenmpt counts them).
bool ArrangeSong(const Song& song, const InstrumentMaker& makeInstrument, ArrangedSong* out, std::string* error);

}  // namespace music
