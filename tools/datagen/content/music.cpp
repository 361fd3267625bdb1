// marble_orchestra.oxm: the show's music, an XM module arranged from the
// tracker-style song text in data/marble_orchestra.song with instruments
// synthesised in code.
#include <fstream>
#include <sstream>

#include "content.h"
#include "music/instruments.h"
#include "music/song.h"

namespace {

// Reads the song text, parses it, arranges it with instruments from music::MakeInstrument and
// writes the XM bytes; on any failure it sets error and returns false before out is touched.
bool MakeMusic(const content::Context& context, content::Members* out, std::string* error)
{
    const std::string path = context.DataPath("marble_orchestra.song");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    // Pulls the whole file in at once so the parser gets one string.
    text << in.rdbuf();
    music::Song song;
    music::ArrangedSong arranged;
    std::string why;
    // Arranging runs only after parsing succeeds; both report into why, so the message names
    // whichever step failed.
    if (!music::ParseSong(text.str(), &song, &why) || !music::ArrangeSong(song, music::MakeInstrument, &arranged, &why)) {
        *error = path + ": " + why;
        return false;
    }
    std::vector<uint8_t> bytes = xm::Write(arranged.module);
    // An empty byte vector is the only failure signal taken from the writer.
    if (bytes.empty()) {
        *error = "the module cannot be written";
        return false;
    }
    (*out)["marble_orchestra.oxm"] = std::move(bytes);
    return true;
}

}  // namespace

CONTENT_GENERATOR(MakeMusic, "marble_orchestra.oxm");
