#pragma once
#include <string>
#include <vector>

#include "regex/match_state.h"
#include "regex/matcher_storage.h"

namespace fcfw {

template <class Ch>
class BasicPattern;

// Applies one compiled pattern to one subject and keeps a search's progress between calls.
// The pattern is borrowed and must outlive the matcher. Matcher works on char, UMatcher on
// wchar_t. Creating a matcher and running a match allocate at most once, and not at all for
// a short subject (see MatcherStorage).
template <class Ch>
class BasicMatcher {
 public:
  using Text = std::basic_string<Ch>;

  // A matcher over a copy of subject; the pattern is borrowed.
  BasicMatcher(const BasicPattern<Ch>* pattern, const Text& subject);
  BasicMatcher(const BasicMatcher&) = delete;
  BasicMatcher& operator=(const BasicMatcher&) = delete;

  // Whether the whole subject matches; ends any search in progress.
  bool matchWhole();
  // Searches from position 0; true when a match was found.
  bool findFirst();
  // The next match after the previous one (the first one after construction, reset,
  // setSubject or matchWhole). Once it has returned false it keeps returning false until
  // reset or setSubject.
  bool findNext();
  // The texts of all matches from the start.
  std::vector<Text> findAll();

  // Group i of the last match: its text (empty when i is out of range or the group took no
  // part), start and end positions (-1 when i is out of range).
  Text groupText(int i) const;
  int groupStart(int i) const;
  int groupEnd(int i) const;
  // groupText of groups 1 .. groupCount-1, preceded by group 0 when includeWhole.
  std::vector<Text> groupTexts(bool includeWhole) const;

  // Replaces the subject (reusing the matcher's storage) and resets.
  void setSubject(const Text& subject);
  Text subject() const { return Text(storage_.subject()); }
  // Forgets the previous match; the next findNext searches from the start.
  void reset();

  // replacement with "\n" (decimal group numbers) replaced by groupText(n); a backslash before
  // any other character copies that character; a final lone backslash is kept.
  Text expandTemplate(const Text& replacement) const;

  // When failures are remembered (see FailureMemoMode in failure_memo.h).
  void setFailureMemoMode(FailureMemoMode mode) { state_.bounds.memoMode = mode; }
  // Whether the last attempt (matchWhole, findFirst or a findNext that ran) was cut short by
  // the recursion bound or the step budget, and so counted as no match.
  bool lastAttemptCutShort() const { return cutShort_; }

 private:
  bool validGroup(int i) const { return i >= 0 && i < groupCount_; }
  int length() const { return static_cast<int>(storage_.subject().size()); }
  // Runs the graph from pos in the current mode; -1 also when the recursion bound or the step
  // budget was hit.
  int run(int pos);

  const BasicPattern<Ch>* pattern_;
  MatcherStorage<Ch> storage_;
  MatchState state_;
  int groupCount_;
  int nonCapturingCount_;
  bool matchedBefore_ = false;
  bool exhausted_ = false;
  bool cutShort_ = false;
};

using Matcher = BasicMatcher<char>;
using UMatcher = BasicMatcher<wchar_t>;

}  // namespace fcfw
