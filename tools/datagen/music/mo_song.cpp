// mo_song: arranges a song file and prints when each block starts and when
// each sync event plays; with --xm, also writes the module.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "music/instruments.h"
#include "music/song.h"

// Reads one song file, parses and arranges it with instruments built by music::MakeInstrument,
// prints a block table and a sync table with times converted to milliseconds, and with --xm writes
// the module bytes. The exit status is 0 on success, 1 when reading, parsing, arranging or writing
// fails, and 2 on bad arguments.
int main(int argc, char** argv)
{
    std::string songPath, xmPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --xm takes the next argument as its value. A trailing --xm with no value, a second song
        // path, or any other word starting with '-' falls through to the usage error.
        if (arg == "--xm" && i + 1 < argc)
            xmPath = argv[++i];
        else if (songPath.empty() && arg[0] != '-')
            songPath = arg;
        else {
            std::fprintf(stderr, "usage: mo_song SONG.song [--xm OUT.xm]\n");
            return 2;
        }
    }
    if (songPath.empty()) {
        std::fprintf(stderr, "usage: mo_song SONG.song [--xm OUT.xm]\n");
        return 2;
    }
    std::ifstream in(songPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mo_song: cannot read %s\n", songPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    music::Song song;
    music::ArrangedSong arranged;
    std::string error;
    // Arranging runs only when parsing succeeded. Both steps report through the same error string,
    // which is printed after the song path.
    if (!music::ParseSong(text.str(), &song, &error) || !music::ArrangeSong(song, music::MakeInstrument, &arranged, &error)) {
        std::fprintf(stderr, "mo_song: %s: %s\n", songPath.c_str(), error.c_str());
        return 1;
    }
    std::printf("%-5s %-14s %10s %5s\n", "order", "block", "start ms", "bpm");
    for (std::size_t i = 0; i < arranged.blocks.size(); ++i)
        std::printf("%5zu %-14s %10.1f %5d\n", i, arranged.blocks[i].name.c_str(), arranged.blocks[i].seconds * 1000.0,
                    arranged.blocks[i].tempo);
    std::printf("\n%5s %5s %4s %10s\n", "sync", "order", "row", "ms");
    for (const music::SyncEvent& e : arranged.syncs)
        std::printf("%5d %5d %4d %10.1f\n", e.number, e.order, e.row, e.seconds * 1000.0);
    std::printf("\nlength %.1f s, %zu patterns, %zu orders\n", arranged.seconds, arranged.module.patterns.size(),
                arranged.module.orders.size());
    if (!xmPath.empty()) {
        const std::vector<uint8_t> bytes = xm::Write(arranged.module);
        std::ofstream out(xmPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream state is tested after the write, so this one message covers both a file that
        // could not be opened and bytes that could not be written.
        if (!out) {
            std::fprintf(stderr, "mo_song: cannot write %s\n", xmPath.c_str());
            return 1;
        }
        std::printf("wrote %s (%zu bytes)\n", xmPath.c_str(), bytes.size());
    }
    return 0;
}
