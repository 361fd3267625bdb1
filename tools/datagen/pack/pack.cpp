/*
 * Builds a single-file archive from named members: each member's bytes are checked, then stored
 * raw or as a zlib stream chosen per member, and placed behind a header and a table of records.
 * BuildArchive validates with CheckMembers and compresses the members on several threads through
 * Choose. It then writes the header, the record offsets, the records and the data, in that order.
 * PackArchive writes those bytes to a temporary file, reads every member back with zel_cArchive,
 * and only then renames the file into place. InflationAttempts is the cost measure that Choose,
 * DeflateWithin and Describe all compare against PackOptions::maxAttempts.
 */
#include "datagen_pack.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zel_archive.h"

namespace datagen {
namespace {

constexpr uint32_t kMagic = 0x3070711E;
constexpr uint32_t kVersion = 1;
// Record and data offsets must stay below 2^31; the whole file does too.
constexpr uint64_t kMaxArchive = 0x7FFFFFFF;

// Writes the word little-endian, low byte first, so 0x01020304 becomes 04 03 02 01.
void PutWord(std::vector<unsigned char>* out, uint32_t w)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(w >> (8 * i)));
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// One deflate setting to try; `method` is the text that Describe prints when this setting's stream
// is chosen.
struct Candidate {
    int level;
    int strategy;
    const char* method;
};

// Deflate variants tried per member. Huffman-only and run-length streams
// compress less than full deflate, which keeps the inflation attempts of
// highly compressible members low.
const Candidate kCandidates[] = {
    {9, Z_DEFAULT_STRATEGY, "deflate"},
    {1, Z_DEFAULT_STRATEGY, "deflate"},
    {9, Z_RLE, "run-length"},
    {9, Z_HUFFMAN_ONLY, "huffman-only"},
};

// Deflates all of `data` in one Z_FINISH call into a buffer of deflateBound size, which zlib sizes
// for the whole stream, so anything but Z_STREAM_END counts as failure. Window bits 15 give a
// zlib-wrapped stream. `out` is trimmed to the bytes produced even when the call fails.
bool Deflate(const std::vector<unsigned char>& data, const Candidate& c, std::vector<unsigned char>* out)
{
    z_stream s{};
    if (deflateInit2(&s, c.level, Z_DEFLATED, 15, 8, c.strategy) != Z_OK) return false;
    out->resize(deflateBound(&s, data.size()));
    s.next_in = const_cast<unsigned char*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out->data();
    s.avail_out = static_cast<uInt>(out->size());
    const int result = deflate(&s, Z_FINISH);
    out->resize(s.total_out);
    deflateEnd(&s);
    return result == Z_STREAM_END;
}

// One zlib stream of data whose first `prefix` bytes are deflated at level 9
// and whose rest is kept in stored blocks.
bool DeflatePrefix(const std::vector<unsigned char>& data, size_t prefix, std::vector<unsigned char>* out)
{
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The output buffer is the input size plus a margin, because stored blocks add framing bytes
    // and the stream has a header and trailer.
    out->assign(data.size() + data.size() / 1000 + 1024, 0);
    s.next_out = out->data();
    s.avail_out = static_cast<uInt>(out->size());
    s.next_in = const_cast<unsigned char*>(data.data());
    s.avail_in = static_cast<uInt>(prefix);
    // The prefix must be consumed completely before the level changes, or part of it would end up
    // stored.
    bool ok = deflate(&s, Z_NO_FLUSH) == Z_OK && s.avail_in == 0;
    // Level 0 sends the rest of the input into stored blocks; next_in already points just past the
    // prefix.
    ok = ok && deflateParams(&s, 0, Z_DEFAULT_STRATEGY) == Z_OK;
    s.avail_in = static_cast<uInt>(data.size() - prefix);
    ok = ok && deflate(&s, Z_FINISH) == Z_STREAM_END;
    out->resize(s.total_out);
    deflateEnd(&s);
    return ok;
}

// A member that deflates so well that the reader would need too many attempts
// is deflated only in part: the prefix is chosen so that the stream is just
// large enough for the allowed attempts. `smallest` is the size of its best
// full deflate stream.
bool DeflateWithin(const std::vector<unsigned char>& data, uint32_t maxAttempts, size_t smallest,
                   std::vector<unsigned char>* out)
{
    const double size = double(data.size());
    const double target = std::ceil(size / (maxAttempts + 1)) * 1.002 + 64;  // least stream size allowed, with a margin
    const double ratio = smallest / size;
    // Models the stream as prefix × ratio + (size − prefix) and solves for the prefix that makes
    // it equal the target. Example: size 100000, maxAttempts 3 and smallest 10000 give target
    // 25000 × 1.002 + 64 = 25114, ratio 0.1 and prefix (100000 − 25114) / 0.9 ≈ 83207;
    // InflationAttempts(100000, 25114) is 3. ratio is below 1 because Choose counts only streams
    // smaller than the member.
    double prefix = (size - target) / (1.0 - ratio);
    // At most six refinements are made; if the prefix drops to zero or none of the streams fits,
    // the caller keeps the member raw.
    for (int attempt = 0; attempt < 6 && prefix > 0; ++attempt) {
        const size_t k = std::min(data.size(), size_t(prefix));
        if (!DeflatePrefix(data, k, out)) return false;
        const uint32_t packedSize = static_cast<uint32_t>(out->size());
        // The stream must also stay smaller than the member, or it gains nothing over raw storage.
        if (out->size() < data.size() &&
            InflationAttempts(static_cast<uint32_t>(data.size()), packedSize) <= maxAttempts) {
            return true;
        }
        // Too small: deflate less of it.
        prefix -= (target - out->size()) / (1.0 - ratio) + 4096;
    }
    return false;
}

// Picks the smallest zlib stream that the reader inflates within the allowed
// attempts and that is smaller than the member; a member that compresses too
// well for that is deflated in part; raw otherwise.
void Choose(const Member& m, const PackOptions& options, PackedMember* packed, std::vector<unsigned char>* stored)
{
    // Starts from raw storage, so the member can always be packed; any stream must beat
    // storedSize, which begins at the member's size.
    packed->name = m.name;
    packed->size = static_cast<uint32_t>(m.data.size());
    packed->storage = Storage::Raw;
    packed->storedSize = packed->size;
    *stored = m.data;
    // A maxAttempts of 0 turns compression off.
    if (options.maxAttempts == 0) return;

    std::vector<unsigned char> z;
    size_t smallest = m.data.size();  // the best full deflate stream
    for (const Candidate& c : kCandidates) {
        // Failed streams and streams not smaller than the member are skipped and count toward
        // neither `smallest` nor fewestAttempts.
        if (!Deflate(m.data, c, &z) || z.size() >= m.data.size()) continue;
        smallest = std::min(smallest, z.size());
        const uint32_t attempts = InflationAttempts(packed->size, static_cast<uint32_t>(z.size()));
        // fewestAttempts stays 0 until some stream shrinks the member; Describe reads 0 as "does
        // not compress".
        if (packed->fewestAttempts == 0 || attempts < packed->fewestAttempts) packed->fewestAttempts = attempts;
        // The strict less-than keeps the earlier candidate when two streams are the same size.
        if (attempts <= options.maxAttempts && z.size() < packed->storedSize) {
            packed->storage = Storage::Zlib;
            packed->storedSize = static_cast<uint32_t>(z.size());
            packed->level = c.level;
            packed->method = c.method;
            packed->attempts = attempts;
            *stored = z;
        }
    }
    // A partial deflate is tried only when every shrinking stream needed too many attempts; if
    // none shrinks the member, fewestAttempts is 0 and the member stays raw.
    if (packed->storage == Storage::Raw && packed->fewestAttempts > options.maxAttempts) {
        if (DeflateWithin(m.data, options.maxAttempts, smallest, &z)) {
            packed->storage = Storage::Zlib;
            packed->storedSize = static_cast<uint32_t>(z.size());
            packed->level = 9;
            packed->method = "deflate, rest stored";
            packed->attempts = InflationAttempts(packed->size, packed->storedSize);
            *stored = z;
        }
    }
}

}  // namespace

// Returns ceil(size / packed) − 1, but at least 1, and 0 for an empty stream. Example: size 1000
// with packed 100 gives ceiling 10 and 9 attempts; packed 400 gives ceiling 3 and 2; packed 600
// gives ceiling 2 and 1. The sum is done in 64 bits so it cannot wrap.
uint32_t InflationAttempts(uint32_t size, uint32_t packed)
{
    if (packed == 0) return 0;
    const uint64_t ceiling = (uint64_t(size) + packed - 1) / packed;  // first k with k x packed >= size
    return ceiling <= 2 ? 1 : static_cast<uint32_t>(ceiling - 1);
}

bool ParseMaxAttempts(const char* text, uint32_t* maxAttempts)
{
    // Checking the first character also refuses an empty string, which strtoul would otherwise
    // read as 0 with end already at the terminator.
    if (text[0] < '0' || text[0] > '9') return false;  // no sign, no space
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    // The whole string must be consumed: "12" gives 12, while "12x" and "1001" are refused; errno
    // catches values too large for unsigned long.
    if (*end != '\0' || errno != 0 || n > 1000) return false;
    *maxAttempts = static_cast<uint32_t>(n);
    return true;
}

bool CheckMembers(const std::vector<Member>& members, std::string* error)
{
    auto fail = [error](const std::string& message) {
        if (error != nullptr) *error = message;
        return false;
    };
    // Keeps the count within an int, which PackArchive compares with the reader's GetCount.
    if (members.size() > 0x7FFFFFFF) return fail("too many members");
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const std::string what = "member " + std::to_string(i + 1) + " " + Quoted(m.name);
        if (m.name.empty()) return fail("member " + std::to_string(i + 1) + ": empty name");
        if (m.name.find('\0') != std::string::npos) return fail(what + ": name holds a NUL byte");
        for (char c : m.name) {
            if (c >= 'A' && c <= 'Z') {
                return fail(what + ": name has upper case; lookups are lowered, so it could never be found");
            }
        }
        if (m.data.empty()) return fail(what + ": empty member; a member of 0 bytes cannot be loaded");
        if (m.data.size() > UINT32_MAX) return fail(what + ": larger than 4 GiB");
        // Every earlier name is compared, so the check is quadratic in the member count.
        for (size_t j = 0; j < i; ++j) {
            const std::string& earlier = members[j].name;
            if (earlier == m.name) {
                return fail(what + ": duplicate of member " + std::to_string(j + 1));
            }
            // A later name may not occur anywhere inside an earlier one: with "data.bin" listed
            // first, "a.bin" is refused, while listing "a.bin" first is accepted.
            if (earlier.find(m.name) != std::string::npos) {
                return fail(what + ": contained in earlier member " + std::to_string(j + 1) + " " +
                            Quoted(earlier) + ", which a lookup would find first; list it before that one");
            }
        }
    }
    return true;
}

bool BuildArchive(const std::vector<Member>& members, std::vector<unsigned char>* out, std::string* error,
                  std::vector<PackedMember>* report, const PackOptions& options)
{
    if (!CheckMembers(members, error)) return false;

    std::vector<PackedMember> packed(members.size());
    std::vector<std::vector<unsigned char>> stored(members.size());
    // Layout: a 12-byte header (magic, version, count), one 4-byte record offset per member, then
    // per member a record holding the name length with its NUL, the name, a NUL and four words,
    // then all stored data in member order. Example: members "a" and "bc" put their records at 20
    // and 42 and the data at 65.
    uint64_t at = 12 + 4 * uint64_t(members.size());
    std::vector<uint64_t> recordAt(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        // Record offsets depend only on the names, so they are fixed before compression.
        recordAt[i] = at;
        at += 4 + members[i].name.size() + 1 + 16;
    }
    // Each member's storage is chosen on its own, so the members are compressed in parallel.
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // The atomic counter hands each index to exactly one thread, and each thread writes only
        // packed[i] and stored[i], so the results need no lock.
        for (size_t i = next++; i < members.size(); i = next++) Choose(members[i], options, &packed[i], &stored[i]);
    };
    // hardware_concurrency may return 0, hence the floor of 1; no more threads are started than
    // there are members.
    const size_t threads = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), members.size()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    // The calling thread works too, and all threads are joined before any result is read.
    work();
    for (std::thread& t : pool) t.join();

    std::vector<uint64_t> dataAt(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        dataAt[i] = at;
        at += stored[i].size();
        // The running offset already includes the header and records, so passing kMaxArchive here
        // means some data offset or the file size would exceed the limit.
        if (at > kMaxArchive) {
            if (error != nullptr) *error = "archive would exceed 2 GiB at member " + Quoted(members[i].name);
            return false;
        }
    }

    out->clear();
    out->reserve(static_cast<size_t>(at));
    PutWord(out, kMagic);
    PutWord(out, kVersion);
    PutWord(out, static_cast<uint32_t>(members.size()));
    // The casts are exact because every offset was checked against kMaxArchive.
    for (uint64_t r : recordAt) PutWord(out, static_cast<uint32_t>(r));
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& name = members[i].name;
        PutWord(out, static_cast<uint32_t>(name.size() + 1));
        out->insert(out->end(), name.begin(), name.end());
        out->push_back(0);
        const bool zlib = packed[i].storage == Storage::Zlib;
        // The four record words are the zlib flag, the original size, the stream size (0 for raw)
        // and the data offset.
        PutWord(out, zlib ? 1 : 0);
        PutWord(out, packed[i].size);
        PutWord(out, zlib ? packed[i].storedSize : 0);
        PutWord(out, static_cast<uint32_t>(dataAt[i]));
    }
    for (const auto& s : stored) out->insert(out->end(), s.begin(), s.end());
    // The report is filled only on success.
    if (report != nullptr) *report = std::move(packed);
    return true;
}

bool PackArchive(const std::vector<Member>& members, const std::string& path, std::string* error,
                 std::vector<PackedMember>* report, const PackOptions& options)
{
    auto fail = [error](const std::string& message) {
        if (error != nullptr) *error = message;
        return false;
    };
    std::vector<unsigned char> bytes;
    std::vector<PackedMember> packed;
    if (!BuildArchive(members, &bytes, error, &packed, options)) return false;

    // Bytes go to a side file first, so a failed write or read-back leaves any file already at
    // `path` untouched.
    const std::string temporary = path + ".tmp";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (f == nullptr) return fail("cannot create " + temporary + ": " + std::strerror(errno));
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // errno is captured before fclose, which may change it; the message uses the fclose error only
    // when fwrite itself succeeded.
    const int writeErrno = errno;
    if (fclose(f) != 0 || !written) {
        std::remove(temporary.c_str());
        return fail("cannot write " + temporary + ": " + std::strerror(written ? errno : writeErrno));
    }

    // Read it back as the show will.
    {
        zel_cArchive archive;
        // The reader must accept the file and report exactly as many members as were packed.
        if (!archive.Open(temporary.c_str()) || archive.GetCount() != static_cast<int>(members.size())) {
            std::remove(temporary.c_str());
            return fail("the reader refuses the written archive " + temporary);
        }
        for (const Member& m : members) {
            const unsigned char* data = archive.GetMemberData(m.name.c_str());
            // Each member is compared byte for byte with its source over the source's length, and
            // its data is released before the next lookup.
            if (data == nullptr || std::memcmp(data, m.data.data(), m.data.size()) != 0) {
                std::remove(temporary.c_str());
                return fail("member " + Quoted(m.name) + " does not read back from " + temporary);
            }
            archive.ReleaseMemberData(m.name.c_str());
        }
    }
    // The reader's scope has ended before the rename, and the temporary file is removed if the
    // rename fails.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        std::remove(temporary.c_str());
        return fail("cannot replace " + path + ": " + std::strerror(renameErrno));
    }
    if (report != nullptr) *report = std::move(packed);
    return true;
}

std::string Describe(const PackedMember& p, const PackOptions& options)
{
    std::string line = p.name + ": " + std::to_string(p.size) + " bytes, ";
    if (p.storage == Storage::Zlib) {
        // Integer percent, rounded down: 250 of 1000 bytes prints 25%. A packed member's size is
        // not 0, since CheckMembers refuses empty members.
        const unsigned percent = static_cast<unsigned>(uint64_t(p.storedSize) * 100 / p.size);
        line += "zlib " + std::to_string(p.storedSize) + " bytes (" + std::to_string(percent) + "%, level " +
                std::to_string(p.level) + " " + p.method + "), " + std::to_string(p.attempts) +
                (p.attempts == 1 ? " inflation attempt" : " inflation attempts");
    } else if (options.maxAttempts == 0) {
        line += "raw (compression off)";
    } else if (p.fewestAttempts == 0) {
        line += "raw (does not compress)";
    } else {
        line += "raw (zlib would take at least " + std::to_string(p.fewestAttempts) + " inflation attempts)";
    }
    return line;
}

}  // namespace datagen
