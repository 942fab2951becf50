#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Bounded matching. A backtracking attempt can reach the same node at the same position again
// and again along different paths: a line that almost matches a pattern of several ".*" runs
// costs a power of its length. Two mechanisms bound what an attempt costs.
//
// The failure memo. Where a node's outcome depends only on its position (and on what is fixed
// for the attempt: the subject, whole or search mode, and the end of the previous match for
// \G), a failure there is final: reaching the node at that position again along another path
// fails too, whatever captures the path has made. The matcher remembers such failures, one bit
// per memo row and position, and fails at once when the same state comes round again. A node
// inside a group loop reads the loop's iteration count, whether the current iteration has
// consumed anything yet and, for a possessive loop, whether its iterations are still being
// collected; its rows are keyed by that state too (counts beyond the point where they stop
// mattering fold together), one row per combination. A node whose combinations exceed
// kMaxMemoRowsPerNode is not remembered; in a pattern with back-references, where any node may
// depend on captured text, nothing is. A remembered failure only ever replaces a call that
// would have failed and undone its changes, so the groups that a successful match reports stay
// the same. Single-character repetitions keep, per row, the range of positions from which the
// rest of the pattern is known to fail and the extent of the last run of characters they
// scanned, so that one repetition node costs time in proportion to the subject, not to its
// square. The memo starts only once an attempt has taken more than
//   kMemoStartSteps + 4 x (subject length + 1) + (memo size in 64-bit words)
// steps, so that linear work never pays for it (an attempt works its bounds out only at its
// first checkpoint, after kMemoStartSteps steps); it is then kept, with its storage, for later
// attempts of the matcher over the same subject while they mean the same (same mode; same end
// of the previous match when the pattern uses \G). A memo above kMaxMemoBits is not started.
//
// The step budget. Every attempt (one matchWhole, findFirst or findNext, over all its start
// positions) counts its steps: every pass from a node to the next, every character that a
// single-character repetition scans and every character that a back-reference compares. An
// attempt that takes more than
//   kBudgetBaseSteps + kBudgetStepsPerCell x (graph nodes + memo rows) x (subject length + 1)
// steps stops and counts as no match, as one that reaches the recursion bound does. With the
// memo every state is expanded about once, so honest work stays far below that; the budget
// ends what the memo cannot bound (back-references, nodes not remembered, a memo too large).
// A step costs a few nanoseconds: the base alone is a fraction of a second.

namespace fcfw {

// When a matcher remembers failures. kAuto, the default, starts once an attempt has taken many
// steps. kOff never does, so that every attempt relies on the step budget alone; kFromStart does
// from the first step. Results are the same in every mode, up to attempts cut short by the
// budget; the other two modes exist for tests that show it.
enum class FailureMemoMode { kAuto, kOff, kFromStart };

constexpr uint64_t kBudgetBaseSteps = uint64_t{1} << 24;
constexpr uint64_t kBudgetStepsPerCell = 16;
constexpr uint64_t kMemoStartSteps = 4096;
constexpr uint64_t kMaxMemoBits = uint64_t{1} << 28;  // 32 MiB
constexpr uint64_t kMaxMemoRowsPerNode = 64;

// A group loop whose state selects a node's memo row: the digit is the loop's count (counts
// above cap behave alike), then whether the current iteration began before the node's
// position, then for a possessive loop whether its iterations are being collected.
struct MemoLoopKey {
  int group = 0;
  int cap = 0;
  bool possessive = false;
  uint32_t stride = 1;
};

// What a single-character repetition knows, per memo row: its tries of the rest of the pattern
// from every position in [failLow, failHigh] fail (empty when failLow > failHigh), and every
// character in [runFrom, runEnd) is one it accepts while runEnd is the end of the subject or a
// character it does not accept (no run when runFrom < 0). A try here is made as the repetition
// makes it: only where a character that can follow is found (the tries that are made whatever
// follows are not recorded), and only past the position the repetition began at, where every
// enclosing loop's current iteration has consumed something whatever that position was.
struct RunMemo {
  int runFrom = -1;
  int runEnd = -1;
  int failLow = 1;
  int failHigh = 0;

  bool failsAll(int low, int high) const { return failLow <= low && high <= failHigh; }
  // Adds [low, high] to the failed range; a range that neither overlaps nor touches the old one
  // replaces it, as the next call most likely lies next to the latest.
  void addFailed(int low, int high) {
    if (failLow > failHigh || high + 1 < failLow || low > failHigh + 1) {
      failLow = low;
      failHigh = high;
    } else {
      failLow = std::min(failLow, low);
      failHigh = std::max(failHigh, high);
    }
  }
  // The end of the run of accepted characters that begins at pos, from the cache where it
  // covers pos, else by scanning (extending the cache when the scan reaches it). countRun(from,
  // limit) is how many characters from `from` on are accepted, at most limit; each scanned
  // character is a step, taken from countdown.
  template <class CountRun>
  int runEndFrom(int pos, int length, int64_t& countdown, CountRun countRun) {
    if (runFrom >= 0 && runFrom <= pos && pos <= runEnd) return runEnd;
    const bool beforeRun = runFrom > pos;
    const int e = pos + countRun(pos, (beforeRun ? runFrom : length) - pos);
    countdown -= e - pos;
    if (!beforeRun || e != runFrom) runEnd = e;  // else it runs on into the cached run
    runFrom = pos;
    return runEnd;
  }
};

// The positions [low, high] less a failed range, as at most two segments in the order of the
// tries: descending for a greedy repetition, ascending otherwise.
struct OpenSegments {
  int low[2];
  int high[2];
  int count = 0;

  OpenSegments(const RunMemo& memo, int from, int to, bool descending) {
    if (memo.failLow > memo.failHigh || memo.failHigh < from || memo.failLow > to) {
      add(from, to);
      return;
    }
    const int below = memo.failLow - 1;
    const int above = memo.failHigh + 1;
    if (descending) {
      if (above <= to) add(above, to);
      if (from <= below) add(from, below);
    } else {
      if (from <= below) add(from, below);
      if (above <= to) add(above, to);
    }
  }

 private:
  void add(int from, int to) {
    low[count] = from;
    high[count] = to;
    ++count;
  }
};

// One matcher's memo: a bit per memo row and position, and a RunMemo per row. The storage is
// kept between attempts; the bits stay valid while the subject and the context they were found
// in (mode, and the end of the previous match where the pattern reads it) stay the same.
class FailureMemo {
 public:
  bool active = false;

  // The subject changed: nothing remembered applies any more.
  void invalidate() { valid_ = false; }
  static uint64_t bitsFor(size_t rows, int length) {
    return static_cast<uint64_t>(rows) * (static_cast<uint64_t>(length) + 1);
  }
  // Starts remembering for the current attempt, clearing storage that is stale for its context.
  // False, and nothing started, when the memo would be larger than kMaxMemoBits.
  bool start(size_t rows, int length, int mode, int lastMatchEnd) {
    const uint64_t bits = bitsFor(rows, length);
    if (rows == 0 || bits > kMaxMemoBits) return false;
    if (valid_ && (mode != mode_ || lastMatchEnd != lastMatchEnd_)) valid_ = false;
    if (!valid_) {
      width_ = static_cast<size_t>(length) + 1;
      words_.assign(static_cast<size_t>((bits + 63) / 64), 0);
      runs_.assign(rows, RunMemo());
      mode_ = mode;
      lastMatchEnd_ = lastMatchEnd;
      valid_ = true;
    }
    active = true;
    return true;
  }

  size_t bitOf(int row, int pos) const {
    return static_cast<size_t>(row) * width_ + static_cast<size_t>(pos);
  }
  bool test(size_t bit) const { return (words_[bit >> 6] >> (bit & 63)) & 1; }
  void set(size_t bit) { words_[bit >> 6] |= uint64_t{1} << (bit & 63); }
  RunMemo& run(int row) { return runs_[static_cast<size_t>(row)]; }

 private:
  std::vector<uint64_t> words_;
  std::vector<RunMemo> runs_;
  size_t width_ = 1;
  bool valid_ = false;
  int mode_ = 0;
  int lastMatchEnd_ = 0;
};

// What an attempt's budget and memo depend on, set by the matcher when its subject or mode
// changes; an attempt works the bounds out only if it reaches its first checkpoint.
struct AttemptBounds {
  uint64_t budgetPerPosition = 0;  // kBudgetStepsPerCell x (graph nodes + memo rows)
  size_t memoRows = 0;
  bool readsLastMatchEnd = false;
  int length = 0;
  FailureMemoMode memoMode = FailureMemoMode::kAuto;

  uint64_t budget() const {
    return kBudgetBaseSteps + budgetPerPosition * (static_cast<uint64_t>(length) + 1);
  }
  // The step count from which failures are remembered; the maximum for never.
  uint64_t memoAfter() const {
    const uint64_t bits = FailureMemo::bitsFor(memoRows, length);
    if (memoMode == FailureMemoMode::kOff || memoRows == 0 || bits > kMaxMemoBits) {
      return ~uint64_t{0};
    }
    if (memoMode == FailureMemoMode::kFromStart) return 0;
    return kMemoStartSteps + 4 * (static_cast<uint64_t>(length) + 1) + bits / 64;
  }
};

}  // namespace fcfw
