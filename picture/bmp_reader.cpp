#include "zel_bmpreader.h"

#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEL_BMP_SSSE3 1
#endif

namespace {

// A 14-byte file header and a 40-byte information header.
constexpr size_t kHeaderBytes = 54;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kDataOffsetAt = 10;
constexpr size_t kMasksAt = 54;  // red, green, blue of 16-bit bit-field pictures
constexpr size_t kMasksEnd = kMasksAt + 12;
constexpr size_t kRgb565DataAt = 70;

constexpr uint32_t kNoCompression = 0;
constexpr uint32_t kBitFields = 3;

#if defined(ZEL_BMP_SSSE3)
// Turns pixels of `step` bytes (3 or 4) from blue, green, red to red, green,
// blue, 16 bytes at a time (5 or 4 pixels), while a whole vector can still be
// read and written inside the row; the vector's last bytes are written again
// by the next one or after it. Returns how many pixels it turned.
__attribute__((target("ssse3"))) uint32_t TurnVectors(const unsigned char* row, unsigned char* out, uint32_t width,
                                                      size_t step)
{
    const __m128i order = step == 3 ? _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15)
                                    : _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const uint32_t pixels = step == 3 ? 5 : 4;
    uint32_t x = 0;
    for (; x + 6 <= width; x += pixels, row += pixels * step, out += pixels * 3) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bgr, order));
    }
    return x;
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

uint32_t zel_cBmpReader::Word(size_t offset) const
{
    const unsigned char* p = m_Image + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t zel_cBmpReader::Half(size_t offset) const
{
    return uint32_t(m_Image[offset]) | uint32_t(m_Image[offset + 1]) << 8;
}

bool zel_cBmpReader::Attach(const void* image, size_t size)
{
    m_Image = nullptr;
    m_Size = 0;
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (bytes == nullptr || size < kHeaderBytes) return false;
    if (bytes[0] != 0x42 || bytes[1] != 0x4D) return false;
    m_Image = bytes;
    m_Size = size;
    const uint32_t compression = Word(kCompressionAt);
    if (compression != kNoCompression && compression != kBitFields) {
        m_Image = nullptr;
        m_Size = 0;
        return false;
    }
    return true;
}

// Format of an accepted bit count; false for 16-bit bit fields with other masks.
bool zel_cBmpReader::Mapping(zel_ePixelFormat* format) const
{
    const uint32_t bits = Half(kBitsAt);
    if (bits == 24 || bits == 32) {
        *format = PF_RGB24;
        return true;
    }
    if (bits != 16) return false;
    if (Word(kCompressionAt) == kNoCompression) {
        *format = PF_RGB555;
        return true;
    }
    if (m_Size < kMasksEnd) return false;
    const uint32_t red = Word(kMasksAt), green = Word(kMasksAt + 4), blue = Word(kMasksAt + 8);
    if (blue != 0x001F) return false;
    if (green == 0x03E0 && red == 0x7C00) {
        *format = PF_RGB555;
        return true;
    }
    if (green == 0x07E0 && red == 0xF800) {
        *format = PF_RGB565;
        return true;
    }
    return false;
}

// Where the bottom file row begins and the padded length of a file row, once
// the header's size has been checked against the limits and the given bytes.
// format picks the start of 5-6-5 bit-field pixels; PF_NONE when not known.
bool zel_cBmpReader::Layout(zel_ePixelFormat format, uint64_t* dataOffset, uint64_t* stride) const
{
    const uint32_t bits = Half(kBitsAt);
    if (bits != 16 && bits != 24 && bits != 32) return false;
    const uint32_t width = Word(kWidthAt);
    const uint32_t height = Word(kHeightAt);
    if (height & 0x80000000u) return false;  // top-down bitmap
    uint32_t bytes = 0;
    if (!zel_PictureBytes(width, height, bits / 8, &bytes)) return false;

    uint64_t offset = kHeaderBytes;
    if (Word(kCompressionAt) == kBitFields) {
        if (bits == 16 && format == PF_RGB565)
            offset = kRgb565DataAt;
        else
            offset = Word(kDataOffsetAt);
        if (offset < kHeaderBytes) return false;
    }
    const uint64_t rowBytes = (uint64_t(width) * (bits / 8) + 3) & ~uint64_t(3);
    if (offset > m_Size || rowBytes * height > m_Size - offset) return false;
    *dataOffset = offset;
    *stride = rowBytes;
    return true;
}

bool zel_cBmpReader::IsSupported() const
{
    if (m_Image == nullptr) return false;
    zel_ePixelFormat format = PF_NONE;
    uint64_t offset = 0, stride = 0;
    if (!Mapping(&format)) format = PF_NONE;
    return Layout(format, &offset, &stride);
}

bool zel_cBmpReader::GetSize(uint32_t* width, uint32_t* height)
{
    if (m_Image == nullptr) return false;
    *width = Word(kWidthAt);
    *height = Word(kHeightAt);
    return IsSupported();
}

uint32_t zel_cBmpReader::GetFormat(zel_ePixelFormat* format)
{
    zel_ePixelFormat found = PF_NONE;
    if (!IsSupported() || !Mapping(&found)) return 0;
    *format = found;
    return zel_BytesPerPixel(found);
}

bool zel_cBmpReader::ReadRow(uint32_t y, unsigned char* out)
{
    if (m_Image == nullptr || !IsSupported()) return false;
    const uint32_t width = Word(kWidthAt);
    const uint32_t height = Word(kHeightAt);
    if (y >= height) return false;
    zel_ePixelFormat format = PF_NONE;
    uint64_t offset = 0, stride = 0;
    if (GetFormat(&format) == 0 || !Layout(format, &offset, &stride)) return false;

    const unsigned char* row = m_Image + offset + (height - 1 - y) * stride;
    // The row asked for next is stored before this one, where the processor
    // does not look ahead: it is fetched while this one is turned.
    if (y + 1 < height)
        for (uint64_t at = 0; at < stride; at += 64) __builtin_prefetch(row - stride + at);
    const uint32_t bits = Half(kBitsAt);
    if (bits == 16) {
        std::memcpy(out, row, size_t(width) * 2);
        return true;
    }
    // Blue, green, red stored; red, green, blue given. One loop per pixel size,
    // so the compiler knows the stride. Vectors first where the processor has
    // them; then every pixel but the last as one 32-bit word (the byte after
    // it read and its place written, then written again by the next pixel),
    // so that no access leaves the row.
    auto swap = [&](auto step) {
        uint32_t x = 0;
#if defined(ZEL_BMP_SSSE3)
        if (HasSsse3()) {
            x = TurnVectors(row, out, width, step);
            row += size_t(x) * step;
            out += size_t(x) * 3;
        }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; x + 1 < width; ++x, row += step, out += 3) {
            uint32_t bgr = 0;
            std::memcpy(&bgr, row, 4);
            const uint32_t rgb = __builtin_bswap32(bgr) >> 8;
            std::memcpy(out, &rgb, 4);
        }
#endif
        for (; x < width; ++x, row += step, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
    };
    if (bits == 24)
        swap(std::integral_constant<size_t, 3>());
    else
        swap(std::integral_constant<size_t, 4>());
    return true;
}
