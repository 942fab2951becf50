#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regex/char_set.h"
#include "regex/nfa_node.h"
#include "regex/repeat_kind.h"

namespace fcfw {

// The limits and kind of one quantifier; max is kUnboundedRepeat when there is no upper limit.
struct Repeat {
  int min = 0;
  int max = 0;
  RepeatKind kind = RepeatKind::kGreedy;
};

// Makes the nodes of a pattern's graph and wires them together; the grammar decides what to
// build and calls one helper per construct. Every node is created into the node list given at
// construction, which owns it; the builder keeps no other state.
template <class Ch>
class GraphBuilder {
 public:
  using Node = BasicNFANode<Ch>;
  using Text = std::basic_string<Ch>;
  using NodeList = std::vector<std::unique_ptr<Node>>;

  // A run of linked nodes; last->next is where whatever follows is linked. Empty: both null.
  struct Chain {
    Node* first = nullptr;
    Node* last = nullptr;
    bool empty() const { return first == nullptr; }
    void append(Node* node);
    void append(const Chain& chain);
  };

  // Creates nodes into nodes, which must outlive the builder.
  explicit GraphBuilder(NodeList& nodes) : nodes_(nodes) {}

  // A new node of type NodeT<Ch> made from args, alone in its chain.
  template <template <class> class NodeT, class... Args>
  Chain single(Args&&... args) {
    Chain chain;
    chain.append(make<NodeT<Ch>>(std::forward<Args>(args)...));
    return chain;
  }

  // ---- atoms: flags are the pattern flags in force, for FLAG_IGNORE_CASE ----
  Chain character(Ch c, unsigned flags);
  Chain characterClass(bool inverted, const CharSet& members, unsigned flags);
  Chain quote(Text text, unsigned flags);

  // ---- structure ----
  // A new sub-start node, the chain a level starts with.
  Chain subStart();
  // alternatives (at least two) as one choice: each branch runs from its own sub-start node to
  // its own accept node, and those lead to one accept node shared by all, the returned chain's
  // last; whatever follows is linked after that one, so every branch continues into it.
  Chain alternation(std::vector<Chain> alternatives);
  // atom (not empty) repeated as repeat says; atom's last node is linked to a new accept node.
  Chain quantified(const Chain& atom, const Repeat& repeat);
  // body between the head and tail nodes of group number.
  Chain group(int number, const Chain& body);
  // group, a chain made by group(number, ...), repeated as repeat says: a prologue node that
  // enters the loop node, which the group's tail returns to.
  Chain groupLoop(const Chain& group, int number, const Repeat& repeat);
  Chain lookAhead(const Chain& body, bool positive);
  // body matched once, the first way it can, never backtracked into.
  Chain atomic(const Chain& body);
  Chain lookBehind(Text text, bool positive);
  // A node that matches the empty string wherever it is tried.
  Chain emptyMatch();

  // Puts a start node before graph's first node and an end node after its last; returns the
  // start node, the head of the whole graph.
  Node* completeGraph(const Chain& graph);

 private:
  template <class NodeT, class... Args>
  NodeT* make(Args&&... args) {
    auto node = std::make_unique<NodeT>(std::forward<Args>(args)...);
    NodeT* raw = node.get();
    nodes_.push_back(std::move(node));
    return raw;
  }
  // body from a new sub-start node to a new accept node, as inner graphs run.
  Chain enclosed(const Chain& body);

  NodeList& nodes_;
};

}  // namespace fcfw
