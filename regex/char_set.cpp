/*
 * Holds a set of character codes in two parts: a 256-bit bitmap of four 64-bit words for codes
 * below 256, and a sorted vector of disjoint, non-adjacent ranges for higher codes. Every high
 * code enters through addHighRange, which keeps that order. containsHigh's binary search and
 * intersect's sweep both depend on it.
 */
#include "regex/char_set.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cwctype>

namespace fcfw {

void CharSet::add(uint32_t code) { addRange(code, code); }

void CharSet::addRange(uint32_t lo, uint32_t hi) {
  if (lo > hi) return;
  // code < 256 also ends the loop when hi is UINT32_MAX, where code <= hi could never fail. For
  // example, 'A' (65) sets bit 1 of word 1.
  for (uint32_t code = lo; code <= hi && code < 256; ++code)
    low_[code >> 6] |= uint64_t{1} << (code & 63);
  if (hi >= 256) addHighRange(std::max<uint32_t>(lo, 256), hi);
}

void CharSet::addHighRange(uint32_t lo, uint32_t hi) {
  // Insert, then merge overlapping or adjacent neighbours so lookups can binary-search.
  auto at = std::lower_bound(high_.begin(), high_.end(), Range{lo, hi});
  at = high_.insert(at, Range{lo, hi});
  std::vector<Range> merged;
  merged.reserve(high_.size());
  for (const Range& r : high_) {
    if (!merged.empty() &&
        (merged.back().second == UINT32_MAX || r.first <= merged.back().second + 1)) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  high_ = std::move(merged);
}

void CharSet::unite(const CharSet& other) {
  for (size_t i = 0; i < low_.size(); ++i) low_[i] |= other.low_[i];
  for (const Range& r : other.high_) addHighRange(r.first, r.second);
}

void CharSet::intersect(const CharSet& other) {
  for (size_t i = 0; i < low_.size(); ++i) low_[i] &= other.low_[i];
  std::vector<Range> both;
  size_t a = 0, b = 0;
  while (a < high_.size() && b < other.high_.size()) {
    uint32_t lo = std::max(high_[a].first, other.high_[b].first);
    uint32_t hi = std::min(high_[a].second, other.high_[b].second);
    if (lo <= hi) both.push_back({lo, hi});
    // Both lists are sorted and disjoint, so the range that ends first can meet nothing further.
    // For example, [300,400] and [350,500] give [350,400], then a advances.
    if (high_[a].second < other.high_[b].second) {
      ++a;
    } else {
      ++b;
    }
  }
  high_ = std::move(both);
}

void CharSet::complementLow() {
  for (uint64_t& word : low_) word = ~word;
  // High codes are dropped, not complemented, so the result holds only the low codes that were
  // absent.
  high_.clear();
}

void CharSet::addAsciiOtherCase() {
  for (uint32_t c = 'a'; c <= 'z'; ++c) {
    uint32_t upper = c - 'a' + 'A';
    if (containsLow(c) || containsLow(upper)) {
      add(c);
      add(upper);
    }
  }
}

int CharSet::size() const {
  int64_t count = 0;
  for (uint64_t word : low_) count += __builtin_popcountll(word);
  for (const Range& r : high_) count += int64_t{r.second} - r.first + 1;
  // The sum is kept in 64 bits because one range such as [256, UINT32_MAX] spans billions of
  // codes; it is then clamped to INT_MAX.
  return static_cast<int>(std::min<int64_t>(count, INT_MAX));
}

bool CharSet::containsHigh(uint32_t code) const {
  auto after = std::upper_bound(high_.begin(), high_.end(), code,
                                [](uint32_t c, const Range& r) { return c < r.first; });
  // The last range that starts at or below code is the only one that can hold it.
  return after != high_.begin() && code <= std::prev(after)->second;
}

CharSet CharSet::lowerCasedNarrow() const {
  CharSet lowered;
  for (uint32_t c = 0; c < 256; ++c) {
    // Only the bitmap is lowered; high ranges do not reach the result.
    if (containsLow(c)) lowered.add(static_cast<unsigned char>(std::tolower(static_cast<int>(c))));
  }
  return lowered;
}

CharSet CharSet::lowerCasedWide() const {
  CharSet lowered;
  for (uint32_t c = 0; c < 256; ++c) {
    if (containsLow(c)) lowered.add(static_cast<uint32_t>(std::towlower(static_cast<wint_t>(c))));
  }
  uint64_t budget = kMaxLoweredHighCodes;
  std::vector<uint32_t> codes;
  for (const Range& r : high_) {
    uint64_t width = uint64_t{r.second} - r.first + 1;
    // A range wider than the remaining budget is copied unlowered and spends none of it, so
    // smaller ranges after it are still lowered.
    if (width > budget) {
      lowered.addHighRange(r.first, r.second);
      continue;
    }
    budget -= width;
    for (uint64_t c = r.first; c <= r.second; ++c) {
      codes.push_back(static_cast<uint32_t>(std::towlower(static_cast<wint_t>(c))));
    }
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // Add runs of consecutive codes as ranges so the merge stays cheap.
  for (size_t i = 0; i < codes.size();) {
    size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    lowered.addRange(codes[i], codes[j]);
    i = j + 1;
  }
  return lowered;
}

}  // namespace fcfw
