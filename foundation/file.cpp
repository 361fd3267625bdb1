#include "zel_file.h"

#include <cstdlib>
#include <new>

void zel_cFile::Attach(FILE* stream, bool owned)
{
    Close();
    File = stream;
    Owned = owned;
}

void zel_cFile::Close()
{
    if (!Owned) return;
    if (File != nullptr) fclose(File);
    File = nullptr;
    Owned = false;
}

int32_t zel_cFile::GetSize()
{
    if (File == nullptr) return -1;
    const long position = ftell(File);
    fseek(File, 0, SEEK_END);
    const long size = ftell(File);
    fseek(File, position, SEEK_SET);
    return static_cast<int32_t>(size);
}

void* zel_cFile::ReadAll()
{
    const int32_t size = GetSize();
    if (size < 0) return nullptr;
    void* block = std::malloc(static_cast<size_t>(size));
    if (block == nullptr) return nullptr;
    fseek(File, 0, SEEK_SET);
    if (fread(block, static_cast<size_t>(size), 1, File) != 1) {
        std::free(block);
        return nullptr;
    }
    return block;
}

bool zel_cFile::ReadU32(uint32_t* destination)
{
    if (File == nullptr) return false;
    unsigned char bytes[4];
    if (fread(bytes, 4, 1, File) != 1) return false;
    *destination = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24;
    return true;
}

bool zel_cFile::ReadBool(bool* destination)
{
    uint32_t word;
    if (!ReadU32(&word)) return false;
    *destination = word != 0;
    return true;
}

bool zel_cFile::ReadString(std::string* destination)
{
    uint32_t length;
    if (!ReadU32(&length)) return false;
    if (length == 0) return false;

    // A length beyond what the stream still holds cannot be read: refuse it
    // before allocating (a corrupt word must not ask for gigabytes). Measured
    // in 64 bits, so files past 2 GiB are bounded too.
    const off_t position = ftello(File);
    if (position >= 0 && fseeko(File, 0, SEEK_END) == 0) {
        const off_t size = ftello(File);
        fseeko(File, position, SEEK_SET);
        if (size >= position && uint64_t(length) > uint64_t(size - position)) return false;
    }

    char* block = new (std::nothrow) char[length];
    if (block == nullptr) return false;
    if (fread(block, length, 1, File) != 1) {
        delete[] block;
        return false;
    }
    // The text ends at the first NUL; a field without one is taken whole,
    // never read past its own bytes.
    size_t text = 0;
    while (text < length && block[text] != '\0') ++text;
    destination->assign(block, text);
    delete[] block;
    return true;
}
