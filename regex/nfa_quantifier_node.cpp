#include "regex/nfa_quantifier_node.h"

#include <algorithm>
#include <cstring>

#include "regex/char_code.h"
#include "regex/flags.h"

namespace fcfw {

template <class Ch>
void BasicNFAQuantifierNode<Ch>::prepare() {
  singleChar_ = inner->isSingleChar();
  if (singleChar_) {
    for (uint32_t code = 0; code < 256; ++code)
      innerTable_[code] = inner->acceptsChar(static_cast<Ch>(code));
    if (inner->kind() == NodeKind::kClass) {
      auto* cls = static_cast<const BasicNFAClassNode<Ch>*>(inner);
      acceptsAll_ = cls->inv && cls->vals.size() == 0;
    }
  }
  follow_ = FirstCharScan<Ch>::of(this->next, FirstCharScan<Ch>::kMaxFollowNodes);
  followSingle_ = follow_.singleCode();
  if (!singleChar_) innerGroups_ = groupsWithin<Ch>(inner, nullptr);
}

template <class Ch>
void BasicNFAQuantifierNode<Ch>::addLinks(std::vector<const BasicNFANode<Ch>*>& links) const {
  links.push_back(inner);
  BasicNFANode<Ch>::addLinks(links);
}

template <class Ch>
void BasicNFAQuantifierNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.follow(inner);
  if (min == 0 || !inner->isSingleChar()) this->followNext(scan);
}

template <class Ch>
int BasicNFAQuantifierNode<Ch>::matchMinimum(Text subject, MatchState& state, int pos) const {
  int c = pos;
  for (int i = 0; i < min; ++i) {
    int e = this->descend(inner, subject, state, c);
    if (e < 0) return -1;
    if (e == c) return c;
    c = e;
  }
  return c;
}

template <class Ch>
int BasicNFAQuantifierNode<Ch>::countRun(Text subject, int from, int limit) const {
  limit = std::min(limit, static_cast<int>(subject.size()) - from);
  if (limit <= 0) return 0;
  if (acceptsAll_) return limit;
  const Ch* at = subject.data() + from;
  int n = 0;
  while (n < limit && innerAccepts(at[n])) ++n;
  return n;
}

namespace {

// The last position in [low, high] that holds the character of code, or -1.
int findLastCode(std::string_view subject, int low, int high, int code) {
  const void* hit = memrchr(subject.data() + low, code, static_cast<size_t>(high - low + 1));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - subject.data()) : -1;
}

int findLastCode(std::wstring_view subject, int low, int high, int code) {
  const wchar_t wanted = static_cast<wchar_t>(code);
  int p = high;
  while (p >= low && subject[static_cast<size_t>(p)] != wanted) --p;
  return p >= low ? p : -1;
}

}  // namespace

template <class Ch>
int BasicNFAQuantifierNode<Ch>::lastCandidate(Text subject, int low, int high) const {
  if (follow_.unknown()) return high;
  const int length = static_cast<int>(subject.size());
  int p = std::min(high, length - 1);
  if (p < low) return -1;
  if (followSingle_ >= 0) return findLastCode(subject, low, p, followSingle_);
  while (p >= low && !follow_.accepts(codeOf(subject[p]))) --p;
  return p >= low ? p : -1;
}

// A bounded repetition at most this long scans its characters on every call: caching its run
// would cost more than it saves.
constexpr int kShortRun = 64;

template <class Ch>
bool BasicNFAQuantifierNode<Ch>::candidateRange(Text subject, MatchState& state, RunMemo& memo,
                                                int pos, int& low, int& high) const {
  const int length = static_cast<int>(subject.size());
  const int extra = extraAllowed();
  int end;
  if (static_cast<int64_t>(min) + extra <= kShortRun) {
    end = pos + countRun(subject, pos, min + extra);
    state.spend(end - pos);
  } else {
    end = memo.runEndFrom(pos, length, state.countdown,
                          [&](int from, int limit) { return countRun(subject, from, limit); });
  }
  if (end - pos < min) return false;
  low = pos + min;
  high = low + std::min(extra, end - low);
  return true;
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (!this->singleChar_) {
    return state.undoCapturesOnFailure(this->innerGroups_,
                                       [&] { return matchAtom(subject, state, pos); });
  }
  if (this->remembering(state)) return matchSingleRemembered(subject, state, pos);
  if (this->countRun(subject, pos, this->min) < this->min) return -1;
  const int low = pos + this->min;
  const int high = low + this->countRun(subject, low, this->extraAllowed());
  state.spend(high - pos);
  // Give back one character at a time, trying the rest only where it can begin.
  for (int q = this->lastCandidate(subject, low, high); q >= 0;
       q = q > low ? this->lastCandidate(subject, low, q - 1) : -1) {
    int r = this->continueAt(subject, state, q);
    if (r >= 0 || state.aborted) return r;
  }
  return -1;
}

// The same with the memo on. The rest of the pattern is tried from the same positions in the
// same order, less those past pos from which it is known to fail (past pos, every enclosing
// loop's current iteration has consumed something, so that knowledge holds whatever pos was).
template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchSingleRemembered(Text subject, MatchState& state,
                                                            int pos) const {
  RunMemo& memo = state.memo.run(this->memoRowAt(state, pos));
  int low;
  int high;
  if (!this->candidateRange(subject, state, memo, pos, low, high)) return -1;
  const int past = std::max(low, pos + 1);
  if (past <= high) {
    if (low > pos && memo.failsAll(past, high)) return -1;
    const OpenSegments open(memo, past, high, true);
    for (int i = 0; i < open.count; ++i) {
      state.spend(open.high[i] - open.low[i] + 1);
      for (int q = this->lastCandidate(subject, open.low[i], open.high[i]); q >= 0;
           q = q > open.low[i] ? this->lastCandidate(subject, open.low[i], q - 1) : -1) {
        const int r = this->continueAt(subject, state, q);
        if (r >= 0 || state.aborted) return r;
      }
    }
    memo.addFailed(past, high);
  }
  if (low == pos && this->mayContinueAt(subject, pos)) return this->continueAt(subject, state, pos);
  return -1;
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state, int pos) const {
  int c = this->matchMinimum(subject, state, pos);
  return c < 0 ? -1 : matchMax(subject, state, c, this->min);
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchMax(Text subject, MatchState& state, int p,
                                               int count) const {
  if (count >= this->max) return this->continueAt(subject, state, p);
  // A repetition that is given back also gives back the captures it made (an empty one, which
  // is not repeated again, keeps them, as an empty iteration of a group loop does).
  const bool saving = !this->innerGroups_.empty();
  const size_t mark = saving ? state.saveGroups(this->innerGroups_) : 0;
  const int e = this->descend(this->inner, subject, state, p);
  if (e > p) {
    const int r = matchMax(subject, state, e, count + 1);
    if (r != -1 || state.aborted) {
      if (saving) state.dropGroups(mark);
      return r;
    }
    if (saving) state.restoreGroups(this->innerGroups_, mark);
  } else if (saving) {
    state.dropGroups(mark);
  }
  return this->continueAt(subject, state, p);
}

template <class Ch>
int BasicNFALazyQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (this->singleChar_) {
    if (this->remembering(state)) return matchSingleRemembered(subject, state, pos);
    return matchAtom(subject, state, pos);
  }
  return state.undoCapturesOnFailure(this->innerGroups_,
                                     [&] { return matchAtom(subject, state, pos); });
}

template <class Ch>
int BasicNFALazyQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state, int pos) const {
  const int length = static_cast<int>(subject.size());
  int c;
  if (this->singleChar_) {
    if (this->countRun(subject, pos, this->min) < this->min) return -1;
    c = pos + this->min;
  } else {
    c = this->matchMinimum(subject, state, pos);
    if (c < 0) return -1;
  }
  for (int count = this->min; count < this->max; ++count) {
    if (this->mayContinueAt(subject, c)) {
      int r = this->continueAt(subject, state, c);
      if (r != -1 || state.aborted) return r;
    }
    if (this->singleChar_) {
      if (c >= length || this->countRun(subject, c, 1) == 0) return -1;
      ++c;
      state.spend(1);
    } else {
      int d = this->descend(this->inner, subject, state, c);
      if (d <= c) return -1;
      c = d;
    }
  }
  return this->continueAt(subject, state, c);
}

// The same with the memo on (see the greedy one): shortest first. Like the loop above, the
// try at the maximum count is made whatever character follows, so it is never skipped by the
// failed range, which only ever records tries that were filtered.
template <class Ch>
int BasicNFALazyQuantifierNode<Ch>::matchSingleRemembered(Text subject, MatchState& state,
                                                          int pos) const {
  RunMemo& memo = state.memo.run(this->memoRowAt(state, pos));
  int low;
  int high;
  if (!this->candidateRange(subject, state, memo, pos, low, high)) return -1;
  const bool lastUnfiltered =
      this->max != kUnboundedRepeat && high - pos == std::max(this->min, this->max);
  const int filteredHigh = lastUnfiltered ? high - 1 : high;
  if (low == pos && pos <= filteredHigh && this->mayContinueAt(subject, pos)) {
    const int r = this->continueAt(subject, state, pos);
    if (r != -1 || state.aborted) return r;
  }
  const int past = std::max(low, pos + 1);
  if (past <= filteredHigh && !memo.failsAll(past, filteredHigh)) {
    const OpenSegments open(memo, past, filteredHigh, false);
    for (int i = 0; i < open.count; ++i) {
      state.spend(open.high[i] - open.low[i] + 1);
      for (int q = open.low[i]; q <= open.high[i]; ++q) {
        if (!this->mayContinueAt(subject, q)) continue;
        const int r = this->continueAt(subject, state, q);
        if (r != -1 || state.aborted) return r;
      }
    }
    memo.addFailed(past, filteredHigh);
  }
  return lastUnfiltered ? this->continueAt(subject, state, high) : -1;
}

template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (this->singleChar_) {
    if (this->remembering(state)) return matchSingleRemembered(subject, state, pos);
    if (this->countRun(subject, pos, this->min) < this->min) return -1;
    const int low = pos + this->min;
    const int high = low + this->countRun(subject, low, this->extraAllowed());
    state.spend(high - pos);
    return this->continueAt(subject, state, high);
  }
  return state.undoCapturesOnFailure(this->innerGroups_,
                                     [&] { return matchAtom(subject, state, pos); });
}

// The same with the memo on: the run's end comes from the row's cache.
template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::matchSingleRemembered(Text subject, MatchState& state,
                                                                int pos) const {
  RunMemo& memo = state.memo.run(this->memoRowAt(state, pos));
  int low;
  int high;
  if (!this->candidateRange(subject, state, memo, pos, low, high)) return -1;
  if (high > pos && memo.failsAll(high, high)) return -1;
  const int r = this->continueAt(subject, state, high);
  if (r < 0 && !state.aborted && high > pos) memo.addFailed(high, high);
  return r;
}

template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state,
                                                    int pos) const {
  int c = this->matchMinimum(subject, state, pos);
  if (c < 0) return -1;
  for (int count = this->min; count < this->max; ++count) {
    int d = this->descend(this->inner, subject, state, c);
    if (d <= c) break;
    c = d;
  }
  if (state.aborted) return -1;
  return this->continueAt(subject, state, c);
}

template class BasicNFAQuantifierNode<char>;
template class BasicNFAQuantifierNode<wchar_t>;
template class BasicNFAGreedyQuantifierNode<char>;
template class BasicNFAGreedyQuantifierNode<wchar_t>;
template class BasicNFALazyQuantifierNode<char>;
template class BasicNFALazyQuantifierNode<wchar_t>;
template class BasicNFAPossessiveQuantifierNode<char>;
template class BasicNFAPossessiveQuantifierNode<wchar_t>;

}  // namespace fcfw
