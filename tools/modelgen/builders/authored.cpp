/*
 * Hashes a source file's bytes and uses the hash in two places. madeFromLine writes it into an
 * authored file. checkMadeFrom recomputes it from the same dataDir-relative path and compares it
 * as text with the stored word, so any change to the source fails the check.
 */
#include "authored.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mg {

std::string fileHash(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::uint64_t h = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        h ^= static_cast<unsigned char>(*it);
        h *= 1099511628211ull;
    }
    char hex[17];
    // Zero-padded to 16 digits so equal hashes always give equal text for the comparison in
    // checkMadeFrom.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string madeFromLine(const std::string& dataDir, const std::string& source)
{
    return "madefrom " + source + " " + fileHash(dataDir + "/" + source) + "\n";
}

void checkMadeFrom(const ContentFile& authored, const std::string& dataDir, const std::string& model)
{
    const ContentLine& l = authored.one("madefrom");
    authored.need(l, 2);
    if (fileHash(dataDir + "/" + l.words[0]) != l.words[1])
        authored.fail(l, "made from another " + l.words[0] + " than the one beside it; run `modelgen_author " + model +
                             " " + dataDir + "` and commit the result");
}

} // namespace mg
