// Loading member bytes: raw reads, inflation, caching and release.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "unpack_counter.h"
#include "zel_archive.h"

namespace {

using archive_bytes::Build;
using archive_bytes::Bytes;
using archive_bytes::Member;
using archive_bytes::Packed;
using archive_bytes::Raw;
using archive_bytes::TempFile;

Bytes Sample(size_t n, uint32_t seed)
{
    return archive_bytes::NoiseThenZeros(n, n / 2, seed);
}

Bytes Of(const unsigned char* data, size_t n)
{
    return Bytes(data, data + n);
}

class ArchiveMembers : public testing::Test {
protected:
    // Builds the archive bytes into a fresh temporary file and opens it; the loop in
    // UnloadableMembersFailAndLeaveNothingLoaded calls this repeatedly on the same archive_, so
    // each call opens a new file over the previous one, and replacing file_ destroys the previous
    // temporary file.
    void OpenWith(const std::vector<Member>& members)
    {
        file_ = std::make_unique<TempFile>(Build(members));
        // ASSERT_TRUE inside a void helper only returns from the helper, so the calling test keeps
        // running after a failed open.
        ASSERT_TRUE(archive_.Open(file_->path()));
    }
    // Replaces the archive's stream with an empty one: any later read fails.
    void EmptyTheStream() { archive_.File.Attach(tmpfile(), true); }

    // Declared before archive_, so archive_ is destroyed first and never outlives the file it
    // reads.
    std::unique_ptr<TempFile> file_;
    zel_cArchive archive_;
};

TEST_F(ArchiveMembers, RawAndCompressedBytesComeBackExactly)
{
    const Bytes picture = Sample(3000, 3);
    const Bytes music = Sample(5000, 4);
    Member raw = Raw("picture.bmp", picture);
    raw.packedSize = 0xFFFFFFFF;  // ignored for a raw member
    OpenWith({raw, Packed("music.xm", music)});

    unsigned char* p = archive_.GetMemberData("picture.bmp");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Of(p, picture.size()), picture);
    // The upper-case query still finds music.xm, and the packed member comes back inflated to its
    // full 5000 bytes.
    unsigned char* m = archive_.GetMemberData("MUSIC.XM");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Of(m, music.size()), music);
    // The pointer returned is the same buffer the entry keeps in Data.
    EXPECT_EQ(archive_.GetEntry("music.xm")->Data, m);
}

TEST_F(ArchiveMembers, ASecondRequestReadsNothingAndQueriesShareOneBuffer)
{
    const Bytes font = Sample(100, 5);
    OpenWith({Raw("font.bmp", font), Raw("font_alpha.bmp", Sample(100, 6))});

    unsigned char* first = archive_.GetMemberData("font.bmp");
    ASSERT_NE(first, nullptr);
    // One read of the member: the stream stands right after its bytes.
    const zel_sArchiveEntry* entry = archive_.GetEntry("font.bmp");
    EXPECT_EQ(ftell(archive_.File.GetFile()), long(entry->DataOffset + entry->Size));

    // From here on any read fails, so a non-null answer can only come from the buffer already
    // held.
    EmptyTheStream();
    EXPECT_EQ(archive_.GetMemberData("font.bmp"), first);
    EXPECT_EQ(archive_.GetMemberData("FONT"), first);  // another query, same entry
    EXPECT_EQ(Of(first, font.size()), font);

    // A release through either query frees it for both; the next request
    // reads again, which now fails on the emptied stream.
    archive_.ReleaseMemberData("FONT");
    // Releasing through "FONT" clears the entry that "font.bmp" also resolves to.
    EXPECT_EQ(entry->Data, nullptr);
    // The entry is no longer loaded, so this request reads the emptied stream, fails, and leaves
    // Data null.
    EXPECT_EQ(archive_.GetMemberData("font.bmp"), nullptr);
    EXPECT_EQ(entry->Data, nullptr);
}

TEST_F(ArchiveMembers, ReleaseRules)
{
    OpenWith({Raw("a.bmp", {1, 2}), Raw("b.bmp", {3, 4})});
    // None of these three calls may fail or change anything, since nothing is loaded yet.
    archive_.ReleaseMemberData("a.bmp");  // not loaded
    archive_.ReleaseMemberData("zzz");    // matches nothing
    archive_.ReleaseMemberData(nullptr);
    ASSERT_NE(archive_.GetMemberData("a.bmp"), nullptr);
    unsigned char* b = archive_.GetMemberData("b.bmp");
    ASSERT_NE(b, nullptr);
    archive_.ReleaseMemberData("a.bmp");
    archive_.ReleaseMemberData("a.bmp");  // twice is harmless
    EXPECT_EQ(archive_.GetEntry("a.bmp")->Data, nullptr);
    EXPECT_EQ(archive_.GetEntry("b.bmp")->Data, b);  // others stay loaded
    // A released member loads again from the file.
    unsigned char* again = archive_.GetMemberData("a.bmp");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Of(again, 2), (Bytes{1, 2}));
}

TEST_F(ArchiveMembers, NullNamesAndClosedArchiveGiveNothing)
{
    OpenWith({Raw("a.bmp", {1})});
    EXPECT_EQ(archive_.GetMemberData(nullptr), nullptr);
    EXPECT_EQ(archive_.OpenMember(nullptr), nullptr);
    EXPECT_EQ(archive_.GetMemberData("missing"), nullptr);
    EXPECT_EQ(archive_.OpenMember("missing"), nullptr);
    ASSERT_NE(archive_.GetMemberData("a.bmp"), nullptr);
    // Closing drops members even though a.bmp was loaded; every later request gives null.
    archive_.Close();
    EXPECT_EQ(archive_.GetMemberData("a.bmp"), nullptr);
    EXPECT_EQ(archive_.OpenMember("a.bmp"), nullptr);
    archive_.ReleaseMemberData("a.bmp");

    // An archive that was never opened answers null as well, even for an empty name.
    zel_cArchive never;
    EXPECT_EQ(never.GetMemberData("a.bmp"), nullptr);
    EXPECT_EQ(never.OpenMember(""), nullptr);
}

TEST_F(ArchiveMembers, OpenMemberPositionsTheArchiveStreamAtTheData)
{
    OpenWith({Raw("a.bmp", {1, 2, 3}), Raw("b.bmp", {9, 8})});
    FILE* f = archive_.OpenMember("b.bmp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, archive_.File.GetFile());
    EXPECT_EQ(ftell(f), long(archive_.GetEntry("b.bmp")->DataOffset));
    // Reading 9 shows the stream stands on b's first byte, past a's three bytes.
    EXPECT_EQ(fgetc(f), 9);
}

// Members that cannot be loaded: each request gives null and leaves nothing
// loaded, and a good member beside them still loads.
struct BadMember {
    const char* what;
    Member member;
};

// Each helper takes a Member by value and returns a changed copy, so one base member yields many
// faulty variants.
Member WithSize(Member m, uint32_t size)
{
    m.size = size;
    return m;
}
Member WithPacked(Member m, uint32_t packed)
{
    m.packedSize = packed;
    return m;
}
Member WithOffset(Member m, int64_t offset)
{
    m.dataOffset = offset;
    return m;
}
Member Corrupted(Member m, size_t at)
{
    // XOR with 0x55 flips four bits of the byte at index at.
    m.stored[at] ^= 0x55;
    return m;
}
Member Cut(Member m, size_t keep)
{
    m.stored.resize(keep);
    // packedSize follows the new length, so the only fault left is the missing tail of the stream.
    m.packedSize = static_cast<uint32_t>(keep);
    return m;
}

std::vector<BadMember> BadMembers()
{
    // The body is 600 bytes, so the claimed sizes 599 and 601 sit one byte to either side of the
    // true length.
    const Bytes raw = Sample(600, 7);
    const Member z = Packed("bad", raw);
    const Member r = Raw("bad", raw);
    const Bytes nothing;
    return {
        {"raw size 0", WithSize(Raw("bad", {}), 0)},
        {"compressed size 0", WithSize(z, 0)},
        {"compressed stream of nothing", Packed("bad", nothing)},
        {"stream of nothing with size 1", WithSize(Packed("bad", nothing), 1)},
        {"inflates to more than size", WithSize(z, 599)},
        {"inflates to less than size", WithSize(z, 601)},
        {"packed size 0", WithPacked(z, 0)},
        {"packed size past end of file", WithPacked(z, 0x7FFFFFF0)},
        {"raw size past end of file", WithSize(r, 0xFFFFFFFF)},
        {"data offset past end of file", WithOffset(r, 0x10000000)},
        {"data offset 2^31", WithOffset(r, 0x80000000)},
        {"data offset 2^32 - 1", WithOffset(r, 0xFFFFFFFF)},
        {"corrupt zlib header", Corrupted(z, 0)},
        {"corrupt deflate data", Corrupted(z, 20)},
        {"corrupt checksum", Corrupted(z, z.stored.size() - 1)},
        {"cut stream", Cut(z, z.stored.size() / 2)},
        {"stream cut by its last byte", Cut(z, z.stored.size() - 1)},
        {"huge size claimed by a short stream", WithSize(z, 0xFFFFFFFF)},
    };
}

TEST_F(ArchiveMembers, UnloadableMembersFailAndLeaveNothingLoaded)
{
    for (const BadMember& c : BadMembers()) {
        SCOPED_TRACE(c.what);
        Member bad = c.member;
        // Every case gets the same name, so the lookups below never change.
        bad.name = "bad.bin";
        // The good member sits after the bad one, so its data offset follows the bad member's
        // stored bytes.
        OpenWith({bad, Raw("good.bin", {42})});
        EXPECT_EQ(archive_.GetMemberData("bad.bin"), nullptr);
        EXPECT_EQ(archive_.GetEntry("bad.bin")->Data, nullptr);
        // A failure is not remembered: the second request reads again and fails in the same way.
        EXPECT_EQ(archive_.GetMemberData("bad.bin"), nullptr);  // tries again, fails again
        unsigned char* good = archive_.GetMemberData("good.bin");
        ASSERT_NE(good, nullptr);
        // The good member still loads after the failure, so the bad member did not block it.
        EXPECT_EQ(good[0], 42);
    }
}

TEST_F(ArchiveMembers, DataOffsetAtOrAboveTwoGigabytesIsNeverSought)
{
    // 0x80000000 is 2^31, one past the largest value a signed 32-bit offset can hold; OpenMember
    // gives null instead of seeking there.
    OpenWith({WithOffset(Raw("far.bin", {1}), 0x80000000)});
    EXPECT_EQ(archive_.OpenMember("far.bin"), nullptr);
}

// Inflation attempts through the archive: a well-formed member keeps the
// growth rule's count; a stream longer than its size stops once the capacity
// reaches the size.
TEST_F(ArchiveMembers, InflationAttemptsFollowTheGrowthRule)
{
    Bytes raw;
    const Bytes z = archive_bytes::StreamOfSizes(100, 450, &raw);
    ASSERT_EQ(z.size(), 100u) << "no 100-byte stream of 450 bytes found";
    // Both members store the same 100-byte stream, which inflates to 450 bytes; they differ only
    // in the claimed size, 450 against 300.
    Member good{"good.bin", z, true, 450, 100, -1};
    Member small{"small.bin", z, true, 300, 100, -1};
    OpenWith({good, small});

    // The counter replaces the inflater only while it lives, so it must exist before the requests
    // it records.
    UnpackCounter counter;
    unsigned char* data = archive_.GetMemberData("good.bin");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Of(data, 450), raw);
    // Attempts start at twice the packed length and grow by 100 each time until they reach 500,
    // the first capacity of at least 450.
    EXPECT_EQ(counter.capacities, (std::vector<unsigned long>{200, 300, 400, 500}));

    counter.capacities.clear();
    EXPECT_EQ(archive_.GetMemberData("small.bin"), nullptr);
    // With 300 claimed, growth stops when the capacity reaches 300; the stream needs 450, so the
    // load fails after two attempts.
    EXPECT_EQ(counter.capacities, (std::vector<unsigned long>{200, 300}));
}

}  // namespace
