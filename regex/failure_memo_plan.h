#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace fcfw {

template <class Ch>
class BasicNFANode;

// What a compiled graph needs for the failure memo (see failure_memo.h).
struct MemoPlan {
  size_t rows = 0;  // memo rows in all; 0 when no failure is remembered
  bool hasBackReference = false;
  bool readsLastMatchEnd = false;  // the graph has \G
};

// Gives every node of a complete graph its memo rows (memoRow, memoLoops) and returns the plan.
template <class Ch>
MemoPlan planFailureMemo(const std::vector<std::unique_ptr<BasicNFANode<Ch>>>& nodes);

}  // namespace fcfw
