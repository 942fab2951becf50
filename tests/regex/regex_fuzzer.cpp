// libFuzzer target: compiles a fuzzer-chosen pattern with fuzzer-chosen flags in both variants
// and runs every matcher and pattern operation over a fuzzer-chosen subject.
//
// Input: byte 0 the flags, byte 1 the pattern length, then the pattern and the subject. The
// subject is kept short so that patterns with exponential backtracking stay quick.
//
// It also checks that remembering failures changes no result: the whole match and every search
// result, group spans included, with the memo off and with it on from the first step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "regex/pattern.h"

namespace {

// A backtracking engine takes time exponential in the subject's length on patterns such as
// ".*(.+)(.+)*" before a literal that never comes; twelve characters keep every such input
// well inside the fuzzer's time limit (twenty did not).
constexpr size_t kMaxSubject = 12;

template <class Ch>
std::basic_string<Ch> textOf(const uint8_t* data, size_t size) {
  std::basic_string<Ch> text;
  for (size_t i = 0; i < size; ++i) {
    // In the wide variant the top byte stands for a code above Latin-1.
    text.push_back(sizeof(Ch) > 1 && data[i] == 0xFF ? static_cast<Ch>(0x4E2D)
                                                     : static_cast<Ch>(data[i]));
  }
  return text;
}

template <class Ch>
bool sameGroups(const fcfw::BasicMatcher<Ch>& one, const fcfw::BasicMatcher<Ch>& two, int count) {
  for (int i = 0; i < count; ++i) {
    if (one.groupStart(i) != two.groupStart(i) || one.groupEnd(i) != two.groupEnd(i)) return false;
  }
  return true;
}

[[noreturn]] void reportMemoMismatch(const char* what) {
  std::fprintf(stderr, "results differ with and without the failure memo: %s\n", what);
  std::abort();
}

// An attempt cut short by a bound has no result to compare, and ends the comparison.
template <class Ch>
void compareFailureMemo(const fcfw::BasicPattern<Ch>& pattern,
                        const std::basic_string<Ch>& subject) {
  auto off = pattern.newMatcher(subject);
  auto on = pattern.newMatcher(subject);
  off->setFailureMemoMode(fcfw::FailureMemoMode::kOff);
  on->setFailureMemoMode(fcfw::FailureMemoMode::kFromStart);
  const int groups = pattern.groupCount();
  const bool offWhole = off->matchWhole();
  const bool onWhole = on->matchWhole();
  if (off->lastAttemptCutShort() || on->lastAttemptCutShort()) return;
  if (offWhole != onWhole || (offWhole && !sameGroups(*off, *on, groups))) {
    reportMemoMismatch("whole match");
  }
  off->reset();
  on->reset();
  for (int i = 0; i < 64; ++i) {
    const bool offFound = off->findNext();
    const bool onFound = on->findNext();
    if (off->lastAttemptCutShort() || on->lastAttemptCutShort()) return;
    if (offFound != onFound || (offFound && !sameGroups(*off, *on, groups))) {
      reportMemoMismatch("search");
    }
    if (!offFound) return;
  }
}

template <class Ch>
void exercise(const std::basic_string<Ch>& patternText, const std::basic_string<Ch>& subject,
              unsigned flags, bool keepEmpty, int limit) {
  using Pattern = fcfw::BasicPattern<Ch>;
  std::unique_ptr<Pattern> pattern = Pattern::compile(patternText, flags);
  if (!pattern) return;
  auto matcher = pattern->newMatcher(subject);
  const std::basic_string<Ch> replacement =
      textOf<Ch>(reinterpret_cast<const uint8_t*>("<\\1|\\0|\\99\\x>\\"), 15);
  matcher->matchWhole();
  matcher->groupTexts(true);
  for (int i = -1; i <= pattern->groupCount(); ++i) {
    matcher->groupText(i);
    matcher->groupStart(i);
    matcher->groupEnd(i);
  }
  matcher->expandTemplate(replacement);
  matcher->findFirst();
  for (int i = 0; i < 64 && matcher->findNext(); ++i) matcher->expandTemplate(replacement);
  matcher->findNext();
  matcher->findAll();
  // Another subject of the same length: a longer one would let patterns with exponential
  // backtracking (such as "(.+)*" before a literal that never comes) run for hours.
  matcher->setSubject(std::basic_string<Ch>(subject.rbegin(), subject.rend()));
  matcher->findNext();
  matcher->reset();
  matcher->findNext();
  matcher.reset();

  pattern->matchesWhole(subject);
  pattern->findAllIn(subject);
  pattern->splitText(subject, keepEmpty, limit);
  pattern->replaceIn(subject, replacement);
  Pattern::findNth(patternText, subject, limit % 3, flags);
  compareFailureMemo(*pattern, subject);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Fixed registrations, so that {name} expansions are exercised and runs stay reproducible.
  for (auto [name, text, flags] : {std::tuple{"ab", "(a|b)+", 0u}, std::tuple{"cd", "c{0,2}d", 0u},
                                   std::tuple{"ci", "(?:x|y)", fcfw::FLAG_IGNORE_CASE}}) {
    fcfw::Pattern::registerPattern(name, text, flags);
    fcfw::UPattern::registerPattern(textOf<wchar_t>(reinterpret_cast<const uint8_t*>(name), 2),
                                    textOf<wchar_t>(reinterpret_cast<const uint8_t*>(text),
                                                    std::char_traits<char>::length(text)),
                                    flags);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned flags = data[0];
  const size_t patternSize = data[1] < size - 2 ? data[1] : size - 2;
  const uint8_t* pattern = data + 2;
  const uint8_t* subject = pattern + patternSize;
  size_t subjectSize = size - 2 - patternSize;
  if (subjectSize > kMaxSubject) subjectSize = kMaxSubject;
  const int limit = static_cast<int>(data[1] % 4);

  // The low five bits are the flags, bit 0x80 chooses keepEmpty for splitText.
  const bool keepEmpty = (flags & 0x80) != 0;
  exercise<char>(textOf<char>(pattern, patternSize), textOf<char>(subject, subjectSize),
                 flags & 0x1F, keepEmpty, limit);
  exercise<wchar_t>(textOf<wchar_t>(pattern, patternSize), textOf<wchar_t>(subject, subjectSize),
                    flags & 0x1F, keepEmpty, limit);
  fcfw::Pattern::compileCached(textOf<char>(pattern, patternSize), flags & 0x1F);
  fcfw::Pattern::clearCache();
  return 0;
}
