#pragma once
// Reader of the data archive: a directory of named members, each stored raw or
// as one zlib stream. Members are found by a lower-cased query contained in
// their stored name, loaded on the first request and cached in their entry
// until released or until the archive closes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "zel_file.h"
#include "zel_ptrarray.h"

// One directory record in memory.
struct zel_sArchiveEntry {
    std::string Name;         // as stored, up to its first NUL
    bool Compressed = false;  // stored as a zlib stream
    uint32_t Size = 0;        // member length after inflating
    uint32_t PackedSize = 0;  // stored length of a compressed member
    uint32_t DataOffset = 0;  // absolute offset of the stored bytes
    unsigned char* Data = nullptr;  // loaded bytes (malloc'ed, owned), or null

    zel_sArchiveEntry() = default;
    zel_sArchiveEntry(const zel_sArchiveEntry&) = delete;
    zel_sArchiveEntry& operator=(const zel_sArchiveEntry&) = delete;
    ~zel_sArchiveEntry();
};

class zel_cArchive {
public:
    zel_cFile File;                           // attached owned while open
    zel_cPtrArray<zel_sArchiveEntry> Entries;  // directory order, all owned

    // File layout constants.
    static constexpr uint32_t kMagic = 0x3070711E;
    static constexpr int32_t kMaxVersion = 1;
    static constexpr uint32_t kHeaderSize = 12;
    // Record and data offsets must stay below 2^31 (signed 32-bit positions).
    static constexpr uint32_t kMaxOffset = 0x7FFFFFFFu;

    zel_cArchive() = default;
    zel_cArchive(const zel_cArchive&) = delete;
    zel_cArchive& operator=(const zel_cArchive&) = delete;
    virtual ~zel_cArchive();

    bool Open(const char* path);
    void Close();

    int GetCount() const;
    zel_sArchiveEntry* GetEntryAt(int index) const;
    int FindIndex(const char* name) const;
    zel_sArchiveEntry* FindEntry(const char* name) const;
    zel_sArchiveEntry* GetEntry(const char* name) const;

    // Positions the archive's stream at the member's stored bytes; the stream
    // stays the archive's. Null when nothing matches or the seek fails.
    FILE* OpenMember(const char* name);
    // The member's bytes (Size of them), owned by the archive until released
    // or closed. Null on any failure, with nothing left loaded.
    unsigned char* GetMemberData(const char* name);
    void ReleaseMemberData(const char* name);
};

// Inflates the zlib stream of packedLength bytes at packed into a new malloc
// buffer (the caller frees it) and stores its length in outLength; null on
// failure, outLength then meaningless. The capacity starts at twice
// packedLength and grows by packedLength per attempt. expectedLength, when not
// 0, is the length the caller requires: the growth stops once the capacity
// reaches it. Without it the growth stops at the largest length deflate can
// encode in packedLength bytes, so a cut stream always ends in failure.
unsigned char* UnpackBuffer(uint32_t* outLength, const void* packed, uint32_t packedLength,
                            uint32_t expectedLength = 0);

namespace zel_unpack {
// Inflation seam: production calls zlib's uncompress; tests wrap it to count
// the attempts or to imitate older zlib results.
using UncompressFn = int (*)(unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                             unsigned long sourceLen);
extern UncompressFn Uncompress;
// Deflate encodes at most 1032 output bytes per input byte.
constexpr uint64_t kMaxRatio = 1032;
}  // namespace zel_unpack
