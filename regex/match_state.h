#pragma once
#include <cstdint>
#include <vector>

namespace fcfw {

// Per-group integers indexed by group number, from the pattern's (negative or zero)
// non-capturing count up to the group count - 1.
class GroupArray {
 public:
  void resize(int lowest, int count) {
    offset_ = -lowest;
    values_.assign(static_cast<size_t>(count - lowest), 0);
  }
  int& operator[](int gi) { return values_[static_cast<size_t>(gi + offset_)]; }
  int operator[](int gi) const { return values_[static_cast<size_t>(gi + offset_)]; }
  void fill(int value) { values_.assign(values_.size(), value); }

 private:
  std::vector<int> values_;
  int offset_ = 0;
};

// Everything a match changes; the nodes of a pattern only read the graph. One per matcher,
// sized once, so a match attempt allocates nothing.
struct MatchState {
  int mode = 0;  // MATCH_WHOLE or 0 (search)
  int groupCount = 0;
  GroupArray starts, ends, loopCounts, loopStarts, possessiveMarks;
  int lastMatchEnd = 0;

  // Recursion bound: set when an attempt would use more than kStackBudget bytes of stack below
  // the frame that started it; every node then fails at once and the attempt is no match.
  bool aborted = false;
  uintptr_t stackBase = 0;
  static constexpr uintptr_t kStackBudget = 2u << 20;

  void resize(int nonCapturingCount, int groupCountValue) {
    groupCount = groupCountValue;
    for (GroupArray* a : {&starts, &ends, &loopCounts, &loopStarts, &possessiveMarks}) {
      a->resize(nonCapturingCount, groupCountValue);
    }
  }

  // Before each match attempt and each new start position of a search.
  void clearGroups() {
    lastMatchEnd = 0;
    starts.fill(-1);
    ends.fill(-1);
    loopCounts.fill(-1);
  }

  // Marks the caller's frame as the base of the stack budget for the attempt it starts.
  __attribute__((always_inline)) void beginAttempt() {
    aborted = false;
    stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  }

  // True when the calling node must not recurse further (the attempt then counts as no match).
  __attribute__((always_inline)) bool outOfStack() {
    if (aborted) return true;
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t used = stackBase > here ? stackBase - here : here - stackBase;
    if (used > kStackBudget) aborted = true;
    return aborted;
  }
};

}  // namespace fcfw
