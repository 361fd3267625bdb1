#pragma once
// Replaces the inflation seam for the life of the object: records the capacity
// of every attempt and, when `forced` is set, answers every attempt with it
// instead of inflating (imitating a zlib that never reports a cut stream).
#include <vector>

#include "zel_archive.h"

class UnpackCounter {
public:
    UnpackCounter() : saved_(zel_unpack::Uncompress)
    {
        active_ = this;
        zel_unpack::Uncompress = &Record;
    }
    UnpackCounter(const UnpackCounter&) = delete;
    UnpackCounter& operator=(const UnpackCounter&) = delete;
    ~UnpackCounter()
    {
        zel_unpack::Uncompress = saved_;
        active_ = nullptr;
    }

    std::vector<unsigned long> capacities;
    bool force = false;
    int forced = 0;

private:
    static int Record(unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                      unsigned long sourceLen)
    {
        active_->capacities.push_back(*destLen);
        if (active_->force) return active_->forced;
        return active_->saved_(dest, destLen, source, sourceLen);
    }

    zel_unpack::UncompressFn saved_;
    static inline UnpackCounter* active_ = nullptr;
};
