// The packer: refusals, the raw-or-zlib choice, the exact layout, and round
// trips through the reader, by library call and by the mo_pack tool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "datagen_pack.h"
#include "unpack_counter.h"
#include "zel_archive.h"

namespace {

namespace fs = std::filesystem;
using archive_bytes::Bytes;
using datagen::Member;
using datagen::PackedMember;
using datagen::Storage;

// Builds n bytes of pseudo-random words from a fixed seed, each word followed by one letter, so
// every run and every test gets the same text; the result is cut to exactly n bytes, which may
// split the last word.
Bytes Text(size_t n)
{
    // Words over a small vocabulary: compresses about 3:1 with full deflate.
    static const char* words[] = {"marble ", "orchestra ", "glow ", "tunnel ", "cube ", "wing ", "neuron "};
    std::string s;
    uint32_t seed = 7;
    while (s.size() < n) {
        // Linear congruential step: uint32_t arithmetic wraps modulo 2^32, and the high bits,
        // which vary more than the low ones, pick the word and the letter.
        seed = seed * 1664525u + 1013904223u;
        s += words[(seed >> 24) % 7];
        s += static_cast<char>('a' + (seed >> 16) % 26);
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

Bytes Noise(size_t n)
{
    return archive_bytes::NoiseThenZeros(n, n, 11);
}

// A fresh folder under the test temp folder, removed afterwards.
class TempDir {
public:
    // The static counter keeps names apart within one process, and the process id keeps them apart
    // between test processes run at the same time, so no two TempDir objects share a folder.
    TempDir()
    {
        static int counter = 0;
        path_ = fs::path(testing::TempDir()) / ("mo_pack_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before anything reads or packs it; write failures are not reported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes ReadFile(const fs::path& path)
{
    // A missing or unreadable file gives an empty buffer, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each case must fail, and its error must contain the fragment given; the fragments show that
// members are counted from 1 and that a name is checked against the names before it.
TEST(Pack, RefusesWhatTheReaderWouldMisread)
{
    const struct {
        const char* what;
        std::vector<Member> members;
        const char* message;  // part of the error
    } cases[] = {
        {"duplicate", {{"font.bmp", {1}}, {"halo.bmp", {2}}, {"font.bmp", {3}}}, "member 3 \"font.bmp\": duplicate"},
        {"contained in an earlier name",
         {{"cubetext_alpha.bmp", {1}}, {"text_alpha.bmp", {2}}},
         "contained in earlier member 1"},
        {"upper case", {{"Font.bmp", {1}}}, "upper case"},
        {"empty member", {{"a.bmp", {1}}, {"b.bmp", {}}}, "member 2 \"b.bmp\": empty member"},
        {"empty name", {{"", {1}}}, "member 1: empty name"},
        {"NUL in name", {{std::string("a\0b", 3), {1}}}, "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        Bytes out;
        EXPECT_FALSE(datagen::BuildArchive(c.members, &out, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The same names in an order the reader resolves are accepted.
    std::string error;
    Bytes out;
    // Order matters for containment: only a later name found inside an earlier one is refused.
    // text_alpha.bmp before cubetext_alpha.bmp passes, and so does cubetext.bmp before
    // cubetext_alpha.bmp.
    EXPECT_TRUE(datagen::BuildArchive({{"text_alpha.bmp", {2}}, {"cubetext_alpha.bmp", {1}}}, &out, &error)) << error;
    EXPECT_TRUE(datagen::BuildArchive({{"cubetext.bmp", {1}}, {"cubetext_alpha.bmp", {2}}}, &out, &error)) << error;
}

TEST(Pack, OneRawMemberGivesTheDocumentedLayout)
{
    Bytes out;
    std::string error;
    std::vector<PackedMember> report;
    // The optional fourth argument receives one report entry per member.
    ASSERT_TRUE(datagen::BuildArchive({{"halo.bmp", {1, 2, 3}}}, &out, &error, &report)) << error;
    const Bytes expected = {0x1E, 0x71, 0x70, 0x30, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                            0x10, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x68, 0x61, 0x6C, 0x6F,
                            0x2E, 0x62, 0x6D, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
    // The whole buffer is compared, so any shift in header fields, name storage or offsets fails
    // here; the member's three bytes end the archive unchanged because it is stored raw.
    EXPECT_EQ(out, expected);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].storage, Storage::Raw);
}

TEST(Pack, InflationAttemptsFollowTheReadersGrowthRule)
{
    const struct {
        uint32_t size, packed, attempts;
    } cases[] = {{450, 100, 4}, {200, 100, 1}, {150, 100, 1}, {201, 100, 2}, {300, 100, 2},
                 {301, 100, 3}, {400, 100, 3}, {90, 101, 1}, {1000, 1, 999}};
    // Every row fits attempts = ceil(size / packed) − 1, never below 1. For example, 450 over 100
    // gives 5 − 1 = 4, 201 over 100 gives 3 − 1 = 2, 90 over 101 gives 1, and 1000 over 1 gives
    // 999.
    for (const auto& c : cases) {
        EXPECT_EQ(datagen::InflationAttempts(c.size, c.packed), c.attempts) << c.size << " / " << c.packed;
    }
}

// The --max-attempts value of both tools: a whole number from 0 to 1000, and
// nothing else (a refused value leaves the option as it was).
TEST(Pack, MaxAttemptsOption)
{
    const struct {
        const char* text;
        bool accepted;
        uint32_t value;
    } cases[] = {{"0", true, 0},      {"3", true, 3},       {"1000", true, 1000}, {"1001", false, 7},
                 {"", false, 7},      {"x", false, 7},      {"2x", false, 7},     {"-1", false, 7},
                 {" 2", false, 7},     {"99999999999999999999", false, 7}};
    for (const auto& c : cases) {
        // Starting from 7 shows that a refused text leaves the value alone; leading spaces, signs,
        // trailing letters, the empty string and numbers past 1000 or past any integer are all
        // refused.
        uint32_t value = 7;
        EXPECT_EQ(datagen::ParseMaxAttempts(c.text, &value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// Each kind of content gets the expected storage, and the reader's real
// attempt count matches the report and stays within the limit.
TEST(Pack, ChoosesRawOrZlibWithinTheAttemptLimit)
{
    const Bytes sparse = archive_bytes::NoiseThenZeros(20000, 100);
    const struct {
        const char* name;
        Bytes data;
        uint32_t maxAttempts;
        Storage storage;
    } cases[] = {
        {"text.txt", Text(20000), 3, Storage::Zlib},
        {"noise.bin", Noise(20000), 3, Storage::Raw},       // does not compress
        {"zeros.bin", Bytes(20000, 0), 3, Storage::Zlib},   // deflated in part, within the attempts
        {"sparse.bin", sparse, 3, Storage::Zlib},           //
        {"zeros_one.bin", Bytes(20000, 0), 1, Storage::Zlib},  // half of it stored
        {"sparse_lenient.bin", sparse, 1000, Storage::Zlib},  // allowed with a higher limit
        {"text_off.txt", Text(20000), 0, Storage::Raw},     // compression off
        {"one.bin", Bytes{5}, 3, Storage::Raw},
    };
    // Each case packs into its own fresh folder, so one case never reads another's archive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        datagen::PackOptions options;
        options.maxAttempts = c.maxAttempts;
        TempDir dir;
        const std::string path = (dir / "Data.bin").string();
        std::string error;
        std::vector<PackedMember> report;
        ASSERT_TRUE(datagen::PackArchive({{c.name, c.data}}, path, &error, &report, options)) << error;
        ASSERT_EQ(report.size(), 1u);
        const PackedMember& p = report[0];
        EXPECT_EQ(p.storage, c.storage) << datagen::Describe(p, options);
        // The report's size is the unpacked length, whatever the storage.
        EXPECT_EQ(p.size, c.data.size());
        EXPECT_FALSE(datagen::Describe(p, options).empty());

        zel_cArchive archive;
        ASSERT_TRUE(archive.Open(path.c_str()));
        const zel_sArchiveEntry* entry = archive.GetEntry(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Compressed, c.storage == Storage::Zlib);
        // The counter is created before GetMemberData so that it records every buffer capacity the
        // reader tries while inflating; their count is then checked against the attempts the
        // packer reported.
        UnpackCounter counter;
        const unsigned char* data = archive.GetMemberData(c.name);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Bytes(data, data + entry->Size), c.data);
        if (c.storage == Storage::Zlib) {
            EXPECT_LT(p.storedSize, p.size);
            EXPECT_EQ(counter.capacities.size(), p.attempts);
            EXPECT_LE(p.attempts, c.maxAttempts);
        } else {
            // A raw member is read without inflating, so no capacity is recorded and its stored
            // size equals its size.
            EXPECT_TRUE(counter.capacities.empty());
            EXPECT_EQ(p.storedSize, p.size);
        }
    }
}

// The limit is inclusive: a member whose best stream needs exactly the allowed
// number of attempts keeps that stream, as it does under no real limit.
TEST(Pack, AMemberNeedingExactlyTheAllowedAttemptsKeepsItsBestStream)
{
    // Two text sizes check the inclusive limit on a small member and a large one.
    for (const size_t size : {size_t(20000), size_t(200045)}) {
        SCOPED_TRACE(size);
        const Bytes data = Text(size);
        auto pack = [&](uint32_t maxAttempts) {
            datagen::PackOptions options;
            options.maxAttempts = maxAttempts;
            TempDir dir;
            std::string error;
            std::vector<PackedMember> report;
            EXPECT_TRUE(datagen::PackArchive({{"text.txt", data}}, (dir / "Data.bin").string(), &error, &report,
                                             options))
                << error;
            // An empty report returns a default member, so the checks below fail instead of
            // indexing past the end.
            return report.empty() ? PackedMember{} : report[0];
        };
        // 1000 is the highest limit ParseMaxAttempts accepts, used here as no real limit.
        const PackedMember free = pack(1000);
        ASSERT_EQ(free.storage, Storage::Zlib);
        ASSERT_GE(free.attempts, 2u);  // a limit one lower still allows a stream
        // Repacking with the limit set to exactly the attempts needed must give the same storage,
        // stored size and attempt count.
        const PackedMember exact = pack(free.attempts);
        EXPECT_EQ(exact.storage, Storage::Zlib) << datagen::Describe(exact, {});
        EXPECT_EQ(exact.storedSize, free.storedSize);
        EXPECT_EQ(exact.attempts, free.attempts);
    }
}

TEST(Pack, FailedPackLeavesAnExistingArchiveUntouched)
{
    TempDir dir;
    const fs::path path = dir / "Data.bin";
    // Existing content that a successful pack would replace.
    WriteFile(path, {9, 9, 9});
    std::string error;
    // Duplicate names fail before anything is written, so the old bytes remain and no temporary
    // file is left beside the target.
    EXPECT_FALSE(datagen::PackArchive({{"a.bmp", {1}}, {"a.bmp", {2}}}, path.string(), &error));
    EXPECT_EQ(ReadFile(path), (Bytes{9, 9, 9}));
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    // When the parent folder does not exist, creating the output fails with a "cannot create"
    // error.
    EXPECT_FALSE(datagen::PackArchive({{"a.bmp", {1}}}, (dir / "missing" / "Data.bin").string(), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// The show's kind of content: a folder of pictures and a module, packed by
// the tool, opened by the reader, every member byte for byte.
class PackTool : public testing::Test {
protected:
    // Runs the tool through the shell with each argument in single quotes, and sends stdout and
    // stderr into one log in the fixture's folder. Returns the exit code, or -1 when the process
    // did not exit normally, for example after a signal.
    int Run(const std::vector<std::string>& args, std::string* output = nullptr)
    {
        std::string command = MO_PACK_PATH;
        for (const std::string& a : args) command += " '" + a + "'";
        const fs::path log = dir_ / "log.txt";
        command += " > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        if (output != nullptr) {
            const Bytes b = ReadFile(log);
            output->assign(b.begin(), b.end());
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // One folder per test holds the inputs, the log and the archive, and is removed when the test
    // ends.
    TempDir dir_;
};

TEST_F(PackTool, RoundTripOfAFolderOfFiles)
{
    const fs::path content = dir_ / "content";
    fs::create_directories(content);
    std::vector<std::pair<std::string, Bytes>> files = {
        {"fond01.bmp", Noise(5000)},
        {"cubetext.bmp", Text(70000)},
        {"cubetext_alpha.bmp", archive_bytes::NoiseThenZeros(65536, 9000, 3)},
        {"font.bmp", Bytes(30000, 0x20)},
        {"marble_orchestra.oxm", Text(123457)},
        {"x.bin", Bytes{0xFF}},
    };
    for (const auto& [name, bytes] : files) WriteFile(content / name, bytes);

    std::vector<fs::path> listed;
    for (const auto& e : fs::directory_iterator(content)) listed.push_back(e.path());
    // directory_iterator gives no fixed order, so sorting keeps the argument order the same on
    // every run.
    std::sort(listed.begin(), listed.end());
    const fs::path archivePath = dir_ / "Data.bin";
    std::vector<std::string> args = {"-o", archivePath.string()};
    // Each argument has the form NAME=PATH, and NAME is the bare file name.
    for (const fs::path& p : listed) args.push_back(p.filename().string() + "=" + p.string());
    std::string output;
    ASSERT_EQ(Run(args, &output), 0) << output;
    // Without --quiet, the tool prints a line for each member that starts with its name and a
    // colon.
    for (const auto& [name, bytes] : files) EXPECT_NE(output.find(name + ": "), std::string::npos) << output;

    zel_cArchive archive;
    ASSERT_TRUE(archive.Open(archivePath.c_str()));
    EXPECT_EQ(archive.GetCount(), static_cast<int>(files.size()));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const zel_sArchiveEntry* entry = archive.GetEntry(name.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Name, name);
        ASSERT_EQ(entry->Size, bytes.size());
        const unsigned char* data = archive.GetMemberData(name.c_str());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Bytes(data, data + entry->Size), bytes);
    }
}

TEST_F(PackTool, UsageAndRefusals)
{
    const fs::path file = dir_ / "a.bmp";
    WriteFile(file, {1, 2});
    WriteFile(dir_ / "empty.bmp", {});
    const fs::path out = dir_ / "Data.bin";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage: mo_pack"},
        {{"-o", out.string()}, 2, "usage: mo_pack"},
        {{file.string()}, 2, "usage: mo_pack"},
        {{"-o", out.string(), "--bogus", file.string()}, 2, "unknown option"},
        {{"-o", out.string(), "--max-attempts", "x", file.string()}, 2, "bad --max-attempts"},
        {{"-o", out.string(), "A.bmp=" + file.string()}, 1, "upper case"},
        {{"-o", out.string(), "a.bmp=" + file.string(), "a.bmp=" + file.string()}, 1, "duplicate"},
        {{"-o", out.string(), "e.bmp=" + (dir_ / "empty.bmp").string()}, 1, "empty member"},
        {{"-o", out.string(), "m.bmp=" + (dir_ / "missing.bmp").string()}, 1, "cannot open"},
    };
    // Exit code 2 marks a bad command line and 1 a refused member or unreadable input; in every
    // case, no archive may be left at the output path.
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.args, &output), c.status) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(out));
    }
    std::string output;
    // --help alone succeeds, and its text shows the NAME=PATH form.
    ASSERT_EQ(Run({"--help"}, &output), 0);
    EXPECT_NE(output.find("NAME=PATH"), std::string::npos);
    // A bare path is stored under its file name.
    ASSERT_EQ(Run({"-o", out.string(), "--quiet", file.string()}, &output), 0) << output;
    // --quiet suppresses all output on success.
    EXPECT_TRUE(output.empty()) << output;
    zel_cArchive archive;
    ASSERT_TRUE(archive.Open(out.c_str()));
    ASSERT_EQ(archive.GetCount(), 1);
    EXPECT_EQ(archive.GetEntryAt(0)->Name, "a.bmp");
}

}  // namespace
