// The inflating function: its growth rule, its results and its limits.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "archive_bytes.h"
#include "unpack_counter.h"
#include "zel_archive.h"

namespace {

using archive_bytes::Bytes;

struct Growth {
    size_t packed;
    size_t inflated;
    std::vector<unsigned long> capacities;
};

// A stream of p bytes inflating to n takes max(1, ceil(n / p) - 1) attempts at
// capacities 2p, 3p, ...; the result is shrunk to n.
TEST(UnpackBuffer, CapacityGrowsByOnePackedLengthPerAttempt)
{
    const Growth cases[] = {
        {100, 450, {200, 300, 400, 500}},
        {100, 150, {200}},
        {100, 200, {200}},
        {100, 201, {200, 300}},
        {100, 300, {200, 300}},
        {100, 301, {200, 300, 400}},
        {50, 1000, {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000}},
        {101, 90, {202}},  // a stream longer than its content
    };
    for (const Growth& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packed << " -> " << c.inflated);
        Bytes raw;
        const Bytes z = archive_bytes::StreamOfSizes(c.packed, c.inflated, &raw);
        ASSERT_EQ(z.size(), c.packed) << "no such stream found";

        UnpackCounter counter;
        uint32_t length = 0;
        unsigned char* out = UnpackBuffer(&length, z.data(), static_cast<uint32_t>(z.size()));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(length, c.inflated);
        EXPECT_EQ(Bytes(out, out + length), raw);
        EXPECT_EQ(counter.capacities, c.capacities);
        free(out);

        // Knowing the length changes nothing for a well-formed stream.
        counter.capacities.clear();
        out = UnpackBuffer(&length, z.data(), static_cast<uint32_t>(z.size()), static_cast<uint32_t>(c.inflated));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(length, c.inflated);
        EXPECT_EQ(counter.capacities, c.capacities);
        free(out);
    }
}

TEST(UnpackBuffer, NullOrEmptyInputGivesNullAndLeavesTheLengthAlone)
{
    uint32_t length = 77;
    EXPECT_EQ(UnpackBuffer(&length, nullptr, 100), nullptr);
    EXPECT_EQ(length, 77u);
    const unsigned char byte = 0x78;
    EXPECT_EQ(UnpackBuffer(&length, &byte, 0), nullptr);
    EXPECT_EQ(length, 77u);
}

TEST(UnpackBuffer, StreamOfNothingAndCorruptStreamsGiveNull)
{
    const Bytes good = archive_bytes::Zlib(archive_bytes::NoiseThenZeros(2000, 1000));
    Bytes badHeader = good;
    badHeader[0] = 0x00;
    Bytes badChecksum = good;
    badChecksum.back() ^= 1;
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"inflates to nothing", archive_bytes::Zlib({})},
        {"bad header", badHeader},
        {"bad checksum", badChecksum},
        {"raw deflate without zlib header", Bytes(good.begin() + 2, good.end())},
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"cut by one byte", Bytes(good.begin(), good.end() - 1)},
        {"one byte", Bytes{0x78}},
        {"garbage", Bytes(64, 0xA5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnpackCounter counter;
        uint32_t length = 0;
        EXPECT_EQ(UnpackBuffer(&length, c.stream.data(), static_cast<uint32_t>(c.stream.size())), nullptr);
        EXPECT_EQ(UnpackBuffer(&length, c.stream.data(), static_cast<uint32_t>(c.stream.size()), 2000), nullptr);
        // Each attempt grows by one packed length, never past the limits.
        EXPECT_LE(counter.capacities.size(), 2 * zel_unpack::kMaxRatio);
    }
}

// A zlib that answers "destination too small" to a cut stream at every
// capacity (as old versions do) must not make the growth endless.
TEST(UnpackBuffer, GrowthStopsAtTheExpectedLengthOrAtTheDeflateLimit)
{
    const Bytes stream(100, 0x11);
    {
        UnpackCounter counter;
        counter.force = true;
        counter.forced = Z_BUF_ERROR;
        uint32_t length = 0;
        EXPECT_EQ(UnpackBuffer(&length, stream.data(), 100, 450), nullptr);
        EXPECT_EQ(counter.capacities, (std::vector<unsigned long>{200, 300, 400, 500}));
    }
    {
        UnpackCounter counter;
        counter.force = true;
        counter.forced = Z_BUF_ERROR;
        uint32_t length = 0;
        EXPECT_EQ(UnpackBuffer(&length, stream.data(), 100), nullptr);
        ASSERT_FALSE(counter.capacities.empty());
        EXPECT_EQ(counter.capacities.back(), 100 * zel_unpack::kMaxRatio);
        EXPECT_EQ(counter.capacities.size(), zel_unpack::kMaxRatio - 1);
    }
    {
        UnpackCounter counter;
        counter.force = true;
        counter.forced = Z_MEM_ERROR;
        uint32_t length = 0;
        EXPECT_EQ(UnpackBuffer(&length, stream.data(), 100), nullptr);
        EXPECT_EQ(counter.capacities.size(), 1u);
    }
}

// The largest legal expansion still inflates: the deflate limit never cuts a
// well-formed stream short.
TEST(UnpackBuffer, MostCompressibleStreamStillInflates)
{
    const Bytes zeros(256 << 10, 0);
    const Bytes z = archive_bytes::Zlib(zeros);
    uint32_t length = 0;
    unsigned char* out = UnpackBuffer(&length, z.data(), static_cast<uint32_t>(z.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, zeros.size());
    EXPECT_EQ(Bytes(out, out + length), zeros);
    free(out);
}

}  // namespace
