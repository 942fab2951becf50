// The narrow variant's diagnostic dump of a node graph.
#include <cstdio>
#include <typeindex>
#include <unordered_map>

#include "regex/nfa_group_node.h"
#include "regex/nfa_node.h"
#include "regex/nfa_quantifier_node.h"

namespace fcfw {
namespace {

const char* className(const NFANode& node) {
  static const std::unordered_map<std::type_index, const char*> kNames = {
      {typeid(NFAStartNode), "NFAStartNode"},
      {typeid(NFAEndNode), "NFAEndNode"},
      {typeid(NFASubStartNode), "NFASubStartNode"},
      {typeid(NFAAcceptNode), "NFAAcceptNode"},
      {typeid(NFACharNode), "NFACharNode"},
      {typeid(NFACICharNode), "NFACICharNode"},
      {typeid(NFAClassNode), "NFAClassNode"},
      {typeid(NFACIClassNode), "NFACIClassNode"},
      {typeid(NFAQuoteNode), "NFAQuoteNode"},
      {typeid(NFACIQuoteNode), "NFACIQuoteNode"},
      {typeid(NFAOrNode), "NFAOrNode"},
      {typeid(NFAGreedyQuantifierNode), "NFAGreedyQuantifierNode"},
      {typeid(NFALazyQuantifierNode), "NFALazyQuantifierNode"},
      {typeid(NFAPossessiveQuantifierNode), "NFAPossessiveQuantifierNode"},
      {typeid(NFALookAheadNode), "NFALookAheadNode"},
      {typeid(NFALookBehindNode), "NFALookBehindNode"},
      {typeid(NFAStartOfLineNode), "NFAStartOfLineNode"},
      {typeid(NFAEndOfLineNode), "NFAEndOfLineNode"},
      {typeid(NFAStartOfInputNode), "NFAStartOfInputNode"},
      {typeid(NFAEndOfInputNode), "NFAEndOfInputNode"},
      {typeid(NFAWordBoundaryNode), "NFAWordBoundaryNode"},
      {typeid(NFAEndOfMatchNode), "NFAEndOfMatchNode"},
      {typeid(NFAReferenceNode), "NFAReferenceNode"},
      {typeid(NFAGroupHeadNode), "NFAGroupHeadNode"},
      {typeid(NFAGroupTailNode), "NFAGroupTailNode"},
      {typeid(NFAGroupLoopPrologueNode), "NFAGroupLoopPrologueNode"},
      {typeid(NFAGroupLoopNode), "NFAGroupLoopNode"},
  };
  auto it = kNames.find(typeid(node));
  return it == kNames.end() ? "NFANode" : it->second;
}

const char* truth(bool value) { return value ? "true" : "false"; }

// The group number of the nodes that print only that; false for other nodes.
bool groupNumberOf(const NFANode& node, int& gi) {
  if (auto* ref = dynamic_cast<const NFAReferenceNode*>(&node)) {
    gi = ref->gi;
  } else if (auto* head = dynamic_cast<const NFAGroupHeadNode*>(&node)) {
    gi = head->gi;
  } else if (auto* tail = dynamic_cast<const NFAGroupTailNode*>(&node)) {
    gi = tail->gi;
  } else if (auto* prologue = dynamic_cast<const NFAGroupLoopPrologueNode*>(&node)) {
    gi = prologue->gi;
  } else {
    return false;
  }
  return true;
}

// Prints the node's own line(s); returns false when the node dumps nothing after them.
bool dumpOwnLines(const NFANode& node, int level) {
  const int w = 2 * level;
  const char* name = className(node);
  if (auto* n = dynamic_cast<const NFACharNode*>(&node)) {
    std::printf("%*c%s(0x%02X)\n", w, ' ', name, static_cast<unsigned char>(n->ch));
  } else if (auto* ci = dynamic_cast<const NFACICharNode*>(&node)) {
    std::printf("%*c%s(0x%02X)\n", w, ' ', name, static_cast<unsigned char>(ci->ch));
  } else if (auto* cls = dynamic_cast<const NFAClassNode*>(&node)) {
    std::printf("%*c%s(%d vals, inv=%s)\n", w, ' ', name, cls->vals.size(), truth(cls->inv));
  } else if (dynamic_cast<const NFACIClassNode*>(&node)) {
    // prints nothing of its own
  } else if (auto* q = dynamic_cast<const NFAQuoteNode*>(&node)) {
    std::printf("%*c%s(%s)\n", w, ' ', name, q->str.c_str());
  } else if (auto* ciq = dynamic_cast<const NFACIQuoteNode*>(&node)) {
    std::printf("%*c%s(%s)\n", w, ' ', name, ciq->str.c_str());
  } else if (auto* quant = dynamic_cast<const NFAQuantifierNode*>(&node)) {
    std::printf("%*c%s(min=%d, max=%d)\n", w, ' ', name, quant->min, quant->max);
    std::printf("%*cinner\n", w + 2, ' ');
    quant->inner->dump(level + 2);
  } else if (auto* alt = dynamic_cast<const NFAOrNode*>(&node)) {
    std::printf("%*c%s\n", w, ' ', name);
    std::printf("%*cone\n", w + 2, ' ');
    alt->one->dump(level + 2);
    std::printf("%*ctwo\n", w + 2, ' ');
    alt->two->dump(level + 2);
    return false;
  } else if (auto* ahead = dynamic_cast<const NFALookAheadNode*>(&node)) {
    std::printf("%*c%s(pos=%s)\n", w, ' ', name, truth(ahead->pos));
    ahead->inner->dump(level + 1);
  } else if (auto* behind = dynamic_cast<const NFALookBehindNode*>(&node)) {
    std::printf("%*c%s(str=%s, pos=%s)\n", w, ' ', name, behind->str.c_str(), truth(behind->pos));
  } else if (auto* wb = dynamic_cast<const NFAWordBoundaryNode*>(&node)) {
    std::printf("%*c%s(pos=%s)\n", w, ' ', name, truth(wb->pos));
  } else if (auto* eoi = dynamic_cast<const NFAEndOfInputNode*>(&node)) {
    std::printf("%*c%s(term=%s)\n", w, ' ', name, truth(eoi->term));
  } else if (auto* loop = dynamic_cast<const NFAGroupLoopNode*>(&node)) {
    static const char* const kTypes[] = {"greedy", "reluctant", "possessive"};
    const char* type = loop->type >= 0 && loop->type <= 2 ? kTypes[loop->type] : "";
    std::printf("%*c%s(gi=%d, min=%d, max=%d, type=%s)\n", w, ' ', name, loop->gi, loop->min,
                loop->max, type);
  } else if (int gi = 0; groupNumberOf(node, gi)) {
    std::printf("%*c%s(gi=%d)\n", w, ' ', name, gi);
  } else {
    std::printf("%*c%s\n", w, ' ', name);
  }
  return true;
}

}  // namespace

// Follows next in a loop, so that a long chain of nodes does not recurse once per node.
void NFADumpable<char>::dump(int level) const {
  for (const NFANode* node = static_cast<const NFANode*>(this); node != nullptr;
       node = node->next) {
    if (!dumpOwnLines(*node, level)) break;
  }
}

}  // namespace fcfw
