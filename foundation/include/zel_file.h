#pragma once
// A stdio stream with an ownership flag and the typed little-endian reads of
// the data files: words, booleans stored as words, length-prefixed strings and
// whole files.
#include <cstdint>
#include <cstdio>
#include <string>

class zel_cFile {
public:
    FILE* File = nullptr;
    bool Owned = false;

    zel_cFile() = default;
    zel_cFile(const zel_cFile&) = delete;
    zel_cFile& operator=(const zel_cFile&) = delete;
    virtual ~zel_cFile() { Close(); }

    void Attach(FILE* stream, bool owned);
    void Close();
    FILE* GetFile() const { return File; }
    int32_t GetSize();
    void* ReadAll();  // malloc'ed copy of the whole stream; the caller frees it
    bool ReadU32(uint32_t* destination);
    bool ReadBool(bool* destination);
    bool ReadString(std::string* destination);
};
