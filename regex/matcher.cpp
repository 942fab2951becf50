/*
 * Drives matches of one pattern over one subject. The constructor lays out the group arrays and
 * the subject copy in MatcherStorage and fills the attempt bounds from the pattern. Each entry
 * point clears the groups and calls run, which resets the recursion bound and step budget and
 * starts at the pattern's head node. A search's progress lives in starts[0] and ends[0] together
 * with matchedBefore_ and exhausted_, so findNext resumes from the previous match's end.
 */
#include "regex/matcher.h"

#include "regex/nfa_node.h"
#include "regex/pattern.h"

namespace fcfw {

template <class Ch>
BasicMatcher<Ch>::BasicMatcher(const BasicPattern<Ch>* pattern, const Text& subject)
    : pattern_(pattern),
      groupCount_(pattern->groupCount()),
      nonCapturingCount_(-pattern->nonCapturingCount()) {
  // Every group starts and ends at 0.
  storage_.init(MatchState::groupStorageInts(-nonCapturingCount_, groupCount_), subject);
  state_.attachGroups(storage_.groups(), -nonCapturingCount_, groupCount_);
  AttemptBounds& bounds = state_.bounds;
  bounds.memoRows = pattern->memoRows();
  // The budget for each start position grows with the graph: kBudgetStepsPerCell for every node
  // and every memo row.
  bounds.budgetPerPosition = kBudgetStepsPerCell * (pattern->nodeCount() + bounds.memoRows);
  bounds.readsLastMatchEnd = pattern->readsLastMatchEnd();
  bounds.length = length();
}

// Inlined into its three callers: a short attempt is over in tens of nanoseconds.
template <class Ch>
__attribute__((always_inline)) inline int BasicMatcher<Ch>::run(int pos) {
  state_.beginAttempt();
  state_.beginBoundedAttempt();
  int r = pattern_->head()->match(storage_.subject(), state_, pos);
  cutShort_ = state_.aborted;
  // An aborted attempt reports -1 whatever the graph returned, and cutShort_ lets callers tell it
  // apart from a real failure.
  return state_.aborted ? -1 : r;
}

template <class Ch>
bool BasicMatcher<Ch>::matchWhole() {
  state_.mode = MATCH_WHOLE;
  matchedBefore_ = false;
  exhausted_ = false;
  state_.clearGroups();
  // run returns the match's end position or -1, so only a match ending exactly at the subject's
  // length counts.
  return run(0) == length();
}

template <class Ch>
bool BasicMatcher<Ch>::findFirst() {
  state_.mode = 0;
  state_.clearGroups();
  // A failed search leaves -1 in ends[0], which findNext later treats as exhaustion.
  state_.ends[0] = run(0);
  exhausted_ = state_.ends[0] < 0;
  if (!exhausted_) matchedBefore_ = true;
  return !exhausted_;
}

template <class Ch>
bool BasicMatcher<Ch>::findNext() {
  if (exhausted_) return false;
  if (!matchedBefore_) return findFirst();
  const int start = state_.starts[0];
  int end = state_.ends[0];
  state_.mode = 0;
  state_.clearGroups();
  // After an empty match at 3 the next search starts at 4. After a match from 2 to 5 it starts at
  // 5.
  if (start == end) ++end;  // never find the same empty match again
  state_.starts[0] = end;
  // No attempt is started at the subject's length itself.
  if (start < 0 || end < 0 || end >= length()) {
    exhausted_ = true;
    return false;
  }
  // Set after clearGroups, which zeroes lastMatchEnd, so the attempt sees the previous match's
  // end.
  state_.lastMatchEnd = end;
  state_.ends[0] = run(end);
  exhausted_ = state_.ends[0] < 0;
  return !exhausted_;
}

template <class Ch>
std::vector<typename BasicMatcher<Ch>::Text> BasicMatcher<Ch>::findAll() {
  std::vector<Text> texts;
  reset();
  while (findNext()) texts.push_back(groupText(0));
  return texts;
}

template <class Ch>
int BasicMatcher<Ch>::groupStart(int i) const {
  return validGroup(i) ? state_.starts[i] : -1;
}

template <class Ch>
int BasicMatcher<Ch>::groupEnd(int i) const {
  return validGroup(i) ? state_.ends[i] : -1;
}

template <class Ch>
typename BasicMatcher<Ch>::Text BasicMatcher<Ch>::groupText(int i) const {
  const int start = groupStart(i);
  const int end = groupEnd(i);
  if (start < 0 || end < start || end > length()) return Text();
  return Text(
      storage_.subject().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

template <class Ch>
std::vector<typename BasicMatcher<Ch>::Text> BasicMatcher<Ch>::groupTexts(bool includeWhole) const {
  std::vector<Text> texts;
  // Group 0 is skipped unless includeWhole is set.
  for (int i = includeWhole ? 0 : 1; i < groupCount_; ++i) texts.push_back(groupText(i));
  return texts;
}

template <class Ch>
void BasicMatcher<Ch>::setSubject(const Text& subject) {
  // The group arrays need re-pointing only when the storage moved to a larger block.
  if (storage_.setSubject(subject)) {
    state_.attachGroups(storage_.groups(), -nonCapturingCount_, groupCount_);
  }
  state_.bounds.length = length();
  state_.memo.invalidate();
  reset();
}

template <class Ch>
void BasicMatcher<Ch>::reset() {
  state_.clearGroups();
  state_.lastMatchEnd = 0;
  matchedBefore_ = false;
  exhausted_ = false;
}

template <class Ch>
typename BasicMatcher<Ch>::Text BasicMatcher<Ch>::expandTemplate(const Text& replacement) const {
  Text out;
  const size_t n = replacement.size();
  for (size_t i = 0; i < n; ++i) {
    const Ch c = replacement[i];
    if (c != '\\' || i + 1 == n) {
      out.push_back(c);
      continue;
    }
    const Ch after = replacement[++i];
    if (after < '0' || after > '9') {
      out.push_back(after);
      continue;
    }
    long long group = 0;
    // Digits are read greedily, but the number stops growing once it exceeds groupCount_, which
    // keeps it from overflowing. With 3 groups, "\1" inserts group 1, while "\12" gives 12, which
    // is not below 3 and so inserts nothing.
    for (; i < n && replacement[i] >= '0' && replacement[i] <= '9'; ++i) {
      if (group <= groupCount_) group = group * 10 + (replacement[i] - '0');
    }
    // The loop stops one past the last digit, and stepping back lets the outer ++i land there.
    --i;
    if (group < groupCount_) out += groupText(static_cast<int>(group));
  }
  return out;
}

template class BasicMatcher<char>;
template class BasicMatcher<wchar_t>;

}  // namespace fcfw
