#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "regex/char_code.h"
#include "regex/char_set.h"
#include "regex/first_chars.h"
#include "regex/match_state.h"

namespace fcfw {

// What a node is: every concrete node class reports its own kind, and code that must tell nodes
// apart asks this (then casts statically), never the node's dynamic type.
enum class NodeKind {
  kStart,
  kEnd,
  kSubStart,
  kAccept,
  kChar,
  kCIChar,
  kClass,
  kCIClass,
  kQuote,
  kCIQuote,
  kOr,
  kGreedyQuantifier,
  kLazyQuantifier,
  kPossessiveQuantifier,
  kLookAhead,
  kLookBehind,
  kStartOfLine,
  kEndOfLine,
  kStartOfInput,
  kEndOfInput,
  kWordBoundary,
  kEndOfMatch,
  kReference,
  kGroupHead,
  kGroupTail,
  kGroupLoopPrologue,
  kGroupLoop,
};

// The diagnostic dump exists for the narrow variant only.
template <class Ch>
class NFADumpable {};
template <>
class NFADumpable<char> {
 public:
  // The lines of this node and what follows it, indented by 2 * level.
  std::string dumpText(int level) const;
  // Prints dumpText(level) to standard output.
  void dump(int level) const;
};

// A node of a compiled pattern graph. Nodes never own one another: the Pattern that compiled
// them owns them all and they link by plain pointers.
template <class Ch>
class BasicNFANode : public NFADumpable<Ch> {
 public:
  using Text = std::basic_string_view<Ch>;

  BasicNFANode() = default;
  BasicNFANode(const BasicNFANode&) = delete;
  BasicNFANode& operator=(const BasicNFANode&) = delete;
  virtual ~BasicNFANode() = default;

  // Returns the end position of a match of this node and everything after it, starting at
  // pos (0..length), or -1. Changes to the state are undone when the continuation fails.
  // A node never calls another node's match itself: it goes on to next through continueAt and
  // into any other node (inner, one, two) through descend, which is where the recursion bound
  // of an attempt is enforced, once for every path through the graph.
  virtual int match(Text subject, MatchState& state, int pos) const = 0;
  virtual NodeKind kind() const = 0;
  bool isGroupHead() const { return kind() == NodeKind::kGroupHead; }
  bool isStartOfInput() const { return kind() == NodeKind::kStartOfInput; }

  // A single-character node (a character or a class) matches exactly one character, exactly
  // when acceptsChar holds.
  bool isSingleChar() const {
    const NodeKind k = kind();
    return k == NodeKind::kChar || k == NodeKind::kCIChar || k == NodeKind::kClass ||
           k == NodeKind::kCIClass;
  }
  virtual bool acceptsChar(Ch) const { return false; }
  // Adds the characters a match from this node on can begin with.
  virtual void addFirstChars(FirstCharScan<Ch>& scan) const { scan.addAnything(); }
  // Called once the whole graph is linked, to precompute lookups that depend on it.
  virtual void prepare() {}
  // Appends the nodes this one leads to: next, and inner, one and two where it has them.
  virtual void addLinks(std::vector<const BasicNFANode*>& links) const {
    if (next != nullptr) links.push_back(next);
  }
  // The group number of a group head or tail; kNoGroup for every other node.
  static constexpr int kNoGroup = -0x7FFFFFFF - 1;
  virtual int groupIndex() const { return kNoGroup; }

  BasicNFANode* next = nullptr;

  // Failure memo (see failure_memo.h), set once the graph is complete: the first of this
  // node's memo rows, or -1 when its failures are not remembered; and the group loops whose
  // state selects the row among them.
  int memoRow = -1;
  std::vector<MemoLoopKey> memoLoops;
  // The memo row of this node for the state at pos.
  int memoRowAt(const MatchState& state, int pos) const {
    int row = memoRow;
    for (const MemoLoopKey& key : memoLoops) {
      const int count = state.loopCounts[key.group];
      int digit = (count < 0         ? 0
                   : count > key.cap ? key.cap
                                     : count) *
                      2 +
                  (state.loopStarts[key.group] < pos ? 1 : 0);
      if (key.possessive) digit = digit * 2 + (state.possessiveMarks[key.group] != 0 ? 1 : 0);
      row += digit * static_cast<int>(key.stride);
    }
    return row;
  }

 protected:
  // Runs the rest of the pattern from pos. Every step along a path of the graph passes here:
  // steps are counted against the budget, and failures remembered once the memo is on.
  int continueAt(Text subject, MatchState& state, int pos) const {
    if (__builtin_expect(--state.countdown < 0, 0)) return continueChecked(subject, state, pos);
    return descend(next, subject, state, pos);
  }
  // Runs node's match from pos, unless the attempt has reached its recursion bound: then the
  // attempt is aborted (it counts as no match) and -1 returned. Every match of one node by
  // another goes through here.
  __attribute__((always_inline)) static int descend(const BasicNFANode* node, Text subject,
                                                    MatchState& state, int pos) {
    if (state.belowStackLimit(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))) {
      return -1;
    }
    return node->match(subject, state, pos);
  }
  void followNext(FirstCharScan<Ch>& scan) const { scan.follow(next); }
  // Whether this node's failures are being remembered in the current attempt.
  bool remembering(const MatchState& state) const { return state.memo.active && memoRow >= 0; }

 private:
  // continueAt past a checkpoint: the budget, then the memo (next's match is skipped when its
  // failure at pos is remembered, and its failure remembered). Kept out of line, so that the
  // nodes' common path, taken when neither is on, stays small.
  __attribute__((noinline, cold)) int continueChecked(Text subject, MatchState& state,
                                                      int pos) const;
};

// Answers of a single-character test for the codes below 256, one table access each.
using CharTable = std::array<bool, 256>;

// The numbers of the groups whose head or tail is reachable from start without passing stop:
// the captures that a sub-match from start may change.
template <class Ch>
std::vector<int> groupsWithin(const BasicNFANode<Ch>* start, const BasicNFANode<Ch>* stop);

// Front of every compiled graph; in search mode it tries start positions.
template <class Ch>
class BasicNFAStartNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kStart; }
  int match(Text subject, MatchState& state, int pos) const override;
  void prepare() override;

 private:
  int nextCandidate(Text subject, int pos) const;
  FirstChars firstChars_;
  int singleFirst_ = -1;
  bool anchoredAtStart_ = false;
};

// End of every compiled graph; records the end of group 0.
template <class Ch>
class BasicNFAEndNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kEnd; }
  int match(Text subject, MatchState& state, int pos) const override;
};

template <class Ch>
class BasicNFASubStartNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kSubStart; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

// End of an alternative or of a repeated sub-graph; without next it ends the sub-match.
template <class Ch>
class BasicNFAAcceptNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kAccept; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

template <class Ch>
class BasicNFACharNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kChar; }
  explicit BasicNFACharNode(Ch c) : ch(c) {}
  int match(Text subject, MatchState& state, int pos) const override;
  bool acceptsChar(Ch c) const override { return c == ch; }
  void addFirstChars(FirstCharScan<Ch>& scan) const override { scan.addChar(ch); }
  const Ch ch;
};

// ch is stored lower-cased; the subject's character is lower-cased before comparing.
template <class Ch>
class BasicNFACICharNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kCIChar; }
  explicit BasicNFACICharNode(Ch c);
  int match(Text subject, MatchState& state, int pos) const override;
  bool acceptsChar(Ch c) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  const Ch ch;
};

// Bracket class, class escape or dot: matches a character whose membership differs from inv.
template <class Ch>
class BasicNFAClassNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kClass; }
  BasicNFAClassNode(bool inverted, CharSet members);
  int match(Text subject, MatchState& state, int pos) const override;
  bool acceptsChar(Ch c) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  const bool inv;
  const CharSet vals;

 private:
  CharTable table_;
};

// The same, testing the lower case of the character; vals holds lower-cased members.
template <class Ch>
class BasicNFACIClassNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kCIClass; }
  BasicNFACIClassNode(bool inverted, CharSet lowerCasedMembers);
  int match(Text subject, MatchState& state, int pos) const override;
  bool acceptsChar(Ch c) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  const bool inv;
  const CharSet vals;

 private:
  CharTable table_;
};

template <class Ch>
class BasicNFAQuoteNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kQuote; }
  explicit BasicNFAQuoteNode(std::basic_string<Ch> text) : str(std::move(text)) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  const std::basic_string<Ch> str;
};

template <class Ch>
class BasicNFACIQuoteNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kCIQuote; }
  explicit BasicNFACIQuoteNode(std::basic_string<Ch> text) : str(std::move(text)) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  const std::basic_string<Ch> str;
};

// Alternation: tries one, then two; both run on into the rest of the pattern.
template <class Ch>
class BasicNFAOrNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kOr; }
  BasicNFAOrNode(BasicNFANode<Ch>* first, BasicNFANode<Ch>* second) : one(first), two(second) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override;
  void addLinks(std::vector<const BasicNFANode<Ch>*>& links) const override;
  BasicNFANode<Ch>* const one;
  BasicNFANode<Ch>* const two;
};

template <class Ch>
class BasicNFALookAheadNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kLookAhead; }
  BasicNFALookAheadNode(BasicNFANode<Ch>* body, bool positive) : pos(positive), inner(body) {}
  int match(Text subject, MatchState& state, int at) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  void addLinks(std::vector<const BasicNFANode<Ch>*>& links) const override;
  void prepare() override { innerGroups_ = groupsWithin<Ch>(inner, nullptr); }
  const bool pos;
  BasicNFANode<Ch>* const inner;

 private:
  // Captures made by a successful body are undone when the look-ahead or the rest then fails.
  std::vector<int> innerGroups_;
};

// Look-behind of a literal text; with an empty text and pos true it is the inline-flag node.
template <class Ch>
class BasicNFALookBehindNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kLookBehind; }
  BasicNFALookBehindNode(std::basic_string<Ch> text, bool positive)
      : str(std::move(text)), pos(positive) {}
  int match(Text subject, MatchState& state, int at) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  const std::basic_string<Ch> str;
  const bool pos;
};

template <class Ch>
class BasicNFAStartOfLineNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kStartOfLine; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

template <class Ch>
class BasicNFAEndOfLineNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kEndOfLine; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

template <class Ch>
class BasicNFAStartOfInputNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kStartOfInput; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

// term false: only at the end; term true: also before one final line terminator.
template <class Ch>
class BasicNFAEndOfInputNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kEndOfInput; }
  explicit BasicNFAEndOfInputNode(bool terminated) : term(terminated) {}
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  const bool term;
};

template <class Ch>
class BasicNFAWordBoundaryNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kWordBoundary; }
  explicit BasicNFAWordBoundaryNode(bool positive) : pos(positive) {}
  int match(Text subject, MatchState& state, int at) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
  const bool pos;
};

// \G: the position where the current search began.
template <class Ch>
class BasicNFAEndOfMatchNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kEndOfMatch; }
  int match(Text subject, MatchState& state, int pos) const override;
  void addFirstChars(FirstCharScan<Ch>& scan) const override { this->followNext(scan); }
};

// Back-reference. A group number not below the group count never matches.
template <class Ch>
class BasicNFAReferenceNode : public BasicNFANode<Ch> {
 public:
  using typename BasicNFANode<Ch>::Text;
  NodeKind kind() const override { return NodeKind::kReference; }
  explicit BasicNFAReferenceNode(int group) : gi(group) {}
  int match(Text subject, MatchState& state, int pos) const override;
  const int gi;
};

using NFANode = BasicNFANode<char>;
using NFAUNode = BasicNFANode<wchar_t>;
using NFAStartNode = BasicNFAStartNode<char>;
using NFAStartUNode = BasicNFAStartNode<wchar_t>;
using NFAEndNode = BasicNFAEndNode<char>;
using NFAEndUNode = BasicNFAEndNode<wchar_t>;
using NFASubStartNode = BasicNFASubStartNode<char>;
using NFASubStartUNode = BasicNFASubStartNode<wchar_t>;
using NFAAcceptNode = BasicNFAAcceptNode<char>;
using NFAAcceptUNode = BasicNFAAcceptNode<wchar_t>;
using NFACharNode = BasicNFACharNode<char>;
using NFACharUNode = BasicNFACharNode<wchar_t>;
using NFACICharNode = BasicNFACICharNode<char>;
using NFACICharUNode = BasicNFACICharNode<wchar_t>;
using NFAClassNode = BasicNFAClassNode<char>;
using NFAClassUNode = BasicNFAClassNode<wchar_t>;
using NFACIClassNode = BasicNFACIClassNode<char>;
using NFACIClassUNode = BasicNFACIClassNode<wchar_t>;
using NFAQuoteNode = BasicNFAQuoteNode<char>;
using NFAQuoteUNode = BasicNFAQuoteNode<wchar_t>;
using NFACIQuoteNode = BasicNFACIQuoteNode<char>;
using NFACIQuoteUNode = BasicNFACIQuoteNode<wchar_t>;
using NFAOrNode = BasicNFAOrNode<char>;
using NFAOrUNode = BasicNFAOrNode<wchar_t>;
using NFALookAheadNode = BasicNFALookAheadNode<char>;
using NFALookAheadUNode = BasicNFALookAheadNode<wchar_t>;
using NFALookBehindNode = BasicNFALookBehindNode<char>;
using NFALookBehindUNode = BasicNFALookBehindNode<wchar_t>;
using NFAStartOfLineNode = BasicNFAStartOfLineNode<char>;
using NFAStartOfLineUNode = BasicNFAStartOfLineNode<wchar_t>;
using NFAEndOfLineNode = BasicNFAEndOfLineNode<char>;
using NFAEndOfLineUNode = BasicNFAEndOfLineNode<wchar_t>;
using NFAStartOfInputNode = BasicNFAStartOfInputNode<char>;
using NFAStartOfInputUNode = BasicNFAStartOfInputNode<wchar_t>;
using NFAEndOfInputNode = BasicNFAEndOfInputNode<char>;
using NFAEndOfInputUNode = BasicNFAEndOfInputNode<wchar_t>;
using NFAWordBoundaryNode = BasicNFAWordBoundaryNode<char>;
using NFAWordBoundaryUNode = BasicNFAWordBoundaryNode<wchar_t>;
using NFAEndOfMatchNode = BasicNFAEndOfMatchNode<char>;
using NFAEndOfMatchUNode = BasicNFAEndOfMatchNode<wchar_t>;
using NFAReferenceNode = BasicNFAReferenceNode<char>;
using NFAReferenceUNode = BasicNFAReferenceNode<wchar_t>;

}  // namespace fcfw
