// The matcher's searches and group access, and the pattern operations built on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/pattern.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::capturedStderr;
using regex_test::widen;
using Texts = std::vector<std::string>;

// Exercises the matcher's search state and group access, then the class operations built on it:
// findAllIn, replaceIn, splitText, findNth and matchesWhole. Table-driven cases run on narrow text
// and, through widen, on wide text. The matcher tests fix the call order. findNext continues from
// the previous match and stays false once it is exhausted, until reset, setSubject or matchWhole
// restarts the search. findFirst always searches from the start. Group access out of range, or
// after a failed match, gives -1 and empty text. Matchers of one pattern keep separate state.
std::vector<std::wstring> widenAll(const Texts& texts) {
  std::vector<std::wstring> wide;
  for (const std::string& t : texts) wide.push_back(widen(t));
  return wide;
}

// matches holds the matched texts in order. An empty vector means no match at all.
struct FindAllCase {
  const char* pattern;
  const char* subject;
  Texts matches;
};

TEST(Matcher, FindAllCollectsEveryMatchIncludingEmptyOnes) {
  const FindAllCase kCases[] = {
      {"a", "aXa", {"a", "a"}},
      {"a", "bbb", {}},
      {"x*", "ab", {"", ""}},       // never at the end of the subject
      {"a*", "baaa", {"", "aaa"}},  // a match reaching the end stops the search
      {"a*", "", {""}},
      {"\\d+", "a12b345c6", {"12", "345", "6"}},
      {"[0-9A-F]{4}", "F100 10DF 12 ABCDE", {"F100", "10DF", "ABCD"}},
      {"(?i)ab", "xAbaBab", {"Ab", "aB", "ab"}},
      {"\\Gab", "ababxab", {"ab", "ab"}},
      {"\\b\\w", "ab cd", {"a", "c"}},
      {"(?m)^\\w+$", "one\ntwo\r\nthree", {"one", "two", "three"}},
      {"(?<=,)\\w", "a,b,c", {"b", "c"}},
  };
  for (const FindAllCase& c : kCases) {
    SCOPED_TRACE(c.pattern);
    // Narrow and wide results must agree row for row. widenAll widens each expected text the same
    // way widen treats the subject.
    EXPECT_EQ(Pattern::findAllIn(c.pattern, c.subject, 0), c.matches);
    EXPECT_EQ(UPattern::findAllIn(widen(c.pattern), widen(c.subject), 0), widenAll(c.matches));
  }
}

// Once past the last match, findNext keeps returning false. Only reset brings the search back to
// the first match.
TEST(Matcher, FindNextWalksMatchesThenStaysFalse) {
  auto pattern = Pattern::compile("a", 0);
  auto matcher = pattern->newMatcher("aXa");
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 0);
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 2);
  EXPECT_FALSE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  matcher->reset();
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 0);
}

// setSubject clears the exhausted state left by the earlier subject. After a miss on xyz, the new
// subject b is searched from its start.
TEST(Matcher, FindNextStaysFalseWhenNothingMoreMatched) {
  auto pattern = Pattern::compile("b", 0);
  auto matcher = pattern->newMatcher("abc");
  ASSERT_TRUE(matcher->findNext());
  matcher->setSubject("xyz");
  EXPECT_FALSE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  matcher->setSubject("b");
  EXPECT_TRUE(matcher->findNext());
}

// An empty match moves the next search one step on. So x* over ab gives empty matches at 0 and 1,
// and none at 2, the end, as in the findAllIn row for x*.
TEST(Matcher, FindNextOfEmptyMatchesAdvances) {
  auto pattern = Pattern::compile("x*", 0);
  auto matcher = pattern->newMatcher("ab");
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 0);
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 1);
  EXPECT_FALSE(matcher->findNext());
}

// matchWhole also resets the find position. After findNext is exhausted, one matchWhole call lets
// findNext find the match at 0 again.
TEST(Matcher, MatchWholeRestartsTheSearch) {
  auto pattern = Pattern::compile("a", 0);
  auto matcher = pattern->newMatcher("a");
  ASSERT_TRUE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  EXPECT_TRUE(matcher->matchWhole());
  EXPECT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupStart(0), 0);
}

// findFirst ignores where findNext had got to. After two findNext calls reached the 2, it answers
// 1.
TEST(Matcher, FindFirstAlwaysSearchesFromTheStart) {
  auto pattern = Pattern::compile("\\d", 0);
  auto matcher = pattern->newMatcher("1a2");
  ASSERT_TRUE(matcher->findNext());
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupText(0), "2");
  ASSERT_TRUE(matcher->findFirst());
  EXPECT_EQ(matcher->groupText(0), "1");
}

TEST(Matcher, GroupAccessOutOfRange) {
  auto pattern = Pattern::compile("(a)", 0);
  auto matcher = pattern->newMatcher("a");
  // A new matcher reports group 0 as the empty text at 0.
  EXPECT_EQ(matcher->groupStart(0), 0);
  EXPECT_EQ(matcher->groupText(0), "");
  ASSERT_TRUE(matcher->matchWhole());
  // Negative and too-large indices alike give -1 spans and empty text. The count here is 2 (group
  // 0 and group 1), so 2 is the first index out of range.
  for (int i : {-1, 2, 5}) {
    EXPECT_EQ(matcher->groupText(i), "") << i;
    EXPECT_EQ(matcher->groupStart(i), -1) << i;
    EXPECT_EQ(matcher->groupEnd(i), -1) << i;
  }
  EXPECT_EQ(matcher->groupText(1), "a");
}

// A failed search leaves group 1 unset even though its a was reached before b failed, so no
// partial capture is left behind.
TEST(Matcher, FailedMatchLeavesClearedGroups) {
  auto pattern = Pattern::compile("(a)b", 0);
  auto matcher = pattern->newMatcher("ac");
  EXPECT_FALSE(matcher->findFirst());
  EXPECT_EQ(matcher->groupStart(1), -1);
  EXPECT_EQ(matcher->groupText(1), "");
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupText(0), "");
}

// groupTexts(true) puts the whole match first as group 0. false leaves only the capturing groups.
TEST(Matcher, GroupTextsWithAndWithoutTheWholeMatch) {
  auto pattern = Pattern::compile("(\\d+\\.\\d+\\.\\d+).*", 0);
  auto matcher = pattern->newMatcher("2.6.18-128.el5");
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupTexts(true), (Texts{"2.6.18-128.el5", "2.6.18"}));
  EXPECT_EQ(matcher->groupTexts(false), (Texts{"2.6.18"}));
  EXPECT_EQ(matcher->subject(), "2.6.18-128.el5");
}

TEST(Matcher, ExpandTemplateReplacesGroupReferences) {
  // Against (a)(b) matching ab, a backslash and its digits name a group, and every digit is read.
  // So \12 is group 12, which does not exist and gives empty text, as does an overlong number. \0
  // is the whole match, and \01 is group 1. A backslash before any other character gives that
  // character, and a lone trailing backslash is kept.
  const std::pair<const char*, const char*> kCases[] = {
      {"<\\2-\\1>", "<b-a>"}, {"x\\", "x\\"}, {"\\x", "x"},       {"\\\\", "\\"},
      {"\\0", "ab"},          {"\\3", ""},    {"\\12", ""},       {"\\1\\1", "aa"},
      {"\\01", "a"},          {"", ""},       {"plain", "plain"}, {"\\99999999999999999999", ""},
  };
  auto pattern = Pattern::compile("(a)(b)", 0);
  auto matcher = pattern->newMatcher("ab");
  ASSERT_TRUE(matcher->matchWhole());
  for (const auto& [replacement, expected] : kCases) {
    EXPECT_EQ(matcher->expandTemplate(replacement), expected) << replacement;
  }
}

struct ReplaceCase {
  const char* pattern;
  const char* subject;
  const char* replacement;
  const char* expected;
};

// Each match is replaced by the template expanded against that match's groups. x* over ab gets a
// replacement before a and before b but none at the end, as in the findAllIn row.
TEST(PatternOperations, ReplaceInExpandsTheTemplateForEveryMatch) {
  const ReplaceCase kCases[] = {
      {"a", "banana", "o", "bonono"},   {"(\\w+)@(\\w+)", "x@y z@w", "\\2@\\1", "y@x w@z"},
      {"x*", "ab", "-", "-a-b"},        {"z", "abc", "-", "abc"},
      {"\\s+", " a  b ", "_", "_a_b_"},
  };
  for (const ReplaceCase& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Pattern::replaceIn(c.pattern, c.subject, c.replacement, 0), c.expected);
    EXPECT_EQ(UPattern::replaceIn(widen(c.pattern), widen(c.subject), widen(c.replacement), 0),
              widen(c.expected));
  }
}

struct SplitCase {
  const char* pattern;
  const char* subject;
  bool keepEmpty;
  int limit;
  Texts pieces;
};

TEST(PatternOperations, SplitTextCutsAtMatches) {
  // keepEmpty keeps empty pieces between matches but not a trailing one. limit caps the number of
  // cuts: 1 gives two pieces with the rest unsplit, 2 gives three, and 0 sets no cap.
  const SplitCase kCases[] = {
      {",", "a,,b", false, 0, {"a", "b"}},
      {",", "a,,b", true, 0, {"a", "", "b"}},
      {",", ",a", false, 0, {"a"}},
      {",", ",a", true, 0, {"", "", "a"}},  // a match at 0 adds two empty texts
      {",", "a,", true, 0, {"a"}},
      {",", "a,b,c", false, 1, {"a", "b,c"}},
      {",", "a,b,c", false, 2, {"a", "b", "c"}},
      {"\\s*", "ab", false, 0, {"ab"}},  // empty matches are ignored
      {",", "", false, 0, {}},
      {"x", "abc", false, 0, {"abc"}},
  };
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " over " << c.subject << " keepEmpty "
                                    << c.keepEmpty << " limit " << c.limit);
    EXPECT_EQ(Pattern::splitText(c.pattern, c.subject, c.keepEmpty, c.limit, 0), c.pieces);
    EXPECT_EQ(UPattern::splitText(widen(c.pattern), widen(c.subject), c.keepEmpty, c.limit, 0),
              widenAll(c.pieces));
  }
}

// findNth takes a zero-based index. Past the last match it gives empty text and start -1. In the
// wide x* case an empty match counts, so index 1 is the empty match at 1.
TEST(PatternOperations, FindNthCountsFromZero) {
  NthMatch<char> second = Pattern::findNth("\\d", "a1b2", 1, 0);
  EXPECT_EQ(second.text, "2");
  EXPECT_EQ(second.start, 3);
  NthMatch<char> third = Pattern::findNth("\\d", "a1b2", 2, 0);
  EXPECT_EQ(third.text, "");
  EXPECT_EQ(third.start, -1);
  NthMatch<wchar_t> wide = UPattern::findNth(L"x*", L"ab", 1, 0);
  EXPECT_EQ(wide.text, L"");
  EXPECT_EQ(wide.start, 1);
}

// Repeated instance calls on one pattern each start from their own subject. A result never depends
// on the calls before it.
TEST(PatternOperations, OwnMatcherServesRepeatedCalls) {
  auto pattern = Pattern::compile("\\d+", 0);
  EXPECT_TRUE(pattern->matchesWhole("123"));
  EXPECT_FALSE(pattern->matchesWhole("12a"));
  EXPECT_FALSE(pattern->matchesWhole(""));
  EXPECT_EQ(pattern->findAllIn("1 22"), (Texts{"1", "22"}));
  EXPECT_EQ(pattern->findAllIn("x"), Texts{});
}

// A pattern that fails to compile makes every class operation answer as for no match: false, empty
// lists, an empty string or start -1. A syntax report goes to stderr, where capturedStderr
// collects it.
TEST(PatternOperations, ClassOperationsOnABadPatternGiveEmptyResults) {
  const std::string reports = capturedStderr([] {
    EXPECT_FALSE(Pattern::matchesWhole("(", "(", 0));
    EXPECT_EQ(Pattern::findAllIn("(", "(", 0), Texts{});
    EXPECT_EQ(Pattern::splitText("(", "a(b", true, 0, 0), Texts{});
    EXPECT_EQ(Pattern::replaceIn("(", "a(b", "x", 0), "");
    EXPECT_EQ(Pattern::findNth("(", "(", 0, 0).start, -1);
    EXPECT_FALSE(UPattern::matchesWhole(L"(", L"(", 0));
  });
  EXPECT_NE(reports.find("Syntax Error near here."), std::string::npos);
}

// Each matcher keeps its own position and groups. The pattern's own matchesWhole call leaves both
// untouched.
TEST(PatternOperations, MatchersOfOnePatternAreIndependent) {
  auto pattern = Pattern::compile("(\\w)", 0);
  auto first = pattern->newMatcher("ab");
  auto second = pattern->newMatcher("xy");
  ASSERT_TRUE(first->findNext());
  ASSERT_TRUE(second->findNext());
  ASSERT_TRUE(first->findNext());
  EXPECT_EQ(first->groupText(1), "b");
  EXPECT_EQ(second->groupText(1), "x");
  EXPECT_TRUE(pattern->matchesWhole("z"));
  EXPECT_EQ(first->groupText(1), "b");
}

}  // namespace
}  // namespace fcfw
