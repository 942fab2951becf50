#pragma once
#include "regex/nfa_node.h"

namespace fcfw {

// Repetition of one atom. The atom is inner; its next is an accept node without next, so
// inner->match returns the position after one repetition. A single-character atom repeats in
// a loop over a lookup table, without recursion; other atoms recurse once per repetition.
template <class Ch>
class BasicNFAQuantifierNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  BasicNFAQuantifierNode(BasicNFANode<Ch>* atom, int minimum, int maximum)
      : min(minimum < 0 ? 0 : minimum), max(maximum), inner(atom) {}
  void prepare() override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  void addLinks(std::vector<const BasicNFANode<Ch>*>& links) const override;

  const int min;
  const int max;
  BasicNFANode<Ch>* const inner;

 protected:
  // The minimum phase over any atom: the position after min repetitions (earlier when a
  // repetition consumes nothing), or -1.
  int matchMinimum(Text subject, MatchState& state, int pos) const;
  // Single-character atoms: how many characters from `from` on the atom accepts, at most limit.
  int countRun(Text subject, int from, int limit) const;
  // The last position in [low, high] where the rest of the pattern may match, or -1.
  int lastCandidate(Text subject, int low, int high) const;
  bool mayContinueAt(Text subject, int pos) const {
    return follow_.unknown() ||
           (pos < static_cast<int>(subject.size()) && follow_.accepts(codeOf(subject[pos])));
  }
  int extraAllowed() const { return max > min ? max - min : 0; }
  // Single-character atoms with the memo on: the positions [low, high] from which the rest of
  // the pattern is tried, found through the row's RunMemo; false when the minimum is not there.
  bool candidateRange(Text subject, MatchState& state, RunMemo& memo, int pos, int& low,
                      int& high) const;
  bool singleChar_ = false;
  // Groups inside the atom (a {name} expansion or an atomic group's body), whose captures
  // are undone when the atom fails.
  std::vector<int> innerGroups_;

 private:
  bool innerAccepts(Ch c) const {
    uint32_t code = codeOf(c);
    return code < 256 ? innerTable_[code] : inner->acceptsChar(c);
  }
  bool acceptsAll_ = false;
  CharTable innerTable_{};
  FirstChars follow_;  // first characters of the rest of the pattern
  int followSingle_ = -1;
};

template <class Ch>
class BasicNFAGreedyQuantifierNode : public BasicNFAQuantifierNode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  using BasicNFAQuantifierNode<Ch>::BasicNFAQuantifierNode;
  NodeKind kind() const override { return NodeKind::kGreedyQuantifier; }
  int match(Text subject, MatchState& state, int pos) const override;
  // Repeats inner from p, count repetitions made so far, giving back one at a time.
  int matchMax(Text subject, MatchState& state, int p, int count) const;

 private:
  int matchAtom(Text subject, MatchState& state, int pos) const;
  int matchSingleRemembered(Text subject, MatchState& state, int pos) const;
};

template <class Ch>
class BasicNFALazyQuantifierNode : public BasicNFAQuantifierNode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  using BasicNFAQuantifierNode<Ch>::BasicNFAQuantifierNode;
  NodeKind kind() const override { return NodeKind::kLazyQuantifier; }
  int match(Text subject, MatchState& state, int pos) const override;

 private:
  int matchAtom(Text subject, MatchState& state, int pos) const;
  int matchSingleRemembered(Text subject, MatchState& state, int pos) const;
};

// Also the atomic group (min and max 1 over the group's body).
template <class Ch>
class BasicNFAPossessiveQuantifierNode : public BasicNFAQuantifierNode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  using BasicNFAQuantifierNode<Ch>::BasicNFAQuantifierNode;
  NodeKind kind() const override { return NodeKind::kPossessiveQuantifier; }
  int match(Text subject, MatchState& state, int pos) const override;

 private:
  int matchAtom(Text subject, MatchState& state, int pos) const;
  int matchSingleRemembered(Text subject, MatchState& state, int pos) const;
};

using NFAQuantifierNode = BasicNFAQuantifierNode<char>;
using NFAQuantifierUNode = BasicNFAQuantifierNode<wchar_t>;
using NFAGreedyQuantifierNode = BasicNFAGreedyQuantifierNode<char>;
using NFAGreedyQuantifierUNode = BasicNFAGreedyQuantifierNode<wchar_t>;
using NFALazyQuantifierNode = BasicNFALazyQuantifierNode<char>;
using NFALazyQuantifierUNode = BasicNFALazyQuantifierNode<wchar_t>;
using NFAPossessiveQuantifierNode = BasicNFAPossessiveQuantifierNode<char>;
using NFAPossessiveQuantifierUNode = BasicNFAPossessiveQuantifierNode<wchar_t>;

}  // namespace fcfw
