#pragma once
// Makes the n-th pixel or file buffer allocation from now fail (1 = the next
// one), for as long as the guard lives.
#include <cstddef>

#include "zel_picture.h"

class FailAllocation {
public:
    explicit FailAllocation(int n)
    {
        s_countdown = n;
        s_previous = zel_picmem::NewBytes;
        zel_picmem::NewBytes = &Allocate;
    }
    ~FailAllocation() { zel_picmem::NewBytes = s_previous; }
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;

private:
    static unsigned char* Allocate(size_t bytes)
    {
        if (--s_countdown == 0) return nullptr;
        return s_previous(bytes);
    }
    static inline int s_countdown = 0;
    static inline zel_picmem::NewBytesFn s_previous = nullptr;
};
