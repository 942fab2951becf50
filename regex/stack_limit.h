#pragma once
#include <cstdint>

namespace fcfw {

// The lowest address that deep recursion on the calling thread should reach: the thread's
// real stack bottom plus a safety margin; 0 when the stack cannot be queried. Stacks grow
// downwards on every platform this builds for.
uintptr_t threadStackFloor();

// A match attempt that recurses deeply stops well before it uses this much stack, whatever the
// thread has, and uses at most kFallbackMatchStack when the thread's stack is unknown.
constexpr uintptr_t kMaxMatchStack = uintptr_t{64} << 20;
constexpr uintptr_t kFallbackMatchStack = uintptr_t{1} << 20;

// The lowest stack address an attempt started at here may use, given the thread's floor.
inline uintptr_t matchStackLimit(uintptr_t here, uintptr_t floor) {
  const uintptr_t budget = floor == 0 ? kFallbackMatchStack : kMaxMatchStack;
  uintptr_t limit = here > budget ? here - budget : 0;
  if (floor > limit) limit = floor;
  return limit < here ? limit : here;
}

}  // namespace fcfw
