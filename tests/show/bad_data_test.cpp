// The real program on bad data: a copy of it beside a crafted Data.bin, run
// headless at a coarse step through the whole show. Each case checks the exit
// code, the whole of stderr (so a sanitizer's report fails it too) and that
// the program was not killed by a signal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "program_copy.h"
#include "show_harness.h"
#include "sound_fixtures.h"

using namespace showtest;

namespace {

using Bytes = std::vector<unsigned char>;

const char kDataMessage[] = "ERROR: Can't load demo's data file\n";
const char kMusicMessage[] = "ERROR: Can't initialize music system\n";
const char kMusic[] = "marble_orchestra.oxm";
const char kLogo[] = "logo_ferrum.bmp";  // the intro's and the end's picture

uint32_t Word(const Bytes& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

void PutWord(Bytes* b, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; ++i) b->at(at + i) = static_cast<unsigned char>(w >> (8 * i));
}

// Where a member's record and stored bytes are in an archive: the header
// (magic, version, count), one offset a record, then each record (name
// length, name, compressed, size, packed size, data offset).
struct Span {
    size_t recordAt = 0;
    bool compressed = false;
    size_t dataAt = 0;
    size_t stored = 0;
};

Span MemberSpan(const Bytes& archive, const std::string& name)
{
    const uint32_t count = Word(archive, 8);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t record = Word(archive, 12 + 4 * i);
        const uint32_t nameLength = Word(archive, record);
        const std::string stored(reinterpret_cast<const char*>(&archive.at(record + 4)), nameLength - 1);
        if (stored != name) continue;
        const size_t fields = record + 4 + nameLength;
        Span span;
        span.recordAt = record;
        span.compressed = Word(archive, fields) != 0;
        span.dataAt = Word(archive, fields + 12);
        span.stored = span.compressed ? Word(archive, fields + 8) : Word(archive, fields + 4);
        return span;
    }
    throw std::runtime_error("no member " + name);
}

// The built pictures and a small module with sync events, `last` packed last.
std::vector<Member> Content(const std::vector<std::string>& without = {}, const std::string& last = "")
{
    std::vector<std::string> skip = without;
    skip.push_back(kMusic);
    std::vector<Member> members = BuiltContent(skip);
    if (std::find(without.begin(), without.end(), kMusic) == without.end())
        members.push_back({kMusic, SyncModule({50, 125, 200, 275, 350, 425}, 600)});
    std::stable_partition(members.begin(), members.end(), [&](const Member& m) { return m.name != last; });
    return members;
}

// The content with one member's bytes replaced.
Bytes Replacing(const std::string& name, const std::function<Bytes(Bytes)>& change)
{
    std::vector<Member> members = Content();
    for (Member& m : members)
        if (m.name == name) m.bytes = change(m.bytes);
    return PackDataBin(members);
}

struct Outcome {
    bool crashed = false;
    int exitCode = -1;
    std::string stderrText;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a copy of the program from a folder of its own, beside `data` (none
// when null), through the whole show at 250 ms a frame.
Outcome RunBeside(const Bytes* data, const std::string& caseName)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("no working folder");
    // Inside the build tree, so that the copy can be a hard link.
    const std::string folder = std::string(cwd) + "/bad_data_" + caseName + "_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    const std::string program = CopyProgramInto(folder);
    if (data != nullptr) {
        std::ofstream out(folder + "/Data.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    }
    const std::string errors = folder + "/stderr.txt";
    const std::string command = "cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                                "MO_HEADLESS=1 MO_FRAME_MS=250 '" + program + "' > /dev/null 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    Outcome out;
    // The shell reports a program killed by signal n as exit code 128 + n.
    out.crashed = status == -1 || WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    out.stderrText = ReadText(errors);
    std::remove(errors.c_str());
    std::remove((folder + "/Data.bin").c_str());
    std::remove(program.c_str());
    rmdir(folder.c_str());
    return out;
}

struct BadData {
    const char* name;
    std::function<Bytes()> data;  // null: no Data.bin at all
    int exitCode;
    const char* stderrText;
};

void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

class ProgramOnBadData : public ::testing::TestWithParam<BadData> {};

TEST_P(ProgramOnBadData, SaysWhatItShouldAndEndsWithoutCrashing)
{
    const BadData& c = GetParam();
    Bytes data;
    if (c.data) data = c.data();
    const Outcome out = RunBeside(c.data ? &data : nullptr, c.name);
    EXPECT_FALSE(out.crashed);
    EXPECT_EQ(out.exitCode, c.exitCode);
    EXPECT_EQ(out.stderrText, c.stderrText);
}

// A valid archive of the content, cut to `length` bytes.
Bytes Cut(Bytes archive, size_t length)
{
    archive.resize(length);
    return archive;
}

// A copy of a 24-bit BMP that claims the given size in its header.
Bytes Claiming(Bytes bmp, uint32_t width, uint32_t height)
{
    PutWord(&bmp, 18, width);
    PutWord(&bmp, 22, height);
    return bmp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOnBadData,
    ::testing::Values(
        // Data.bin itself: the program refuses to start.
        BadData{"data_missing", nullptr, 1, kDataMessage},
        BadData{"data_empty", [] { return Bytes(); }, 1, kDataMessage},
        BadData{"data_wrong_magic",
                [] {
                    Bytes b = PackDataBin(Content());
                    b[0] ^= 0xFF;
                    return b;
                },
                1, kDataMessage},
        BadData{"data_cut_in_the_header", [] { return Cut(PackDataBin(Content()), 10); }, 1, kDataMessage},
        BadData{"data_cut_in_the_offsets", [] { return Cut(PackDataBin(Content()), 12 + 4 * 3 + 2); }, 1,
                kDataMessage},
        BadData{"data_cut_in_a_record",
                [] {
                    const Bytes b = PackDataBin(Content({}, kLogo));
                    return Cut(b, MemberSpan(b, kLogo).recordAt + 6);
                },
                1, kDataMessage},
        // A member that cannot be read: its picture is not drawn, the show runs.
        BadData{"member_cut",
                [] {
                    const Bytes b = PackDataBin(Content({}, kLogo));
                    const Span s = MemberSpan(b, kLogo);
                    return Cut(b, s.dataAt + s.stored / 2);
                },
                0, ""},
        BadData{"member_corrupt_zlib",
                [] {
                    Bytes b = PackDataBin(Content());
                    const Span s = MemberSpan(b, kLogo);
                    if (!s.compressed) throw std::runtime_error("the logo is expected to be stored compressed");
                    for (size_t i = s.dataAt + s.stored / 3; i < s.dataAt + s.stored / 3 + 64; ++i) b[i] ^= 0x5A;
                    return b;
                },
                0, ""},
        // Pictures.
        BadData{"picture_huge", [] { return Replacing(kLogo, [](Bytes b) { return Claiming(b, 60000, 60000); }); },
                0, ""},
        BadData{"picture_huge_row",
                [] { return Replacing(kLogo, [](Bytes b) { return Claiming(b, 0x7FFFFFFF, 1); }); }, 0, ""},
        BadData{"picture_cut",
                [] {
                    return Replacing(kLogo, [](Bytes b) {
                        b.resize(b.size() / 2);
                        return b;
                    });
                },
                0, ""},
        BadData{"picture_not_a_bmp",
                [] {
                    return Replacing(kLogo, [](Bytes b) {
                        const char text[] = "GIF89a: this is not a bitmap";
                        std::copy(text, text + sizeof text, b.begin());
                        return b;
                    });
                },
                0, ""},
        BadData{"picture_missing", [] { return PackDataBin(Content({kLogo})); }, 0, ""},
        BadData{"picture_alpha_missing", [] { return PackDataBin(Content({"font_alpha.bmp"})); }, 0, ""},
        // The music: without it the show plays silent, with one message.
        BadData{"music_missing", [] { return PackDataBin(Content({kMusic})); }, 0, kMusicMessage},
        BadData{"music_not_a_module",
                [] { return Replacing(kMusic, [](Bytes b) { return Bytes(b.size(), 0x3C); }); }, 0, kMusicMessage},
        BadData{"music_a_wav_stream",
                [] {
                    return Replacing(kMusic, [](Bytes) {
                        const auto wave = sound_fixtures::MakeToneWave(44100 * 3);
                        return Bytes(wave.begin(), wave.end());
                    });
                },
                0, ""}),
    [](const ::testing::TestParamInfo<BadData>& info) { return std::string(info.param.name); });

}  // namespace
