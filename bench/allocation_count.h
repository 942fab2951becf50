#pragma once
#include <cstddef>

namespace bench {

// How many times operator new has allocated in this program so far. The peers of our engine
// allocate through malloc, which is not counted.
extern size_t allocationCount;

}  // namespace bench
