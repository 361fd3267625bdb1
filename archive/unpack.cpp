#include <zlib.h>

#include <cstdlib>

#include "zel_archive.h"

namespace zel_unpack {
UncompressFn Uncompress = [](unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                             unsigned long sourceLen) {
    uLongf length = *destLen;
    const int result = uncompress(dest, &length, source, sourceLen);
    *destLen = length;
    return result;
};
}  // namespace zel_unpack

unsigned char* UnpackBuffer(uint32_t* outLength, const void* packed, uint32_t packedLength,
                            uint32_t expectedLength)
{
    // No input can inflate to anything: refuse it rather than grow by 0.
    if (packed == nullptr || packedLength == 0) return nullptr;

    // Growth limit: the length the caller requires, else the most that
    // deflate can encode in packedLength bytes. A stream still asking for room
    // at that capacity is cut or longer than required, and can only fail.
    uint64_t limit = zel_unpack::kMaxRatio * packedLength;
    if (expectedLength != 0 && expectedLength < limit) limit = expectedLength;

    uint64_t capacity = uint64_t(2) * packedLength;
    for (;;) {
        if (capacity > UINT32_MAX) return nullptr;
        *outLength = static_cast<uint32_t>(capacity);
        auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
        if (buffer == nullptr) return nullptr;

        unsigned long length = *outLength;
        const int result =
            zel_unpack::Uncompress(buffer, &length, static_cast<const unsigned char*>(packed), packedLength);
        if (result == Z_OK && length <= capacity) {
            *outLength = static_cast<uint32_t>(length);
            if (length == 0) {
                std::free(buffer);
                return nullptr;
            }
            auto* shrunk = static_cast<unsigned char*>(std::realloc(buffer, length));
            return shrunk != nullptr ? shrunk : buffer;
        }
        std::free(buffer);
        if (result != Z_BUF_ERROR || capacity >= limit) return nullptr;
        // Every attempt inflates from the start into a buffer one packed
        // length larger than the last.
        capacity += packedLength;
    }
}
