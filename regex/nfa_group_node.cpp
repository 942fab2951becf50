/*
 * Implements matching for the group nodes. The head and tail record a group's start and end, and
 * the prologue resets a quantified group's loop counters. The loop node repeats the group's body.
 * Each match changes the state, runs the rest of the pattern through continueAt, and puts the
 * saved values back when that returns a negative result, so backtracking finds the state as it
 * was. The loop is entered from the prologue with a count of 0 and re-entered from the group's
 * tail after each iteration. prepare must run once the graph is linked, because it decides whether
 * a one-character body repeats through SingleCharRepeat instead of the graph.
 */
#include "regex/nfa_group_node.h"

#include <algorithm>

namespace fcfw {

template <class Ch>
int BasicNFAGroupHeadNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // The old start is kept so that a failed continuation leaves the capture unchanged; on success
  // the new start stays.
  const int saved = state.starts[gi];
  state.starts[gi] = pos;
  int r = this->continueAt(subject, state, pos);
  if (r < 0) state.starts[gi] = saved;
  return r;
}

template <class Ch>
int BasicNFAGroupTailNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  const int saved = state.ends[gi];
  state.ends[gi] = pos;
  int r = this->continueAt(subject, state, pos);
  if (r < 0) state.ends[gi] = saved;
  return r;
}

template <class Ch>
int BasicNFAGroupLoopPrologueNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // Each new entry starts the count at 0 and the iteration start at -1, so the loop's first
  // progress test (loopStarts below pos) holds at any pos; the outer values return on failure for
  // an enclosing attempt that backtracks.
  const int savedCount = state.loopCounts[gi];
  const int savedMark = state.possessiveMarks[gi];
  const int savedStart = state.loopStarts[gi];
  state.loopCounts[gi] = 0;
  state.possessiveMarks[gi] = 0;
  state.loopStarts[gi] = -1;
  int r = this->continueAt(subject, state, pos);
  if (r < 0) {
    state.loopCounts[gi] = savedCount;
    state.possessiveMarks[gi] = savedMark;
    state.loopStarts[gi] = savedStart;
  }
  return r;
}

template <class Ch>
void BasicNFAGroupLoopNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.follow(inner);
  this->followNext(scan);
}

template <class Ch>
void BasicNFAGroupLoopNode<Ch>::addLinks(std::vector<const BasicNFANode<Ch>*>& links) const {
  links.push_back(inner);
  BasicNFANode<Ch>::addLinks(links);
}

template <class Ch>
void BasicNFAGroupLoopNode<Ch>::prepare() {
  // These are the groups reachable in the body without passing back through this loop node; the
  // possessive path undoes their captures when it fails.
  innerGroups_ = groupsWithin<Ch>(inner, this);
  std::vector<const BasicNFANode<Ch>*> chars;
  // The table path is used only when inner is this group's own head and every path from just after
  // it to the tail takes exactly one single-character node.
  singleCharBody_ = inner->isGroupHead() && inner->groupIndex() == gi &&
                    singleCharPath(inner->next, false, chars, 0);
  if (!singleCharBody_) return;
  std::vector<const BasicNFANode<Ch>*> distinct;
  // A node reached along several branches is listed once, in the order of first appearance.
  for (const BasicNFANode<Ch>* node : chars) {
    if (std::find(distinct.begin(), distinct.end(), node) == distinct.end()) {
      distinct.push_back(node);
    }
  }
  repeat_.setFollow(this->next);
  typename SingleCharRepeat<Ch>::Rules rules;
  rules.minimumFitsFirst = true;
  repeat_.setChars(distinct, min, max, rules);
}

template <class Ch>
bool BasicNFAGroupLoopNode<Ch>::singleCharPath(const BasicNFANode<Ch>* node, bool consumed,
                                               std::vector<const BasicNFANode<Ch>*>& chars,
                                               int depth) const {
  // These bounds keep the check small: nesting deeper than 8 alternations, or more than 64
  // collected nodes, gives up, and the body then runs through the graph.
  constexpr int kMaxDepth = 8;
  constexpr size_t kMaxChars = 64;
  for (;;) {
    if (node == nullptr || depth > kMaxDepth || chars.size() > kMaxChars) return false;
    // Reaching the tail counts only when a character was consumed and the node is this group's
    // tail, not a head with the same index.
    if (node->next == this) {  // the group's tail
      return consumed && !node->isGroupHead() && node->groupIndex() == gi;
    }
    const NodeKind kind = node->kind();
    // Sub-starts and accepts that go on consume nothing and are passed through; an accept without
    // next ends the path outside the group and fails below.
    if (kind == NodeKind::kSubStart || (kind == NodeKind::kAccept && node->next != nullptr)) {
      node = node->next;
    } else if (kind == NodeKind::kOr) {
      auto* choice = static_cast<const BasicNFAOrNode<Ch>*>(node);
      // The first branch is checked recursively and shares the consumed flag, so each branch must
      // take its own single character.
      if (!singleCharPath(choice->one, consumed, chars, depth + 1)) return false;
      node = choice->two;  // the second branch iteratively: alternations chain through it
    } else if (node->isSingleChar() && !consumed) {
      chars.push_back(node);
      consumed = true;
      node = node->next;
    } else {
      return false;
    }
  }
}

template <class Ch>
typename BasicNFAGroupLoopNode<Ch>::LoopEntry BasicNFAGroupLoopNode<Ch>::entryOf(
    const MatchState& state) const {
  return {state.starts[gi], state.ends[gi], state.loopCounts[gi], state.loopStarts[gi]};
}

template <class Ch>
void BasicNFAGroupLoopNode<Ch>::restoreEntry(MatchState& state, const LoopEntry& entry) const {
  state.starts[gi] = entry.start;
  state.ends[gi] = entry.end;
  state.loopCounts[gi] = entry.count;
  state.loopStarts[gi] = entry.loopStart;
}

template <class Ch>
void BasicNFAGroupLoopNode<Ch>::iterateUpTo(MatchState& state, int pos, int q,
                                            const LoopEntry& entry) const {
  // Example: pos 3, q 5 means two iterations; the group captures 4..5, loopStart is 4, and the
  // count is 2. With q equal to pos, the capture from entry stays.
  if (q > pos) {
    state.starts[gi] = q - 1;
    state.ends[gi] = q;
    state.loopStarts[gi] = q - 1;
  } else {
    state.starts[gi] = entry.start;
    state.ends[gi] = entry.end;
  }
  state.loopCounts[gi] = q - pos;
}

template <class Ch>
template <RepeatKind kind, class Try>
int BasicNFAGroupLoopNode<Ch>::matchSingleCharsAs(Text subject, MatchState& state, int pos,
                                                  Try tryAt) const {
  // Without the memo the repeat runs plainly; with it, the run memo for this node's row at pos is
  // passed in.
  if (!this->remembering(state)) return repeat_.template match<kind>(subject, state, pos, tryAt);
  RunMemo& memo = state.memo.run(this->memoRowAt(state, pos));
  return repeat_.template matchRemembered<kind>(subject, state, memo, pos, tryAt);
}

// The loop over a one-character body, entered from the prologue. Each iteration consumes one
// character that the body accepts; the group's capture is the last one, and with no iteration
// the group keeps what it had. The order in which iteration counts are tried is the graph's.
template <class Ch>
int BasicNFAGroupLoopNode<Ch>::matchSingleCharBody(Text subject, MatchState& state, int pos) const {
  const LoopEntry entry = entryOf(state);
  // The repeat calls tryAt with each candidate end q in the order of its kind, and the state is
  // set as if q - pos iterations had run.
  auto tryAt = [&](int q) {
    iterateUpTo(state, pos, q, entry);
    return this->continueAt(subject, state, q);
  };
  int r = -1;
  if (type == RepeatKind::kGreedy) {
    r = matchSingleCharsAs<RepeatKind::kGreedy>(subject, state, pos, tryAt);
  } else if (type == RepeatKind::kReluctant) {
    r = matchSingleCharsAs<RepeatKind::kReluctant>(subject, state, pos, tryAt);
  } else if (type == RepeatKind::kPossessive) {
    r = matchSingleCharsAs<RepeatKind::kPossessive>(subject, state, pos, tryAt);
  }
  if (r < 0) restoreEntry(state, entry);
  return r;
}

template <class Ch>
int BasicNFAGroupLoopNode<Ch>::runIteration(Text subject, MatchState& state, int pos) const {
  // The iteration is counted and its start marked before descending into the body, whose tail
  // re-enters this loop. Both are undone if the body and everything after it fail.
  const int savedStart = state.loopStarts[gi];
  state.loopStarts[gi] = pos;
  ++state.loopCounts[gi];
  int r = this->descend(inner, subject, state, pos);
  if (r < 0) {
    --state.loopCounts[gi];
    state.loopStarts[gi] = savedStart;
  }
  return r;
}

template <class Ch>
int BasicNFAGroupLoopNode<Ch>::iterate(Text subject, MatchState& state, int pos,
                                       bool endIterations) const {
  // An iteration that consumed nothing ends the loop, so a body that matches empty cannot repeat
  // forever.
  const bool progress = state.loopStarts[gi] < pos;
  // Below min there is no choice: another iteration is required, and the loop fails with it.
  if (progress && state.loopCounts[gi] < min) return runIteration(subject, state, pos);
  if (!progress || state.loopCounts[gi] >= max) {
    return endIterations ? pos : this->continueAt(subject, state, pos);
  }
  // A reluctant loop tries the rest first and iterates only when that fails.
  if (type == RepeatKind::kReluctant) {
    int r = this->continueAt(subject, state, pos);
    // An aborted attempt is returned at once, because other choices would be cut off too.
    if (r >= 0 || state.aborted) return r;
    return runIteration(subject, state, pos);
  }
  // Greedy and possessive loops iterate first. When endIterations is set, falling back yields pos,
  // the end of the repetition.
  int r = runIteration(subject, state, pos);
  if (r >= 0 || state.aborted) return r;
  return endIterations ? pos : this->continueAt(subject, state, pos);
}

template <class Ch>
int BasicNFAGroupLoopNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (singleCharBody_) return matchSingleCharBody(subject, state, pos);
  if (type == RepeatKind::kGreedy || type == RepeatKind::kReluctant)
    return iterate(subject, state, pos, false);
  // A loop of any other kind never matches.
  if (type != RepeatKind::kPossessive) return -1;
  // Inside the possessive run, every re-entry from the tail only reports where the iterations end.
  if (state.possessiveMarks[gi] != 0) return iterate(subject, state, pos, true);
  // Entered from the prologue: find where the iterations end, then run the rest from there.
  // When the rest fails the loop fails, and the captures its iterations made are undone.
  return state.undoCapturesOnFailure(innerGroups_, [&] {
    state.possessiveMarks[gi] = 1;
    const int end = iterate(subject, state, pos, true);
    state.possessiveMarks[gi] = 0;
    return end < 0 || state.aborted ? -1 : this->continueAt(subject, state, end);
  });
}

template class BasicNFAGroupHeadNode<char>;
template class BasicNFAGroupHeadNode<wchar_t>;
template class BasicNFAGroupTailNode<char>;
template class BasicNFAGroupTailNode<wchar_t>;
template class BasicNFAGroupLoopPrologueNode<char>;
template class BasicNFAGroupLoopPrologueNode<wchar_t>;
template class BasicNFAGroupLoopNode<char>;
template class BasicNFAGroupLoopNode<wchar_t>;

}  // namespace fcfw
