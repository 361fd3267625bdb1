#pragma once
// Growable array of item pointers with one ownership flag per item. Owned
// items (flag exactly 1) are destroyed and deleted when removed or when the
// array goes; borrowed items are only forgotten. Storage is counted in blocks
// of 32 slots and changes only when the number of blocks changes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zel_memory.h"

template <typename T>
class zel_cPtrArray {
public:
    uint32_t Count = 0;
    T** Items = nullptr;
    unsigned char* Owned = nullptr;

    zel_cPtrArray() = default;
    zel_cPtrArray(const zel_cPtrArray&) = delete;
    zel_cPtrArray& operator=(const zel_cPtrArray&) = delete;

    virtual ~zel_cPtrArray() { RemoveAll(); }

    static uint32_t Blocks(uint32_t n) { return n == 0 ? 0 : n / 32 + 1; }

    bool Resize(uint32_t n)
    {
        const uint32_t old = Count;
        // Owned items of the slots that go away are destroyed first, whether or
        // not the storage changes, so a shrink never leaks an owned item.
        for (uint32_t i = n; i < old; ++i) DestroySlot(i);

        if (Blocks(n) != Blocks(old)) {
            if (n == 0) {
                std::free(Items);
                std::free(Owned);
                Items = nullptr;
                Owned = nullptr;
            } else if (!Reallocate(n, old)) {
                return false;
            }
        }
        for (uint32_t i = old; i < n; ++i) {
            Items[i] = nullptr;
            Owned[i] = 1;
        }
        Count = n;
        return true;
    }

    bool Add(T* item, bool owned)
    {
        if (Count == UINT32_MAX || !Resize(Count + 1)) return false;
        Items[Count - 1] = item;
        Owned[Count - 1] = owned ? 1 : 0;
        return true;
    }

    bool RemoveRange(uint32_t start, uint32_t n)
    {
        if (start >= Count) return false;
        if (n > Count - start) n = Count - start;
        const uint32_t end = start + n;
        for (uint32_t i = start; i < end; ++i) DestroySlot(i);
        for (uint32_t i = end; i < Count; ++i) {
            Items[i - n] = Items[i];
            Owned[i - n] = Owned[i];
        }
        for (uint32_t i = Count - n; i < Count; ++i) Items[i] = nullptr;
        return Resize(Count - n);
    }

    bool RemoveAll() { return RemoveRange(0, Count); }

private:
    void DestroySlot(uint32_t i)
    {
        if (Owned[i] == 1 && Items[i] != nullptr) {
            T* item = Items[i];
            Items[i] = nullptr;
            delete item;
        }
    }

    // Moves both blocks to 32 x Blocks(n) slots. On failure both blocks still
    // hold at least the old Count slots with their items and flags.
    bool Reallocate(uint32_t n, uint32_t old)
    {
        const std::size_t slots = std::size_t(32) * Blocks(n);
        if (n > old) {
            // Growing: a block that grew but whose partner failed stays larger
            // than needed, which is harmless.
            void* items = zel_mem::Realloc(Items, slots * sizeof(T*));
            if (items == nullptr) return false;
            Items = static_cast<T**>(items);
            void* flags = zel_mem::Realloc(Owned, slots);
            if (flags == nullptr) return false;
            Owned = static_cast<unsigned char*>(flags);
            return true;
        }
        // Shrinking: take both new blocks before giving up the old ones, so a
        // failure leaves the old storage untouched.
        void* items = zel_mem::Realloc(nullptr, slots * sizeof(T*));
        if (items == nullptr) return false;
        void* flags = zel_mem::Realloc(nullptr, slots);
        if (flags == nullptr) {
            std::free(items);
            return false;
        }
        std::memcpy(items, Items, n * sizeof(T*));
        std::memcpy(flags, Owned, n);
        std::free(Items);
        std::free(Owned);
        Items = static_cast<T**>(items);
        Owned = static_cast<unsigned char*>(flags);
        return true;
    }
};
