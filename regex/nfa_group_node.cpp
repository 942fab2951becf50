#include "regex/nfa_group_node.h"

namespace fcfw {

template <class Ch>
int BasicNFAGroupHeadNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (state.outOfStack()) return -1;
  const int saved = state.starts[gi];
  state.starts[gi] = pos;
  int r = this->continueAt(subject, state, pos);
  if (r < 0) state.starts[gi] = saved;
  return r;
}

template <class Ch>
int BasicNFAGroupTailNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (state.outOfStack()) return -1;
  const int saved = state.ends[gi];
  state.ends[gi] = pos;
  int r = this->continueAt(subject, state, pos);
  if (r < 0) state.ends[gi] = saved;
  return r;
}

template <class Ch>
int BasicNFAGroupLoopPrologueNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (state.outOfStack()) return -1;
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
int BasicNFAGroupLoopNode<Ch>::runIteration(Text subject, MatchState& state, int pos) const {
  const int savedStart = state.loopStarts[gi];
  state.loopStarts[gi] = pos;
  ++state.loopCounts[gi];
  int r = inner->match(subject, state, pos);
  if (r < 0) {
    --state.loopCounts[gi];
    state.loopStarts[gi] = savedStart;
  }
  return r;
}

template <class Ch>
int BasicNFAGroupLoopNode<Ch>::iterate(Text subject, MatchState& state, int pos,
                                       bool endIterations) const {
  const bool progress = state.loopStarts[gi] < pos;
  if (progress && state.loopCounts[gi] < min) return runIteration(subject, state, pos);
  if (!progress || state.loopCounts[gi] >= max) {
    return endIterations ? pos : this->continueAt(subject, state, pos);
  }
  if (type == kReluctant) {
    int r = this->continueAt(subject, state, pos);
    if (r >= 0 || state.aborted) return r;
    return runIteration(subject, state, pos);
  }
  int r = runIteration(subject, state, pos);
  if (r >= 0 || state.aborted) return r;
  return endIterations ? pos : this->continueAt(subject, state, pos);
}

template <class Ch>
int BasicNFAGroupLoopNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (state.outOfStack()) return -1;
  if (type == kGreedy || type == kReluctant) return iterate(subject, state, pos, false);
  if (type != kPossessive) return -1;
  if (state.possessiveMarks[gi] != 0) return iterate(subject, state, pos, true);
  // Entered from the prologue: find where the iterations end, then run the rest from there.
  state.possessiveMarks[gi] = 1;
  const int end = iterate(subject, state, pos, true);
  state.possessiveMarks[gi] = 0;
  return end < 0 ? -1 : this->continueAt(subject, state, end);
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
