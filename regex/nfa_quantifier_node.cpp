/*
 * Matches a repeated atom in three orders: greedy takes as many repetitions as it can and gives
 * them back one at a time, lazy tries the rest of the pattern before each extra repetition, and
 * possessive never gives one back. prepare must run before matching. It either hands a
 * single-character atom's whole repetition to repeat_, or collects the atom's groups so that a
 * failed attempt can undo their captures. Each order first makes the min repetitions through
 * matchMinimum, then goes on through descend and continueAt.
 */
#include "regex/nfa_quantifier_node.h"

#include <algorithm>

namespace fcfw {

template <class Ch>
void BasicNFAQuantifierNode<Ch>::prepare() {
  singleChar_ = inner->isSingleChar();
  // The follow set is set for every atom, not only single characters, since the lazy order's
  // mayContinueAt reads it.
  repeat_.setFollow(this->next);
  if (singleChar_) {
    typename SingleCharRepeat<Ch>::Rules rules;
    rules.scansShortRuns = true;
    rules.lazyLastTryUnfiltered = true;
    repeat_.setChars({inner}, min, max, rules);
  } else {
    innerGroups_ = groupsWithin<Ch>(inner, nullptr);
  }
}

template <class Ch>
void BasicNFAQuantifierNode<Ch>::addLinks(std::vector<const BasicNFANode<Ch>*>& links) const {
  links.push_back(inner);
  BasicNFANode<Ch>::addLinks(links);
}

template <class Ch>
void BasicNFAQuantifierNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.follow(inner);
  // With min 0 the rest of the pattern can supply the first character. An atom that is not a
  // single character may also consume nothing (see matchMinimum), so the rest can start there too.
  if (min == 0 || !inner->isSingleChar()) this->followNext(scan);
}

template <class Ch>
int BasicNFAQuantifierNode<Ch>::matchMinimum(Text subject, MatchState& state, int pos) const {
  int c = pos;
  for (int i = 0; i < min; ++i) {
    int e = this->descend(inner, subject, state, c);
    if (e < 0) return -1;
    // An empty repetition ends the phase, since repeating it would not move: min 3 over an atom
    // that matches nothing returns pos itself.
    if (e == c) return c;
    c = e;
  }
  return c;
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (this->singleChar_)
    return this->template matchSingle<RepeatKind::kGreedy>(subject, state, pos);
  return state.undoCapturesOnFailure(this->innerGroups_,
                                     [&] { return matchAtom(subject, state, pos); });
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state, int pos) const {
  int c = this->matchMinimum(subject, state, pos);
  return c < 0 ? -1 : matchMax(subject, state, c, this->min);
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchMax(Text subject, MatchState& state, int p,
                                               int count) const {
  // Reaching max ends the recursion: (ab){0,2} on abab goes 0, 2, 4 and tries the rest at 4, then
  // falls back to 2 and then 0 as the rest fails.
  if (count >= this->max) return this->continueAt(subject, state, p);
  // A repetition that is given back also gives back the captures it made (an empty one, which
  // is not repeated again, keeps them, as an empty iteration of a group loop does).
  const bool saving = !this->innerGroups_.empty();
  const size_t mark = saving ? state.saveGroups(this->innerGroups_) : 0;
  const int e = this->descend(this->inner, subject, state, p);
  if (e > p) {
    const int r = matchMax(subject, state, e, count + 1);
    // An abort is passed up as it is, not taken for a failure to back off from.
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
    return this->template matchSingle<RepeatKind::kReluctant>(subject, state, pos);
  }
  return state.undoCapturesOnFailure(this->innerGroups_,
                                     [&] { return matchAtom(subject, state, pos); });
}

template <class Ch>
int BasicNFALazyQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state, int pos) const {
  int c = this->matchMinimum(subject, state, pos);
  if (c < 0) return -1;
  for (int count = this->min; count < this->max; ++count) {
    // Before each extra repetition the rest is tried at c, unless mayContinueAt rules it out
    // there; a success or an abort is final.
    if (this->repeat_.mayContinueAt(subject, c)) {
      int r = this->continueAt(subject, state, c);
      if (r != -1 || state.aborted) return r;
    }
    int d = this->descend(this->inner, subject, state, c);
    // A failed or empty extra repetition ends the attempt with -1, since a further one could not
    // move.
    if (d <= c) return -1;
    c = d;
  }
  return this->continueAt(subject, state, c);
}

template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (this->singleChar_) {
    return this->template matchSingle<RepeatKind::kPossessive>(subject, state, pos);
  }
  return state.undoCapturesOnFailure(this->innerGroups_,
                                     [&] { return matchAtom(subject, state, pos); });
}

template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::matchAtom(Text subject, MatchState& state,
                                                    int pos) const {
  int c = this->matchMinimum(subject, state, pos);
  if (c < 0) return -1;
  for (int count = this->min; count < this->max; ++count) {
    int d = this->descend(this->inner, subject, state, c);
    // Stops at the first failed or empty repetition and keeps every repetition made; the rest is
    // tried once, from c, so nothing is given back.
    if (d <= c) break;
    c = d;
  }
  // When matching was aborted during the repetitions, the rest is not tried.
  if (state.aborted) return -1;
  return this->continueAt(subject, state, c);
}

// The member definitions live in this file, so the char and wchar_t forms are instantiated here
// for the other files that use them.
template class BasicNFAQuantifierNode<char>;
template class BasicNFAQuantifierNode<wchar_t>;
template class BasicNFAGreedyQuantifierNode<char>;
template class BasicNFAGreedyQuantifierNode<wchar_t>;
template class BasicNFALazyQuantifierNode<char>;
template class BasicNFALazyQuantifierNode<wchar_t>;
template class BasicNFAPossessiveQuantifierNode<char>;
template class BasicNFAPossessiveQuantifierNode<wchar_t>;

}  // namespace fcfw
