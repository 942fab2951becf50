#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "regex/flags.h"
#include "regex/matcher.h"

namespace fcfw {

template <class Ch>
class BasicNFANode;
template <class Ch>
class PatternCompiler;

// Match n of a findNth search: its text and start position; an empty text and -1 when there is
// no such match.
template <class Ch>
struct NthMatch {
  std::basic_string<Ch> text;
  int start = -1;
};

// A compiled regular expression: a graph of nodes that the pattern owns, and the pattern's own
// matcher used by its convenience operations. Pattern works on char, UPattern on wchar_t.
// Nothing here throws; errors are reported as described per operation.
template <class Ch>
class BasicPattern {
 public:
  using Text = std::basic_string<Ch>;
  using Matcher = BasicMatcher<Ch>;

  // Compiles text with flags (FLAG_...). Returns the pattern, owned by the caller, or null
  // after writing one or more syntax error reports to standard error.
  static std::unique_ptr<BasicPattern> compile(const Text& text, unsigned flags);

  ~BasicPattern();
  BasicPattern(const BasicPattern&) = delete;
  BasicPattern& operator=(const BasicPattern&) = delete;

  // A new matcher of this pattern over a copy of subject, owned by the caller; it must be
  // destroyed before the pattern.
  std::unique_ptr<Matcher> newMatcher(const Text& subject) const;

  // The operations below use the pattern's own matcher, so they must not be interleaved.
  // Whether the whole subject matches.
  bool matchesWhole(const Text& subject);
  // The texts of all matches, left to right.
  std::vector<Text> findAllIn(const Text& subject);
  // subject cut at the matches; an empty match is ignored unless keepEmpty; limit 0 means no
  // limit, otherwise cutting stops once limit pieces are collected (the rest is one more piece).
  std::vector<Text> splitText(const Text& subject, bool keepEmpty, int limit);
  // subject with every match replaced by expandTemplate(replacement) (see Matcher).
  Text replaceIn(const Text& subject, const Text& replacement);

  // Class operations: match with the pattern compiled from pattern and flags, which is kept
  // for later calls with the same text and flags (see PatternRegistry::forClassOperation), so
  // that a call costs what a match costs. A pattern that does not compile (its report is on
  // standard error, at every call) gives false, an empty list, an empty text or
  // {empty text, -1} respectively.
  static bool matchesWhole(const Text& pattern, const Text& subject, unsigned flags);
  static NthMatch<Ch> findNth(const Text& pattern, const Text& subject, int n, unsigned flags);
  static std::vector<Text> findAllIn(const Text& pattern, const Text& subject, unsigned flags);
  static std::vector<Text> splitText(const Text& pattern, const Text& subject, bool keepEmpty,
                                     int limit, unsigned flags);
  static Text replaceIn(const Text& pattern, const Text& subject, const Text& replacement,
                        unsigned flags);

  // Makes {name} usable in later patterns. Returns false, registering nothing, when pattern
  // does not compile; otherwise replaces any earlier entry of the name and returns true.
  static bool registerPattern(const Text& name, const Text& pattern, unsigned flags);
  // The cached pattern compiled from the same text (whatever its flags), else compiles and
  // caches the result. Returns null when the text does not compile. The cache owns the pattern
  // until clearCache.
  static BasicPattern* compileCached(const Text& pattern, unsigned flags);
  // Destroys every cached pattern.
  static void clearCache();

  // The node graph as text, a header line and then a line per node (narrow variant only).
  template <class C = Ch, std::enable_if_t<std::is_same_v<C, char>, int> = 0>
  std::string dumpText() const;
  // Prints dumpText to standard output.
  template <class C = Ch, std::enable_if_t<std::is_same_v<C, char>, int> = 0>
  void dump() const;

  const Text& patternText() const { return pattern_; }
  unsigned flags() const { return flags_; }
  // 1 + the number of capturing groups.
  int groupCount() const { return groupCount_; }
  // Minus the number of non-capturing groups.
  int nonCapturingCount() const { return nonCapturingCount_; }
  // First node of the graph; the pattern owns every node.
  const BasicNFANode<Ch>* head() const { return head_; }
  // Size of the graph, and what the failure memo of a match needs (see failure_memo.h): its
  // rows (0 when the pattern's failures are not remembered) and whether the outcome of a node
  // depends on where the previous match ended (\G).
  size_t nodeCount() const { return nodes_.size(); }
  size_t memoRows() const { return memoRows_; }
  bool readsLastMatchEnd() const { return readsLastMatchEnd_; }

 private:
  friend class PatternCompiler<Ch>;
  BasicPattern(const Text& text, unsigned flags);

  std::vector<std::unique_ptr<BasicNFANode<Ch>>> nodes_;
  std::unique_ptr<Matcher> matcher_;
  BasicNFANode<Ch>* head_ = nullptr;
  Text pattern_;
  int groupCount_ = 0;
  int nonCapturingCount_ = 0;
  unsigned flags_ = 0;
  size_t memoRows_ = 0;
  bool readsLastMatchEnd_ = false;
};

using Pattern = BasicPattern<char>;
using UPattern = BasicPattern<wchar_t>;

}  // namespace fcfw
