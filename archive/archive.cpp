#include "zel_archive.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Length of the stream in bytes, leaving its position unchanged; -1 when the
// stream cannot be measured (not seekable).
long StreamLength(FILE* stream)
{
    const long position = ftell(stream);
    if (position < 0) return -1;
    if (fseek(stream, 0, SEEK_END) != 0) return -1;
    const long length = ftell(stream);
    if (fseek(stream, position, SEEK_SET) != 0) return -1;
    return length;
}

// The file at `path` opened for reading when it is a regular file; null for
// anything else. Opened without waiting (a named pipe with no writer would
// block a plain open), and the kind is taken from the opened descriptor, so a
// file swapped in between cannot slip through. A device or a pipe is never
// read: its reads could block or never end.
FILE* OpenRegularFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) close(fd);
    return stream;
}

// Whether the stored name contains the query lower-cased ('A'..'Z' only),
// compared without copying the query, so a query of any length works.
bool ContainsLowered(const std::string& stored, const char* query, size_t queryLength)
{
    if (queryLength > stored.size()) return false;
    const size_t last = stored.size() - queryLength;
    for (size_t start = 0; start <= last; ++start) {
        size_t i = 0;
        for (; i < queryLength; ++i) {
            char c = query[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (stored[start + i] != c) break;
        }
        if (i == queryLength) return true;
    }
    return false;
}

}  // namespace

zel_sArchiveEntry::~zel_sArchiveEntry()
{
    if (Data != nullptr) std::free(Data);
}

zel_cArchive::~zel_cArchive()
{
    Close();
}

bool zel_cArchive::Open(const char* path)
{
    Close();
    if (path == nullptr) return false;

    FILE* stream = OpenRegularFile(path);
    if (stream == nullptr) return false;
    File.Attach(stream, true);

    uint32_t* offsets = nullptr;
    zel_sArchiveEntry* entry = nullptr;
    auto fail = [&]() {
        delete[] offsets;
        delete entry;
        Close();
        return false;
    };

    uint32_t magic = 0, version = 0, count = 0;
    if (!File.ReadU32(&magic) || !File.ReadU32(&version)) return fail();
    if (magic != kMagic || static_cast<int32_t>(version) > kMaxVersion) return fail();
    if (!File.ReadU32(&count)) return fail();

    const int32_t records = static_cast<int32_t>(count);
    if (records <= 0) return true;

    // Records are reached by seeking, so from here on the file must be
    // seekable. Every count and offset is checked against its real length, so
    // a corrupt word never makes the reader allocate or seek beyond it.
    const long length = StreamLength(stream);
    if (length < 0) return fail();
    // The offset table alone needs four bytes per record after the header.
    if (uint64_t(records) > (uint64_t(length) - kHeaderSize) / 4) return fail();
    offsets = new (std::nothrow) uint32_t[records];
    if (offsets == nullptr) return fail();
    for (int32_t i = 0; i < records; ++i) {
        if (!File.ReadU32(&offsets[i])) return fail();
    }

    for (int32_t i = 0; i < records; ++i) {
        entry = new (std::nothrow) zel_sArchiveEntry;
        if (entry == nullptr) return fail();
        if (offsets[i] > kMaxOffset) return fail();
        if (fseek(stream, static_cast<long>(offsets[i]), SEEK_SET) != 0) return fail();

        // The name field must hold a NUL: a field read whole (no NUL in it)
        // is refused, since its end cannot be told from a damaged length.
        const long nameStart = ftell(stream);
        if (!File.ReadString(&entry->Name)) return fail();
        const long nameEnd = ftell(stream);
        if (nameStart < 0 || nameEnd < 0) return fail();
        if (uint64_t(nameEnd - nameStart) - 4 == entry->Name.size()) return fail();

        if (!File.ReadBool(&entry->Compressed) || !File.ReadU32(&entry->Size) ||
            !File.ReadU32(&entry->PackedSize) || !File.ReadU32(&entry->DataOffset)) {
            return fail();
        }
        if (!Entries.Add(entry, true)) return fail();
        entry = nullptr;
    }

    delete[] offsets;
    return true;
}

void zel_cArchive::Close()
{
    Entries.RemoveAll();
    File.Close();
}

int zel_cArchive::GetCount() const
{
    return static_cast<int>(Entries.Count);
}

zel_sArchiveEntry* zel_cArchive::GetEntryAt(int index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= Entries.Count) return nullptr;
    return Entries.Items[index];
}

int zel_cArchive::FindIndex(const char* name) const
{
    if (name == nullptr || GetCount() < 1) return -1;
    const size_t length = std::strlen(name);
    for (uint32_t i = 0; i < Entries.Count; ++i) {
        const zel_sArchiveEntry* entry = Entries.Items[i];
        if (entry != nullptr && ContainsLowered(entry->Name, name, length)) return static_cast<int>(i);
    }
    return -1;
}

zel_sArchiveEntry* zel_cArchive::FindEntry(const char* name) const
{
    const int index = FindIndex(name);
    return index < 0 ? nullptr : Entries.Items[index];
}

zel_sArchiveEntry* zel_cArchive::GetEntry(const char* name) const
{
    return FindEntry(name);
}

FILE* zel_cArchive::OpenMember(const char* name)
{
    zel_sArchiveEntry* entry = FindEntry(name);
    FILE* stream = File.GetFile();
    if (entry == nullptr || stream == nullptr) return nullptr;
    if (entry->DataOffset > kMaxOffset) return nullptr;
    if (fseek(stream, static_cast<long>(entry->DataOffset), SEEK_SET) != 0) return nullptr;
    return stream;
}

unsigned char* zel_cArchive::GetMemberData(const char* name)
{
    zel_sArchiveEntry* entry = FindEntry(name);
    if (entry == nullptr) return nullptr;
    if (entry->Data != nullptr) return entry->Data;

    auto fail = [&]() {
        ReleaseMemberData(name);
        return nullptr;
    };

    // One read asks for the whole length as one item: a length of 0 is a
    // short read, so an empty member is never loaded.
    if (entry->Size == 0) return fail();
    FILE* stream = OpenMember(name);
    if (stream == nullptr) return fail();

    // Stored bytes that reach past the end of the file cannot be read; refuse
    // them before allocating for them.
    const long length = StreamLength(stream);
    if (length < 0) return fail();
    const uint64_t room = uint64_t(length) > entry->DataOffset ? uint64_t(length) - entry->DataOffset : 0;

    if (!entry->Compressed) {
        if (entry->Size > room) return fail();
        entry->Data = static_cast<unsigned char*>(std::malloc(entry->Size));
        if (entry->Data == nullptr) return fail();
        if (fread(entry->Data, entry->Size, 1, stream) != 1) return fail();
        return entry->Data;
    }

    if (entry->PackedSize == 0 || entry->PackedSize > room) return fail();
    unsigned char* packed = new (std::nothrow) unsigned char[entry->PackedSize];
    if (packed == nullptr) return fail();
    if (fread(packed, entry->PackedSize, 1, stream) != 1) {
        delete[] packed;
        return fail();
    }
    uint32_t inflated = 0;
    entry->Data = UnpackBuffer(&inflated, packed, entry->PackedSize, entry->Size);
    delete[] packed;
    if (entry->Data == nullptr || inflated != entry->Size) return fail();
    return entry->Data;
}

void zel_cArchive::ReleaseMemberData(const char* name)
{
    zel_sArchiveEntry* entry = FindEntry(name);
    if (entry == nullptr || entry->Data == nullptr) return;
    std::free(entry->Data);
    entry->Data = nullptr;
}
