// Opening an archive: header, offset table and records, and lookups by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "zel_archive.h"

namespace {

using archive_bytes::Bytes;
using archive_bytes::PatchWord;
using archive_bytes::PutWord;
using archive_bytes::TempFile;

// One raw member "halo.bmp" holding 01 02 03: 48 bytes.
const Bytes kHalo = {0x1E, 0x71, 0x70, 0x30, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                     0x10, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x68, 0x61, 0x6C, 0x6F,
                     0x2E, 0x62, 0x6D, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};

// The state a failed Open or a Close must leave: no entries, no item array and no open file
// handle.
void ExpectClosed(const zel_cArchive& a)
{
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.Entries.Items, nullptr);
    EXPECT_EQ(a.File.GetFile(), nullptr);
}

// The data offset of 45 is the 48-byte file less its 3 data bytes; Data stays null because opening
// reads the directory, not the members.
TEST(ArchiveDirectory, HaloExampleOpensWithItsOneRecord)
{
    TempFile file(kHalo);
    zel_cArchive a;
    ASSERT_TRUE(a.Open(file.path()));
    ASSERT_EQ(a.GetCount(), 1);
    const zel_sArchiveEntry* e = a.GetEntryAt(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Name, "halo.bmp");
    EXPECT_FALSE(e->Compressed);
    EXPECT_EQ(e->Size, 3u);
    EXPECT_EQ(e->PackedSize, 0u);
    EXPECT_EQ(e->DataOffset, 45u);
    EXPECT_EQ(e->Data, nullptr);
    EXPECT_NE(a.File.GetFile(), nullptr);
}

// One variant of kHalo: each patch writes a little-endian word at a byte offset through PatchWord,
// then `cut` truncates; `count` is checked only when the case opens.
struct HeaderCase {
    const char* what;
    std::vector<std::pair<size_t, uint32_t>> patches;  // words written over kHalo
    size_t cut;                                         // keep this many bytes (0: all)
    bool opens;
    int count;
};

// Lets gtest print a failing case by its description instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.what;
}

// Runs OpensOrFailsClosed once for each HeaderCase listed below.
class ArchiveHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(ArchiveHeader, OpensOrFailsClosed)
{
    const HeaderCase& c = GetParam();
    Bytes bytes = kHalo;
    // Patches go first, so a cut can also drop a patched word.
    for (const auto& [at, word] : c.patches) PatchWord(&bytes, at, word);
    if (c.cut != 0) bytes.resize(c.cut);
    TempFile file(bytes);

    zel_cArchive a;
    // A failing Open must leave the archive closed, which the else branch checks.
    EXPECT_EQ(a.Open(file.path()), c.opens) << c.what;
    if (c.opens) {
        EXPECT_EQ(a.GetCount(), c.count);
        EXPECT_NE(a.File.GetFile(), nullptr);  // stays open for member reads
        // The lookup shows that the parsed record works: it finds index 0, or nothing when the
        // case expects an empty directory.
        EXPECT_EQ(a.FindIndex("halo.bmp"), c.count > 0 ? 0 : -1);
    } else {
        ExpectClosed(a);
    }
}

// Of the versions, only 2 is refused, while 0 and the two with the top bit set open like 1. A
// count of 0 or -5 opens an empty directory, but a positive count too large for the file is
// refused. Each cut inside the header, table or record fails, yet a file ending right after the
// record opens, as member data is checked only when read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveHeader,
    testing::Values(
        HeaderCase{"version 0", {{4, 0}}, 0, true, 1},
        HeaderCase{"version -1", {{4, 0xFFFFFFFF}}, 0, true, 1},
        HeaderCase{"most negative version", {{4, 0x80000000}}, 0, true, 1},
        HeaderCase{"version 2", {{4, 2}}, 0, false, 0},
        HeaderCase{"wrong magic", {{0, 0x3070711F}}, 0, false, 0},
        HeaderCase{"magic bytes reversed", {{0, 0x1E717030}}, 0, false, 0},
        HeaderCase{"count 0, header only", {{8, 0}}, 12, true, 0},
        HeaderCase{"count 0 with trailing bytes", {{8, 0}}, 0, true, 0},
        HeaderCase{"count -5", {{8, 0xFFFFFFFB}}, 0, true, 0},
        HeaderCase{"empty file", {}, 1, false, 0},
        HeaderCase{"cut magic", {}, 3, false, 0},
        HeaderCase{"cut before count", {}, 8, false, 0},
        HeaderCase{"cut count", {}, 11, false, 0},
        HeaderCase{"cut offset table", {}, 14, false, 0},
        HeaderCase{"count 2, table runs into the record", {{8, 2}}, 0, false, 0},
        HeaderCase{"cut name length", {}, 18, false, 0},
        HeaderCase{"cut name", {}, 25, false, 0},
        HeaderCase{"cut compressed word", {}, 31, false, 0},
        HeaderCase{"cut data offset", {}, 44, false, 0},
        HeaderCase{"record ends at end of file, data missing", {}, 45, true, 1},
        HeaderCase{"name length 0", {{16, 0}}, 0, false, 0},
        HeaderCase{"name length past end of file", {{16, 0x00FFFFFF}}, 0, false, 0},
        HeaderCase{"name length 2^32 - 1", {{16, 0xFFFFFFFF}}, 0, false, 0},
        HeaderCase{"name field without NUL", {{16, 8}}, 0, false, 0},
        HeaderCase{"record offset past end", {{12, 1000}}, 0, false, 0},
        HeaderCase{"record offset 2^31", {{12, 0x80000000}}, 0, false, 0},
        HeaderCase{"record offset 2^32 - 1", {{12, 0xFFFFFFFF}}, 0, false, 0},
        HeaderCase{"count larger than the file can hold", {{8, 0x7FFFFFFF}}, 0, false, 0},
        HeaderCase{"count of 10 in a 48-byte file", {{8, 10}}, 0, false, 0}),
    [](const testing::TestParamInfo<HeaderCase>& info) {
        // Every character that is not a letter or digit becomes '_', so "version -1" gives
        // version__1; descriptions must stay unique after this mapping for gtest to register them.
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// All three failures hit the same object, so each must leave it closed for the next call.
TEST(ArchiveDirectory, MissingFileAndNullPathFail)
{
    zel_cArchive a;
    EXPECT_FALSE(a.Open("/nonexistent/dir/Data.bin"));
    ExpectClosed(a);
    EXPECT_FALSE(a.Open(nullptr));
    ExpectClosed(a);
    EXPECT_FALSE(a.Open(testing::TempDir().c_str()));  // a folder is no regular file
    ExpectClosed(a);
}

TEST(ArchiveDirectory, NameEndsAtFirstNulAndBytesAfterAreIgnored)
{
    // A 12-byte name field: "font.bmp", NUL, then three more bytes.
    Bytes b;
    PutWord(&b, 0x3070711E);
    PutWord(&b, 1);
    PutWord(&b, 1);
    PutWord(&b, 16);
    // The name length of 12 counts the whole field, the NUL and the bytes after it included.
    PutWord(&b, 12);
    for (char c : std::string("font.bmp")) b.push_back(static_cast<unsigned char>(c));
    b.insert(b.end(), {0, 'x', 'y', 'z'});
    // Compressed 0, size 2, packed 0, data offset 48: 16 bytes of header and table, 4 of name
    // length, 12 of name field and 16 of these words put the data right after them.
    for (uint32_t w : {0u, 2u, 0u, 48u}) PutWord(&b, w);
    b.insert(b.end(), {7, 8});
    TempFile file(b);
    zel_cArchive a;
    ASSERT_TRUE(a.Open(file.path()));
    EXPECT_EQ(a.GetEntryAt(0)->Name, "font.bmp");
    // The bytes after the NUL are no part of the name, so no lookup reaches them.
    EXPECT_EQ(a.FindIndex("xyz"), -1);
    unsigned char* data = a.GetMemberData("font.bmp");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(data[1], 8);
}

TEST(ArchiveDirectory, TableOrderIsDirectoryOrderAndMayNameARecordTwice)
{
    // Records stored as A then B; the table lists B, A, A.
    Bytes b;
    PutWord(&b, 0x3070711E);
    PutWord(&b, 1);
    PutWord(&b, 3);
    const size_t tableAt = b.size();
    // Placeholders, patched once the records' offsets are known.
    for (int i = 0; i < 3; ++i) PutWord(&b, 0);
    auto record = [&b](const std::string& name, uint32_t size, uint32_t offset) {
        const size_t at = b.size();
        PutWord(&b, static_cast<uint32_t>(name.size() + 1));
        for (char c : name) b.push_back(static_cast<unsigned char>(c));
        b.push_back(0);
        // Size 1 at data offset 0; the test never reads these members, only the directory.
        for (uint32_t w : {0u, size, 0u, offset}) PutWord(&b, w);
        return static_cast<uint32_t>(at);
    };
    const uint32_t a = record("alpha.bmp", 1, 0);
    const uint32_t bee = record("beta.bmp", 1, 0);
    PatchWord(&b, tableAt, bee);
    PatchWord(&b, tableAt + 4, a);
    PatchWord(&b, tableAt + 8, a);
    TempFile file(b);

    zel_cArchive archive;
    ASSERT_TRUE(archive.Open(file.path()));
    ASSERT_EQ(archive.GetCount(), 3);
    EXPECT_EQ(archive.GetEntryAt(0)->Name, "beta.bmp");
    EXPECT_EQ(archive.GetEntryAt(1)->Name, "alpha.bmp");
    EXPECT_EQ(archive.GetEntryAt(2)->Name, "alpha.bmp");
    // Two table words naming one record still give two separate entries.
    EXPECT_NE(archive.GetEntryAt(1), archive.GetEntryAt(2));
    // With duplicates the lookup returns the first in table order, not in file order.
    EXPECT_EQ(archive.FindIndex("alpha.bmp"), 1);
}

// A complete record at or beyond 2 GiB (in a sparse file) is out of reach of a
// signed 32-bit position and is refused; just below that it reads.
TEST(ArchiveDirectory, RecordOffsetsFromTwoGigabytesAreRefused)
{
    // At 0x7FFFFFE0 the 28-byte record (4 + 8 + 16) ends at 0x7FFFFFFC, still below 2^31; the
    // other two start at or past it.
    const struct {
        uint32_t offset;
        bool opens;
    } cases[] = {{0x7FFFFFE0u, true}, {0x80000000u, false}, {0x80000040u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes head;
        // Header, then a table whose only word points at the far record.
        for (uint32_t w : {0x3070711Eu, 1u, 1u, c.offset}) PutWord(&head, w);
        head.push_back(0x5A);  // the member's one byte, at 16
        Bytes record;
        PutWord(&record, 8);
        for (char ch : std::string("far.bin")) record.push_back(static_cast<unsigned char>(ch));
        record.push_back(0);
        // The record's data offset of 16 points back at the byte in the head.
        for (uint32_t w : {0u, 1u, 0u, 16u}) PutWord(&record, w);
        TempFile file(head);
        // The bytes between the head and the record are a hole, so the test costs little disk.
        ASSERT_TRUE(archive_bytes::WriteAt(file.path(), c.offset, record));

        zel_cArchive a;
        ASSERT_EQ(a.Open(file.path()), c.opens);
        if (c.opens) {
            unsigned char* data = a.GetMemberData("far.bin");
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data[0], 0x5A);
        } else {
            ExpectClosed(a);
        }
    }
}

// Only a regular file is an archive. A named pipe (with or without a writer,
// with a whole archive waiting in it), a device whose reads never end, a
// folder and a socket are refused at once, closed, without a read that could
// block. Each open runs on its own thread with a deadline.
TEST(ArchiveDirectory, NonRegularFilesAreRefusedWithoutBlocking)
{
    const std::string base = testing::TempDir() + "mo_archive_kind_" + std::to_string(::getpid());
    const std::string fifo = base + ".fifo", socketPath = base + ".sock", folder = base + ".dir",
                      fifoLink = base + ".fifo_link", deviceLink = base + ".zero_link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", deviceLink.c_str()), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding creates the socket file at socketPath, giving Open a socket to refuse.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A pipe that holds a whole archive (no records) and has a writer: the
    // one kind of pipe a reader could read to its end.
    auto withArchive = [&fifo] {
        // Opening read-write does not wait for a reader and makes this descriptor a writer, so the
        // header stays buffered in the pipe while Open runs.
        const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        const unsigned char header[12] = {0x1E, 0x71, 0x70, 0x30, 0x01, 0, 0, 0, 0, 0, 0, 0};
        if (fd >= 0 && write(fd, header, sizeof header) != ssize_t(sizeof header)) perror("fifo write");
        return fd;
    };
    struct Case {
        std::string what, path;
        std::function<int()> prepare;  // returns a descriptor to close afterwards, or -1
    };
    // Each path must be refused at once: pipes, a device, a folder and a socket, reached directly
    // or through a symbolic link.
    const std::vector<Case> cases = {
        {"fifo without a writer", fifo, [] { return -1; }},
        {"fifo holding an archive", fifo, withArchive},
        {"symlink to a fifo", fifoLink, [] { return -1; }},
        {"character device /dev/zero", "/dev/zero", [] { return -1; }},
        {"symlink to /dev/zero", deviceLink, [] { return -1; }},
        {"folder", folder, [] { return -1; }},
        {"socket", socketPath, [] { return -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Prepared before Open, so the pipe case already has its writer and data.
        const int held = c.prepare();
        zel_cArchive a;
        // Open runs on its own thread so that a block shows up as a missed deadline instead of a
        // hung test.
        auto opened = std::async(std::launch::async, [&a, &c] { return a.Open(c.path.c_str()); });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Release an open blocked on the pipe (it then reads its end), then fail.
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
            // Waited for before the iteration ends, since the thread still uses `a` and `c` by
            // reference.
            opened.wait();
            ADD_FAILURE() << "Open blocked";
        } else {
            EXPECT_FALSE(opened.get());
        }
        ExpectClosed(a);
        // The writer is closed only after Open returned, so it exists for the whole attempt.
        if (held >= 0) close(held);
    }
    close(listener);
    // The folder needs rmdir, as std::remove is not used for it here.
    for (const std::string& path : {fifo, socketPath, fifoLink, deviceLink}) std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(ArchiveDirectory, ReopenDropsOldEntriesAndAFailedReopenLeavesItClosed)
{
    TempFile good(archive_bytes::Build({archive_bytes::Raw("one.bmp", {1}), archive_bytes::Raw("two.bmp", {2})}));
    TempFile other(kHalo);
    Bytes broken = kHalo;
    // Version 2, which the header cases refuse.
    PatchWord(&broken, 4, 2);
    TempFile bad(broken);

    zel_cArchive a;
    ASSERT_TRUE(a.Open(good.path()));
    ASSERT_NE(a.GetMemberData("one.bmp"), nullptr);
    ASSERT_TRUE(a.Open(other.path()));
    EXPECT_EQ(a.GetCount(), 1);
    // The second open replaced the first directory instead of adding to it.
    EXPECT_EQ(a.FindIndex("one.bmp"), -1);

    ASSERT_TRUE(a.Open(good.path()));
    ASSERT_NE(a.GetMemberData("two.bmp"), nullptr);
    EXPECT_FALSE(a.Open(bad.path()));
    ExpectClosed(a);
    // After the failed reopen, even a member of the last good archive is gone.
    EXPECT_EQ(a.GetMemberData("two.bmp"), nullptr);
}

TEST(ArchiveDirectory, CloseIsRepeatableAndDestroyingAClosedArchiveIsHarmless)
{
    TempFile file(kHalo);
    auto* a = new zel_cArchive;
    ASSERT_TRUE(a->Open(file.path()));
    // "halo" is part of "halo.bmp", which is how lookups match, and reading it means Close runs
    // with member data loaded.
    ASSERT_NE(a->GetMemberData("halo"), nullptr);
    a->Close();
    ExpectClosed(*a);
    // A second Close on a closed archive must change nothing.
    a->Close();
    ExpectClosed(*a);
    EXPECT_EQ(a->GetEntry("halo"), nullptr);
    delete a;  // ASan reports a double free or a leak here
}

// Lookups over a directory built to show each rule.
class ArchiveLookup : public testing::Test {
protected:
    // Every test starts from an open archive of eight raw members, with each one's index in the
    // comments.
    void SetUp() override
    {
        using archive_bytes::Raw;
        // A stored name of 6004 characters, for the long-query cases.
        longName_ = std::string(6000, 'q') + ".bmp";
        file_ = std::make_unique<TempFile>(archive_bytes::Build({
            Raw("pictures/fond01.bmp", {0}),  // 0
            Raw("cubetext.bmp", {1}),         // 1
            Raw("cubetext_alpha.bmp", {2}),   // 2
            Raw("Upper.bmp", {3}),            // 3
            Raw("dup.bmp", {4}),              // 4
            Raw("dup.bmp", {5}),              // 5
            Raw("\xC9t\xE9.bmp", {6}),        // 6: bytes above 127 are never lowered
            Raw(longName_, {7}),              // 7
        }));
        ASSERT_TRUE(archive_.Open(file_->path()));
    }
    std::string longName_;
    std::unique_ptr<TempFile> file_;
    zel_cArchive archive_;
};

TEST_F(ArchiveLookup, FindsTheFirstStoredNameContainingTheLoweredQuery)
{
    // Lowered, the 5004-character query is contained in the 6004-character stored name; the 7000
    // q's are longer than any stored name.
    const std::string longQuery = std::string(5000, 'Q') + ".BMP";
    const std::string tooLong = std::string(7000, 'q');
    const struct {
        const char* query;
        int index;
    } cases[] = {
        {"fond01.bmp", 0},          // contained after a folder prefix
        {"FOND01.BMP", 0},          // the query is lowered
        {"cubetext.bmp", 1},        // not contained in "cubetext_alpha.bmp"
        {"CubeText_Alpha.bmp", 2},  //
        {"cubetext", 1},            // both contain it: the earlier wins
        {"upper.bmp", -1},          // stored capitals are not lowered
        {"Upper.bmp", -1},          //
        {"pper.bmp", 3},            // a query that avoids the capital finds it
        {"dup.bmp", 4},             // first of two equal names
        {"\xC9T\xE9.BMP", 6},       // only A-Z are lowered
        {"\xE9t\xE9.bmp", -1},      //
        {"", 0},                    // the empty query is in every name
        {".bmp", 0},                //
        {"missing.bmp", -1},        //
        {longQuery.c_str(), 7},     // queries longer than 4095 characters
        {tooLong.c_str(), -1},      // longer than any stored name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query).substr(0, 40));
        // All three lookups must agree: FindIndex's position, and the pointer held at that
        // position.
        EXPECT_EQ(archive_.FindIndex(c.query), c.index);
        zel_sArchiveEntry* expected = c.index < 0 ? nullptr : archive_.GetEntryAt(c.index);
        EXPECT_EQ(archive_.FindEntry(c.query), expected);
        EXPECT_EQ(archive_.GetEntry(c.query), expected);
    }
}

TEST_F(ArchiveLookup, NullQueryAndIndexesOutOfRangeFindNothing)
{
    EXPECT_EQ(archive_.FindIndex(nullptr), -1);
    EXPECT_EQ(archive_.FindEntry(nullptr), nullptr);
    EXPECT_EQ(archive_.GetEntry(nullptr), nullptr);
    // A negative index finds nothing instead of reading before the array.
    EXPECT_EQ(archive_.GetEntryAt(-1), nullptr);
    // GetCount() is one past the last valid index.
    EXPECT_EQ(archive_.GetEntryAt(archive_.GetCount()), nullptr);
    ASSERT_NE(archive_.GetEntryAt(5), nullptr);  // the second "dup.bmp", reachable only by index
    EXPECT_EQ(archive_.GetEntryAt(5)->Name, "dup.bmp");
}

TEST(ArchiveLookupEmpty, EmptyDirectoryAndClosedArchiveFindNothing)
{
    Bytes empty = kHalo;
    // Count 0, so the record bytes remain but the directory is empty.
    PatchWord(&empty, 8, 0);
    TempFile file(empty);
    zel_cArchive a;
    // Before any Open, even the empty query, which every name contains, finds nothing.
    EXPECT_EQ(a.FindIndex(""), -1);
    EXPECT_EQ(a.GetEntryAt(0), nullptr);
    ASSERT_TRUE(a.Open(file.path()));
    // After opening, the empty directory still gives -1 for the empty query.
    EXPECT_EQ(a.FindIndex(""), -1);
    EXPECT_EQ(a.FindIndex("halo.bmp"), -1);
    EXPECT_EQ(a.GetEntryAt(0), nullptr);
}

TEST(ArchiveLookupEmpty, AnEmptyStoredNameOffersOnlyTheEmptyText)
{
    TempFile file(archive_bytes::Build({archive_bytes::Raw("", {1}), archive_bytes::Raw("a.bmp", {2})}));
    zel_cArchive a;
    ASSERT_TRUE(a.Open(file.path()));
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetEntryAt(0)->Name, "");
    // The empty stored name contains only the empty query, so "a" passes over it and finds index
    // 1.
    EXPECT_EQ(a.FindIndex(""), 0);
    EXPECT_EQ(a.FindIndex("a"), 1);
    // GetMemberData uses the same lookup, so the empty query fetches the first member's byte.
    unsigned char* data = a.GetMemberData("");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 1);
}

}  // namespace
