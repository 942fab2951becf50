/*
 * Holds a pattern's text and flags, and runs whole-match, find-all, split and replace over a
 * subject through the pattern's own matcher_. Each operation repoints that matcher with
 * setSubject, so calls on one pattern share its state. The static overloads take a pattern from
 * PatternRegistry's forClassOperation and give false, an empty list or empty text when it returns
 * null. Compiling goes through PatternCompiler, registerPattern and compileCached also go through
 * the registry, and the dump is built only for char.
 */
#include "regex/pattern.h"

#include <climits>
#include <cstdio>

#include "regex/nfa_node.h"
#include "regex/pattern_compiler.h"
#include "regex/pattern_registry.h"

namespace fcfw {
namespace {

// The pattern the class operations use for pattern and flags (see PatternRegistry).
template <class Ch>
BasicPattern<Ch>* keptForClassOperation(const std::basic_string<Ch>& pattern, unsigned flags) {
  // May give null; each caller below turns that into an empty result.
  return PatternRegistry<Ch>::instance().forClassOperation(pattern, flags);
}

}  // namespace

template <class Ch>
BasicPattern<Ch>::BasicPattern(const Text& text, unsigned flags) : pattern_(text), flags_(flags) {}

// Out of line: the node types are complete only here. The matcher goes first, as it borrows
// the pattern.
template <class Ch>
BasicPattern<Ch>::~BasicPattern() {
  matcher_.reset();
}

template <class Ch>
std::unique_ptr<BasicPattern<Ch>> BasicPattern<Ch>::compile(const Text& text, unsigned flags) {
  // The result can be null, which registerPattern takes as failure.
  return PatternCompiler<Ch>::compile(text, flags);
}

template <class Ch>
std::unique_ptr<BasicMatcher<Ch>> BasicPattern<Ch>::newMatcher(const Text& subject) const {
  // The matcher is given this pattern, so the pattern must outlive it.
  return std::make_unique<Matcher>(this, subject);
}

template <class Ch>
bool BasicPattern<Ch>::matchesWhole(const Text& subject) {
  // Assumes matcher_ is set; it is dereferenced unchecked here and in every instance operation
  // below.
  matcher_->setSubject(subject);
  return matcher_->matchWhole();
}

template <class Ch>
std::vector<typename BasicPattern<Ch>::Text> BasicPattern<Ch>::findAllIn(const Text& subject) {
  matcher_->setSubject(subject);
  return matcher_->findAll();
}

template <class Ch>
std::vector<typename BasicPattern<Ch>::Text> BasicPattern<Ch>::splitText(const Text& subject,
                                                                         bool keepEmpty,
                                                                         int limit) {
  // limit 0 means no cap, and a negative limit allows no pieces from matches. The tail is still
  // added after the loop, so limit 2 on a,b,c,d split at commas gives a, b and c,d.
  const size_t maxPieces = limit == 0 ? INT_MAX : static_cast<size_t>(limit < 0 ? 0 : limit);
  std::vector<Text> pieces;
  size_t last = 0;
  matcher_->setSubject(subject);
  while (pieces.size() < maxPieces && matcher_->findNext()) {
    const size_t start = static_cast<size_t>(matcher_->groupStart(0));
    const size_t end = static_cast<size_t>(matcher_->groupEnd(0));
    if (start == 0 && keepEmpty) pieces.emplace_back();
    // Without keepEmpty, an empty match is skipped and a match right after the last one adds no
    // piece: a,,b gives a and b.
    if (start != end || keepEmpty) {
      if (start != last || keepEmpty) pieces.push_back(subject.substr(last, start - last));
      last = end;
    }
  }
  // Only a nonempty tail is added, so a separator at the end leaves no trailing empty piece.
  if (last < subject.size()) pieces.push_back(subject.substr(last));
  return pieces;
}

template <class Ch>
typename BasicPattern<Ch>::Text BasicPattern<Ch>::replaceIn(const Text& subject,
                                                            const Text& replacement) {
  Text out;
  size_t last = 0;
  matcher_->setSubject(subject);
  while (matcher_->findNext()) {
    const size_t start = static_cast<size_t>(matcher_->groupStart(0));
    // Copies the unmatched text between the last match's end and this match's start.
    out.append(subject, last, start - last);
    // expandTemplate builds the replacement for the current match.
    out += matcher_->expandTemplate(replacement);
    last = static_cast<size_t>(matcher_->groupEnd(0));
  }
  // npos copies everything after the last match, or the whole subject when nothing matched.
  out.append(subject, last, Text::npos);
  return out;
}

template <class Ch>
bool BasicPattern<Ch>::matchesWhole(const Text& pattern, const Text& subject, unsigned flags) {
  BasicPattern* compiled = keptForClassOperation<Ch>(pattern, flags);
  return compiled && compiled->matchesWhole(subject);
}

template <class Ch>
NthMatch<Ch> BasicPattern<Ch>::findNth(const Text& pattern, const Text& subject, int n,
                                       unsigned flags) {
  BasicPattern* compiled = keptForClassOperation<Ch>(pattern, flags);
  if (!compiled) return {};
  Matcher& matcher = *compiled->matcher_;
  matcher.setSubject(subject);
  // Matches are counted from 0, so n 0 asks for the first; a negative n, or one past the last
  // match, gives an empty result.
  for (int count = 0; matcher.findNext(); ++count) {
    if (count == n) {
      // A negative start in group 0 is also taken as no result.
      if (matcher.groupStart(0) < 0) break;
      return {matcher.groupText(0), matcher.groupStart(0)};
    }
  }
  return {};
}

template <class Ch>
std::vector<typename BasicPattern<Ch>::Text> BasicPattern<Ch>::findAllIn(const Text& pattern,
                                                                         const Text& subject,
                                                                         unsigned flags) {
  BasicPattern* compiled = keptForClassOperation<Ch>(pattern, flags);
  return compiled ? compiled->findAllIn(subject) : std::vector<Text>();
}

template <class Ch>
std::vector<typename BasicPattern<Ch>::Text> BasicPattern<Ch>::splitText(const Text& pattern,
                                                                         const Text& subject,
                                                                         bool keepEmpty, int limit,
                                                                         unsigned flags) {
  BasicPattern* compiled = keptForClassOperation<Ch>(pattern, flags);
  return compiled ? compiled->splitText(subject, keepEmpty, limit) : std::vector<Text>();
}

template <class Ch>
typename BasicPattern<Ch>::Text BasicPattern<Ch>::replaceIn(const Text& pattern,
                                                            const Text& subject,
                                                            const Text& replacement,
                                                            unsigned flags) {
  BasicPattern* compiled = keptForClassOperation<Ch>(pattern, flags);
  return compiled ? compiled->replaceIn(subject, replacement) : Text();
}

template <class Ch>
bool BasicPattern<Ch>::registerPattern(const Text& name, const Text& pattern, unsigned flags) {
  // The compiled pattern only proves that the text compiles and is then dropped; the registry
  // keeps the text and flags.
  if (!compile(pattern, flags)) return false;
  PatternRegistry<Ch>::instance().add(name, RegisteredPattern<Ch>{pattern, flags});
  return true;
}

template <class Ch>
BasicPattern<Ch>* BasicPattern<Ch>::compileCached(const Text& pattern, unsigned flags) {
  return PatternRegistry<Ch>::instance().cached(pattern, flags);
}

template <class Ch>
void BasicPattern<Ch>::clearCache() {
  PatternRegistry<Ch>::instance().clearCache();
}

template <class Ch>
template <class C, std::enable_if_t<std::is_same_v<C, char>, int>>
std::string BasicPattern<Ch>::dumpText() const {
  // The header line is followed by the node chain from head_, one level in.
  return "Pattern(" + std::string(pattern_.c_str()) + "):\n" + head_->dumpText(1);
}

template <class Ch>
template <class C, std::enable_if_t<std::is_same_v<C, char>, int>>
void BasicPattern<Ch>::dump() const {
  std::fputs(dumpText().c_str(), stdout);
}

// Member templates limited to char need these explicit instantiations besides the class
// instantiations below.
template std::string BasicPattern<char>::dumpText<char, 0>() const;
template void BasicPattern<char>::dump<char, 0>() const;

template class BasicPattern<char>;
template class BasicPattern<wchar_t>;

}  // namespace fcfw
