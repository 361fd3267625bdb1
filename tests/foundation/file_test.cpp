/*
 * Checks zel_cFile, a FILE wrapper, against streams built in memory. StreamOf fills a tmpfile and
 * rewinds it, Word encodes a 32-bit value low byte first, and Concat joins byte runs into one file
 * image. The tests cover reading without a stream, ReadAll's whole-file copy, 32-bit words and
 * booleans, and length-prefixed strings. They also check how the owned flag given to Attach
 * decides whether Close, a later Attach or the destructor closes the stream. Positions are checked
 * with ftell, and closing with fcntl on the descriptor under the stream.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zel_file.h"

namespace {

// A temporary stream holding the given bytes, positioned at its start.
FILE* StreamOf(const std::vector<unsigned char>& bytes)
{
    FILE* f = tmpfile();
    // An empty vector writes nothing, which leaves a zero-length file.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// Low byte first, so Word(0x12345678) gives the bytes 78 56 34 12.
std::vector<unsigned char> Word(uint32_t w)
{
    return {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
            static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
}

std::vector<unsigned char> Concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FileTest, WithoutAStream)
{
    zel_cFile f;
    uint32_t w = 7;
    bool b = true;
    std::string s = "keep";
    // With no stream attached, every call fails and the size reads as -1. The out-values keep
    // their old contents.
    EXPECT_EQ(f.GetSize(), -1);
    EXPECT_EQ(f.ReadAll(), nullptr);
    EXPECT_FALSE(f.ReadU32(&w));
    EXPECT_FALSE(f.ReadBool(&b));
    EXPECT_FALSE(f.ReadString(&s));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(b);
}

TEST(FileTest, ReadAllCopiesFromTheFirstByteAndEndsAtTheEnd)
{
    zel_cFile f;
    f.Attach(StreamOf({1, 2, 3, 4, 5}), true);
    // Moves off the start to show that ReadAll still copies from byte 0.
    fseek(f.GetFile(), 3, SEEK_SET);
    EXPECT_EQ(f.GetSize(), 5);
    EXPECT_EQ(ftell(f.GetFile()), 3);  // GetSize leaves the position alone
    auto* data = static_cast<unsigned char*>(f.ReadAll());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 5), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    // After ReadAll the stream stands at the end, offset 5.
    EXPECT_EQ(ftell(f.GetFile()), 5);
    free(data);

    zel_cFile empty;
    empty.Attach(StreamOf({}), true);
    // A zero-length file gives null rather than an empty buffer.
    EXPECT_EQ(empty.ReadAll(), nullptr);
}

TEST(FileTest, WordsAndBooleans)
{
    zel_cFile f;
    // One u32 followed by three booleans, each read as a whole word: 1 and 2 read true, 0 reads
    // false.
    f.Attach(StreamOf(Concat(Concat(Concat(Word(0x12345678), Word(1)), Word(2)), Word(0))), true);
    uint32_t w = 0;
    ASSERT_TRUE(f.ReadU32(&w));
    EXPECT_EQ(w, 0x12345678u);
    for (bool expected : {true, true, false}) {
        bool b = !expected;
        ASSERT_TRUE(f.ReadBool(&b));
        EXPECT_EQ(b, expected);
    }
    bool untouched = true;
    // The failed read leaves the bool as it was.
    EXPECT_FALSE(f.ReadBool(&untouched));  // at the end
    EXPECT_TRUE(untouched);
}

TEST(FileTest, ShortReadsFail)
{
    zel_cFile f;
    f.Attach(StreamOf({1, 2, 3}), true);
    uint32_t w;
    // Three bytes are too few for a word.
    EXPECT_FALSE(f.ReadU32(&w));
}

TEST(FileTest, Strings)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool result;
        std::string text;     // expected text when result is true
        long positionAfter;   // where the stream stands afterwards
    };
    // Each string is a 32-bit length followed by that many bytes. The first case reads length 5
    // and five bytes, so the stream stands at 4 + 5 = 9, and the text stops at the first NUL. A
    // position of -1 means the position is not checked.
    const Case cases[] = {
        {"text before the first NUL", Concat(Word(5), {'a', 'b', 0, 'c', 'd'}), true, "ab", 9},
        {"single NUL is empty text", Concat(Word(1), {0}), true, "", 5},
        {"length zero fails after the length", Word(0), false, "", 4},
        {"no NUL takes the whole field", Concat(Word(3), {'x', 'y', 'z', 'q'}), true, "xyz", 7},
        {"field cut short", Concat(Word(6), {'a', 'b', 0}), false, "", -1},
        {"length beyond the file", Concat(Word(0xFFFFFFF0u), {'a', 0}), false, "", 4},
        {"cut length word", {2, 0}, false, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zel_cFile f;
        f.Attach(StreamOf(c.bytes), true);
        std::string s = "old";
        EXPECT_EQ(f.ReadString(&s), c.result);
        // On failure the string keeps "old".
        EXPECT_EQ(s, c.result ? c.text : "old");
        if (c.positionAfter >= 0) {
            EXPECT_EQ(ftell(f.GetFile()), c.positionAfter);
        }
    }
}

TEST(FileTest, OwnershipDecidesWhoCloses)
{
    // A borrowed stream survives Close, Attach and the destructor.
    FILE* borrowed = StreamOf({9});
    {
        zel_cFile f;
        f.Attach(borrowed, false);
        f.Close();
        EXPECT_EQ(f.GetFile(), borrowed);
        FILE* other = StreamOf({8});
        // Attaching over a borrowed stream leaves that stream open.
        f.Attach(other, true);
        EXPECT_EQ(f.GetFile(), other);
    }
    // Reading 9 shows that neither Close, the second Attach nor the destructor closed the borrowed
    // stream.
    EXPECT_EQ(fgetc(borrowed), 9);  // still open and readable
    fclose(borrowed);

    // An owned stream is closed by Close and by the destructor: the wrapper
    // forgets it and clears the flag.
    zel_cFile owner;
    owner.Attach(StreamOf({1}), true);
    const int closedByClose = fileno(owner.GetFile());
    owner.Close();
    EXPECT_EQ(owner.GetFile(), nullptr);
    EXPECT_FALSE(owner.Owned);
    // F_GETFD returns -1 once the descriptor is closed.
    EXPECT_EQ(fcntl(closedByClose, F_GETFD), -1);

    // The descriptor under the stream tells whether it was really closed.
    int closedByDestructor = -1;
    {
        zel_cFile f;
        f.Attach(StreamOf({1}), true);
        closedByDestructor = fileno(f.GetFile());
        EXPECT_NE(fcntl(closedByDestructor, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(closedByDestructor, F_GETFD), -1);

    // Attach over an owned stream closes it first.
    zel_cFile replaced;
    replaced.Attach(StreamOf({1}), true);
    const int closedByAttach = fileno(replaced.GetFile());
    FILE* next = StreamOf({2});
    replaced.Attach(next, true);
    EXPECT_EQ(replaced.GetFile(), next);
    EXPECT_EQ(fcntl(closedByAttach, F_GETFD), -1);
}

}  // namespace
