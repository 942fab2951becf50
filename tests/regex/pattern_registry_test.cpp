// Named patterns ({name}) and the compiled-pattern cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/pattern.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::capturedStderr;
using regex_test::report;

// Tests the named patterns and the compiled-pattern cache kept behind static calls on the pattern
// classes. registerPattern stores a pattern under a name, and {name} in a later pattern expands to
// it. The expansion keeps its registered flags, its captures continue the outer numbering, and a
// quantifier after it repeats all of it. compileCached keys on the pattern text alone, and
// clearCache empties the cache. Registrations and cached patterns stay after a test ends, so tests
// use distinct names, rely on a later registration replacing an earlier one, and clear the cache
// before finishing.
TEST(NamedPatterns, ExpandWhereTheNameStands) {
  ASSERT_TRUE(Pattern::registerPattern("num", "\\d+", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{num}-{num}", "12-345", 0));
  EXPECT_FALSE(Pattern::matchesWhole("{num}-{num}", "12-", 0));
}

TEST(NamedPatterns, GroupsContinueTheOuterNumbering) {
  // (x) is group 1, the two groups of pair become 2 and 3, and (y) is 4. With group 0 the count is
  // 5.
  ASSERT_TRUE(Pattern::registerPattern("pair", "(\\d)(\\d)", 0));
  auto pattern = Pattern::compile("(x){pair}(y)", 0);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->groupCount(), 5);
  auto matcher = pattern->newMatcher("x12y");
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupTexts(false), (std::vector<std::string>{"x", "1", "2", "y"}));
}

TEST(NamedPatterns, UseTheirRegisteredFlags) {
  // The registered ignore-case flag applies only inside the expansion: ABC matches, but the d that
  // follows stays case-sensitive.
  ASSERT_TRUE(Pattern::registerPattern("abc_ci", "abc", FLAG_IGNORE_CASE));
  EXPECT_TRUE(Pattern::matchesWhole("{abc_ci}d", "ABCd", 0));
  EXPECT_FALSE(Pattern::matchesWhole("{abc_ci}d", "ABCD", 0));
}

TEST(NamedPatterns, AQuantifierRepeatsTheWholeExpansion) {
  ASSERT_TRUE(Pattern::registerPattern("ab", "ab", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{ab}+", "abab", 0));
  EXPECT_FALSE(Pattern::matchesWhole("{ab}+", "aba", 0));
  EXPECT_TRUE(Pattern::matchesWhole("x{ab}*y", "xy", 0));
  EXPECT_TRUE(Pattern::matchesWhole("x{ab}*y", "xababy", 0));
  EXPECT_FALSE(Pattern::matchesWhole("{ab}{2}", "ab", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{ab}{2}", "abab", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{ab}*?b", "ababb", 0));
  // Alternation inside the expansion stays contained, so {either}+c repeats a|b as a whole before
  // c.
  ASSERT_TRUE(Pattern::registerPattern("either", "a|b", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{either}+c", "abbac", 0));
}

TEST(NamedPatterns, ARepetitionGivenBackGivesBackItsCaptures) {
  // When a loop over {capa} gives back iterations, group 1 must point at the last iteration kept,
  // or be unset when none is kept. {capa}*a over aaa keeps two iterations and ends group 1 at
  // 1..2. {capa}*+a|a keeps none, since the possessive loop takes the only a and the second
  // alternative matches.
  ASSERT_TRUE(Pattern::registerPattern("capa", "(a)", 0));
  const struct {
    const char* pattern;
    const char* subject;
    int start;  // of group 1; its end is start + 1
  } kCases[] = {
      {"{capa}*a", "aa", 0},    {"{capa}*a", "aaa", 1},      {"{capa}*?a", "aa", 0},
      {"{capa}*+a|a", "a", -1}, {"(?:{capa}*x|a)", "a", -1}, {"{capa}{0,2}a", "aaa", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = Pattern::compile(c.pattern, 0);
    ASSERT_NE(pattern, nullptr);
    auto matcher = pattern->newMatcher(c.subject);
    ASSERT_TRUE(matcher->matchWhole());
    EXPECT_EQ(matcher->groupStart(1), c.start);
    EXPECT_EQ(matcher->groupEnd(1), c.start < 0 ? -1 : c.start + 1);
  }
}

TEST(NamedPatterns, ABadPatternIsNotRegistered) {
  // Registering the broken text fails, so a later {broken} finds no such name. The compile report
  // must equal the one report builds for that text.
  capturedStderr([] { EXPECT_FALSE(Pattern::registerPattern("broken", "(", 0)); });
  EXPECT_EQ(capturedStderr([] { EXPECT_EQ(Pattern::compile("{broken}", 0), nullptr); }),
            report("{broken}", 7, true));
}

TEST(NamedPatterns, ALaterRegistrationReplacesTheEarlier) {
  ASSERT_TRUE(Pattern::registerPattern("word", "a", 0));
  ASSERT_TRUE(Pattern::registerPattern("word", "b", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{word}", "b", 0));
  EXPECT_FALSE(Pattern::matchesWhole("{word}", "a", 0));
}

TEST(NamedPatterns, VariantsHaveSeparateRegistries) {
  // A name registered on UPattern is unknown to Pattern, so the narrow compile fails and reports.
  ASSERT_TRUE(UPattern::registerPattern(L"wideonly", L"w", 0));
  EXPECT_TRUE(UPattern::matchesWhole(L"{wideonly}", L"w", 0));
  capturedStderr([] { EXPECT_EQ(Pattern::compile("{wideonly}", 0), nullptr); });
}

TEST(NamedPatterns, ExpansionThatNamesItselfFailsInsteadOfRecursingForever) {
  ASSERT_TRUE(Pattern::registerPattern("loopA", "x", 0));
  ASSERT_TRUE(Pattern::registerPattern("loopB", "{loopA}", 0));
  // loopA now names loopB, which names loopA. Compiling must stop with a syntax report rather than
  // expand without end.
  ASSERT_TRUE(Pattern::registerPattern("loopA", "{loopB}", 0));
  const std::string reports =
      capturedStderr([] { EXPECT_EQ(Pattern::compile("{loopA}", 0), nullptr); });
  EXPECT_NE(reports.find("Syntax Error near here."), std::string::npos);
}

TEST(PatternCache, ReturnsTheSamePatternForTheSameText) {
  Pattern* first = Pattern::compileCached("c+", 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Pattern::compileCached("c+", 0), first);
  // The text alone is the key: other flags still give the cached pattern.
  EXPECT_EQ(Pattern::compileCached("c+", FLAG_IGNORE_CASE), first);
  EXPECT_TRUE(first->matchesWhole("ccc"));
  // After clearCache the next call compiles again, now with the ignore-case flag, so CC matches.
  Pattern::clearCache();
  Pattern* again = Pattern::compileCached("c+", FLAG_IGNORE_CASE);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->matchesWhole("CC"));
  Pattern::clearCache();
}

TEST(PatternCache, CachesAFailedCompileAsNull) {
  // The first call compiles, fails and reports. The second gets the cached null without compiling,
  // so nothing is written to stderr.
  EXPECT_NE(capturedStderr([] { EXPECT_EQ(Pattern::compileCached("[", 0), nullptr); }), "");
  EXPECT_EQ(capturedStderr([] { EXPECT_EQ(Pattern::compileCached("[", 0), nullptr); }), "");
  // Both caches are cleared so that later tests start empty.
  UPattern::clearCache();
  Pattern::clearCache();
}

// The class operations keep the patterns they compile; what they answer must not depend on it.
TEST(ClassOperations, AnswerAsIfTheyCompiledAtEveryCall) {
  ASSERT_TRUE(Pattern::registerPattern("kept", "a", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{kept}", "a", 0));
  ASSERT_TRUE(Pattern::registerPattern("kept", "b", 0));
  EXPECT_TRUE(Pattern::matchesWhole("{kept}", "b", 0)) << "an expansion kept from before";
  EXPECT_FALSE(Pattern::matchesWhole("{kept}", "a", 0));

  // Unlike compileCached, the class operations also key their kept patterns by flags, so the same
  // text answers differently with and without ignore-case.
  EXPECT_FALSE(Pattern::matchesWhole("abc", "ABC", 0));
  EXPECT_TRUE(Pattern::matchesWhole("abc", "ABC", FLAG_IGNORE_CASE)) << "flags are part of the key";
  EXPECT_FALSE(Pattern::matchesWhole("abc", "ABC", 0));

  EXPECT_EQ(Pattern::findAllIn("\\d", "a1b2", 0), (std::vector<std::string>{"1", "2"}));
  // findNth after findAllIn on the same text still counts from the first match.
  EXPECT_EQ(Pattern::findNth("\\d", "a1b2", 1, 0).start, 3) << "a search starts afresh";
  EXPECT_EQ(Pattern::findAllIn("\\d", "345", 0), (std::vector<std::string>{"3", "4", "5"}));
  Pattern::clearCache();
}

TEST(ClassOperations, ReportABadPatternAtEveryCall) {
  // The bad pattern must be reported on every call, not only the first, so a failed compile is
  // never kept silently.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(capturedStderr([] { EXPECT_FALSE(Pattern::matchesWhole("a)", "a", 0)); }),
              report("a)", 1, true));
  }
}

}  // namespace
}  // namespace fcfw
