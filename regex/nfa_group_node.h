#pragma once
#include "regex/nfa_node.h"
#include "regex/repeat_kind.h"
#include "regex/single_char_repeat.h"

namespace fcfw {

// Start of a capturing (gi > 0) or non-capturing (gi < 0) group.
template <class Ch>
class BasicNFAGroupHeadNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kGroupHead; }
  explicit BasicNFAGroupHeadNode(int group) : gi(group) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  int groupIndex() const override { return gi; }
  const int gi;
};

template <class Ch>
class BasicNFAGroupTailNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kGroupTail; }
  explicit BasicNFAGroupTailNode(int group) : gi(group) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  int groupIndex() const override { return gi; }
  const int gi;
};

// Entry of a quantified group: resets the loop's counters for this entry.
template <class Ch>
class BasicNFAGroupLoopPrologueNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kGroupLoopPrologue; }
  explicit BasicNFAGroupLoopPrologueNode(int group) : gi(group) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  const int gi;
};

// Repetition of a group: entered from the prologue and again from the group's tail after each
// iteration. A possessive loop matches all its iterations first, as one unit that gives nothing
// back, and only then runs the rest of the pattern; possessiveMarks[gi] is 1 while it does.
// A group whose body always matches exactly one character (such as (a|b) or (?:\d|x)) repeats
// in a loop over a lookup table instead, without running the body through the graph.
template <class Ch>
class BasicNFAGroupLoopNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kGroupLoop; }
  BasicNFAGroupLoopNode(int group, int minimum, int maximum, RepeatKind loopType,
                        BasicNFANode<Ch>* body)
      : gi(group), min(minimum), max(maximum), type(loopType), inner(body) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  void addLinks(std::vector<const BasicNFANode<Ch>*>& links) const override;
  void prepare() override;
  // Whether the body always matches exactly one character, so that the loop repeats it over a
  // lookup table and the body's nodes never run (known after prepare).
  bool loopsOverSingleChars() const { return singleCharBody_; }

  const int gi;
  const int min;
  const int max;
  const RepeatKind type;
  BasicNFANode<Ch>* const inner;

 private:
  // Whether every path from node to the group's tail matches exactly one character (consumed:
  // one was matched already), collecting the single-character nodes on the way.
  bool singleCharPath(const BasicNFANode<Ch>* node, bool consumed,
                      std::vector<const BasicNFANode<Ch>*>& chars, int depth) const;
  // The group's capture and the loop's count and iteration start as a one-character-body loop
  // found them on entry, put back when it fails.
  struct LoopEntry {
    int start;
    int end;
    int count;
    int loopStart;
  };
  LoopEntry entryOf(const MatchState& state) const;
  void restoreEntry(MatchState& state, const LoopEntry& entry) const;
  // Sets the state for iterations from pos up to q, one character each: the group captures the
  // last character; with no iteration it keeps what it had on entry.
  void iterateUpTo(MatchState& state, int pos, int q, const LoopEntry& entry) const;
  int matchSingleCharBody(Text subject, MatchState& state, int pos) const;
  // The repetition in the order of kind, with the memo when it is on.
  template <RepeatKind kind, class Try>
  int matchSingleCharsAs(Text subject, MatchState& state, int pos, Try tryAt) const;

  // One step of the loop; with endIterations, returns the position where the repetition ends
  // instead of running the rest of the pattern there.
  int iterate(Text subject, MatchState& state, int pos, bool endIterations) const;
  int runIteration(Text subject, MatchState& state, int pos) const;

  std::vector<int> innerGroups_;  // groups inside the body, restored when a possessive loop fails
  bool singleCharBody_ = false;
  SingleCharRepeat<Ch> repeat_;  // the loop over a one-character body
};

using NFAGroupHeadNode = BasicNFAGroupHeadNode<char>;
using NFAGroupHeadUNode = BasicNFAGroupHeadNode<wchar_t>;
using NFAGroupTailNode = BasicNFAGroupTailNode<char>;
using NFAGroupTailUNode = BasicNFAGroupTailNode<wchar_t>;
using NFAGroupLoopPrologueNode = BasicNFAGroupLoopPrologueNode<char>;
using NFAGroupLoopPrologueUNode = BasicNFAGroupLoopPrologueNode<wchar_t>;
using NFAGroupLoopNode = BasicNFAGroupLoopNode<char>;
using NFAGroupLoopUNode = BasicNFAGroupLoopNode<wchar_t>;

}  // namespace fcfw
