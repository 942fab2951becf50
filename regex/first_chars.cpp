/*
 * Works out which characters can begin a match. A FirstCharScan walks the graph from a start node,
 * and each node reports what it contributes through addFirstChars. The result becomes unknown once
 * a null node is reached or the node limit is passed.
 */
#include "regex/first_chars.h"

#include <algorithm>

#include "regex/char_code.h"
#include "regex/nfa_node.h"

namespace fcfw {

int FirstChars::singleCode() const {
  if (unknown_ || high_) return -1;
  int found = -1;
  for (int code = 0; code < 256; ++code) {
    if (!low_[static_cast<size_t>(code)]) continue;
    // A second set code means more than one candidate, so the answer is -1.
    if (found >= 0) return -1;
    found = code;
  }
  return found;
}

template <class Ch>
FirstChars FirstCharScan<Ch>::of(const BasicNFANode<Ch>* start, size_t maxNodes) {
  FirstCharScan<Ch> scan;
  // The cap keeps visitedCount_ within the fixed-size visited_ array.
  scan.maxNodes_ = std::min(maxNodes, kMaxNodes);
  scan.follow(start);
  return scan.result_;
}

template <class Ch>
void FirstCharScan<Ch>::follow(const BasicNFANode<Ch>* node) {
  if (result_.unknown()) return;
  if (node == nullptr || visitedCount_ >= maxNodes_) {
    addAnything();
    return;
  }
  const auto visitedEnd = visited_.begin() + static_cast<std::ptrdiff_t>(visitedCount_);
  if (std::find(visited_.begin(), visitedEnd, node) != visitedEnd) return;
  visited_[visitedCount_++] = node;
  node->addFirstChars(*this);
}

template <class Ch>
void FirstCharScan<Ch>::addChar(Ch c) {
  uint32_t code = codeOf(c);
  if (code < 256) {
    result_.addLow(code);
  } else {
    result_.addAllHigh();
  }
}

template class FirstCharScan<char>;
template class FirstCharScan<wchar_t>;

}  // namespace fcfw
