// The compiler's parts on their own: the cursor and its failure record, the class reader, the
// graph builder's loops, and quantifier braces seen through what a compile makes of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "regex/class_reader.h"
#include "regex/graph_builder.h"
#include "regex/nfa_group_node.h"
#include "regex/pattern.h"
#include "regex/pattern_cursor.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::capturedStderr;
using regex_test::report;
using regex_test::widen;

// ---- cursor ----

TEST(PatternCursor, ReadsPeeksAndFindsInItsText) {
  // Positions are zero-based indexes into the text, and reads advance one position: after
  // readIf('a') the cursor stands at 1. So peek(1) looks one past it at index 2 ('{'), and read()
  // followed by unread() returns to 1.
  const std::string text = "ab{c}";
  PatternCursor<char> cursor(text);
  EXPECT_TRUE(cursor.nextIs('a'));
  EXPECT_FALSE(cursor.readIf('b'));
  EXPECT_TRUE(cursor.readIf('a'));
  EXPECT_EQ(cursor.peek(1), '{');
  EXPECT_EQ(cursor.read(), 'b');
  cursor.unread();
  EXPECT_EQ(cursor.position(), 1);
  // find searches the whole text from the index it is given, whatever the cursor's position, and
  // gives -1 when the character is absent.
  EXPECT_EQ(cursor.find('}', 0), 4);
  EXPECT_EQ(cursor.find('x', 0), -1);
  EXPECT_TRUE(cursor.textAt(2, "{c}"));
  EXPECT_FALSE(cursor.textAt(3, "c}d")) << "a match may not run past the end";
  // textBetween takes a half-open range: from 3 up to but not including 4 gives "c".
  EXPECT_EQ(cursor.textBetween(3, 4), "c");
  // hasAhead(n) asks whether index position + n lies inside the text. At position 1 in this
  // five-character text, 1 + 3 = 4 is inside, while 1 + 4 = 5 is not.
  EXPECT_TRUE(cursor.hasAhead(3));
  EXPECT_FALSE(cursor.hasAhead(4));
  cursor.moveToEnd();
  EXPECT_TRUE(cursor.atEnd());
  // At the end, nextIs is false for any character rather than reading past the text.
  EXPECT_FALSE(cursor.nextIs('}'));
}

TEST(PatternCursor, ReportsAgainstItsOwnTextWithTheCaretUnderTheLastCharacterRead) {
  const std::string outer = "ab}cd";
  const std::string inner = "xyz";
  PatternCursor<char> root(outer);
  // A child cursor reads its own text but shares its root's failure state and nesting count.
  PatternCursor<char> child(inner, root);
  root.moveTo(3);
  child.moveTo(2);
  EXPECT_FALSE(root.failed());
  // The child's report quotes the child's text, not the root's. With the child at position 2, the
  // caret goes under index 1, the last character read.
  EXPECT_EQ(capturedStderr([&] { child.reportSyntaxError(); }), report(inner, 1, false));
  EXPECT_TRUE(root.failed()) << "a child's report fails the whole compilation";
  // The root at position 3 puts its caret under index 2, the '}' of "ab}cd".
  EXPECT_EQ(capturedStderr([&] { root.reportSyntaxError(); }), report(outer, 2, true));
}

TEST(PatternCursor, AChildSeesAFailureReportedBeforeIt) {
  const std::wstring text = L"a";
  PatternCursor<wchar_t> root(text);
  // The report's text is captured only to keep it out of the test output; what matters is the
  // failure it leaves behind.
  capturedStderr([&] { root.reportSyntaxError(); });
  // A child made after the failure starts out failed, because the state lives with the root.
  PatternCursor<wchar_t> child(text, root);
  EXPECT_TRUE(child.failed());
  // A separate root has its own state, so another compilation's failure does not reach it.
  PatternCursor<wchar_t> unrelated(text);
  EXPECT_FALSE(unrelated.failed());
}

TEST(PatternCursor, RefusesNestingBeyondTheLimitWithASingleReport) {
  const std::string text = "((";
  PatternCursor<char> root(text);
  PatternCursor<char> child(text, root);
  // Root and child draw on one shared count, so levels entered through either add up. Here
  // kMaxNesting - 1 levels go through the root and the last one through the child.
  for (int level = 0; level < PatternCursor<char>::kMaxNesting - 1; ++level) {
    ASSERT_TRUE(root.enterNesting());
  }
  ASSERT_TRUE(child.enterNesting()) << "the last level, entered from an expansion";
  root.moveTo(1);
  // Two refusals, one from each cursor, must produce exactly one report between them.
  std::string reports = capturedStderr([&] {
    EXPECT_FALSE(root.enterNesting());
    EXPECT_FALSE(child.enterNesting());
  });
  EXPECT_EQ(reports, report(text, 1, false));
  EXPECT_TRUE(root.nestingExceeded());
  EXPECT_TRUE(child.failed());
  // Leaving a level through the child frees it for the root, since the count is shared.
  child.leaveNesting();
  EXPECT_TRUE(root.enterNesting()) << "a level left is free again";
}

TEST(NestingScope, HoldsItsLevelUntilItEnds) {
  const std::string text;
  PatternCursor<char> cursor(text);
  for (int level = 0; level < PatternCursor<char>::kMaxNesting - 1; ++level) {
    ASSERT_TRUE(cursor.enterNesting());
  }
  {
    // The scope enters a level when made and leaves it when destroyed, so the same last level can
    // be taken again after the block.
    NestingScope<char> scope(cursor);
    EXPECT_TRUE(scope.entered());
  }
  NestingScope<char> again(cursor);
  EXPECT_TRUE(again.entered());
  // Standard error is captured because the refused scope writes its one report there.
  capturedStderr([&] {
    NestingScope<char> refused(cursor);
    EXPECT_FALSE(refused.entered());
  });
}

// ---- class reader ----

// The codes below 256 that keep accepts, as a text of characters.
template <class Keep>
std::string lowCodes(Keep keep) {
  // Codes are collected in ascending order, so a member text is sorted by code whatever the order
  // in the pattern.
  std::string codes;
  for (uint32_t code = 0; code < 256; ++code) {
    if (keep(code)) codes.push_back(static_cast<char>(code));
  }
  return codes;
}

// Only codes below 256 are checked, so wide members above that range never show here.
std::string lowMembers(const CharSet& set) {
  return lowCodes([&](uint32_t code) { return set.contains(code); });
}

// Builds the expected members of an inverted class: every low code except those listed.
std::string allLowCodesBut(const std::string& excluded) {
  return lowCodes(
      [&](uint32_t code) { return excluded.find(static_cast<char>(code)) == std::string::npos; });
}

struct ClassCase {
  const char* text;  // after the opening '['
  unsigned flags;
  std::string members;
  int end;  // where the cursor stands afterwards
};

TEST(ClassReader, ReadsBracketClassesToTheirMembers) {
  // Members come out in code order, so "a^&]" gives "&^a" ('&' < '^' < 'a'). end is the index just
  // past the closing ']'. In "a-c]rest" that is 4, and nothing after the class is read.
  const ClassCase kCases[] = {
      {"cab]", 0, "abc", 4},
      {"a-c]rest", 0, "abc", 4},
      {"-a]", 0, "-a", 3},
      {"a^&]", 0, "&^a", 4},
      {"]", 0, "", 1},
      {"^]", 0, allLowCodesBut(""), 2},
      {"^a]", 0, allLowCodesBut("a"), 3},
      {"^a]", FLAG_IGNORE_CASE, allLowCodesBut("aA"), 3},
      {"[ab][bc]]", 0, "abc", 9},
      {"a-z&&[aeiou]]", 0, "aeiou", 13},
      {"\\d\\x41-\\x43]", 0, "0123456789ABC", 12},
      {"^\\D]", 0, "0123456789", 4},
      {"\\1\\b\\Z]", 0, "1Zb", 7},
      {"\\p{Blank}\\0101]", 0, "\t A", 15},
      {"z-a]", 0, allLowCodesBut("bcdefghijklmnopqrstuvwxy"), 4},
  };
  // Each case gets a fresh cursor over its own text; the flags argument is how ignore-case reaches
  // the reader, as in "^a]" excluding both 'a' and 'A'.
  for (const ClassCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    PatternCursor<char> cursor(text);
    std::optional<CharSet> set = ClassReader<char>(cursor, c.flags).parseClass();
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(lowMembers(*set), c.members);
    EXPECT_EQ(cursor.position(), c.end);
    EXPECT_FALSE(cursor.failed());
  }
}

TEST(ClassReader, ReadsFourDigitHexadecimalCodesInTheWideVariant) {
  // Here \x takes four hex digits, so \x0100 is the single code 0x100, not 0x01 followed by "00".
  const std::wstring text = L"\\x0100-\\x0102]";
  PatternCursor<wchar_t> cursor(text);
  std::optional<CharSet> set = ClassReader<wchar_t>(cursor, 0).parseClass();
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(set->contains(0x100) && set->contains(0x102));
  EXPECT_FALSE(set->contains(0x103) || set->contains(0x41));
}

TEST(ClassReader, StopsAtAClassNestedBeyondTheLimitWithASingleReport) {
  // kMaxNesting opening brackets need one level more than the cursor allows.
  const std::string text = std::string(PatternCursor<char>::kMaxNesting, '[') + "]";
  PatternCursor<char> cursor(text);
  std::optional<CharSet> set;
  const std::string reports =
      capturedStderr([&] { set = ClassReader<char>(cursor, 0).parseClass(); });
  // The refusal does not empty the result: the outer classes still close and yield a set.
  EXPECT_TRUE(set.has_value()) << "the outer classes end with what they hold";
  EXPECT_TRUE(cursor.nestingExceeded());
  // A single report is written, with its caret at index kMaxNesting - 1, the bracket that would
  // pass the limit.
  EXPECT_EQ(reports, report(text, PatternCursor<char>::kMaxNesting - 1, false));
}

TEST(ClassReader, GivesNothingForAClassThatWouldPassTheLimit) {
  const std::string text = "a]";
  PatternCursor<char> cursor(text);
  // Every level is taken before the reader starts, so the class's own level is refused at once.
  for (int level = 0; level < PatternCursor<char>::kMaxNesting; ++level) {
    ASSERT_TRUE(cursor.enterNesting());
  }
  std::optional<CharSet> set;
  capturedStderr([&] { set = ClassReader<char>(cursor, 0).parseClass(); });
  EXPECT_FALSE(set.has_value());
  EXPECT_EQ(cursor.position(), 0) << "nothing of the class is read";
}

struct EscapeCase {
  const char* text;  // after the backslash
  EscapeMeaning::Kind kind;
  uint32_t code;        // kCharacter
  std::string members;  // kClass
  bool inverted;
  int end;
};

TEST(ClassReader, ReadsEscapesToACharacterOrAClass) {
  using Kind = EscapeMeaning::Kind;
  // end counts what the escape consumed after its first character. "x4g" stops after the x because
  // "4g" is not two hex digits, and the result is the space character. "0777" reads only "077" =
  // 7*8 + 7 = 63 = 0x3F, leaving the last 7 unread.
  const EscapeCase kCases[] = {
      {"t", Kind::kCharacter, '\t', "", false, 1},
      {"e", Kind::kCharacter, '\r', "", false, 1},
      {"a", Kind::kCharacter, 0x07, "", false, 1},
      {"q", Kind::kCharacter, 'q', "", false, 1},
      {"x41", Kind::kCharacter, 'A', "", false, 3},
      {"x4g", Kind::kCharacter, ' ', "", false, 1},
      {"0101", Kind::kCharacter, 'A', "", false, 4},
      {"0777", Kind::kCharacter, 0x3F, "", false, 3},
      {"d", Kind::kClass, 0, "0123456789", false, 1},
      {"S", Kind::kClass, 0, "\t\n\f\r ", true, 1},
      {"p{Blank}x", Kind::kClass, 0, "\t ", false, 8},
      {"P{XDigit}", Kind::kClass, 0, "0123456789ABCDEFabcdef", true, 9},
  };
  for (const EscapeCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    PatternCursor<char> cursor(text);
    // read() hands the reader the character after the backslash, so the cursor already stands at 1
    // when parsing begins.
    const EscapeMeaning meaning = ClassReader<char>(cursor, 0).parseCommonEscape(cursor.read());
    EXPECT_EQ(meaning.kind, c.kind);
    if (c.kind == Kind::kCharacter) {
      EXPECT_EQ(meaning.code, c.code);
    } else {
      EXPECT_EQ(lowMembers(meaning.members), c.members);
      EXPECT_EQ(meaning.inverted, c.inverted);
    }
    EXPECT_EQ(cursor.position(), c.end);
    EXPECT_FALSE(cursor.failed());
  }
}

TEST(ClassReader, ReportsABadEscapeAndStillGivesItsKind) {
  const std::string octal = "01";
  PatternCursor<char> octalCursor(octal);
  EscapeMeaning meaning;
  // "\01" with only one octal digit after the 0 is reported, with the caret at index 1. The
  // meaning is still given as a character so the caller can go on.
  EXPECT_EQ(capturedStderr([&] {
              meaning = ClassReader<char>(octalCursor, 0).parseCommonEscape(octalCursor.read());
            }),
            report(octal, 1, false));
  EXPECT_EQ(meaning.kind, EscapeMeaning::Kind::kCharacter);
  EXPECT_TRUE(octalCursor.failed());

  const std::string named = "p{Nope}";
  PatternCursor<char> namedCursor(named);
  // An unknown property name is reported with the caret at index 6, the closing brace. The result
  // is still a class, with no members.
  EXPECT_EQ(capturedStderr([&] {
              meaning = ClassReader<char>(namedCursor, 0).parseCommonEscape(namedCursor.read());
            }),
            report(named, 6, true));
  EXPECT_EQ(meaning.kind, EscapeMeaning::Kind::kClass);
  EXPECT_EQ(lowMembers(meaning.members), "");
}

// ---- graph builder ----

TEST(GraphBuilder, GroupLoopsKeepTheRepeatKindAsTheirType) {
  // All three repeat kinds go through the same loop construction, and each must come out as the
  // loop node's type.
  const RepeatKind kKinds[] = {RepeatKind::kGreedy, RepeatKind::kReluctant,
                               RepeatKind::kPossessive};
  for (RepeatKind kind : kKinds) {
    // The builder appends every node it makes to this vector, which owns them; the size check at
    // the end counts them.
    std::vector<std::unique_ptr<BasicNFANode<char>>> nodes;
    GraphBuilder<char> graph(nodes);
    // A group around one character needs three nodes: head, character and tail.
    const auto group = graph.group(1, graph.character('a', 0));
    const auto loop = graph.groupLoop(group, 1, Repeat{2, 5, kind});
    auto* loopNode = dynamic_cast<const BasicNFAGroupLoopNode<char>*>(loop.last);
    ASSERT_NE(loopNode, nullptr);
    EXPECT_EQ(loopNode->type, kind);
    EXPECT_EQ(loopNode->inner, group.first);
    // The group's tail points back to the loop node and the prologue leads into it, so the body
    // runs again after each pass.
    EXPECT_EQ(group.last->next, loop.last) << "the tail returns to the loop";
    EXPECT_EQ(loop.first->next, loop.last) << "the prologue enters the loop";
    EXPECT_EQ(nodes.size(), 5u) << "head, character, tail, prologue, loop";
  }
}

// ---- quantifier braces, through compile ----

// What the pattern's diagnostic dump prints on standard output.
std::string dumpOf(const Pattern& pattern) {
  // The dump goes through C stdio, so stdout is flushed before the capture ends, or part of it
  // could be lost.
  testing::internal::CaptureStdout();
  pattern.dump();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

struct BracesCase {
  const char* pattern;
  const char* node;     // a line of the dump, or null when the pattern does not compile
  std::string reports;  // everything written to standard error
};

TEST(QuantifierBraces, AreAQuantifierNotAQuantifierOrASyntaxError) {
  // The name is registered for both variants because every case is compiled narrow and wide, and
  // "a{zed}" must expand in each.
  ASSERT_TRUE(Pattern::registerPattern("zed", "z", 0));
  ASSERT_TRUE(UPattern::registerPattern(L"zed", L"z", 0));
  // An empty bound means 0 for the minimum and 2147483647 for the maximum. A reversed pair such as
  // {3,1} is kept as written. An overflowing count such as 99999999999 is clamped to 2147483647. A
  // suffix of ? makes the quantifier lazy and + makes it possessive; on a group they set the
  // loop's type instead.
  const BracesCase kCases[] = {
      {"a{3}", "NFAGreedyQuantifierNode(min=3, max=3)", ""},
      {"a{2,}", "NFAGreedyQuantifierNode(min=2, max=2147483647)", ""},
      {"a{,2}", "NFAGreedyQuantifierNode(min=0, max=2)", ""},
      {"a{,}", "NFAGreedyQuantifierNode(min=0, max=2147483647)", ""},
      {"a{}", "NFAGreedyQuantifierNode(min=0, max=0)", ""},
      {"a{3,1}", "NFAGreedyQuantifierNode(min=3, max=1)", ""},
      {"a{99999999999}", "NFAGreedyQuantifierNode(min=2147483647, max=2147483647)", ""},
      {"a{1}?", "NFALazyQuantifierNode(min=1, max=1)", ""},
      {"a{1,2}+", "NFAPossessiveQuantifierNode(min=1, max=2)", ""},
      {"(a){2,3}?", "NFAGroupLoopNode(gi=1, min=2, max=3, type=reluctant)", ""},
      {"(?:a){4}+", "NFAGroupLoopNode(gi=-1, min=4, max=4, type=possessive)", ""},
      // Not a quantifier: the braces hold a name.
      {"a{zed}", "NFACharNode(0x7A)", ""},
      {"a{x}", nullptr, report("a{x}", 3, true)},
      // A syntax error, reported at each stray character or at the missing '}'.
      {"a{1,x}", nullptr, report("a{1,x}", 4, false)},
      {"a{x,1y}", nullptr, report("a{x,1y}", 2, false) + report("a{x,1y}", 5, false)},
      {"a{2", nullptr, report("a{2", 2, false)},
      {"(a){1,", nullptr, report("(a){1,", 5, false)},
  };
  // Both variants must write the same reports and agree on success.
  for (const BracesCase& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::unique_ptr<Pattern> narrow;
    EXPECT_EQ(capturedStderr([&] { narrow = Pattern::compile(c.pattern, 0); }), c.reports);
    std::unique_ptr<UPattern> wide;
    EXPECT_EQ(capturedStderr([&] { wide = UPattern::compile(widen(c.pattern), 0); }), c.reports);
    EXPECT_EQ(narrow != nullptr, c.node != nullptr);
    EXPECT_EQ(wide != nullptr, c.node != nullptr);
    // Only the narrow dump is searched. The node may sit at any depth, since the two-space prefix
    // occurs on every line of the dump.
    if (narrow && c.node) {
      EXPECT_NE(dumpOf(*narrow).find(std::string("  ") + c.node + "\n"), std::string::npos)
          << dumpOf(*narrow);
    }
  }
}

// ---- named pattern expansion ----

TEST(NamedPatternExpansion, ReportsAnErrorAgainstTheRegisteredTextAndFailsTheWhole) {
  // Registered as a literal, the text compiles; read as a pattern inside another, it cannot.
  ASSERT_TRUE(Pattern::registerPattern("unclosed", "x(", FLAG_LITERAL));
  // Registered for the wide variant as well, since the wide compile below expands the same name.
  ASSERT_TRUE(UPattern::registerPattern(L"unclosed", L"x(", FLAG_LITERAL));
  // Both reports quote the registered text "x(", not the outer pattern: the failing group reports,
  // and then its level reports once more when it gives up.
  const std::string expected = report("x(", 1, false) + report("x(", 1, false);
  std::unique_ptr<Pattern> narrow;
  EXPECT_EQ(capturedStderr([&] { narrow = Pattern::compile("ab{unclosed}cd", 0); }), expected);
  EXPECT_EQ(narrow, nullptr);
  std::unique_ptr<UPattern> wide;
  EXPECT_EQ(capturedStderr([&] { wide = UPattern::compile(L"ab{unclosed}cd", 0); }), expected);
  EXPECT_EQ(wide, nullptr);
}

TEST(NamedPatternExpansion, ReadingGoesOnAfterTheNameInTheOuterText) {
  ASSERT_TRUE(Pattern::registerPattern("digits", "\\d+", 0));
  // After "{digits}" expands, reading resumes at '>' in the outer text. The group that follows is
  // still number 1, so \1 refers to (x).
  auto pattern = Pattern::compile("<{digits}>(x)\\1", 0);
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(pattern->matchesWhole("<42>xx"));
  EXPECT_FALSE(pattern->matchesWhole("<42>"));
  // The pattern keeps its text as written, with the name still unexpanded.
  EXPECT_EQ(pattern->patternText(), "<{digits}>(x)\\1");
}

}  // namespace
}  // namespace fcfw
