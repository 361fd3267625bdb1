// Opens arbitrary bytes as an archive and requests every member, by its own
// name and by a few derived queries, releasing some of them on the way.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zel_archive.h"

namespace {

// One in-memory file reused for every input; the archive opens it by path.
int MemoryFile()
{
    static int fd = memfd_create("fuzz_archive", 0);
    return fd;
}

// Touches every byte, so a buffer shorter than its entry's size shows up.
unsigned Checksum(const unsigned char* data, uint32_t size)
{
    unsigned sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum = sum * 31 + data[i];
    return sum;
}

bool HasCapital(const std::string& name)
{
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    zel_cArchive archive;
    if (!archive.Open(path.c_str())) {
        if (archive.GetCount() != 0 || archive.File.GetFile() != nullptr) __builtin_trap();
        return 0;
    }

    volatile unsigned sink = 0;
    const int count = archive.GetCount();
    for (int i = 0; i < count; ++i) {
        const zel_sArchiveEntry* entry = archive.GetEntryAt(i);
        if (entry == nullptr) __builtin_trap();
        const std::string name = entry->Name;
        const zel_sArchiveEntry* found = archive.GetEntry(name.c_str());
        // A stored name without capitals is found by itself, here or earlier;
        // one with capitals may be found nowhere.
        if (!HasCapital(name) && (found == nullptr || archive.FindIndex(name.c_str()) > i)) __builtin_trap();
        if (found == nullptr) continue;

        unsigned char* bytes = archive.GetMemberData(name.c_str());
        if (bytes != nullptr) {
            if (found->Data != bytes) __builtin_trap();
            sink = sink + Checksum(bytes, found->Size);
            if (archive.GetMemberData(name.c_str()) != bytes) __builtin_trap();
        } else if (found->Data != nullptr) {
            __builtin_trap();
        }
        if (i % 2 == 0) archive.ReleaseMemberData(name.c_str());
    }
    // An upper-cased query and the empty one go through the same paths.
    std::string upper = count > 0 ? archive.GetEntryAt(count - 1)->Name : std::string("X");
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (archive.GetMemberData(upper.c_str()) != nullptr) sink = sink + 1;
    if (archive.OpenMember("") != nullptr) sink = sink + 1;
    archive.ReleaseMemberData("");
    archive.Close();
    return 0;
}
