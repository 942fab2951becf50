/*
 * Builds a pattern's graph out of chains, making every node into the shared node list. Each helper
 * returns a Chain whose last node's next is left open for whatever the grammar links after it.
 * Inner constructs such as alternatives, look-aheads, atomic bodies and quantified atoms are
 * closed by an accept node, so the node that owns them can run them as a sub-graph. completeGraph
 * finally wraps the top-level chain in a start and an end node.
 */
#include "regex/graph_builder.h"

#include "regex/flags.h"
#include "regex/nfa_group_node.h"
#include "regex/nfa_quantifier_node.h"

namespace fcfw {

template <class Ch>
void GraphBuilder<Ch>::Chain::append(Node* node) {
  if (empty()) {
    first = node;
  } else {
    last->next = node;
  }
  last = node;
}

template <class Ch>
void GraphBuilder<Ch>::Chain::append(const Chain& chain) {
  if (chain.empty()) return;
  if (empty()) {
    *this = chain;
    return;
  }
  last->next = chain.first;
  last = chain.last;
}

// ---- atoms ----

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::character(Ch c, unsigned flags) {
  if (flags & FLAG_IGNORE_CASE) return single<BasicNFACICharNode>(c);
  return single<BasicNFACharNode>(c);
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::characterClass(bool inverted,
                                                                  const CharSet& members,
                                                                  unsigned flags) {
  if (!(flags & FLAG_IGNORE_CASE)) return single<BasicNFAClassNode>(inverted, members);
  // Case-insensitive members are lowered once here, with the narrow or wide lowering chosen by the
  // size of Ch.
  CharSet lowered = sizeof(Ch) == 1 ? members.lowerCasedNarrow() : members.lowerCasedWide();
  return single<BasicNFACIClassNode>(inverted, std::move(lowered));
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::quote(Text text, unsigned flags) {
  if (flags & FLAG_IGNORE_CASE) return single<BasicNFACIQuoteNode>(std::move(text));
  return single<BasicNFAQuoteNode>(std::move(text));
}

// ---- structure ----

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::subStart() {
  return single<BasicNFASubStartNode>();
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::enclosed(const Chain& body) {
  Chain chain = subStart();
  chain.append(body);
  chain.append(make<BasicNFAAcceptNode<Ch>>());
  return chain;
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::alternation(std::vector<Chain> alternatives) {
  auto* join = make<BasicNFAAcceptNode<Ch>>();
  for (Chain& alternative : alternatives) {
    alternative = enclosed(alternative);
    // Each branch ends in its own accept node. Linking that node to the shared join makes every
    // branch continue into whatever follows the alternation.
    alternative.last->next = join;
  }
  // Or nodes nest to the right: the first branch against the choice among the others.
  Node* choice = alternatives.back().first;
  // This counts i down from size()-2 to 0. For branches A, B and C it builds Or(A, Or(B, C)),
  // making the innermost pair first.
  for (size_t i = alternatives.size() - 1; i-- > 0;) {
    choice = make<BasicNFAOrNode<Ch>>(alternatives[i].first, choice);
  }
  return Chain{choice, join};
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::quantified(const Chain& atom,
                                                              const Repeat& repeat) {
  // The new accept node closes the repeated sub-graph. The returned chain is the quantifier node
  // alone, so what follows is linked after it, not after the atom.
  atom.last->next = make<BasicNFAAcceptNode<Ch>>();
  switch (repeat.kind) {
    case RepeatKind::kGreedy:
      return single<BasicNFAGreedyQuantifierNode>(atom.first, repeat.min, repeat.max);
    case RepeatKind::kReluctant:
      return single<BasicNFALazyQuantifierNode>(atom.first, repeat.min, repeat.max);
    case RepeatKind::kPossessive:
      // Possessive falls through to the return below the switch, which also covers any kind not
      // listed.
      break;
  }
  return single<BasicNFAPossessiveQuantifierNode>(atom.first, repeat.min, repeat.max);
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::group(int number, const Chain& body) {
  Chain chain = single<BasicNFAGroupHeadNode>(number);
  auto* tail = make<BasicNFAGroupTailNode<Ch>>(number);
  // The chain runs head, body, tail, even though the tail node was created first. An empty body
  // links the head straight to the tail.
  chain.append(body);
  chain.append(tail);
  return chain;
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::groupLoop(const Chain& group, int number,
                                                             const Repeat& repeat) {
  auto* prologue = make<BasicNFAGroupLoopPrologueNode<Ch>>(number);
  auto* loop =
      make<BasicNFAGroupLoopNode<Ch>>(number, repeat.min, repeat.max, repeat.kind, group.first);
  prologue->next = loop;
  // The group's tail returns to the loop node, closing the cycle. The returned chain ends at the
  // loop node, so what follows hangs off the loop's next.
  group.last->next = loop;
  return Chain{prologue, loop};
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::lookAhead(const Chain& body, bool positive) {
  return single<BasicNFALookAheadNode>(enclosed(body).first, positive);
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::atomic(const Chain& body) {
  // An atomic group is a possessive repetition of the enclosed body exactly once.
  return single<BasicNFAPossessiveQuantifierNode>(enclosed(body).first, 1, 1);
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::lookBehind(Text text, bool positive) {
  return single<BasicNFALookBehindNode>(std::move(text), positive);
}

template <class Ch>
typename GraphBuilder<Ch>::Chain GraphBuilder<Ch>::emptyMatch() {
  // Built as a positive look-behind of empty text.
  return lookBehind(Text(), true);
}

template <class Ch>
typename GraphBuilder<Ch>::Node* GraphBuilder<Ch>::completeGraph(const Chain& graph) {
  auto* start = make<BasicNFAStartNode<Ch>>();
  start->next = graph.first;
  // graph must not be empty, because its last node receives the end node.
  graph.last->next = make<BasicNFAEndNode<Ch>>();
  return start;
}

template class GraphBuilder<char>;
template class GraphBuilder<wchar_t>;

}  // namespace fcfw
