#include "regex/failure_memo_plan.h"

#include <unordered_map>

#include "regex/flags.h"
#include "regex/nfa_group_node.h"
#include "regex/nfa_node.h"

namespace fcfw {
namespace {

// Planning visits each loop's body once; nested bodies are visited again for every loop around
// them. Past this many visits in all the pattern is not remembered at all (it relies on the
// budget), so that compiling stays fast.
constexpr size_t kMaxPlanVisits = size_t{1} << 22;
// Rows are numbered by int; far more than any memo that fits kMaxMemoBits needs.
constexpr uint64_t kMaxMemoRows = uint64_t{1} << 30;

// Counts above this behave alike for a loop: for an unbounded loop only whether the minimum is
// reached matters; for a bounded one every count up to the larger of minimum and maximum does.
template <class Ch>
uint64_t countCap(const BasicNFAGroupLoopNode<Ch>& loop) {
  const int cap = loop.max == kUnboundedRepeat ? loop.min : std::max(loop.min, loop.max);
  return cap < 0 ? 0 : static_cast<uint64_t>(cap);
}

}  // namespace

template <class Ch>
MemoPlan planFailureMemo(const std::vector<std::unique_ptr<BasicNFANode<Ch>>>& nodes) {
  using Node = BasicNFANode<Ch>;
  using Loop = BasicNFAGroupLoopNode<Ch>;
  MemoPlan plan;
  for (const auto& node : nodes) {
    node->memoRow = -1;
    node->memoLoops.clear();
    if (node->kind() == NodeKind::kReference) plan.hasBackReference = true;
    if (node->kind() == NodeKind::kEndOfMatch) plan.readsLastMatchEnd = true;
  }
  // Any node may lead to a back-reference, whose outcome depends on captured text.
  if (plan.hasBackReference) return plan;

  std::unordered_map<const Node*, size_t> indexOf;
  for (size_t i = 0; i < nodes.size(); ++i) indexOf.emplace(nodes[i].get(), i);

  // The state of a loop is read by the loop node and by every node of its body (which leads
  // back to it through the group's tail). A loop over single characters never runs its body
  // and sets its state before it reads it, so nothing depends on it.
  struct Dependency {
    const Loop* loop;
    uint64_t radix;
  };
  std::vector<std::vector<Dependency>> dependencies(nodes.size());
  std::vector<size_t> seenBy(nodes.size(), 0);
  std::vector<const Node*> pending;
  size_t visits = 0;
  size_t stamp = 0;
  for (const auto& owned : nodes) {
    if (owned->kind() != NodeKind::kGroupLoop) continue;
    const Loop* loop = static_cast<const Loop*>(owned.get());
    if (loop->loopsOverSingleChars()) continue;
    const uint64_t radix =
        (countCap(*loop) + 1) * 2 * (loop->type == RepeatKind::kPossessive ? 2 : 1);
    const Dependency dependency{loop, radix};
    dependencies[indexOf[loop]].push_back(dependency);
    ++stamp;
    pending.assign(1, loop->inner);
    while (!pending.empty()) {
      const Node* node = pending.back();
      pending.pop_back();
      if (node == nullptr || node == loop) continue;
      const size_t i = indexOf[node];
      if (seenBy[i] == stamp) continue;
      seenBy[i] = stamp;
      if (++visits > kMaxPlanVisits) return MemoPlan{0, false, plan.readsLastMatchEnd};
      dependencies[i].push_back(dependency);
      node->addLinks(pending);
    }
  }

  for (size_t i = 0; i < nodes.size(); ++i) {
    Node& node = *nodes[i];
    // The start node is never reached through a step, and an accept node that ends a sub-match
    // never fails.
    if (node.kind() == NodeKind::kStart) continue;
    if (node.kind() == NodeKind::kAccept && node.next == nullptr) continue;
    uint64_t rows = 1;
    for (const Dependency& dependency : dependencies[i]) {
      rows *= dependency.radix;
      if (rows > kMaxMemoRowsPerNode) break;
    }
    if (rows > kMaxMemoRowsPerNode) continue;  // left to the budget
    if (plan.rows + rows > kMaxMemoRows) break;
    uint32_t stride = 1;
    for (const Dependency& dependency : dependencies[i]) {
      MemoLoopKey key;
      key.group = dependency.loop->gi;
      key.cap = static_cast<int>(countCap(*dependency.loop));
      key.possessive = dependency.loop->type == RepeatKind::kPossessive;
      key.stride = stride;
      stride *= static_cast<uint32_t>(dependency.radix);
      node.memoLoops.push_back(key);
    }
    node.memoRow = static_cast<int>(plan.rows);
    plan.rows += static_cast<size_t>(rows);
  }
  return plan;
}

template MemoPlan planFailureMemo<char>(const std::vector<std::unique_ptr<NFANode>>&);
template MemoPlan planFailureMemo<wchar_t>(const std::vector<std::unique_ptr<NFAUNode>>&);

}  // namespace fcfw
