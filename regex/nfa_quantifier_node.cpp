#include "regex/nfa_quantifier_node.h"

#include <algorithm>
#include <cstring>

#include "regex/char_code.h"

namespace fcfw {

template <class Ch>
void BasicNFAQuantifierNode<Ch>::prepare() {
  singleChar_ = inner->isSingleChar();
  if (singleChar_) {
    for (uint32_t code = 0; code < 256; ++code)
      innerTable_[code] = inner->acceptsChar(static_cast<Ch>(code));
    auto* cls = dynamic_cast<const BasicNFAClassNode<Ch>*>(inner);
    acceptsAll_ = cls != nullptr && cls->inv && cls->vals.size() == 0;
  }
  follow_ = FirstCharScan<Ch>::of(this->next);
  followSingle_ = follow_.singleCode();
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
    int e = inner->match(subject, state, c);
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

template <class Ch>
int BasicNFAQuantifierNode<Ch>::lastCandidate(Text subject, int low, int high) const {
  if (follow_.unknown()) return high;
  const int length = static_cast<int>(subject.size());
  int p = std::min(high, length - 1);
  if (followSingle_ >= 0) {
    const Ch wanted = static_cast<Ch>(followSingle_);
    while (p >= low && subject[p] != wanted) --p;
    return p >= low ? p : -1;
  }
  while (p >= low && !follow_.accepts(codeOf(subject[p]))) --p;
  return p >= low ? p : -1;
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (!this->singleChar_) {
    if (state.outOfStack()) return -1;
    int c = this->matchMinimum(subject, state, pos);
    return c < 0 ? -1 : matchMax(subject, state, c, this->min);
  }
  if (this->countRun(subject, pos, this->min) < this->min) return -1;
  const int low = pos + this->min;
  const int high = low + this->countRun(subject, low, this->extraAllowed());
  // Give back one character at a time, trying the rest only where it can begin.
  for (int q = this->lastCandidate(subject, low, high); q >= 0;
       q = q > low ? this->lastCandidate(subject, low, q - 1) : -1) {
    int r = this->continueAt(subject, state, q);
    if (r >= 0 || state.aborted) return r;
  }
  return -1;
}

template <class Ch>
int BasicNFAGreedyQuantifierNode<Ch>::matchMax(Text subject, MatchState& state, int p,
                                               int count) const {
  if (count >= this->max) return this->continueAt(subject, state, p);
  if (state.outOfStack()) return -1;
  int e = this->inner->match(subject, state, p);
  if (e > p) {
    int r = matchMax(subject, state, e, count + 1);
    if (r != -1 || state.aborted) return r;
  }
  return this->continueAt(subject, state, p);
}

template <class Ch>
int BasicNFALazyQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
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
    } else {
      int d = this->inner->match(subject, state, c);
      if (d <= c) return -1;
      c = d;
    }
  }
  return this->continueAt(subject, state, c);
}

template <class Ch>
int BasicNFAPossessiveQuantifierNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (this->singleChar_) {
    if (this->countRun(subject, pos, this->min) < this->min) return -1;
    const int low = pos + this->min;
    return this->continueAt(subject, state,
                            low + this->countRun(subject, low, this->extraAllowed()));
  }
  if (state.outOfStack()) return -1;
  int c = this->matchMinimum(subject, state, pos);
  if (c < 0) return -1;
  for (int count = this->min; count < this->max; ++count) {
    int d = this->inner->match(subject, state, c);
    if (d <= c) break;
    c = d;
  }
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
