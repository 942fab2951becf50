#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fcfw {

template <class Ch>
class BasicNFANode;

// The characters that can begin a match of a sub-graph, used to skip positions where a match
// cannot start (search start positions, back-off points of single-character repetitions).
// "Unknown" means any position may match, including one at the end of the subject.
class FirstChars {
 public:
  bool unknown() const { return unknown_; }
  void setUnknown() { unknown_ = true; }
  void addLow(uint32_t code) { low_[code] = true; }
  void addAllHigh() { high_ = true; }
  // True when a match may begin with the character of this code.
  bool accepts(uint32_t code) const { return code < 256 ? low_[code] : high_; }
  // The only possible first character when there is exactly one and it is below 256, else -1.
  int singleCode() const;

 private:
  bool unknown_ = false;
  bool high_ = false;
  std::array<bool, 256> low_{};
};

// One walk over a graph collecting FirstChars. Nodes report what they contribute through
// addFirstChars; the walk gives up (unknown) past a fixed number of nodes.
template <class Ch>
class FirstCharScan {
 public:
  // Collects the first characters of the graph that begins at start (null: empty tail),
  // giving up (unknown) past maxNodes nodes.
  static constexpr size_t kMaxNodes = 64;
  static FirstChars of(const BasicNFANode<Ch>* start, size_t maxNodes = kMaxNodes);
  // The smaller walk for what may follow a repetition: one such walk is made per repetition
  // node, so that a long pattern of optional atoms compiles in linear time.
  static constexpr size_t kMaxFollowNodes = 16;

  // Continues the walk at node; a node already visited adds nothing new.
  void follow(const BasicNFANode<Ch>* node);
  void addChar(Ch c);
  // Adds every character c for which accepts(c) holds (the whole high range in the wide variant).
  template <class Accepts>
  void addWhere(Accepts accepts) {
    for (uint32_t code = 0; code < 256; ++code) {
      if (accepts(static_cast<Ch>(code))) result_.addLow(code);
    }
    if (sizeof(Ch) > 1) result_.addAllHigh();
  }
  void addAnything() { result_.setUnknown(); }

 private:
  FirstChars result_;
  size_t maxNodes_ = kMaxNodes;
  std::array<const BasicNFANode<Ch>*, kMaxNodes> visited_{};
  size_t visitedCount_ = 0;
};

}  // namespace fcfw
