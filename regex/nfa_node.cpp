/*
 * Implements the match step of each non-group node kind, the start node's search for start
 * positions, first-character filtering, and the checkpoint for the step budget and failure memo.
 * Each match tests the subject at pos and, on success, returns what continueAt gives for the new
 * position; otherwise it returns -1. Nodes with sub-graphs (alternation, look-ahead) enter them
 * through descend. The start node skips to candidate positions using the first-character set that
 * prepare computes after linking, and it clears captures between attempts. groupsWithin walks the
 * graph's links to list the groups a sub-match can change.
 */
#include "regex/nfa_node.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <unordered_set>

#include "regex/char_code.h"
#include "regex/flags.h"

namespace fcfw {
namespace {

template <class Ch>
bool isLineTerminator(Ch c) {
  // Only \n and \r count; the line anchors and the end-of-input test use this.
  return c == '\n' || c == '\r';
}

template <class Ch>
int findCode(std::basic_string_view<Ch> subject, int from, int code);

// memchr compares code as an unsigned char. Callers keep from below the length, so the size
// argument cannot wrap.
template <>
int findCode<char>(std::string_view subject, int from, int code) {
  const void* hit =
      std::memchr(subject.data() + from, code, subject.size() - static_cast<size_t>(from));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - subject.data()) : -1;
}

template <>
int findCode<wchar_t>(std::wstring_view subject, int from, int code) {
  const wchar_t* hit = std::wmemchr(subject.data() + from, static_cast<wchar_t>(code),
                                    subject.size() - static_cast<size_t>(from));
  return hit ? static_cast<int>(hit - subject.data()) : -1;
}

template <class Ch>
bool equalIgnoringCase(std::basic_string_view<Ch> a, std::basic_string_view<Ch> b) {
  // b must be at least as long as a; both characters are lowered before comparing.
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerOf(a[i]) != lowerOf(b[i])) return false;
  }
  return true;
}

}  // namespace

template <class Ch>
std::vector<int> groupsWithin(const BasicNFANode<Ch>* start, const BasicNFANode<Ch>* stop) {
  std::vector<int> groups;
  std::unordered_set<const BasicNFANode<Ch>*> seen;
  std::vector<const BasicNFANode<Ch>*> pending;
  if (start != nullptr) pending.push_back(start);
  while (!pending.empty()) {
    const BasicNFANode<Ch>* node = pending.back();
    pending.pop_back();
    if (node == stop || !seen.insert(node).second) continue;
    const int gi = node->groupIndex();
    // Negative indices of non-capturing groups are kept; only kNoGroup is skipped.
    if (gi != BasicNFANode<Ch>::kNoGroup) groups.push_back(gi);
    node->addLinks(pending);
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

template std::vector<int> groupsWithin<char>(const NFANode*, const NFANode*);
template std::vector<int> groupsWithin<wchar_t>(const NFAUNode*, const NFAUNode*);

// ---- budget and memo ----

template <class Ch>
int BasicNFANode<Ch>::continueChecked(Text subject, MatchState& state, int pos) const {
  // This runs when the countdown falls below zero; a false checkpoint fails this step.
  if (!state.checkpoint()) return -1;
  if (!state.memo.active || next->memoRow < 0) return descend(next, subject, state, pos);
  // The bit is keyed by next's memo row for the current loop state and by pos. A remembered
  // failure returns -1 without running next.
  const size_t bit = state.memo.bitOf(next->memoRowAt(state, pos), pos);
  if (state.memo.test(bit)) return -1;
  const int r = descend(next, subject, state, pos);
  // A failure caused by a bound says nothing about the state.
  if (r < 0 && !state.aborted) state.memo.set(bit);
  return r;
}

template class BasicNFANode<char>;
template class BasicNFANode<wchar_t>;

// ---- start and end ----

template <class Ch>
void BasicNFAStartNode<Ch>::prepare() {
  // When singleCode gives a non-negative code, nextCandidate finds it with memchr or wmemchr
  // instead of testing each character.
  firstChars_ = FirstCharScan<Ch>::of(this->next);
  singleFirst_ = firstChars_.singleCode();
  const BasicNFANode<Ch>* lead = this->next;
  // Sub-starts and group heads consume nothing, so a start-of-input node behind them still anchors
  // the pattern, and the search stops after its first attempt.
  while (lead != nullptr && (lead->kind() == NodeKind::kSubStart || lead->isGroupHead())) {
    lead = lead->next;
  }
  anchoredAtStart_ = lead != nullptr && lead->isStartOfInput();
}

template <class Ch>
int BasicNFAStartNode<Ch>::nextCandidate(Text subject, int pos) const {
  const int length = static_cast<int>(subject.size());
  // At or past the end there is no candidate. With known first characters, a match never starts at
  // length.
  if (pos >= length) return -1;
  if (singleFirst_ >= 0) return findCode<Ch>(subject, pos, singleFirst_);
  for (int p = pos; p < length; ++p) {
    if (firstChars_.accepts(codeOf(subject[p]))) return p;
  }
  return -1;
}

template <class Ch>
int BasicNFAStartNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  const int length = static_cast<int>(subject.size());
  state.starts[0] = pos;
  // Whole-subject mode tries only position 0, and fails early when first characters are known and
  // the subject is empty or its first character cannot begin a match.
  if (state.mode == MATCH_WHOLE) {
    if (pos != 0) {
      state.starts[0] = -1;
      return -1;
    }
    if (!firstChars_.unknown() && (length == 0 || !firstChars_.accepts(codeOf(subject[0])))) {
      return -1;
    }
    return this->continueAt(subject, state, 0);
  }
  int p = pos;
  if (!firstChars_.unknown()) {
    p = nextCandidate(subject, pos);
    if (p < 0) {
      state.starts[0] = -1;
      return -1;
    }
    // Captures are cleared only when the start moves; at pos they stay as the caller left them.
    if (p != pos) {
      state.clearGroups();
      state.starts[0] = p;
    }
  }
  for (;;) {
    int r = this->continueAt(subject, state, p);
    if (r >= 0) return r;
    // The search stops on abort, after the try at the end, or after one try when anchored.
    // Example: with unknown first characters and length 3, it tries 0, 1, 2 and 3.
    if (state.aborted || p >= length || anchoredAtStart_) break;
    int q = firstChars_.unknown() ? p + 1 : nextCandidate(subject, p + 1);
    if (q < 0) break;
    state.clearGroups();
    p = q;
    state.starts[0] = p;
  }
  // Group 0 is marked unmatched when no start position works.
  state.starts[0] = -1;
  return -1;
}

template <class Ch>
int BasicNFAEndNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // group 0's end is set before the whole-mode check and reset to -1 when the match stops short of
  // the end.
  state.ends[0] = pos;
  if (state.mode == MATCH_WHOLE && pos != static_cast<int>(subject.size())) {
    state.ends[0] = -1;
    return -1;
  }
  // This end position is the value that propagates back through every continueAt.
  return pos;
}

template <class Ch>
int BasicNFASubStartNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  return this->continueAt(subject, state, pos);
}

template <class Ch>
int BasicNFAAcceptNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // An accept without next ends a sub-match and reports where it ended.
  return this->next ? this->continueAt(subject, state, pos) : pos;
}

// ---- characters, classes, quotes ----

template <class Ch>
int BasicNFACharNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (pos < static_cast<int>(subject.size()) && subject[pos] == ch) {
    return this->continueAt(subject, state, pos + 1);
  }
  return -1;
}

template <class Ch>
BasicNFACICharNode<Ch>::BasicNFACICharNode(Ch c) : ch(lowerOf(c)) {}

template <class Ch>
bool BasicNFACICharNode<Ch>::acceptsChar(Ch c) const {
  return lowerOf(c) == ch;
}

template <class Ch>
int BasicNFACICharNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (pos < static_cast<int>(subject.size()) && lowerOf(subject[pos]) == ch) {
    return this->continueAt(subject, state, pos + 1);
  }
  return -1;
}

template <class Ch>
void BasicNFACICharNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.addWhere([this](Ch c) { return acceptsChar(c); });
}

template <class Ch>
BasicNFAClassNode<Ch>::BasicNFAClassNode(bool inverted, CharSet members)
    : inv(inverted), vals(std::move(members)) {
  // Answers for codes below 256 are precomputed with inv already applied; larger codes ask vals
  // each time.
  for (uint32_t code = 0; code < 256; ++code) table_[code] = vals.containsLow(code) != inv;
}

template <class Ch>
bool BasicNFAClassNode<Ch>::acceptsChar(Ch c) const {
  uint32_t code = codeOf(c);
  return code < 256 ? table_[code] : vals.contains(code) != inv;
}

template <class Ch>
int BasicNFAClassNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (pos < static_cast<int>(subject.size()) && acceptsChar(subject[pos])) {
    return this->continueAt(subject, state, pos + 1);
  }
  return -1;
}

template <class Ch>
void BasicNFAClassNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.addWhere([this](Ch c) { return acceptsChar(c); });
}

template <class Ch>
BasicNFACIClassNode<Ch>::BasicNFACIClassNode(bool inverted, CharSet lowerCasedMembers)
    : inv(inverted), vals(std::move(lowerCasedMembers)) {
  for (uint32_t code = 0; code < 256; ++code) {
    // Each code below 256 is lowered before the membership test, since vals holds lower-cased
    // members.
    table_[code] = vals.contains(codeOf(lowerOf(static_cast<Ch>(code)))) != inv;
  }
}

template <class Ch>
bool BasicNFACIClassNode<Ch>::acceptsChar(Ch c) const {
  uint32_t code = codeOf(c);
  return code < 256 ? table_[code] : vals.contains(codeOf(lowerOf(c))) != inv;
}

template <class Ch>
int BasicNFACIClassNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (pos < static_cast<int>(subject.size()) && acceptsChar(subject[pos])) {
    return this->continueAt(subject, state, pos + 1);
  }
  return -1;
}

template <class Ch>
void BasicNFACIClassNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.addWhere([this](Ch c) { return acceptsChar(c); });
}

template <class Ch>
int BasicNFAQuoteNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  const size_t n = str.size();
  // pos is at most the length, so the remaining count does not wrap. Checking it first keeps
  // substr inside the subject.
  if (subject.size() - static_cast<size_t>(pos) < n || subject.substr(pos, n) != str) return -1;
  return this->continueAt(subject, state, pos + static_cast<int>(n));
}

template <class Ch>
void BasicNFAQuoteNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  // An empty quote consumes nothing, so first characters come from next.
  if (str.empty()) {
    this->followNext(scan);
  } else {
    scan.addChar(str[0]);
  }
}

template <class Ch>
int BasicNFACIQuoteNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  const size_t n = str.size();
  if (subject.size() - static_cast<size_t>(pos) < n ||
      !equalIgnoringCase<Ch>(subject.substr(pos, n), str)) {
    return -1;
  }
  return this->continueAt(subject, state, pos + static_cast<int>(n));
}

template <class Ch>
void BasicNFACIQuoteNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  if (str.empty()) {
    this->followNext(scan);
  } else {
    const Ch first = lowerOf(str[0]);
    // The first character is lowered once and captured by value for the test.
    scan.addWhere([first](Ch c) { return lowerOf(c) == first; });
  }
}

// ---- alternation and look-around ----

template <class Ch>
int BasicNFAOrNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // Only a real failure tries two; an abort is returned without trying it.
  int r = this->descend(one, subject, state, pos);
  if (r == -1 && !state.aborted) r = this->descend(two, subject, state, pos);
  return r;
}

template <class Ch>
void BasicNFAOrNode<Ch>::addFirstChars(FirstCharScan<Ch>& scan) const {
  scan.follow(one);
  scan.follow(two);
}

template <class Ch>
void BasicNFAOrNode<Ch>::addLinks(std::vector<const BasicNFANode<Ch>*>& links) const {
  links.push_back(one);
  links.push_back(two);
  BasicNFANode<Ch>::addLinks(links);
}

template <class Ch>
void BasicNFALookAheadNode<Ch>::addLinks(std::vector<const BasicNFANode<Ch>*>& links) const {
  links.push_back(inner);
  BasicNFANode<Ch>::addLinks(links);
}

template <class Ch>
int BasicNFALookAheadNode<Ch>::match(Text subject, MatchState& state, int at) const {
  // found is compared with pos: a positive look-ahead goes on after a found body, a negative one
  // after none. The rest runs from at, not from the body's end, and a -1 result undoes the body's
  // captures.
  return state.undoCapturesOnFailure(innerGroups_, [&] {
    const bool found = this->descend(inner, subject, state, at) != -1;
    if (state.aborted || found != pos) return -1;
    return this->continueAt(subject, state, at);
  });
}

template <class Ch>
int BasicNFALookBehindNode<Ch>::match(Text subject, MatchState& state, int at) const {
  const int n = static_cast<int>(str.size());
  // When fewer than n characters precede at, the text cannot be there: a negative look-behind goes
  // on and a positive one fails.
  if (at < n) return pos ? -1 : this->continueAt(subject, state, at);
  const bool found = subject.substr(static_cast<size_t>(at - n), str.size()) == str;
  return found == pos ? this->continueAt(subject, state, at) : -1;
}

// ---- anchors ----

template <class Ch>
int BasicNFAStartOfLineNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // pos == 0 is tested first, so subject[pos - 1] is read only when pos > 0.
  if (pos == 0 || isLineTerminator(subject[pos - 1])) return this->continueAt(subject, state, pos);
  return -1;
}

template <class Ch>
int BasicNFAEndOfLineNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  if (pos >= static_cast<int>(subject.size()) || isLineTerminator(subject[pos])) {
    return this->continueAt(subject, state, pos);
  }
  return -1;
}

template <class Ch>
int BasicNFAStartOfInputNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  return pos == 0 ? this->continueAt(subject, state, 0) : -1;
}

template <class Ch>
int BasicNFAEndOfInputNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  const int remaining = static_cast<int>(subject.size()) - pos;
  bool atEnd = remaining == 0;
  // Example: for a subject "ab\r\n", pos 2 leaves CR LF and pos 3 leaves LF, so both count as the
  // end; pos 1 does not.
  if (!atEnd && term) {
    atEnd = (remaining == 1 && isLineTerminator(subject[pos])) ||
            (remaining == 2 && subject[pos] == '\r' && subject[pos + 1] == '\n');
  }
  return atEnd ? this->continueAt(subject, state, pos) : -1;
}

template <class Ch>
int BasicNFAWordBoundaryNode<Ch>::match(Text subject, MatchState& state, int at) const {
  if (at == static_cast<int>(subject.size())) return this->continueAt(subject, state, at);
  // Outside the subject counts as a non-letter. A boundary is where the letter test differs on the
  // two sides, and it is compared with pos.
  const bool before = at > 0 && isAsciiLetter(subject[at - 1]);
  const bool boundary = before != isAsciiLetter(subject[at]);
  return boundary == pos ? this->continueAt(subject, state, at) : -1;
}

template <class Ch>
int BasicNFAEndOfMatchNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // This matches only at state.lastMatchEnd.
  return pos == state.lastMatchEnd ? this->continueAt(subject, state, pos) : -1;
}

template <class Ch>
int BasicNFAReferenceNode<Ch>::match(Text subject, MatchState& state, int pos) const {
  // A number not below groupCount fails before starts or ends is read.
  if (gi >= state.groupCount) return -1;
  const int length = static_cast<int>(subject.size());
  const int s = state.starts[gi];
  const int e = state.ends[gi];
  // Group 0 or below, or a capture that is unset, empty or out of range, matches the empty string
  // and goes on.
  if (gi <= 0 || s < 0 || e <= s || e > length) return this->continueAt(subject, state, pos);
  const int n = e - s;
  // A reference needs n characters left to match; fewer means no match.
  if (n > length - pos) return -1;
  state.spend(n);
  if (subject.substr(pos, n) != subject.substr(s, n)) return -1;
  return this->continueAt(subject, state, pos + n);
}

// Each node class is instantiated for char and wchar_t subjects.
#define FCFW_INSTANTIATE_NODE(Name) \
  template class Name<char>;        \
  template class Name<wchar_t>;

FCFW_INSTANTIATE_NODE(BasicNFAStartNode)
FCFW_INSTANTIATE_NODE(BasicNFAEndNode)
FCFW_INSTANTIATE_NODE(BasicNFASubStartNode)
FCFW_INSTANTIATE_NODE(BasicNFAAcceptNode)
FCFW_INSTANTIATE_NODE(BasicNFACharNode)
FCFW_INSTANTIATE_NODE(BasicNFACICharNode)
FCFW_INSTANTIATE_NODE(BasicNFAClassNode)
FCFW_INSTANTIATE_NODE(BasicNFACIClassNode)
FCFW_INSTANTIATE_NODE(BasicNFAQuoteNode)
FCFW_INSTANTIATE_NODE(BasicNFACIQuoteNode)
FCFW_INSTANTIATE_NODE(BasicNFAOrNode)
FCFW_INSTANTIATE_NODE(BasicNFALookAheadNode)
FCFW_INSTANTIATE_NODE(BasicNFALookBehindNode)
FCFW_INSTANTIATE_NODE(BasicNFAStartOfLineNode)
FCFW_INSTANTIATE_NODE(BasicNFAEndOfLineNode)
FCFW_INSTANTIATE_NODE(BasicNFAStartOfInputNode)
FCFW_INSTANTIATE_NODE(BasicNFAEndOfInputNode)
FCFW_INSTANTIATE_NODE(BasicNFAWordBoundaryNode)
FCFW_INSTANTIATE_NODE(BasicNFAEndOfMatchNode)
FCFW_INSTANTIATE_NODE(BasicNFAReferenceNode)

#undef FCFW_INSTANTIATE_NODE

}  // namespace fcfw
