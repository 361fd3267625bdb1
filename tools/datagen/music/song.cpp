/*
 * Turns a line-based song text into a Song (note tracks, blocks that place tracks on channels, and
 * an order list), then arranges it into an xm::Module together with timing tables. ParseSong must
 * run first. ArrangeSong resolves names and lays every ordered block into one flat timeline of
 * rows by channels. It writes tempo and sync effects onto their own channels, rejects colliding
 * cells, times each row, and finally cuts the timeline into one pattern per played block, storing
 * equal patterns once. Errors carry the source line number wherever one is known.
 */
#include "music/song.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace music {

namespace {

// ---- reading ------------------------------------------------------------------

std::string StripComment(const std::string& line)
{
    // '#' starts a comment at the start of a line or after a blank; inside a
    // token it is a sharp (C#4).
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return line.substr(0, i);
    return line;
}

// Splits on runs of whitespace. Blank input gives an empty vector, so callers index w[0] only
// after skipping blank lines.
std::vector<std::string> Split(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// An empty string also counts as blank, because all_of holds on an empty range.
bool IsBlank(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Accepts an optional sign followed only by decimal digits, at most six characters in all, so
// std::stoi cannot throw or overflow. For example "+12" passes, while "1e3" and "-" fail. On
// failure *out is left unchanged.
bool ParseInt(const std::string& s, int lo, int hi, int* out)
{
    if (s.empty() || s.size() > 6) return false;
    std::size_t start = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (start == s.size()) return false;
    for (std::size_t i = start; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    const int v = std::stoi(s);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Allows only letters, digits and '_'; an empty name is rejected.
bool ValidName(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// "---" gives 0 (no note) and "===" gives key off. Otherwise the text is a letter, then '#' or
// '-', then an octave 0..7, and the note is 1 + octave*12 + semitone. For example C#4 gives 1 + 48
// + 1 = 50 and B-7 gives 96, while B#7 would give 97 and is rejected.
bool ParseNote(const std::string& s, uint8_t* note)
{
    if (s == "---") {
        *note = 0;
        return true;
    }
    if (s == "===") {
        *note = xm::kKeyOff;
        return true;
    }
    if (s.size() != 3) return false;
    static const char kLetters[] = "CDEFGAB";
    static const int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    // The search covers exactly the seven letters and excludes the terminating NUL, so only an
    // upper-case note letter matches.
    const char* at = std::char_traits<char>::find(kLetters, 7, s[0]);
    if (at == nullptr) return false;
    int semitone = kSemitones[at - kLetters];
    if (s[1] == '#')
        ++semitone;
    else if (s[1] != '-')
        return false;
    if (s[2] < '0' || s[2] > '7') return false;
    const int n = 1 + (s[2] - '0') * 12 + semitone;
    if (n > 96) return false;
    *note = uint8_t(n);
    return true;
}

// Only upper-case hex is accepted; a lower-case 'a'..'f' gives -1 and fails the effect.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Effects that would make the played rows differ from the written ones (jumps,
// breaks, loops, pattern delays) or that only `tempo` and `sync` lines write.
std::string ForbiddenEffect(int effect, uint8_t param)
{
    // An empty result means the effect is allowed. Extended effects are told apart by the upper
    // nibble of their parameter.
    switch (effect) {
    case xm::kPositionJump: return "position jumps (B) are not allowed";
    case xm::kPatternBreak: return "pattern breaks (D) are not allowed";
    case xm::kSetSpeed: return "speed and tempo (F) come from tempo lines only";
    case xm::kSync: return "sync effects (Z) come from sync lines only";
    case xm::kExtended:
        if (param >> 4 == xm::kPatternLoop) return "pattern loops (E6x) are not allowed";
        if (param >> 4 == xm::kPatternDelay) return "pattern delays (EEx) are not allowed";
        return {};
    default: return {};
    }
}

// A cell has four whitespace-separated fields. ".." keeps the instrument or volume as the SongCell
// default, and "..." keeps the effect unset. The instrument must be two characters in 1..99, such
// as "05", and the volume two characters in 00..64.
bool ParseCell(const std::string& text, SongCell* cell, std::string* error)
{
    const std::vector<std::string> f = Split(text);
    if (f.size() != 4) {
        *error = "a cell is NOTE INSTRUMENT VOLUME EFFECT, not \"" + text + "\"";
        return false;
    }
    if (!ParseNote(f[0], &cell->note)) {
        *error = "bad note \"" + f[0] + "\"";
        return false;
    }
    if (f[1] != "..") {
        int v = 0;
        if (f[1].size() != 2 || !ParseInt(f[1], 1, 99, &v)) {
            *error = "bad instrument \"" + f[1] + "\"";
            return false;
        }
        cell->instrument = uint8_t(v);
    }
    if (f[2] != "..") {
        int v = 0;
        if (f[2].size() != 2 || !ParseInt(f[2], 0, 64, &v)) {
            *error = "bad volume \"" + f[2] + "\" (00..64)";
            return false;
        }
        cell->volume = v;
    }
    if (f[3] != "...") {
        const std::string& e = f[3];
        int effect = -1;
        if (e.size() == 3) {
            // Digits map to effects 0..9 and letters A..Z to 10..35. An effect field that is not
            // three characters long leaves effect at -1 and is rejected below.
            if (e[0] >= '0' && e[0] <= '9') effect = e[0] - '0';
            if (e[0] >= 'A' && e[0] <= 'Z') effect = e[0] - 'A' + 10;
        }
        const int hi = e.size() == 3 ? HexDigit(e[1]) : -1;
        const int lo = e.size() == 3 ? HexDigit(e[2]) : -1;
        if (effect < 0 || hi < 0 || lo < 0) {
            *error = "bad effect \"" + e + "\"";
            return false;
        }
        cell->effect = effect;
        // The two hex digits form one byte, so "C40" gives effect 12 with param 0x40 = 64.
        cell->param = uint8_t(hi * 16 + lo);
        const std::string forbidden = ForbiddenEffect(effect, cell->param);
        if (!forbidden.empty()) {
            *error = forbidden;
            return false;
        }
    }
    return true;
}

// Parses NAME, NAME+N, NAME-N and NAME*COUNT, in the combined form NAME+N*COUNT. The '*' suffix is
// cut off first and the sign after it, so "bass+12*2" gives count 2, transpose 12 and track
// "bass". A missing part keeps the SongItem default.
bool ParseItem(const std::string& text, SongItem* item)
{
    std::string s = text;
    const std::size_t star = s.find('*');
    if (star != std::string::npos) {
        if (!ParseInt(s.substr(star + 1), 1, 256, &item->count)) return false;
        s = s.substr(0, star);
    }
    const std::size_t sign = s.find_first_of("+-");
    if (sign != std::string::npos) {
        // The substring keeps its sign, so ParseInt sees "+12" or "-5" and checks it against
        // -96..96.
        if (!ParseInt(s.substr(sign), -96, 96, &item->transpose)) return false;
        s = s.substr(0, sign);
    }
    item->track = s;
    return ValidName(s);
}

// w[0] is the channel. Each later word is either a keyword followed by its value (delay, vol,
// inst, pan) or a track item. A keyword that is the last word has no value and is parsed as a
// track item of that name instead.
bool ParsePlacement(const std::vector<std::string>& w, SongPlacement* p, std::string* error)
{
    p->channel = w[0];
    for (std::size_t i = 1; i < w.size(); ++i) {
        const bool hasValue = i + 1 < w.size();
        if (w[i] == "delay" && hasValue) {
            if (!ParseInt(w[++i], 1, 64, &p->delay)) {
                *error = "delay is 1..64 rows";
                return false;
            }
        } else if (w[i] == "vol" && hasValue) {
            if (!ParseInt(w[++i], 0, 100, &p->volume)) {
                *error = "vol is a percentage, 0..100";
                return false;
            }
        } else if (w[i] == "inst" && hasValue) {
            if (!ParseInt(w[++i], 1, 99, &p->instrument)) {
                *error = "inst is an instrument number";
                return false;
            }
        } else if (w[i] == "pan" && hasValue) {
            // One panning for every column, or one per column: pan 40,128,215.
            std::string list = w[++i];
            // The loop runs up to and including list.size(), so a trailing or doubled comma yields
            // an empty piece that ParseInt rejects. "40,128,215" gives three values and "128"
            // gives one.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                int pan = 0;
                if (!ParseInt(list.substr(at, comma - at), 0, 255, &pan)) {
                    *error = "pan is 0 (left) .. 255 (right), one value or one per column (P,P,...)";
                    return false;
                }
                p->pans.push_back(pan);
                at = comma + 1;
            }
        } else {
            SongItem item;
            if (!ParseItem(w[i], &item)) {
                *error = "bad track item \"" + w[i] + "\" (NAME, NAME+N, NAME-N, NAME*COUNT)";
                return false;
            }
            p->items.push_back(item);
        }
    }
    if (p->items.empty()) {
        *error = "channel \"" + p->channel + "\" gets no track";
        return false;
    }
    return true;
}

}  // namespace

// Resets the song and reads it line by line. An unindented line is a statement. An indented line
// belongs to the open track, where it is a row, or to the open block, where it is a tempo, gain,
// sync or placement line. Any statement closes the open track and checks its row count.
bool ParseSong(const std::string& text, Song* song, std::string* error)
{
    *song = Song{};
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    // The track and block pointers point at the back of song->tracks and song->blocks. Each is
    // taken again right after its push_back and is used only while state says that section is
    // open.
    enum class In { Top, Track, Block } state = In::Top;
    SongTrack* track = nullptr;
    int trackRows = 0;
    SongBlock* block = nullptr;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    // Reports a track that has fewer rows than declared. The case of too many rows is caught when
    // the extra row arrives. This runs before each statement and at the end of input.
    auto finishTrack = [&]() {
        if (state == In::Track && int(track->rows.size()) != trackRows)
            return fail("track " + track->name + " has " + std::to_string(track->rows.size()) + " rows, not " +
                        std::to_string(trackRows));
        return true;
    };

    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = StripComment(raw);
        if (IsBlank(line)) continue;
        // The line is not blank, so line[0] exists. Any leading whitespace makes it a content
        // line.
        const bool indented = std::isspace(static_cast<unsigned char>(line[0]));

        if (indented && state == In::Track) {
            if (int(track->rows.size()) == trackRows) return fail("track " + track->name + " has more rows than declared");
            std::vector<SongCell> row;
            std::size_t start = 0;
            // Each '|' ends one column, so "C-4 01 .. ... | --- .. .. ..." is a row of two cells.
            while (true) {
                const std::size_t bar = line.find('|', start);
                SongCell cell;
                std::string cellError;
                if (!ParseCell(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start), &cell,
                               &cellError))
                    return fail(cellError);
                row.push_back(cell);
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            // The first row fixes the track's column count, and every later row must match it.
            if (track->rows.empty())
                track->columns = int(row.size());
            else if (int(row.size()) != track->columns)
                return fail("track " + track->name + " changes its number of columns");
            track->rows.push_back(std::move(row));
            continue;
        }
        if (indented && state == In::Block) {
            const std::vector<std::string> w = Split(line);
            // Pairs are ROW:BPM, for example "tempo 0:125 32:140". Rows are checked against the
            // block length only during arrangement.
            if (w[0] == "tempo") {
                for (std::size_t i = 1; i < w.size(); ++i) {
                    const std::size_t colon = w[i].find(':');
                    int row = 0, bpm = 0;
                    if (colon == std::string::npos || !ParseInt(w[i].substr(0, colon), 0, 255, &row) ||
                        !ParseInt(w[i].substr(colon + 1), 32, 255, &bpm))
                        return fail("tempo changes are ROW:BPM with BPM 32..255");
                    block->tempos.emplace_back(row, bpm);
                }
            } else if (w[0] == "gain" && w.size() == 2) {
                if (!ParseInt(w[1], 1, 100, &block->gain)) return fail("gain is a percentage, 1..100");
            } else if (w[0] == "sync") {
                for (std::size_t i = 1; i < w.size(); ++i) {
                    int row = 0;
                    if (!ParseInt(w[i], 0, 255, &row)) return fail("sync rows are numbers");
                    block->syncRows.push_back(row);
                }
            } else {
                SongPlacement p;
                std::string placementError;
                if (!ParsePlacement(w, &p, &placementError)) return fail(placementError);
                p.line = lineNumber;
                block->placements.push_back(std::move(p));
            }
            continue;
        }
        if (indented) return fail("indented line outside a track or block");

        // The open track is closed before the statement is read, so a short track is reported at
        // the line that follows it.
        if (!finishTrack()) return false;
        state = In::Top;
        const std::vector<std::string> w = Split(line);
        const std::string& key = w[0];
        if (key == "title") {
            // Everything after the first "title" in the line is kept with its inner spacing.
            // Spaces, tabs and a trailing CR are trimmed from the ends.
            song->title = line.substr(line.find("title") + 5);
            song->title.erase(0, song->title.find_first_not_of(" \t"));
            song->title.erase(song->title.find_last_not_of(" \t\r") + 1);
        } else if (key == "speed" && w.size() == 2) {
            if (!ParseInt(w[1], 1, 31, &song->speed)) return fail("speed is 1..31 ticks per row");
        } else if (key == "channels" && w.size() >= 2) {
            song->channels.assign(w.begin() + 1, w.end());
        } else if (key == "syncchannel" && w.size() == 2) {
            song->syncChannel = w[1];
        } else if (key == "tempochannel" && w.size() == 2) {
            song->tempoChannel = w[1];
        } else if (key == "instrument" && w.size() == 3) {
            SongInstrument i;
            if (!ParseInt(w[1], 1, 128, &i.number)) return fail("instrument numbers are 1..128");
            i.recipe = w[2];
            song->instruments.push_back(i);
        } else if (key == "track" && w.size() == 3) {
            if (!ValidName(w[1])) return fail("track names are letters, digits and _");
            song->tracks.push_back(SongTrack{w[1], 1, {}, lineNumber});
            track = &song->tracks.back();
            if (!ParseInt(w[2], 1, 256, &trackRows)) return fail("a track has 1..256 rows");
            state = In::Track;
        } else if (key == "block" && w.size() == 3) {
            if (!ValidName(w[1])) return fail("block names are letters, digits and _");
            song->blocks.push_back(SongBlock{w[1], 0, {}, {}, {}, 100, lineNumber});
            block = &song->blocks.back();
            if (!ParseInt(w[2], 1, 256, &block->rows)) return fail("a block has 1..256 rows");
            state = In::Block;
        } else if (key == "order") {
            // Several order lines append to one list. The entries are resolved in ArrangeSong.
            song->order.insert(song->order.end(), w.begin() + 1, w.end());
        } else {
            return fail("unknown statement \"" + key + "\"");
        }
    }
    // The end of input closes the last track, so its row count is checked too.
    return finishTrack();
}

namespace {

// ---- arranging ---------------------------------------------------------------

struct Timeline {
    int rows = 0;
    int channels = 0;
    std::vector<SongCell> cells;
    // Storage is row-major, so with 4 channels row 2, channel 1 is index 2*4+1 = 9. There is no
    // bounds check; callers keep row below rows.
    SongCell& At(int row, int channel) { return cells[std::size_t(row) * std::size_t(channels) + std::size_t(channel)]; }
};

// The player counts whole frames per tick: 2.5 s / BPM at 44,100 Hz, cut down.
double RowSeconds(int speed, int bpm) { return speed * (110250 / bpm) / 44100.0; }

}  // namespace

// Resets *out, then checks the channels and instruments, resolves the order, lays blocks into the
// timeline, times each row, and builds deduplicated patterns. Every error returns false with
// *error set, and *out may then be partly filled.
bool ArrangeSong(const Song& song, const InstrumentMaker& makeInstrument, ArrangedSong* out, std::string* error)
{
    *out = ArrangedSong{};
    // A line of 0 means the error has no source line, and no prefix is written.
    auto fail = [&](int line, const std::string& what) {
        *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what;
        return false;
    };

    std::map<std::string, int> channelIndex;
    for (std::size_t i = 0; i < song.channels.size(); ++i)
        if (!channelIndex.emplace(song.channels[i], int(i)).second) return fail(0, "channel " + song.channels[i] + " named twice");
    if (song.channels.empty() || song.channels.size() > 32) return fail(0, "a song has 1..32 channels");
    if (channelIndex.count(song.syncChannel) == 0) return fail(0, "the sync channel is not one of the channels");
    if (channelIndex.count(song.tempoChannel) == 0) return fail(0, "the tempo channel is not one of the channels");
    // Both names were found just above, so operator[] inserts nothing here.
    const int syncChannel = channelIndex[song.syncChannel];
    const int tempoChannel = channelIndex[song.tempoChannel];

    // Instruments, numbered 1..N in order.
    for (std::size_t i = 0; i < song.instruments.size(); ++i) {
        // Instruments must be declared as 1, 2, 3... in that order. This makes instrument N sit at
        // module index N-1.
        if (song.instruments[i].number != int(i) + 1)
            return fail(0, "instrument " + std::to_string(song.instruments[i].number) + " is out of sequence");
        xm::Instrument made;
        std::string makeError;
        if (!makeInstrument(song.instruments[i].recipe, &made, &makeError)) return fail(0, makeError);
        out->module.instruments.push_back(std::move(made));
    }
    // Uses the volume of the instrument's first sample, or 64 when it has none. It is only called
    // with cell instruments already checked to be between 1 and the declared count.
    auto defaultVolume = [&](int instrument) {
        const xm::Instrument& in = out->module.instruments[std::size_t(instrument - 1)];
        return in.samples.empty() ? 64 : int(in.samples[0].volume);
    };

    // The maps hold pointers into the song's vectors, which stay valid for the whole call.
    std::map<std::string, const SongTrack*> tracks;
    for (const SongTrack& t : song.tracks)
        if (!tracks.emplace(t.name, &t).second) return fail(t.line, "track " + t.name + " defined twice");
    std::map<std::string, const SongBlock*> blocks;
    for (const SongBlock& b : song.blocks)
        if (!blocks.emplace(b.name, &b).second) return fail(b.line, "block " + b.name + " defined twice");

    std::vector<const SongBlock*> order;
    for (const std::string& entry : song.order) {
        SongItem item;
        // An order entry may repeat a block with *COUNT but may not transpose it. "intro verse*2"
        // gives intro, verse, verse.
        if (!ParseItem(entry, &item) || item.transpose != 0 || blocks.count(item.track) == 0)
            return fail(0, "order names \"" + entry + "\", which is no block");
        for (int k = 0; k < item.count; ++k) order.push_back(blocks[item.track]);
    }
    if (order.empty() || order.size() > 256) return fail(0, "the order list must hold 1..256 blocks");
    // Only the first written tempo pair counts, so the first block's tempo line must begin with a
    // pair for row 0.
    if (order[0]->tempos.empty() || order[0]->tempos[0].first != 0) return fail(order[0]->line, "the first block must set the tempo on row 0");

    Timeline tl;
    tl.channels = int(song.channels.size());
    std::vector<int> starts;
    for (const SongBlock* b : order) {
        // starts holds the absolute first row of each played block. Blocks of 64 and 32 rows in
        // the order A B A give starts 0, 64, 96 and 160 rows in all.
        starts.push_back(tl.rows);
        tl.rows += b->rows;
    }
    tl.cells.resize(std::size_t(tl.rows) * std::size_t(tl.channels));

    // Writes a cell at an absolute row; `blockStart` only names the row in messages.
    auto put = [&](int line, const SongBlock& b, int blockStart, int row, int channel, const SongCell& cell) {
        // Rows past the end of the timeline are dropped without error, which lets a delayed echo
        // run off the last block. Empty cells are skipped, so they never collide.
        if (row >= tl.rows || cell.Empty()) return true;
        if (channel == syncChannel && cell.note != 0) return fail(line, "block " + b.name + ": notes on the sync channel");
        SongCell& target = tl.At(row, channel);
        if (!target.Empty())
            return fail(line, "block " + b.name + ": two cells meet on channel " + song.channels[std::size_t(channel)] +
                                  ", row " + std::to_string(row - blockStart));
        target = cell;
        return true;
    };

    int syncNumber = 0;
    for (std::size_t o = 0; o < order.size(); ++o) {
        const SongBlock& b = *order[o];
        const int start = starts[o];
        // Each tempo becomes a set-speed cell carrying the BPM on the tempo channel. Two tempos on
        // one row collide in put.
        for (const auto& [row, bpm] : b.tempos) {
            if (row >= b.rows) return fail(b.line, "block " + b.name + ": tempo change past its end");
            SongCell c;
            c.effect = xm::kSetSpeed;
            c.param = uint8_t(bpm);
            if (!put(b.line, b, start, start + row, tempoChannel, c)) return false;
        }
        for (int row : b.syncRows) {
            if (row >= b.rows) return fail(b.line, "block " + b.name + ": sync past its end");
            SongCell c;
            c.effect = xm::kSync;
            // Sync numbers run from 1 across the whole song in played order. The counter rises
            // before the check, so the 256th event fails.
            c.param = uint8_t(++syncNumber);
            if (syncNumber > 255) return fail(b.line, "more than 255 sync events");
            if (!put(b.line, b, start, start + row, syncChannel, c)) return false;
        }
        for (const SongPlacement& p : b.placements) {
            auto ch = channelIndex.find(p.channel);
            if (ch == channelIndex.end()) return fail(p.line, "unknown channel \"" + p.channel + "\"");
            // at is the row offset inside the block where the next item starts; the items of one
            // placement play one after another.
            int at = 0;
            for (const SongItem& item : p.items) {
                auto t = tracks.find(item.track);
                if (t == tracks.end()) return fail(p.line, "unknown track \"" + item.track + "\"");
                const SongTrack& track = *t->second;
                // A track of several columns takes its channel and the channels to its right.
                if (ch->second + track.columns > tl.channels)
                    return fail(p.line, "track " + track.name + " does not fit right of channel " + p.channel);
                for (int k = 0; k < item.count; ++k) {
                    for (std::size_t r = 0; r < track.rows.size(); ++r) {
                        for (int col = 0; col < track.columns; ++col) {
                            SongCell c = track.rows[r][std::size_t(col)];
                            // The inst override only replaces instruments that cells already name;
                            // cells without an instrument stay without one.
                            if (p.instrument > 0 && c.instrument > 0) c.instrument = uint8_t(p.instrument);
                            if (c.instrument > song.instruments.size())
                                return fail(track.line, "track " + track.name + " uses instrument " +
                                                            std::to_string(c.instrument) + ", which is not declared");
                            // Only real notes 1..96 are transposed, so key off and empty notes
                            // pass through unchanged.
                            if (c.note >= 1 && c.note <= 96) {
                                const int n = c.note + item.transpose;
                                if (n < 1 || n > 96) return fail(p.line, "track " + track.name + " transposed off the keyboard");
                                c.note = uint8_t(n);
                            }
                            // Both factors are percentages, so vol 50 with gain 80 gives 4000, and
                            // a cell volume of 64 becomes lround(25.6) = 26. A note with no volume
                            // gets its instrument's default volume scaled the same way.
                            const int percent = p.volume * b.gain;  // of 10,000
                            if (percent != 10000) {
                                if (c.volume >= 0)
                                    c.volume = int(std::lround(c.volume * percent / 10000.0));
                                else if (c.note >= 1 && c.note <= 96 && c.instrument > 0)
                                    c.volume = int(std::lround(defaultVolume(c.instrument) * percent / 10000.0));
                            }
                            // Panning is added only to note cells without an effect of their own.
                            // With fewer pans than columns the last pan is reused, so "pan 40,128"
                            // over three columns gives 40, 128, 128.
                            if (!p.pans.empty() && c.note >= 1 && c.note <= 96 && c.effect < 0) {
                                c.effect = xm::kPanning;
                                c.param = uint8_t(p.pans[std::min(std::size_t(col), p.pans.size() - 1)]);
                            }
                            // A track may reach past its block only with empty rows;
                            // a delay (an echo) carries it on into the next block.
                            if (at + int(r) >= b.rows && !c.Empty())
                                return fail(p.line, "block " + b.name + ": track " + track.name + " on channel " +
                                                        p.channel + " runs past the end of the block");
                            // The absolute row is block start + delay + item offset + row within
                            // the track.
                            if (!put(p.line, b, start, start + p.delay + at + int(r), ch->second + col, c))
                                return false;
                        }
                    }
                    at += int(track.rows.size());
                }
            }
        }
    }

    // Times of the rows, blocks and sync events.
    double seconds = 0.0;
    // Tempo cells come only from tempo lines, so the set-speed cells read below are the only tempo
    // changes. The first one sits at row 0 of the first block.
    int bpm = order[0]->tempos[0].second;
    for (std::size_t o = 0; o < order.size(); ++o) {
        const SongBlock& b = *order[o];
        for (int r = 0; r < b.rows; ++r) {
            const SongCell& tempo = tl.At(starts[o] + r, tempoChannel);
            if (tempo.effect == xm::kSetSpeed) bpm = tempo.param;
            // A block's entry records the BPM after any change on its row 0, and its start time
            // before that row plays.
            if (r == 0) out->blocks.push_back(BlockStart{b.name, seconds, bpm});
            const SongCell& sync = tl.At(starts[o] + r, syncChannel);
            if (sync.effect == xm::kSync) out->syncs.push_back(SyncEvent{sync.param, int(o), r, seconds});
            // With speed 6 and 125 BPM, 110250/125 = 882 frames per tick, so a row lasts
            // 6*882/44100 = 0.12 s. At 140 BPM the integer division gives 787 frames, so a row
            // lasts about 0.1071 s.
            seconds += RowSeconds(song.speed, bpm);
        }
    }
    out->seconds = seconds;

    // One pattern per block played; equal patterns are stored once.
    xm::Module& m = out->module;
    m.name = song.title;
    m.channels = tl.channels;
    m.speed = song.speed;
    m.tempo = order[0]->tempos[0].second;
    for (std::size_t o = 0; o < order.size(); ++o) {
        xm::Pattern p(order[o]->rows, tl.channels);
        for (int r = 0; r < order[o]->rows; ++r) {
            for (int c = 0; c < tl.channels; ++c) {
                const SongCell& s = tl.At(starts[o] + r, c);
                xm::Cell& x = p.At(r, c);
                x.note = s.note;
                x.instrument = s.instrument;
                // A negative volume or effect means none and is written as 0. Set volumes go
                // through xm::VolumeColumn.
                x.volume = s.volume >= 0 ? xm::VolumeColumn(s.volume) : 0;
                x.effect = s.effect >= 0 ? uint8_t(s.effect) : 0;
                x.param = s.effect >= 0 ? s.param : 0;
            }
        }
        // Compares row counts and every field of every cell. All patterns share the timeline's
        // channel count.
        auto same = [&p](const xm::Pattern& q) {
            if (q.Rows() != p.Rows()) return false;
            for (int r = 0; r < p.Rows(); ++r)
                for (int c = 0; c < p.Channels(); ++c) {
                    const xm::Cell &a = p.At(r, c), &b = q.At(r, c);
                    if (a.note != b.note || a.instrument != b.instrument || a.volume != b.volume || a.effect != b.effect ||
                        a.param != b.param)
                        return false;
                }
            return true;
        };
        // Equal contents share one pattern even when they come from differently named blocks.
        auto found = std::find_if(m.patterns.begin(), m.patterns.end(), same);
        if (found == m.patterns.end()) {
            // Order entries are uint8_t pattern indexes, so at most 256 distinct patterns can be
            // stored.
            if (m.patterns.size() == 256) return fail(0, "more than 256 different patterns");
            m.orders.push_back(uint8_t(m.patterns.size()));
            m.patterns.push_back(std::move(p));
        } else {
            m.orders.push_back(uint8_t(found - m.patterns.begin()));
        }
    }
    // An empty string from Validate means the module passed.
    const std::string invalid = xm::Validate(m);
    if (!invalid.empty()) return fail(0, "the module is not valid: " + invalid);
    return true;
}

}  // namespace music
