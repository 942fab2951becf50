// The narrow variant's diagnostic dump of a node graph.
#include <cstdio>
#include <string>

#include "regex/nfa_group_node.h"
#include "regex/nfa_node.h"
#include "regex/nfa_quantifier_node.h"

namespace fcfw {
namespace {

// Gives the narrow class name printed for each kind; a value outside the listed kinds prints as
// NFANode.
const char* className(NodeKind kind) {
  switch (kind) {
    case NodeKind::kStart:
      return "NFAStartNode";
    case NodeKind::kEnd:
      return "NFAEndNode";
    case NodeKind::kSubStart:
      return "NFASubStartNode";
    case NodeKind::kAccept:
      return "NFAAcceptNode";
    case NodeKind::kChar:
      return "NFACharNode";
    case NodeKind::kCIChar:
      return "NFACICharNode";
    case NodeKind::kClass:
      return "NFAClassNode";
    case NodeKind::kCIClass:
      return "NFACIClassNode";
    case NodeKind::kQuote:
      return "NFAQuoteNode";
    case NodeKind::kCIQuote:
      return "NFACIQuoteNode";
    case NodeKind::kOr:
      return "NFAOrNode";
    case NodeKind::kGreedyQuantifier:
      return "NFAGreedyQuantifierNode";
    case NodeKind::kLazyQuantifier:
      return "NFALazyQuantifierNode";
    case NodeKind::kPossessiveQuantifier:
      return "NFAPossessiveQuantifierNode";
    case NodeKind::kLookAhead:
      return "NFALookAheadNode";
    case NodeKind::kLookBehind:
      return "NFALookBehindNode";
    case NodeKind::kStartOfLine:
      return "NFAStartOfLineNode";
    case NodeKind::kEndOfLine:
      return "NFAEndOfLineNode";
    case NodeKind::kStartOfInput:
      return "NFAStartOfInputNode";
    case NodeKind::kEndOfInput:
      return "NFAEndOfInputNode";
    case NodeKind::kWordBoundary:
      return "NFAWordBoundaryNode";
    case NodeKind::kEndOfMatch:
      return "NFAEndOfMatchNode";
    case NodeKind::kReference:
      return "NFAReferenceNode";
    case NodeKind::kGroupHead:
      return "NFAGroupHeadNode";
    case NodeKind::kGroupTail:
      return "NFAGroupTailNode";
    case NodeKind::kGroupLoopPrologue:
      return "NFAGroupLoopPrologueNode";
    case NodeKind::kGroupLoop:
      return "NFAGroupLoopNode";
  }
  return "NFANode";
}

// Spells a flag for the %s fields of a dump line.
const char* truth(bool value) { return value ? "true" : "false"; }

// Names a group loop's repetition order; a value outside the enum prints as an empty name.
const char* repeatName(RepeatKind kind) {
  switch (kind) {
    case RepeatKind::kGreedy:
      return "greedy";
    case RepeatKind::kReluctant:
      return "reluctant";
    case RepeatKind::kPossessive:
      return "possessive";
  }
  return "";
}

// Appends one line: 2 * level spaces (at least one), then what format gives.
template <class... Args>
void line(std::string& out, int level, const char* format, Args... args) {
  // Level 0 or below still gets one space; level 3 gets six.
  out.append(static_cast<size_t>(level > 0 ? 2 * level : 1), ' ');
  // A null buffer with size 0 makes snprintf only count the characters the text needs; zero, or a
  // negative error code, appends nothing more.
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return;
  std::string text(static_cast<size_t>(n), '\0');
  // Size n + 1 lets snprintf write its terminating null into the place std::string keeps after its
  // last character, so all n characters fit.
  std::snprintf(text.data(), text.size() + 1, format, args...);
  out += text;
  out += '\n';
}

// An unchecked static_cast: the caller must already know from kind() that node is a NodeT.
template <class NodeT>
const NodeT& as(const NFANode& node) {
  return static_cast<const NodeT&>(node);
}

// The group number of a back-reference, group head, group tail or loop prologue.
int shownGroup(const NFANode& node) {
  // Any kind other than the first three is read as a loop prologue, so call this only for the four
  // kinds named above.
  switch (node.kind()) {
    case NodeKind::kReference:
      return as<NFAReferenceNode>(node).gi;
    case NodeKind::kGroupHead:
      return as<NFAGroupHeadNode>(node).gi;
    case NodeKind::kGroupTail:
      return as<NFAGroupTailNode>(node).gi;
    default:
      return as<NFAGroupLoopPrologueNode>(node).gi;
  }
}

// Appends the node's own line(s); returns false when the dump does not go on with next.
bool dumpOwnLines(const NFANode& node, int level, std::string& out) {
  const char* name = className(node.kind());
  switch (node.kind()) {
    case NodeKind::kChar:
      // Shows codeOf's value in hex with at least two digits, so 10 prints as 0x0A.
      line(out, level, "%s(0x%02X)", name, codeOf(as<NFACharNode>(node).ch));
      break;
    case NodeKind::kCIChar:
      line(out, level, "%s(0x%02X)", name, codeOf(as<NFACICharNode>(node).ch));
      break;
    case NodeKind::kClass: {
      const auto& cls = as<NFAClassNode>(node);
      line(out, level, "%s(%d vals, inv=%s)", name, cls.vals.size(), truth(cls.inv));
      break;
    }
    case NodeKind::kCIClass:
      break;  // prints nothing of its own
    case NodeKind::kQuote:
      line(out, level, "%s(%s)", name, as<NFAQuoteNode>(node).str.c_str());
      break;
    case NodeKind::kCIQuote:
      line(out, level, "%s(%s)", name, as<NFACIQuoteNode>(node).str.c_str());
      break;
    case NodeKind::kGreedyQuantifier:
    case NodeKind::kLazyQuantifier:
    case NodeKind::kPossessiveQuantifier: {
      // The three quantifier kinds share min, max and inner in the narrow base, so one cast serves
      // all of them. The atom's chain is dumped two levels deeper under an inner label, and the
      // loop then goes on with the quantifier's next.
      const auto& quantifier = as<NFAQuantifierNode>(node);
      line(out, level, "%s(min=%d, max=%d)", name, quantifier.min, quantifier.max);
      line(out, level + 1, "%s", "inner");
      out += quantifier.inner->dumpText(level + 2);
      break;
    }
    case NodeKind::kOr: {
      const auto& choice = as<NFAOrNode>(node);
      line(out, level, "%s", name);
      line(out, level + 1, "%s", "one");
      out += choice.one->dumpText(level + 2);
      line(out, level + 1, "%s", "two");
      out += choice.two->dumpText(level + 2);
      // Both branches are dumped in full above, and false stops dumpText's loop, so the Or node's
      // own next is not followed.
      return false;
    }
    case NodeKind::kLookAhead: {
      const auto& ahead = as<NFALookAheadNode>(node);
      line(out, level, "%s(pos=%s)", name, truth(ahead.pos));
      // The lookahead's body is dumped one level deeper, with no label line.
      out += ahead.inner->dumpText(level + 1);
      break;
    }
    case NodeKind::kLookBehind: {
      const auto& behind = as<NFALookBehindNode>(node);
      line(out, level, "%s(str=%s, pos=%s)", name, behind.str.c_str(), truth(behind.pos));
      break;
    }
    case NodeKind::kWordBoundary:
      line(out, level, "%s(pos=%s)", name, truth(as<NFAWordBoundaryNode>(node).pos));
      break;
    case NodeKind::kEndOfInput:
      line(out, level, "%s(term=%s)", name, truth(as<NFAEndOfInputNode>(node).term));
      break;
    case NodeKind::kGroupLoop: {
      const auto& loop = as<NFAGroupLoopNode>(node);
      line(out, level, "%s(gi=%d, min=%d, max=%d, type=%s)", name, loop.gi, loop.min, loop.max,
           repeatName(loop.type));
      break;
    }
    case NodeKind::kReference:
    case NodeKind::kGroupHead:
    case NodeKind::kGroupTail:
    case NodeKind::kGroupLoopPrologue:
      line(out, level, "%s(gi=%d)", name, shownGroup(node));
      break;
    case NodeKind::kStart:
    case NodeKind::kEnd:
    case NodeKind::kSubStart:
    case NodeKind::kAccept:
    case NodeKind::kStartOfLine:
    case NodeKind::kEndOfLine:
    case NodeKind::kStartOfInput:
    case NodeKind::kEndOfMatch:
      line(out, level, "%s", name);
      break;
  }
  return true;
}

}  // namespace

// Follows next in a loop, so that a long chain of nodes does not recurse once per node.
std::string NFADumpable<char>::dumpText(int level) const {
  std::string out;
  for (const NFANode* node = static_cast<const NFANode*>(this); node != nullptr;
       node = node->next) {
    if (!dumpOwnLines(*node, level, out)) break;
  }
  return out;
}

// Prints to standard output with no line of its own; each node line already ends in a newline.
void NFADumpable<char>::dump(int level) const { std::fputs(dumpText(level).c_str(), stdout); }

}  // namespace fcfw
