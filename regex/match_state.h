#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "regex/failure_memo.h"
#include "regex/stack_limit.h"

namespace fcfw {

// The match state's mode: MATCH_WHOLE, or kMatchSearch for a search from a start position.
constexpr int kMatchSearch = 0;
// The match must start at 0 and end at the end of the subject.
constexpr int MATCH_WHOLE = 1;

// Per-group integers indexed by group number, from the pattern's (negative or zero)
// non-capturing count up to the group count - 1: a view into the match state's storage.
class GroupArray {
 public:
  int& operator[](int gi) { return zero_[gi]; }
  int operator[](int gi) const { return zero_[gi]; }

 private:
  friend struct MatchState;
  int* zero_ = nullptr;  // the entry of group 0
};

// Everything a match changes; the nodes of a pattern only read the graph. One per matcher. The
// group arrays live in storage that the matcher owns and hands over by attachGroups; a match
// attempt allocates nothing, except savedGroups the first time a construct that undoes
// captures needs it (it keeps its capacity).
struct MatchState {
  MatchState() = default;
  MatchState(const MatchState&) = delete;
  MatchState& operator=(const MatchState&) = delete;

  int mode = kMatchSearch;
  int groupCount = 0;
  // starts, ends and loopCounts lie next to each other, so that clearing them is one fill.
  GroupArray starts, ends, loopCounts, loopStarts, possessiveMarks;
  int lastMatchEnd = 0;

  // Recursion bound: stackLimit is the lowest stack address the attempt may reach (see
  // matchStackLimit). A descent from one node into another below it sets aborted (see
  // BasicNFANode::descend); every node then gives up at once and the attempt counts as no match.
  bool aborted = false;
  uintptr_t stackLimit = 0;

  // Step budget and failure memo (see failure_memo.h). Every step takes one from countdown
  // (a scan of n characters takes n), and checkpoint runs when it drops below zero: one
  // decrement and one test per step. stepsCounted is the count up to the last checkpoint,
  // countdownSet what countdown was set to there. stepBudget (0 until the first checkpoint)
  // and memoAfter, the step count from which failures are remembered, come from bounds. An
  // attempt that spends its budget sets aborted, as one that reaches the recursion bound does.
  int64_t countdown = 0;
  int64_t countdownSet = 0;
  uint64_t stepsCounted = 0;
  uint64_t stepBudget = 0;
  uint64_t memoAfter = 0;
  AttemptBounds bounds;
  FailureMemo memo;

  // Group positions saved by constructs that undo the captures of a sub-match that succeeded
  // when what follows it fails; used as a stack.
  std::vector<int> savedGroups;

  // How many ints the group arrays of groups nonCapturingCount .. groupCountValue - 1 take.
  static size_t groupStorageInts(int nonCapturingCount, int groupCountValue) {
    return kGroupArrays * static_cast<size_t>(groupCountValue - nonCapturingCount);
  }
  // Points the arrays for groups nonCapturingCount .. groupCountValue - 1 into storage, which
  // holds groupStorageInts of them and outlives the state.
  void attachGroups(int* storage, int nonCapturingCount, int groupCountValue) {
    groupCount = groupCountValue;
    perArray_ = static_cast<size_t>(groupCountValue - nonCapturingCount);
    storage_ = storage;
    GroupArray* arrays[kGroupArrays] = {&starts, &ends, &loopCounts, &loopStarts, &possessiveMarks};
    for (size_t i = 0; i < kGroupArrays; ++i) {
      arrays[i]->zero_ = storage + i * perArray_ + static_cast<size_t>(-nonCapturingCount);
    }
  }

  // Before each match attempt and each new start position of a search.
  void clearGroups() {
    lastMatchEnd = 0;
    std::fill_n(storage_, 3 * perArray_, -1);  // starts, ends, loopCounts
  }

  // Sets the recursion bound for the attempt that the caller starts.
  __attribute__((always_inline)) void beginAttempt() {
    aborted = false;
    savedGroups.clear();
    stackLimit = matchStackLimit(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)),
                                 threadStackFloor());
  }

  // Before each attempt. Nothing is worked out yet: most attempts end long before the first
  // checkpoint, which comes before both the budget and the memo's start.
  void beginBoundedAttempt() {
    stepsCounted = 0;
    stepBudget = 0;
    memo.active = false;
    countdownSet =
        bounds.memoMode == FailureMemoMode::kFromStart ? 0 : static_cast<int64_t>(kMemoStartSteps);
    countdown = countdownSet;
  }

  // Counts n steps of scanning.
  void spend(int n) { countdown -= n; }

  // Runs when countdown has dropped below zero: false, with the attempt aborted, once the
  // budget is spent; otherwise starts the memo when it is due and sets the next checkpoint
  // (the next step, while the memo is on).
  bool checkpoint() {
    stepsCounted += static_cast<uint64_t>(countdownSet - countdown);
    countdownSet = countdown = 0;
    if (stepBudget == 0) {
      stepBudget = bounds.budget();
      memoAfter = bounds.memoAfter();
    }
    if (stepsCounted > stepBudget) {
      aborted = true;
      return false;
    }
    if (!memo.active && stepsCounted >= memoAfter &&
        !memo.start(bounds.memoRows, bounds.length, mode,
                    bounds.readsLastMatchEnd ? lastMatchEnd : 0)) {
      memoAfter = ~uint64_t{0};
    }
    if (!memo.active) {
      const uint64_t next = std::min(stepBudget, memoAfter);
      countdownSet = countdown = static_cast<int64_t>(
          std::min<uint64_t>(next - stepsCounted, static_cast<uint64_t>(INT64_MAX)));
    }
    return true;
  }

  // Whether a frame at address frame is past the recursion bound; if so the attempt is aborted.
  bool belowStackLimit(uintptr_t frame) {
    if (__builtin_expect(frame >= stackLimit, 1)) return false;
    aborted = true;
    return true;
  }

  // Saves starts and ends of the groups gis; returns the mark to restore or drop them by.
  size_t saveGroups(const std::vector<int>& gis) {
    const size_t mark = savedGroups.size();
    for (int gi : gis) {
      savedGroups.push_back(starts[gi]);
      savedGroups.push_back(ends[gi]);
    }
    return mark;
  }
  void restoreGroups(const std::vector<int>& gis, size_t mark) {
    size_t at = mark;
    for (int gi : gis) {
      starts[gi] = savedGroups[at++];
      ends[gi] = savedGroups[at++];
    }
    savedGroups.resize(mark);
  }
  void dropGroups(size_t mark) { savedGroups.resize(mark); }

  // Runs match (a sub-match and what follows it); when that fails, puts starts and ends of the
  // groups gis back as they were, since a part of it that succeeded may have changed them.
  template <class Match>
  int undoCapturesOnFailure(const std::vector<int>& gis, Match match) {
    if (gis.empty()) return match();
    const size_t mark = saveGroups(gis);
    const int r = match();
    if (r < 0) {
      restoreGroups(gis, mark);
    } else {
      dropGroups(mark);
    }
    return r;
  }

 private:
  static constexpr size_t kGroupArrays = 5;
  int* storage_ = nullptr;
  size_t perArray_ = 0;
};

}  // namespace fcfw
