#pragma once
// Packer of data archives: writes members, each raw or as one zlib stream, in
// the layout that zel_cArchive reads, and refuses input that the reader would
// misread.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Member {
    std::string name;  // lower case; found by any query it contains
    std::vector<unsigned char> data;
};

enum class Storage { Raw, Zlib };

// How one member was stored.
struct PackedMember {
    std::string name;
    Storage storage = Storage::Raw;
    uint32_t size = 0;        // member length
    uint32_t storedSize = 0;  // bytes in the archive
    int level = 0;            // zlib level (Zlib only)
    const char* method = "";  // zlib strategy used (Zlib only)
    uint32_t attempts = 0;    // inflation attempts the reader makes (Zlib only)
    uint32_t fewestAttempts = 0;  // fewest attempts of any smaller zlib stream found
};

struct PackOptions {
    // A member is compressed only when the reader can inflate it in at most
    // this many attempts; 0 stores every member raw.
    uint32_t maxAttempts = 3;
};

// Inflation attempts the reader makes for a stream of `packed` bytes that
// inflates to `size`: capacity starts at 2 x packed and grows by packed.
uint32_t InflationAttempts(uint32_t size, uint32_t packed);

// Checks names and data in the given order; false with a message naming the
// member when the reader would misread the archive.
bool CheckMembers(const std::vector<Member>& members, std::string* error);

// The whole archive in memory.
bool BuildArchive(const std::vector<Member>& members, std::vector<unsigned char>* out, std::string* error,
                  std::vector<PackedMember>* report = nullptr, const PackOptions& options = {});

// Writes the archive to path (through a temporary file, so a failure leaves an
// existing file untouched), then reopens it with the reader and checks every
// member byte for byte.
bool PackArchive(const std::vector<Member>& members, const std::string& path, std::string* error,
                 std::vector<PackedMember>* report = nullptr, const PackOptions& options = {});

// The value of a --max-attempts option (0 to 1000); false when it is none.
bool ParseMaxAttempts(const char* text, uint32_t* maxAttempts);

// One line describing how a member was stored.
std::string Describe(const PackedMember& packed, const PackOptions& options = {});

}  // namespace datagen
