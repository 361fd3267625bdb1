#pragma once
// Writes a small archive file of raw members for the texture tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace archivetest {

using Bytes = std::vector<unsigned char>;

inline void Word(Bytes& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
}

inline void Patch(Bytes& out, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(w >> (8 * i));
}

// Header, record offsets, records, then each member's bytes; names stored with
// one NUL. Returns false when the file cannot be written.
inline bool WriteArchive(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& members)
{
    Bytes out;
    Word(out, 0x3070711E);
    Word(out, 1);
    Word(out, static_cast<uint32_t>(members.size()));
    const size_t table = out.size();
    for (size_t i = 0; i < members.size(); ++i) Word(out, 0);
    std::vector<size_t> dataFields;
    for (size_t i = 0; i < members.size(); ++i) {
        Patch(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        const std::string& name = members[i].first;
        Word(out, static_cast<uint32_t>(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        Word(out, 0);  // raw
        Word(out, static_cast<uint32_t>(members[i].second.size()));
        Word(out, 0);
        dataFields.push_back(out.size());
        Word(out, 0);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        Patch(out, dataFields[i], static_cast<uint32_t>(out.size()));
        out.insert(out.end(), members[i].second.begin(), members[i].second.end());
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && ok;
}

}  // namespace archivetest
