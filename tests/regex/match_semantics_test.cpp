// How compiled patterns match: one table of cases run through both variants (the wide one over
// the same texts widened byte by byte), plus cases that only one variant has.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "regex/pattern.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::textOf;

// Checks the engine's match results against tables of expected outcomes. Each MatchCase gives a
// pattern, flags and subject, and says whether the whole subject must match (kWhole, through
// matchWhole) or any part of it (kFind, through findFirst), with the expected group spans.
// expectCase compiles a case for one character type, runs the chosen search and compares the
// result and, when groups are listed, every span. The narrow and wide tests feed the same table
// through it. Further tests compare group loops that skip the graph with equal loops forced
// through it, over a list of short subjects, and check narrow ranges that wrap and wide code
// points.
enum Mode { kWhole, kFind };
using Span = std::pair<int, int>;  // start and end of a group; {-1, -1}: took no part

// One expectation. groups lists spans in group order starting at group 0. When it is not empty,
// its size must equal the pattern's group count, so a row lists every group or none.
struct MatchCase {
  const char* pattern;
  unsigned flags;
  std::string subject;
  Mode mode;
  // Expected result of the chosen search. When it is false, groups is never looked at.
  bool matches;
  std::vector<Span> groups;  // groups 0, 1, ... when matches; not checked when empty
};

// Short names so that table rows can combine flags with |, as in S | D.
const unsigned I = FLAG_IGNORE_CASE;
const unsigned S = FLAG_DOT_ALL;
const unsigned M = FLAG_MULTILINE;
const unsigned D = FLAG_UNIX_LINES;
const unsigned L = FLAG_LITERAL;
const Span kNone{-1, -1};

// Expected outcomes that hold for both variants, sorted by feature. A row with an empty groups
// list checks only whether it matched. Some rows fix edge rules by example. a{3,1} accepts exactly
// three a's, since aa and aaaa both fail. \0777 stops the octal escape before the last 7, so it
// reads \077 and then a literal 7. The expected texts must keep their meaning after byte-by-byte
// widening, because the wide test reuses them unchanged.
const MatchCase kBothVariants[] = {
    // Literals, the dot and line terminators
    {"abc", 0, "abc", kWhole, true, {{0, 3}}},
    {"abc", 0, "abd", kWhole, false, {}},
    {"", 0, "", kWhole, true, {{0, 0}}},
    {"", 0, "a", kWhole, false, {}},
    {"a.c", 0, "a\nc", kWhole, false, {}},
    {"a.c", 0, "a\rc", kWhole, false, {}},
    {"a.c", S, "a\nc", kWhole, true, {}},
    {"a.c", D, "a\rc", kWhole, true, {}},
    {"a.c", D, "a\nc", kWhole, false, {}},
    {"a.c", S | D, "a\nc", kWhole, true, {}},
    {"(?s)a.c", 0, "a\nc", kWhole, true, {}},
    {"(?d)a.c", 0, "a\rc", kWhole, true, {}},
    {"a.c", I, "A\nC", kWhole, false, {}},
    // Case folding: literals fold, single-character escapes do not
    {"Abc", I, "aBC", kWhole, true, {}},
    {"\\x41", I, "a", kWhole, false, {}},
    {"\\x41", I, "A", kWhole, true, {}},
    {"\\QaB\\E", I, "Ab", kWhole, true, {}},
    {"Ab", I | L, "xxaB", kFind, true, {{2, 4}}},
    {"a.b", L, "a.b", kWhole, true, {}},
    {"a.b", L, "axb", kWhole, false, {}},
    {"(a)", L, "(a)", kWhole, true, {{0, 3}}},
    // Inline flags and their scope
    {"(?i)a", 0, "A", kWhole, true, {}},
    {"((?i)a)b", 0, "Ab", kWhole, true, {}},
    {"((?i)a)b", 0, "AB", kWhole, false, {}},
    {"(?i:a)b", 0, "Ab", kWhole, true, {}},
    {"(?i:a)b", 0, "AB", kWhole, false, {}},
    {"(?-i)a", I, "A", kWhole, false, {}},
    {"(?i-s:a.)", S, "A\n", kWhole, false, {}},
    {"a(?i)b|c", 0, "C", kWhole, true, {}},
    {"(?m)^b", 0, "a\nb", kFind, true, {{2, 3}}},
    // Greedy, reluctant and possessive atoms
    {"a*", 0, "aaa", kWhole, true, {{0, 3}}},
    {"a*?b", 0, "aaab", kWhole, true, {}},
    {"a+?", 0, "aaa", kFind, true, {{0, 1}}},
    {"a{2,}?", 0, "aaaa", kFind, true, {{0, 2}}},
    {"a??b", 0, "ab", kWhole, true, {}},
    {"a*+a", 0, "aaa", kWhole, false, {}},
    {"a*+a", 0, "aaa", kFind, false, {}},
    {"a?+a", 0, "a", kWhole, false, {}},
    {"a{1,2}+a", 0, "aa", kWhole, false, {}},
    {"a{1,2}+a", 0, "aaa", kWhole, true, {}},
    {"a{2,}", 0, "a", kWhole, false, {}},
    {"a{2,}", 0, "aaaaa", kWhole, true, {}},
    {"a{,2}", 0, "aaa", kWhole, false, {}},
    {"a{,2}", 0, "", kWhole, true, {}},
    {"a{,}", 0, "aaaa", kWhole, true, {}},
    {"a{}", 0, "", kWhole, true, {}},
    {"a{}", 0, "a", kWhole, false, {}},
    {"a{3,1}", 0, "aaa", kWhole, true, {}},
    {"a{3,1}", 0, "aa", kWhole, false, {}},
    {"a{3,1}", 0, "aaaa", kWhole, false, {}},
    {"\\b*x", 0, "x", kWhole, true, {}},
    {"x*", 0, "abc", kFind, true, {{0, 0}}},
    {"\\QAb\\E+", 0, "AbAb", kWhole, true, {}},
    {"\\QAb\\E{2}", 0, "Ab", kWhole, false, {}},
    {"(a)\\1+", 0, "aaaa", kWhole, true, {{0, 4}, {0, 1}}},
    // Groups: captures, alternation continuing into the rest of the pattern
    {"(a)*", 0, "aa", kWhole, true, {{0, 2}, {1, 2}}},
    {"(a)*", 0, "", kWhole, true, {{0, 0}, kNone}},
    {"(a|ab)c", 0, "abc", kWhole, true, {{0, 3}, {0, 2}}},
    {"x(a|b|c)y", 0, "xcy", kWhole, true, {{0, 3}, {1, 2}}},
    {"x(a|b|c)y", 0, "xdy", kWhole, false, {}},
    {"(a|b|c)*d", 0, "cbad", kWhole, true, {{0, 4}, {2, 3}}},
    {"x(a|b(c|d)|e)y", 0, "xbdy", kWhole, true, {{0, 4}, {1, 3}, {2, 3}}},
    {"x(a|b(c|d)|e)y", 0, "xey", kWhole, true, {{0, 3}, {1, 2}, kNone}},
    {"(a|(b|c))d", 0, "cd", kWhole, true, {{0, 2}, {0, 1}, {0, 1}}},
    {"a|b|c", 0, "c", kWhole, true, {}},
    {"a|bc|", 0, "", kWhole, true, {}},
    {"ab|cd|ef", 0, "xxefxx", kFind, true, {{2, 4}}},
    {"(a|ab)(c|bcd)(d*)", 0, "abcd", kWhole, true, {{0, 4}, {0, 1}, {1, 4}, {4, 4}}},
    {"((a)b)*", 0, "abab", kWhole, true, {{0, 4}, {2, 4}, {2, 3}}},
    {"(a|(b))*", 0, "ba", kWhole, true, {{0, 2}, {1, 2}, {0, 1}}},
    {"(a*)*", 0, "b", kFind, true, {{0, 0}, {0, 0}}},
    {"(a|b)*", 0, "", kWhole, true, {{0, 0}, kNone}},
    {"(?:ab)+", 0, "abab", kWhole, true, {{0, 4}}},
    {"(?:ab)+", 0, "aba", kWhole, false, {}},
    {"(a){2}", 0, "aa", kWhole, true, {{0, 2}, {1, 2}}},
    {"(a){2}", 0, "a", kWhole, false, {}},
    {"(a){3,1}", 0, "aaa", kWhole, true, {}},
    {"(a)*?a", 0, "aa", kWhole, true, {{0, 2}, {0, 1}}},
    {"(a+?)(a*)", 0, "aaa", kWhole, true, {{0, 3}, {0, 1}, {1, 3}}},
    // Possessive group loops give nothing back
    {"(a)?+a", 0, "a", kWhole, false, {}},
    {"(a){0,2}+a", 0, "aa", kWhole, false, {}},
    {"(a){0,2}+a", 0, "aaa", kWhole, true, {{0, 3}, {1, 2}}},
    {"(a)*+b", 0, "aab", kWhole, true, {{0, 3}, {1, 2}}},
    {"(?:a|ab)++c", 0, "abc", kWhole, false, {}},  // each iteration is final
    {"(a|b)++b", 0, "ab", kWhole, false, {}},
    // A construct that fails after its body matched undoes the captures the body made
    {"(?:(a)++x|ab)", 0, "ab", kFind, true, {{0, 2}, kNone}},
    {"(?:(a(?:))++x|ab)", 0, "ab", kFind, true, {{0, 2}, kNone}},
    {"(?:(?>(a))x|ab)", 0, "ab", kFind, true, {{0, 2}, kNone}},
    {"(?:(?=(a))x|a)", 0, "a", kWhole, true, {{0, 1}, kNone}},
    {"(?:(?!(a)c)a|ac)", 0, "ac", kWhole, true, {{0, 2}, kNone}},
    // Atomic groups and look-around
    {"(?>a+)b", 0, "aaab", kFind, true, {{0, 4}}},
    {"(?>a+)b", 0, "aaa", kFind, false, {}},
    {"(?>a|ab)c", 0, "abc", kWhole, false, {}},
    {"(?>a*)a", 0, "aa", kWhole, false, {}},
    {"a(?=b)", 0, "ab", kFind, true, {{0, 1}}},
    {"a(?!b)", 0, "ab", kFind, false, {}},
    {"a(?!b)", 0, "ac", kFind, true, {{0, 1}}},
    {"(?=(a))a", 0, "a", kWhole, true, {{0, 1}, {0, 1}}},
    {"(?<=ab)c", 0, "abc", kFind, true, {{2, 3}}},
    {"(?<=ab)c", 0, "xbc", kFind, false, {}},
    {"(?<!ab)c", 0, "abc", kFind, false, {}},
    {"(?<!ab)c", 0, "xbc", kFind, true, {{2, 3}}},
    {"(?<!ab)c", 0, "c", kFind, true, {{0, 1}}},
    {"(?<=a.)b", 0, "axb", kFind, false, {}},
    {"(?<=a.)b", 0, "a.b", kFind, true, {{2, 3}}},
    {"(?<=A)b", I, "ab", kFind, false, {}},
    {"(?<=\\))b", 0, ")b", kFind, true, {{1, 2}}},
    // Back-references
    {"(\\d+)\\.\\1", 0, "12.12", kWhole, true, {{0, 5}, {0, 2}}},
    {"(\\d+)\\.\\1", 0, "12.13", kWhole, false, {}},
    {"(x)?y\\1", 0, "y", kWhole, true, {{0, 1}, kNone}},
    {"(a)\\1", I, "aA", kWhole, false, {}},
    {"(a\\1)", 0, "a", kWhole, true, {}},
    {"(a)\\2", 0, "a", kWhole, false, {}},  // no group 2: never matches
    {"(a)\\12", 0, "a", kFind, false, {}},  // two digits read together: group 12
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", 0, "abcdefghijj", kWhole, true, {}},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10x", 0, "abcdefghijjx", kWhole, true, {}},
    // a third digit is read while the number is below the group count: group 100
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\100", 0, "abcdefghijj0", kWhole, false, {}},
    // Anchors
    {"^a", 0, "ba", kFind, false, {}},
    {"\\Aa", 0, "ab", kFind, true, {{0, 1}}},
    {"a$", 0, "ba", kFind, true, {{1, 2}}},
    {"a$", 0, "a\n", kFind, false, {}},
    {"a\\z", 0, "a\n", kFind, false, {}},
    {"a\\Z", 0, "a\n", kFind, true, {{0, 1}}},
    {"a\\Z", 0, "a\r", kFind, true, {{0, 1}}},
    {"a\\Z", 0, "a\r\n", kFind, true, {{0, 1}}},
    {"a\\Z", 0, "a\n\n", kFind, false, {}},
    {"a\\Z", 0, "a\n\r", kFind, false, {}},
    {"^b", M, "a\nb", kFind, true, {{2, 3}}},
    {"^b", M, "a\rb", kFind, true, {{2, 3}}},
    {"^b", 0, "a\nb", kFind, false, {}},
    {"a$", M, "a\nb", kFind, true, {{0, 1}}},
    {"^$", M, "a\n\nb", kFind, true, {{2, 2}}},
    {"a\\b ", 0, "a ", kFind, true, {{0, 2}}},
    {"1\\b ", 0, "1 ", kFind, false, {}},
    {"a\\Bb", 0, "ab", kWhole, true, {}},
    {"abc\\b", 0, "abc", kWhole, true, {}},
    {"abc\\B", 0, "abc", kWhole, true, {}},
    {"\\bb", 0, "ab", kFind, false, {}},
    {"\\ba", 0, "_a", kFind, true, {{1, 2}}},  // '_' is not a letter for the boundary
    {"\\Ga", 0, "ba", kFind, false, {}},
    {"\\Ga", 0, "ab", kFind, true, {{0, 1}}},
    // Escapes
    {"\\t\\r\\n\\f\\a\\e", 0, "\t\r\n\f\a\r", kWhole, true, {}},
    {"\\q\\E\\.\\\\", 0, "qE.\\", kWhole, true, {}},
    {"\\0101", 0, "A", kWhole, true, {}},
    {"\\0777", 0, "?7", kWhole, true, {}},
    {"\\0377", 0, "\xff", kWhole, true, {}},
    {"\\012", 0, "\n", kWhole, true, {}},
    {"\\x41", 0, "A", kWhole, true, {}},
    {"\\x4g", 0, " 4g", kWhole, true, {}},
    {"\\x", 0, " ", kWhole, true, {}},
    {"\\Qa.b(\\E", 0, "a.b(", kWhole, true, {}},
    {"\\Qa\\.b\\E", 0, "a.b", kWhole, true, {}},
    {"\\Q\\E", 0, "", kWhole, true, {}},
    // Class escapes and {Name} classes
    {"\\d+", 0, "0123456789", kWhole, true, {}},
    {"\\D", 0, "5", kWhole, false, {}},
    {"\\s+", 0, " \t\r\n\f", kWhole, true, {}},
    {"\\s", 0, "\v", kWhole, false, {}},
    {"\\S", 0, "\v", kWhole, true, {}},
    {"\\w+", 0, "azAZ09_", kWhole, true, {}},
    {"\\w", 0, "-", kWhole, false, {}},
    {"\\W", 0, "\xe9", kWhole, true, {}},
    {"\\w+", I, "ABC", kWhole, true, {}},
    {"\\W", I, "A", kWhole, false, {}},
    {"\\p{Lower}+", 0, "az", kWhole, true, {}},
    {"\\p{Lower}", 0, "A", kWhole, false, {}},
    {"\\p{Lower}", I, "A", kWhole, true, {}},
    {"\\P{Lower}", 0, "a", kWhole, false, {}},
    {"\\p{Upper}+", 0, "AZ", kWhole, true, {}},
    {"\\p{Alpha}+", 0, "aZ", kWhole, true, {}},
    {"\\p{Digit}+", 0, "09", kWhole, true, {}},
    {"\\p{Alnum}+", 0, "a9Z", kWhole, true, {}},
    {"\\p{Punct}+", 0, "!/:@[`{~", kWhole, true, {}},
    {"\\p{Punct}", 0, "a", kWhole, false, {}},
    {"\\p{Graph}+", 0, "a!9", kWhole, true, {}},
    {"\\p{Print}", 0, " ", kWhole, false, {}},
    {"\\p{Blank}+", 0, " \t", kWhole, true, {}},
    {"\\p{Space}+", 0, " \t\n\v\f\r", kWhole, true, {}},
    {"\\p{Cntrl}+", 0, std::string("\0\x1f\x7f", 3), kWhole, true, {}},
    {"\\p{ASCII}", 0, "\x7f", kWhole, true, {}},
    {"\\p{ASCII}", 0, "\x80", kWhole, false, {}},
    {"\\p{XDigit}+", 0, "09afAF", kWhole, true, {}},
    {"\\p{XDigit}", 0, "g", kWhole, false, {}},
    // Bracket classes
    {"[abc]+", 0, "cab", kWhole, true, {}},
    {"[a-c]+", I, "ABC", kWhole, true, {}},
    {"[^a]", 0, "b", kWhole, true, {}},
    {"[^a]", 0, "a", kWhole, false, {}},
    {"[^a]", I, "A", kWhole, false, {}},
    {"[^a]", 0, "\n", kWhole, true, {}},
    {"[-a]+", 0, "-a", kWhole, true, {}},
    {"[a-c-e]+", 0, "b-e", kWhole, true, {}},
    {"[a-c-e]", 0, "d", kWhole, false, {}},
    {"[a^]+", 0, "^a", kWhole, true, {}},
    {"[&a]+", 0, "&a", kWhole, true, {}},
    {"[abc[x-z]]+", 0, "ayc", kWhole, true, {}},
    {"[a-z&&[aeiou]]+", 0, "aeiou", kWhole, true, {}},
    {"[a-z&&[aeiou]]", 0, "b", kWhole, false, {}},
    {"[a-z&&[^aeiou]]", 0, "b", kWhole, true, {}},
    {"[\\w&&[^\\d]]", 0, "5", kWhole, false, {}},
    {"[\\d]", 0, "5", kWhole, true, {}},
    {"[\\D]", 0, "5", kWhole, false, {}},
    {"[\\D]", I, "A", kWhole, true, {}},
    {"[\\W]", I, "A", kWhole, false, {}},
    {"[\\p{Digit}x]+", 0, "1x2", kWhole, true, {}},
    {"[\\P{Digit}]", 0, "1", kWhole, false, {}},
    {"[\\x41-\\x43]+", 0, "ABC", kWhole, true, {}},
    {"[\\t]", 0, "\t", kWhole, true, {}},
    {"[\\b\\1]+", 0, "b1", kWhole, true, {}},
    {"[.]", 0, "x", kWhole, false, {}},
    {"[]", 0, "a", kFind, false, {}},
    {"[^]", 0, "\n", kWhole, true, {}},
    {"[^]", 0, "\xff", kWhole, true, {}},
    // Groups of other kinds are not groups for the quantifier rules; empty iterations stop loops
    {"(?:)*", 0, "", kWhole, true, {}},
    {"()*a", 0, "a", kWhole, true, {{0, 1}, {0, 0}}},
    {"(a?)+b", 0, "b", kWhole, true, {}},
};

// Runs one row through the Ch variant. Pattern and subject pass through textOf, and mode chooses
// the search. Group spans are compared only after a successful match with a non-empty groups list.
// The ASSERTs return from this helper, not from the calling test, so a failing row ends only its
// own check and the loop moves on to the next row.
template <class Ch>
void expectCase(const MatchCase& c) {
  // Labels each failure with the row's pattern, subject and flags, and marks wide runs. Both tests
  // share one table, so without this label a failure could not be traced to its row.
  SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\" subject \"" << c.subject
                                  << "\" flags " << c.flags << (sizeof(Ch) > 1 ? " (wide)" : ""));
  // A null result means compile rejected the pattern. Every row in these tables is expected to
  // compile.
  auto pattern = BasicPattern<Ch>::compile(textOf<Ch>(c.pattern), c.flags);
  ASSERT_NE(pattern, nullptr);
  auto matcher = pattern->newMatcher(textOf<Ch>(c.subject));
  const bool found = c.mode == kWhole ? matcher->matchWhole() : matcher->findFirst();
  ASSERT_EQ(found, c.matches);
  if (!c.matches || c.groups.empty()) return;
  // groupCount includes group 0: the row for (a)\1+ lists two spans for its one capturing group.
  ASSERT_EQ(pattern->groupCount(), static_cast<int>(c.groups.size()));
  for (size_t g = 0; g < c.groups.size(); ++g) {
    const int i = static_cast<int>(g);
    // Comparing pairs reports start and end together. A group that took no part must give {-1,
    // -1}.
    EXPECT_EQ(Span(matcher->groupStart(i), matcher->groupEnd(i)), c.groups[g]) << "group " << g;
  }
}

TEST(MatchSemantics, NarrowCases) {
  for (const MatchCase& c : kBothVariants) expectCase<char>(c);
}

// The wide run reuses each row's offsets as they stand, which holds because widening keeps one
// character per byte.
TEST(MatchSemantics, WideCasesMatchLikeNarrow) {
  for (const MatchCase& c : kBothVariants) expectCase<wchar_t>(c);
}

// A group whose body always matches one character loops without running the body through the
// graph. An empty non-capturing group in the body keeps that from happening; the two patterns
// must agree on every result and capture.
TEST(MatchSemantics, OneCharacterGroupLoopsMatchLikeTheGraph) {
  // Each pair differs only by an empty (?:) after a in the first alternative. Group numbering
  // stays the same, so both patterns must give identical results and spans.
  const std::pair<const char*, const char*> kPairs[] = {
      {"(a|b)*c", "(a(?:)|b)*c"},
      {"(a|b)*?c", "(a(?:)|b)*?c"},
      {"(a|b)*+c", "(a(?:)|b)*+c"},
      {"(a|b)*", "(a(?:)|b)*"},
      {"(a|b)+b", "(a(?:)|b)+b"},
      {"(a|b){2,3}c?", "(a(?:)|b){2,3}c?"},
      {"(a|b){2,3}?b", "(a(?:)|b){2,3}?b"},
      {"(a|b){2,3}+b", "(a(?:)|b){2,3}+b"},
      {"(a|b){3,1}", "(a(?:)|b){3,1}"},
      {"(a|b){0}c", "(a(?:)|b){0}c"},
      {"(?:a|b)+c", "(?:a(?:)|b)+c"},
      {"(a|[bc])*(b)", "(a(?:)|[bc])*(b)"},
      {"x?(a|b){0,2}+b", "x?(a(?:)|b){0,2}+b"},
      {"(a)*ab", "(a(?:))*ab"},
      {"((a|b)*c)*", "((a(?:)|b)*c)*"},
      {"(c)?(a|b)*\\1", "(c)?(a(?:)|b)*\\1"},
      {"(a|b)*\\1", "(a(?:)|b)*\\1"},
      {"(?i:a|B)*c", "(?i:a(?:)|B)*c"},
      {"(.)*?(b)", "(.(?:))*?(b)"},
      {"(a|b|c|a)*?b(a|c)", "(a(?:)|b|c|a)*?b(a|c)"},
  };
  // Both patterns run over the same subjects, so any difference comes from the matching alone.
  const std::vector<std::string> subjects = regex_test::allTexts("abc", 5);
  for (const auto& [fast, graph] : kPairs) {
    SCOPED_TRACE(fast);
    auto fastPattern = Pattern::compile(fast, 0);
    auto graphPattern = Pattern::compile(graph, 0);
    ASSERT_NE(fastPattern, nullptr);
    ASSERT_NE(graphPattern, nullptr);
    // Equal counts let the loops below read every group of both matchers with one index.
    ASSERT_EQ(fastPattern->groupCount(), graphPattern->groupCount());
    for (const std::string& subject : subjects) {
      SCOPED_TRACE(subject);
      auto one = fastPattern->newMatcher(subject);
      auto two = graphPattern->newMatcher(subject);
      // Groups are compared even when both whole matches fail, so a failure must leave both
      // matchers' groups in the same state.
      ASSERT_EQ(one->matchWhole(), two->matchWhole());
      for (int i = 0; i < fastPattern->groupCount(); ++i) {
        EXPECT_EQ(one->groupStart(i), two->groupStart(i)) << "group " << i;
        EXPECT_EQ(one->groupEnd(i), two->groupEnd(i)) << "group " << i;
      }
      // reset puts each matcher back at the start, so the findNext walk covers every match from
      // the beginning, including empty ones.
      one->reset();
      two->reset();
      // The walk runs until the first pattern's findNext fails. Its last round compares groups
      // after that failure too, and the assert stops the walk at the first disagreement.
      for (bool found = true; found;) {
        found = one->findNext();
        ASSERT_EQ(found, two->findNext());
        for (int i = 0; i < fastPattern->groupCount(); ++i) {
          EXPECT_EQ(one->groupStart(i), two->groupStart(i)) << "group " << i;
          EXPECT_EQ(one->groupEnd(i), two->groupEnd(i)) << "group " << i;
        }
      }
    }
  }
}

// Narrow only: a range written high to low, such as [z-a], wraps through 0xFF back to 0. It holds
// z through 0xFF and 0x01 through a, so m lies outside while \xff and \x01 lie inside.
TEST(MatchSemantics, NarrowRangesWrapAround) {
  const MatchCase kCases[] = {
      {"[z-a]", 0, "m", kWhole, false, {}},   {"[z-a]", 0, "z", kWhole, true, {}},
      {"[z-a]", 0, "a", kWhole, true, {}},    {"[z-a]", 0, "\xff", kWhole, true, {}},
      {"[z-a]", 0, "\x01", kWhole, true, {}}, {"\\xff", 0, "\xff", kWhole, true, {}},
  };
  for (const MatchCase& c : kCases) expectCase<char>(c);
  // The NUL inside a subject is an ordinary character.
  expectCase<char>({"[\\xfe-\\x01]+", 0, std::string("\xfe\xff\x00\x01", 4), kWhole, true, {}});
}

// A wide-only row, checked through UPattern::matchesWhole, so it has no mode and no group list.
struct WideCase {
  const wchar_t* pattern;
  unsigned flags;
  const wchar_t* subject;
  bool matchesWhole;
};

// Code points above 0xFF exist only in wchar_t text, so these rows cannot join the shared table.
TEST(MatchSemantics, WideCodesAboveLatin1) {
  const WideCase kCases[] = {
      {L"\\x00e9", 0, L"\u00e9", true},
      {L"\\x4e2D", 0, L"\u4e2d", true},
      {L"\\x41", 0, L"A", true},  // two digits, as narrow
      {L"\\x41x", 0, L"Ax", true},
      {L"[^a]", 0, L"\u4e2d", false},  // negated classes stop at 0xFF
      {L"[^a]", 0, L"\u00ff", true},
      {L"[\\D]", 0, L"\u4e2d", false},
      {L"\\W", 0, L"\u4e2d", true},  // inverted escapes outside brackets do not
      {L"\\D", 0, L"\u4e2d", true},
      {L"\\S", 0, L"\u4e2d", true},
      {L"\\P{Alpha}", 0, L"\u4e2d", true},
      {L".", 0, L"\u4e2d", true},
      {L"\u4e2d+", 0, L"\u4e2d\u4e2d", true},
      {L"[\u4e00-\u4eff]+", 0, L"\u4e00\u4e2d\u4eff", true},
      {L"[\u4e00-\u4eff]", 0, L"\u4f00", false},
      {L"[\\x4e00-\\x4eff&&[\\x4e2d]]", 0, L"\u4e2d", true},
      {L"[\\x4e00-\\x4eff&&[\\x4e2d]]", 0, L"\u4e2e", false},
      {L"[a\u4e2d]+", I, L"A\u4e2d", true},
      {L"\\QA\u4e2d\\E", I, L"a\u4e2d", true},
      {L"\u4e2d\\b", 0, L"\u4e2d", true},
      {L"a\\b\u4e2d", 0, L"a\u4e2d", true},  // only ASCII letters are letters for the boundary
  };
  for (const WideCase& c : kCases) {
    // Labels a failure with the row's index in kCases, found by pointer difference.
    SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
    EXPECT_EQ(UPattern::matchesWhole(c.pattern, c.subject, c.flags), c.matchesWhole);
  }
}

}  // namespace
}  // namespace fcfw
