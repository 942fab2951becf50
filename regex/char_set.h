#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace fcfw {

// A set of character codes: a bitmap for the codes below 256 (one table access per test) and
// sorted, disjoint ranges for higher codes (only the wide variant has any).
class CharSet {
 public:
  void add(uint32_t code);
  // Adds every code from lo to hi; nothing when lo > hi.
  void addRange(uint32_t lo, uint32_t hi);
  void unite(const CharSet& other);
  void intersect(const CharSet& other);
  // Complement against the codes 0x00 to 0xFF; codes above 0xFF are dropped.
  void complementLow();
  // Adds the other case of every ASCII letter in the set.
  void addAsciiOtherCase();

  bool contains(uint32_t code) const { return code < 256 ? containsLow(code) : containsHigh(code); }
  bool containsLow(uint32_t code) const { return (low_[code >> 6] >> (code & 63)) & 1; }
  // Number of members, saturating at INT32_MAX.
  int size() const;

  // The set of the lower cases of the members, by tolower (narrow) or towlower (wide).
  // Ranges of high codes larger than kMaxLoweredHighCodes in total are kept as they are.
  CharSet lowerCasedNarrow() const;
  CharSet lowerCasedWide() const;
  static constexpr uint32_t kMaxLoweredHighCodes = 0x10000;

 private:
  using Range = std::pair<uint32_t, uint32_t>;
  bool containsHigh(uint32_t code) const;
  void addHighRange(uint32_t lo, uint32_t hi);

  std::array<uint64_t, 4> low_{};
  std::vector<Range> high_;  // sorted by start, disjoint, not adjacent, all >= 256
};

}  // namespace fcfw
