#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zel_memory.h"
#include "zel_ptrarray.h"

namespace {

// An item that logs its destruction, so tests see who was deleted and when.
struct Tracked {
    static std::vector<int>* log;
    int id;
    explicit Tracked(int i) : id(i) {}
    ~Tracked() { log->push_back(id); }
};
std::vector<int>* Tracked::log = nullptr;

// Counts reallocations and can be told to fail the k-th one from now.
struct ReallocSpy {
    static int calls;
    static int failAt;  // 0 = never
    static std::vector<std::size_t> sizes;  // bytes asked for, in order
    static void* Fn(void* block, std::size_t bytes)
    {
        ++calls;
        sizes.push_back(bytes);
        if (failAt != 0 && calls == failAt) return nullptr;
        return std::realloc(block, bytes);
    }
};
int ReallocSpy::calls = 0;
int ReallocSpy::failAt = 0;
std::vector<std::size_t> ReallocSpy::sizes;

class PtrArrayTest : public ::testing::Test {
protected:
    std::vector<int> destroyed;
    void SetUp() override
    {
        Tracked::log = &destroyed;
        ReallocSpy::calls = 0;
        ReallocSpy::failAt = 0;
        ReallocSpy::sizes.clear();
        zel_mem::Realloc = &ReallocSpy::Fn;
    }
    void TearDown() override { zel_mem::Realloc = [](void* b, std::size_t n) { return std::realloc(b, n); }; }

    static void Fill(zel_cPtrArray<Tracked>& a, int n, bool owned = true)
    {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(a.Add(new Tracked(i), owned));
    }
    static std::vector<int> Ids(const zel_cPtrArray<Tracked>& a)
    {
        std::vector<int> ids;
        for (uint32_t i = 0; i < a.Count; ++i) ids.push_back(a.Items[i] ? a.Items[i]->id : -1);
        return ids;
    }
};

TEST_F(PtrArrayTest, StorageChangesOnlyAtBlockBoundaries)
{
    // Growing one item at a time: (count after Add, reallocations so far).
    // Each block change reallocates both blocks, so two calls per change.
    struct Step {
        int count;
        int reallocs;
    };
    const Step steps[] = {{1, 2}, {31, 2}, {32, 4}, {63, 4}, {64, 6}, {95, 6}, {96, 8}};
    zel_cPtrArray<Tracked> a;
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_EQ(a.Owned, nullptr);
    int count = 0;
    for (const Step& s : steps) {
        while (count < s.count) {
            ASSERT_TRUE(a.Add(new Tracked(count), true));
            ++count;
        }
        EXPECT_EQ(ReallocSpy::calls, s.reallocs) << "after " << s.count << " items";
    }
    // 32, 64 and 96 slots: item pointers, then flag bytes.
    const std::size_t p = sizeof(Tracked*);
    EXPECT_EQ(ReallocSpy::sizes, (std::vector<std::size_t>{32 * p, 32, 64 * p, 64, 96 * p, 96, 128 * p, 128}));
    // Shrinking: 96 -> 95 reallocates, 95 -> 64 does not, 63 and 31 do, 0 frees.
    const Step down[] = {{95, 10}, {64, 10}, {63, 12}, {32, 12}, {31, 14}, {1, 14}};
    for (const Step& s : down) {
        while (count > s.count) {
            ASSERT_TRUE(a.RemoveRange(count - 1, 1));
            --count;
        }
        EXPECT_EQ(ReallocSpy::calls, s.reallocs) << "down to " << s.count << " items";
    }
    ASSERT_TRUE(a.RemoveRange(0, 1));
    EXPECT_EQ(a.Count, 0u);
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_EQ(a.Owned, nullptr);
    EXPECT_EQ(destroyed.size(), 96u);
}

TEST_F(PtrArrayTest, RemoveRangeCases)
{
    struct Case {
        const char* name;
        int items;
        uint32_t start, n;
        bool result;
        std::vector<int> left;
        std::vector<int> destroyedIds;
    };
    const Case cases[] = {
        {"past the end clamps", 5, 2, 10, true, {0, 1}, {2, 3, 4}},
        {"largest length", 5, 1, UINT32_MAX, true, {0}, {1, 2, 3, 4}},
        {"start at count", 5, 5, 1, false, {0, 1, 2, 3, 4}, {}},
        {"zero length", 5, 1, 0, true, {0, 1, 2, 3, 4}, {}},
        {"middle keeps order", 6, 1, 2, true, {0, 3, 4, 5}, {1, 2}},
        {"empty array", 0, 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        destroyed.clear();
        {
            zel_cPtrArray<Tracked> a;
            Fill(a, c.items);
            EXPECT_EQ(a.RemoveRange(c.start, c.n), c.result);
            EXPECT_EQ(Ids(a), c.left);
            EXPECT_EQ(destroyed, c.destroyedIds);
            destroyed.clear();
        }
        // The destructor deletes exactly what was left, in slot order.
        EXPECT_EQ(destroyed, c.left);
    }
}

TEST_F(PtrArrayTest, RemovingAcrossABlockChangeKeepsTheRestAlive)
{
    zel_cPtrArray<Tracked> a;
    Fill(a, 33);
    ASSERT_TRUE(a.RemoveRange(0, 2));
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1}));
    ASSERT_EQ(a.Count, 31u);
    for (uint32_t i = 0; i < a.Count; ++i) EXPECT_EQ(a.Items[i]->id, int(i) + 2);
}

TEST_F(PtrArrayTest, OnlyFlagOneOwns)
{
    Tracked borrowed(100), odd(101);
    {
        zel_cPtrArray<Tracked> a;
        ASSERT_TRUE(a.Add(new Tracked(1), true));
        ASSERT_TRUE(a.Add(&borrowed, false));
        ASSERT_TRUE(a.Add(nullptr, true));  // null with flag 1 is skipped
        ASSERT_TRUE(a.Add(&odd, true));
        a.Owned[3] = 2;  // any flag other than 1 counts as borrowed
        ASSERT_TRUE(a.Add(new Tracked(4), true));
        EXPECT_TRUE(a.RemoveRange(1, 3));
        EXPECT_TRUE(destroyed.empty());
        EXPECT_EQ(Ids(a), (std::vector<int>{1, 4}));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 4}));
    destroyed.clear();  // the stack items log their own destruction later
}

TEST_F(PtrArrayTest, RemoveAllOnEmptyArrayIsFalse)
{
    zel_cPtrArray<Tracked> a;
    EXPECT_FALSE(a.RemoveAll());
    Fill(a, 3);
    EXPECT_TRUE(a.RemoveAll());
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_FALSE(a.RemoveAll());
}

TEST_F(PtrArrayTest, GrowingGivesNullSlotsWithFlagOne)
{
    for (uint32_t target : {5u, 40u}) {  // without and with a block change
        zel_cPtrArray<Tracked> a;
        Fill(a, 3);
        a.Owned[0] = 0;
        ASSERT_TRUE(a.Resize(target));
        EXPECT_EQ(a.Owned[0], 0);
        for (uint32_t i = 3; i < target; ++i) {
            EXPECT_EQ(a.Items[i], nullptr);
            EXPECT_EQ(a.Owned[i], 1);
        }
        a.Owned[0] = 1;
    }
}

TEST_F(PtrArrayTest, FailedReallocationKeepsTheOldContents)
{
    // Fail the first (item block) or the second (flag block) reallocation of
    // the growth from 31 to 32 items, and of the shrink from 32 to 31.
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        destroyed.clear();
        zel_cPtrArray<Tracked> a;
        Fill(a, 31);
        ReallocSpy::calls = 0;
        ReallocSpy::failAt = which;
        Tracked* extra = new Tracked(99);
        EXPECT_FALSE(a.Add(extra, true));
        EXPECT_EQ(a.Count, 31u);
        delete extra;  // the failed Add left the item with the caller
        EXPECT_EQ(destroyed, (std::vector<int>{99}));
        ReallocSpy::failAt = 0;
        ASSERT_TRUE(a.Add(new Tracked(31), true));

        destroyed.clear();
        ReallocSpy::calls = 0;
        ReallocSpy::failAt = which;
        EXPECT_FALSE(a.RemoveRange(0, 1));
        // The removed item is gone, the tail moved down, the count stands.
        EXPECT_EQ(destroyed, (std::vector<int>{0}));
        ASSERT_EQ(a.Count, 32u);
        for (uint32_t i = 0; i < 31; ++i) EXPECT_EQ(a.Items[i]->id, int(i) + 1);
        EXPECT_EQ(a.Items[31], nullptr);
        ReallocSpy::failAt = 0;
    }
}

}  // namespace
