#pragma once
// Allocation seam of the foundation containers. Production code always goes
// through std::realloc; tests replace the function to make a reallocation fail.
#include <cstddef>

namespace zel_mem {
using ReallocFn = void* (*)(void* block, std::size_t bytes);
extern ReallocFn Realloc;
}  // namespace zel_mem
