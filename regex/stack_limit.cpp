#include "regex/stack_limit.h"

#include <pthread.h>

#include <algorithm>

namespace fcfw {
namespace {

// The calling thread's stack as the C library reports it (for the main thread: the highest
// address of its mapping minus the stack size limit), less a margin: a quarter of the stack,
// 64 KiB to 2 MiB, for signal handlers, the sanitizers' own needs and the kernel's guard gap
// below a main thread without a size limit.
uintptr_t queryStackFloor() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* address = nullptr;
  size_t size = 0;
  uintptr_t floor = 0;
  if (pthread_attr_getstack(&attr, &address, &size) == 0 && address != nullptr) {
    const uintptr_t margin =
        std::clamp<uintptr_t>(size / 4, uintptr_t{64} << 10, uintptr_t{2} << 20);
    floor = reinterpret_cast<uintptr_t>(address) + margin;
  }
  pthread_attr_destroy(&attr);
  return floor;
}

}  // namespace

uintptr_t threadStackFloor() {
  thread_local const uintptr_t floor = queryStackFloor();
  return floor;
}

}  // namespace fcfw
