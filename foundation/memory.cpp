/*
 * Gives the reallocation seam its default, a plain forward to std::realloc.
 */
#include "zel_memory.h"

#include <cstdlib>

namespace zel_mem {
// A captureless lambda converts implicitly to the plain function pointer type.
ReallocFn Realloc = [](void* block, std::size_t bytes) { return std::realloc(block, bytes); };
}
