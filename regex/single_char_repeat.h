#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "regex/char_code.h"
#include "regex/failure_memo.h"
#include "regex/first_chars.h"
#include "regex/flags.h"
#include "regex/match_state.h"
#include "regex/nfa_node.h"
#include "regex/repeat_kind.h"

namespace fcfw {

// A repetition of one character, from min to max times (a min above max means exactly min),
// as both the atom quantifier and the group loop over a one-character body match it: the
// characters are tested through a table (through the nodes themselves above code 255), and
// the rest of the pattern is tried only at positions where its first character can be.
//
// The counts are tried in the order of the repetition's kind, with or without the failure
// memo. A try belongs to the caller: tryAt(q) runs the rest of the pattern after the
// characters up to q (setting whatever the caller keeps per count) and returns the end of the
// match or -1; the caller undoes what it set when the whole repetition fails.
template <class Ch>
class SingleCharRepeat {
 public:
  using Text = std::basic_string_view<Ch>;
  using Node = BasicNFANode<Ch>;

  // Where the two users of this routine count steps differently or make a try that the
  // follow set would skip. None of these changes what matches; each is kept as its user had
  // it, so that the steps an attempt takes (and so where the step budget ends it) stay as they
  // are. The rest is common to both, as no result or step depends on it: the back-off
  // positions are found from the end (lastCandidate), the same positions in the same order as
  // testing each one, and a run of a class that accepts everything is counted without testing
  // its characters, to the same length.
  struct Rules {
    // With the memo on, a bounded repetition of at most kShortRun characters scans them on
    // every call instead of caching its run in the memo.
    bool scansShortRuns = false;
    // With the memo on, a minimum longer than what is left of the subject fails before any
    // character is scanned.
    bool minimumFitsFirst = false;
    // The lazy order's try at the maximum count is made whatever character follows.
    bool lazyLastTryUnfiltered = false;
  };
  // A bounded repetition at most this long scans its characters on every call (with the
  // scansShortRuns rule): caching its run would cost more than it saves.
  static constexpr int kShortRun = 64;

  // What may follow the repetition: the first characters of the graph from rest on.
  void setFollow(const Node* rest) {
    follow_ = FirstCharScan<Ch>::of(rest, FirstCharScan<Ch>::kMaxFollowNodes);
    followSingle_ = follow_.singleCode();
  }
  // The repeated character: one that any of chars (single-character nodes) accepts.
  void setChars(const std::vector<const Node*>& chars, int minimum, int maximum, Rules rules) {
    chars_ = chars;
    min_ = minimum;
    max_ = maximum;
    rules_ = rules;
    table_.fill(false);
    for (const Node* node : chars_) {
      for (uint32_t code = 0; code < 256; ++code) {
        if (!table_[code]) table_[code] = node->acceptsChar(static_cast<Ch>(code));
      }
    }
    acceptsAll_ = std::any_of(chars_.begin(), chars_.end(), [](const Node* node) {
      if (node->kind() != NodeKind::kClass) return false;
      auto* cls = static_cast<const BasicNFAClassNode<Ch>*>(node);
      return cls->inv && cls->vals.size() == 0;
    });
  }

  // Whether the rest of the pattern may match from pos: its first character is there, or its
  // first characters are not known (then also at the end of the subject).
  bool mayContinueAt(Text subject, int pos) const {
    return follow_.unknown() ||
           (pos < static_cast<int>(subject.size()) && follow_.accepts(codeOf(subject[pos])));
  }

  // Matches the repetition from pos in the order of kind, trying the rest through tryAt.
  // Returns the end of the match, or -1.
  template <RepeatKind kind, class Try>
  int match(Text subject, MatchState& state, int pos, Try tryAt) const {
    if (countRun(subject, pos, min_) < min_) return -1;
    const int low = pos + min_;
    if (kind == RepeatKind::kReluctant) return matchLazy(subject, state, pos, low, tryAt);
    const int high = low + countRun(subject, low, extraAllowed());
    state.spend(high - pos);
    if (kind == RepeatKind::kPossessive) return tryAt(high);
    // Give back one character at a time, trying the rest only where it can begin.
    for (int q = lastCandidate(subject, low, high); q >= 0;
         q = q > low ? lastCandidate(subject, low, q - 1) : -1) {
      const int r = tryAt(q);
      if (r >= 0 || state.aborted) return r;
    }
    return -1;
  }

  // The same with the failure memo on, memo being the row of the caller's state: the same tries
  // in the same order, less those past pos from which the rest is known to fail (past pos,
  // every enclosing loop's current iteration has consumed something, so that knowledge holds
  // whatever pos was). The failed range records only tries that were filtered
  // by the follow set; a try made whatever follows is never skipped by it.
  template <RepeatKind kind, class Try>
  int matchRemembered(Text subject, MatchState& state, RunMemo& memo, int pos, Try tryAt) const {
    int low;
    int high;
    if (!candidateRange(subject, state, memo, pos, low, high)) return -1;
    if (kind == RepeatKind::kPossessive) {
      if (high > pos && memo.failsAll(high, high)) return -1;
      const int r = tryAt(high);
      if (r < 0 && !state.aborted && high > pos) memo.addFailed(high, high);
      return r;
    }
    const bool greedy = kind == RepeatKind::kGreedy;
    const bool lastUnfiltered = !greedy && rules_.lazyLastTryUnfiltered &&
                                max_ != kUnboundedRepeat && high - pos == mostCount();
    const int filteredHigh = lastUnfiltered ? high - 1 : high;
    if (!greedy && low == pos && pos <= filteredHigh && mayContinueAt(subject, pos)) {
      const int r = tryAt(pos);
      if (r >= 0 || state.aborted) return r;
    }
    const int past = std::max(low, pos + 1);
    if (past <= filteredHigh && !memo.failsAll(past, filteredHigh)) {
      const OpenSegments open(memo, past, filteredHigh, greedy);
      for (int i = 0; i < open.count; ++i) {
        const int from = open.low[i];
        const int to = open.high[i];
        state.spend(to - from + 1);
        if (greedy) {
          for (int q = lastCandidate(subject, from, to); q >= 0;
               q = q > from ? lastCandidate(subject, from, q - 1) : -1) {
            const int r = tryAt(q);
            if (r >= 0 || state.aborted) return r;
          }
        } else {
          for (int q = from; q <= to; ++q) {
            if (!mayContinueAt(subject, q)) continue;
            const int r = tryAt(q);
            if (r >= 0 || state.aborted) return r;
          }
        }
      }
      memo.addFailed(past, filteredHigh);
    }
    if (greedy) return low == pos && mayContinueAt(subject, pos) ? tryAt(pos) : -1;
    return lastUnfiltered ? tryAt(high) : -1;
  }

 private:
  bool accepts(Ch c) const {
    const uint32_t code = codeOf(c);
    if (code < 256) return table_[code];
    return std::any_of(chars_.begin(), chars_.end(),
                       [c](const Node* node) { return node->acceptsChar(c); });
  }
  // How many characters from `from` on are accepted, at most limit.
  int countRun(Text subject, int from, int limit) const {
    limit = std::min(limit, static_cast<int>(subject.size()) - from);
    if (limit <= 0) return 0;
    if (acceptsAll_) return limit;
    const Ch* at = subject.data() + from;
    int n = 0;
    while (n < limit && accepts(at[n])) ++n;
    return n;
  }
  int extraAllowed() const { return max_ > min_ ? max_ - min_ : 0; }
  int mostCount() const { return std::max(min_, max_); }

  // The last position in [low, high] where the rest of the pattern may match, or -1.
  int lastCandidate(Text subject, int low, int high) const {
    if (follow_.unknown()) return high;
    const int length = static_cast<int>(subject.size());
    int p = std::min(high, length - 1);
    if (p < low) return -1;
    if (followSingle_ >= 0) return findLastCode(subject, low, p, followSingle_);
    while (p >= low && !follow_.accepts(codeOf(subject[p]))) --p;
    return p >= low ? p : -1;
  }
  // The last position in [low, high] that holds the character of code, or -1.
  static int findLastCode(std::string_view subject, int low, int high, int code) {
    const void* hit = memrchr(subject.data() + low, code, static_cast<size_t>(high - low + 1));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - subject.data()) : -1;
  }
  static int findLastCode(std::wstring_view subject, int low, int high, int code) {
    const wchar_t wanted = static_cast<wchar_t>(code);
    int p = high;
    while (p >= low && subject[static_cast<size_t>(p)] != wanted) --p;
    return p >= low ? p : -1;
  }

  // Shortest first, one character more after each failed try, from low = pos + min.
  template <class Try>
  int matchLazy(Text subject, MatchState& state, int pos, int low, Try tryAt) const {
    const int length = static_cast<int>(subject.size());
    for (int c = low;; ++c) {
      const bool atMost = c - pos >= mostCount();
      if (atMost && rules_.lazyLastTryUnfiltered) return tryAt(c);
      if (mayContinueAt(subject, c)) {
        const int r = tryAt(c);
        if (r >= 0 || state.aborted) return r;
      }
      if (atMost || c >= length || !accepts(subject[c])) return -1;
      state.spend(1);
    }
  }

  // With the memo on: the positions [low, high] from which the rest of the pattern is tried,
  // found through the row's RunMemo; false when the minimum is not there.
  bool candidateRange(Text subject, MatchState& state, RunMemo& memo, int pos, int& low,
                      int& high) const {
    const int length = static_cast<int>(subject.size());
    if (rules_.minimumFitsFirst && min_ > length - pos) return false;
    const int extra = extraAllowed();
    int end;
    if (rules_.scansShortRuns && static_cast<int64_t>(min_) + extra <= kShortRun) {
      end = pos + countRun(subject, pos, min_ + extra);
      state.spend(end - pos);
    } else {
      end = memo.runEndFrom(pos, length, state.countdown,
                            [&](int from, int limit) { return countRun(subject, from, limit); });
    }
    if (end - pos < min_) return false;
    low = pos + min_;
    high = low + std::min(extra, end - low);
    return true;
  }

  int min_ = 0;
  int max_ = 0;
  Rules rules_;
  bool acceptsAll_ = false;
  CharTable table_{};
  std::vector<const Node*> chars_;
  FirstChars follow_;
  int followSingle_ = -1;
};

}  // namespace fcfw
