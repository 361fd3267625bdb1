#pragma once
// Byte-level builders for archive files in tests: every field can be set to
// any value, including ones that a well-behaved packer never writes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace archive_bytes {

using Bytes = std::vector<unsigned char>;

inline void PutWord(Bytes* out, uint32_t w)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(w >> (8 * i)));
}

inline void PatchWord(Bytes* out, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<unsigned char>(w >> (8 * i));
}

inline Bytes Zlib(const Bytes& raw, int level = 9)
{
    uLongf length = compressBound(raw.size());
    Bytes out(length);
    compress2(out.data(), &length, raw.data(), raw.size(), level);
    out.resize(length);
    return out;
}

// Deterministic bytes: `noisy` pseudo-random bytes, then zeros up to `length`.
inline Bytes NoiseThenZeros(size_t length, size_t noisy, uint32_t seed = 1)
{
    Bytes out(length, 0);
    for (size_t i = 0; i < noisy && i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<unsigned char>(seed >> 24);
    }
    return out;
}

// A zlib stream of exactly `packed` bytes that inflates to `inflated` bytes,
// found by trying prefixes of noise and compression levels. Empty if none.
inline Bytes StreamOfSizes(size_t packed, size_t inflated, Bytes* raw = nullptr)
{
    for (uint32_t seed = 1; seed < 20; ++seed) {
        for (size_t noisy = 0; noisy <= inflated; ++noisy) {
            Bytes data = NoiseThenZeros(inflated, noisy, seed);
            for (int level = 1; level <= 9; ++level) {
                Bytes z = Zlib(data, level);
                if (z.size() == packed) {
                    if (raw != nullptr) *raw = data;
                    return z;
                }
            }
        }
    }
    return {};
}

struct Member {
    std::string name;  // written followed by one NUL
    Bytes stored;      // the bytes at the data offset
    bool compressed = false;
    uint32_t size = 0;        // length after inflating
    uint32_t packedSize = 0;  // stored length of a compressed member
    int64_t dataOffset = -1;  // -1: where `stored` lands
};

inline Member Raw(const std::string& name, const Bytes& data)
{
    return {name, data, false, static_cast<uint32_t>(data.size()), 0, -1};
}

inline Member Packed(const std::string& name, const Bytes& raw, int level = 9)
{
    Bytes z = Zlib(raw, level);
    return {name, z, true, static_cast<uint32_t>(raw.size()), static_cast<uint32_t>(z.size()), -1};
}

// Header, offset table, records, then the stored bytes of every member.
inline Bytes Build(const std::vector<Member>& members, uint32_t version = 1)
{
    Bytes out;
    PutWord(&out, 0x3070711E);
    PutWord(&out, version);
    PutWord(&out, static_cast<uint32_t>(members.size()));
    size_t at = 12 + 4 * members.size();
    std::vector<size_t> recordAt;
    for (const Member& m : members) {
        recordAt.push_back(at);
        at += 4 + m.name.size() + 1 + 16;
    }
    for (size_t r : recordAt) PutWord(&out, static_cast<uint32_t>(r));
    size_t data = at;
    for (const Member& m : members) {
        PutWord(&out, static_cast<uint32_t>(m.name.size() + 1));
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.push_back(0);
        PutWord(&out, m.compressed ? 1 : 0);
        PutWord(&out, m.size);
        PutWord(&out, m.packedSize);
        PutWord(&out, static_cast<uint32_t>(m.dataOffset >= 0 ? m.dataOffset : int64_t(data)));
        data += m.stored.size();
    }
    for (const Member& m : members) out.insert(out.end(), m.stored.begin(), m.stored.end());
    return out;
}

// Writes bytes at an absolute offset of an existing file; an offset past its
// end leaves a hole, so a file of gigabytes costs only the bytes written.
inline bool WriteAt(const char* path, uint64_t offset, const Bytes& bytes)
{
    FILE* f = fopen(path, "r+b");
    if (f == nullptr) return false;
    const bool ok = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                    fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// A file under the test temp folder holding the given bytes, removed when the
// object goes.
class TempFile {
public:
    explicit TempFile(const Bytes& bytes, const std::string& stem = "archive")
    {
        static int counter = 0;
        path_ = ::testing::TempDir() + "mo_" + stem + "_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter++) + ".bin";
        FILE* f = fopen(path_.c_str(), "wb");
        if (f != nullptr) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace archive_bytes
