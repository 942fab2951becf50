#pragma once
#include "regex/nfa_node.h"
#include "regex/repeat_kind.h"
#include "regex/single_char_repeat.h"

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
  // A single-character atom repeats through repeat_, in the order of kind; the rest of the
  // pattern is tried from each count through continueAt.
  template <RepeatKind kind>
  int matchSingle(Text subject, MatchState& state, int pos) const {
    auto tryAt = [&](int q) { return this->continueAt(subject, state, q); };
    if (this->remembering(state)) {
      RunMemo& memo = state.memo.run(this->memoRowAt(state, pos));
      return repeat_.template matchRemembered<kind>(subject, state, memo, pos, tryAt);
    }
    return repeat_.template match<kind>(subject, state, pos, tryAt);
  }
  bool singleChar_ = false;
  // The follow set for every atom (the lazy order tries the rest only where it can begin) and,
  // for a single-character atom, the repetition itself.
  SingleCharRepeat<Ch> repeat_;
  // Groups inside the atom (a {name} expansion or an atomic group's body), whose captures
  // are undone when the atom fails.
  std::vector<int> innerGroups_;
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
