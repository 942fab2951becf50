// Replaces the global operator new and delete of the benchmark program to count allocations.
// In a file of its own, so that the replacements are never inlined into other code.
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace bench {
size_t allocationCount = 0;
}  // namespace bench

void* operator new(std::size_t size) {
  ++bench::allocationCount;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
