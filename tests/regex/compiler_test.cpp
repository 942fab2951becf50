// Compilation: group numbering, syntax error reports on standard error, and the graph dump.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "regex/pattern.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::capturedStderr;
using regex_test::report;
using regex_test::widen;

// groupCount includes group 0 for the whole match. Non-capturing groups are counted downward from
// 0, so two of them give -2.
struct NumberingCase {
  const char* pattern;
  int groupCount;
  int nonCapturingCount;
};

TEST(PatternCompiler, NumbersCapturingAndNonCapturingGroups) {
  // Lookaround and atomic groups are not counted as non-capturing, though groups inside them do
  // capture. Text inside \Q...\E or a bracket class opens no group.
  const NumberingCase kCases[] = {
      {"", 1, 0},          {"abc", 1, 0},          {"a|b", 1, 0},
      {"a|(b)", 2, 0},     {"(a)(?:b)(c)", 3, -1}, {"(?i:a)(?:b)", 1, -2},
      {"((a)(b))", 4, 0},  {"(a|(b|(c)))", 4, 0},  {"(?=(a))(?!(b))", 3, 0},
      {"(?>(a))", 2, 0},   {"(?<=(a)", 1, 0},  // look-behind text is literal, up to the first )
      {"(?i)(?s)a", 1, 0}, {"(a)*(?:b)+", 2, -1},  {"\\Q(a)\\E", 1, 0},
      {"[(]", 1, 0},
  };
  for (const NumberingCase& c : kCases) {
    SCOPED_TRACE(c.pattern);
    auto narrow = Pattern::compile(c.pattern, 0);
    auto wide = UPattern::compile(widen(c.pattern), 0);
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(narrow->groupCount(), c.groupCount);
    EXPECT_EQ(narrow->nonCapturingCount(), c.nonCapturingCount);
    EXPECT_EQ(wide->groupCount(), c.groupCount);
    EXPECT_EQ(wide->nonCapturingCount(), c.nonCapturingCount);
  }
}

TEST(PatternCompiler, CapturingNumbersSkipNonCapturingGroups) {
  auto pattern = Pattern::compile("(a)(?:b)(c)", 0);
  auto matcher = pattern->newMatcher("abc");
  ASSERT_TRUE(matcher->matchWhole());
  // Numbers go only to capturing groups, so (c) is the second group even though (?:b) lies between
  // them.
  EXPECT_EQ(matcher->groupTexts(false), (std::vector<std::string>{"a", "c"}));
}

TEST(PatternCompiler, LiteralFlagMakesEveryCharacterPlain) {
  // Under FLAG_LITERAL the unclosed "(" is an ordinary character, so only group 0 exists.
  auto pattern = Pattern::compile("(a", FLAG_LITERAL);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->groupCount(), 1);
  EXPECT_TRUE(pattern->matchesWhole("(a"));
}

TEST(PatternCompiler, FlagsAreThoseGivenToCompileAfterInlineChanges) {
  auto pattern = Pattern::compile("(?i)a(?-s:b)(?m)", FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  // Inline changes such as (?i) and (?m) do not alter flags(), which gives back only what compile
  // received.
  EXPECT_EQ(pattern->flags(), FLAG_DOT_ALL);
}

struct ErrorCase {
  const char* pattern;
  std::string reports;  // everything written to standard error
};

// Builds the expected output for a failure that reports the same text twice.
std::string twice(const std::string& text) { return text + text; }

// Reports are the same in both variants for ASCII patterns.
const ErrorCase kErrorCases[] = {
    {"*a", report("*a", 1, true)},
    {"+", report("+", 1, true)},
    {"?", report("?", 1, true)},
    {"]", report("]", 1, true)},
    {"}", report("}", 1, true)},
    {"a**", report("a**", 2, true)},
    {"a|*", report("a|*", 2, true)},
    {"a)", report("a)", 1, true)},
    {"a\\", report("a\\", 1, false)},
    {"\\", report("\\", 1, false)},
    {"(?=a)*", report("(?=a)*", 5, true)},
    {"(?>a)+", report("(?>a)+", 5, true)},
    {"(?i)?", report("(?i)?", 4, true)},
    // A group that fails reports once more when its level gives up.
    {"(a", twice(report("(a", 1, false))},
    {"(*)", twice(report("(*)", 1, true))},
    {"((a", twice(report("((a", 2, false)) + report("((a", 2, false)},
    {"(?x)", twice(report("(?x)", 2, false))},
    {"(?i-m-s)", twice(report("(?i-m-s)", 5, false))},
    {"(?i", twice(report("(?i", 2, false))},
    {"(?<x)", twice(report("(?<x)", 2, false))},
    {"(?<=ab", twice(report("(?<=ab", 5, false))},
    {"(?<=a\\", twice(report("(?<=a\\", 5, false))},
    {"\\p{Foo}", report("\\p{Foo}", 6, true)},
    {"\\p{Lower", report("\\p{Lower", 7, false)},
    {"\\01", report("\\01", 2, false)},
    {"\\0", report("\\0", 1, false)},
    {"\\09", report("\\09", 1, false)},
    {"\\Qab", report("\\Qab", 3, false)},
    {"\\Qab\\", report("\\Qab\\", 4, false)},
    {"[abc", report("[abc", 3, false)},
    {"[a-]", report("[a-]", 3, true)},
    {"[a-[b]]", report("[a-[b]]", 3, false)},
    {"[a-\\d]", report("[a-\\d]", 4, false)},
    {"[a-z&&aeiou]", report("[a-z&&aeiou]", 5, false)},
    {"[\\Q]", report("[\\Q]", 2, false)},
    // Bracket classes, braces and octal escapes report and go on to the end of the construct.
    {"[a-", twice(report("[a-", 2, false))},
    {"[\\01]", report("[\\01]", 3, false)},
    {"[\\01", report("[\\01", 3, false) + report("[\\01", 3, false)},
    {"a{1,x}", report("a{1,x}", 4, false)},
    {"a{1,x,*}",
     report("a{1,x,*}", 4, false) + report("a{1,x,*}", 5, false) + report("a{1,x,*}", 6, true)},
    {"a{2", report("a{2", 2, false)},
    {"a{x}", report("a{x}", 3, true)},  // not a quantifier: a named pattern with a short name
    {"{nosuch}", report("{nosuch}", 7, true)},
    {"{1ab}", report("{1ab}", 4, true)},
    {"{ab", report("{ab", 2, false)},
};

// Each case must fail in both variants and write exactly its listed reports, nothing more.
TEST(PatternCompiler, ReportsSyntaxErrorsOnStandardError) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.pattern);
    std::unique_ptr<Pattern> narrow;
    EXPECT_EQ(capturedStderr([&] { narrow = Pattern::compile(c.pattern, 0); }), c.reports);
    EXPECT_EQ(narrow, nullptr);
    std::unique_ptr<UPattern> wide;
    EXPECT_EQ(capturedStderr([&] { wide = UPattern::compile(widen(c.pattern), 0); }), c.reports);
    EXPECT_EQ(wide, nullptr);
  }
}

// Unlike the narrow class test that accepts "z-a", a reversed range in the wide variant is a
// syntax error, reported with the caret at index 13.
TEST(PatternCompiler, RefusesReversedWideRanges) {
  std::unique_ptr<UPattern> wide;
  const std::string text = "[\\x01FF-\\x0100]";
  EXPECT_EQ(capturedStderr([&] { wide = UPattern::compile(widen(text), 0); }),
            report(text, 13, false));
  EXPECT_EQ(wide, nullptr);
}

TEST(PatternCompiler, WideReportShowsCharactersAboveAscii) {
  // The program keeps the "C" locale: such characters come out as their low eight bits.
  std::unique_ptr<UPattern> wide;
  // U+00E9 is expected as the single byte 0xE9, its low eight bits.
  EXPECT_EQ(capturedStderr([&] { wide = UPattern::compile(L"\u00e9)", 0); }),
            report("\xe9)", 1, true));
}

TEST(PatternCompiler, ReportShowsPatternUpToItsFirstNul) {
  // The pattern is built with an explicit length so the NUL and the ')' after it are really part
  // of it.
  const std::string text("a\0)", 3);
  EXPECT_EQ(capturedStderr([&] { Pattern::compile(text, 0); }),
            "a\n  ^\nSyntax Error near here. Possible unescaped meta character.\n");
}

// Runs emit in a child whose standard error stream has taken the given orientation (positive:
// wide, negative: narrow) and returns all it wrote to file descriptor 2.
std::string stderrOfChild(int orientation, void (*emit)()) {
  // The pipe carries whatever the child writes to descriptor 2 back to the parent.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Flushing every stream before fork keeps buffered output from being written twice, once by each
  // process.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Pointing descriptor 2 at the pipe captures the child's standard error without touching the
    // parent's.
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    // fwide fixes the stream's orientation before anything is written; the marker line then shows
    // which orientation was taken.
    std::fwide(stderr, orientation);
    if (orientation > 0) {
      std::fputws(L"[wide]\n", stderr);
    } else {
      std::fputs("[narrow]\n", stderr);
    }
    emit();
    std::fflush(stderr);
    // _exit ends the child without running exit handlers or flushing the parent's copied buffers
    // again.
    _exit(0);
  }
  // The parent must close its write end, or read would never see end of file once the child exits.
  close(fds[1]);
  std::string out;
  char buffer[256];
  // Reads until read returns 0 at end of file, or a negative value on error.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A crash or nonzero exit in the child fails the test even when the captured text looks right.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

void narrowThenWide() {
  Pattern::compile("*n", 0);
  UPattern::compile(L"*w", 0);
}

void wideThenNarrow() {
  UPattern::compile(L"*w", 0);
  Pattern::compile("*n", 0);
}

TEST(PatternCompiler, NarrowAndWideReportsBothAppearInEitherOrder) {
  const std::string narrow = report("*n", 1, true);
  const std::string wide = report("*w", 1, true);
  // A narrow and a wide report must both reach standard error, in call order, whichever
  // orientation the stream took first.
  EXPECT_EQ(stderrOfChild(-1, narrowThenWide), "[narrow]\n" + narrow + wide);
  EXPECT_EQ(stderrOfChild(-1, wideThenNarrow), "[narrow]\n" + wide + narrow);
  EXPECT_EQ(stderrOfChild(1, narrowThenWide), "[wide]\n" + narrow + wide);
  EXPECT_EQ(stderrOfChild(1, wideThenNarrow), "[wide]\n" + wide + narrow);
}

TEST(PatternCompiler, RefusesNestingBeyondItsLimitWithoutCrashing) {
  // 100000 nested groups go far past the nesting limit. The compile must refuse with a report
  // rather than overflow the stack.
  const std::string deep = std::string(100000, '(') + std::string(100000, ')');
  std::string reports = capturedStderr([&] { EXPECT_EQ(Pattern::compile(deep, 0), nullptr); });
  EXPECT_NE(reports.find("Syntax Error near here."), std::string::npos);
  // Nested bracket classes reach the same limit through the class reader.
  const std::string classes = std::string(100000, '[') + std::string(100000, ']');
  capturedStderr([&] { EXPECT_EQ(Pattern::compile(classes, 0), nullptr); });
}

TEST(PatternCompiler, CompilesLongAlternationsAndSequences) {
  std::string alternatives = "x";
  // Builds 5001 alternatives: "x" and then "a0" through "a4999".
  for (int i = 0; i < 5000; ++i) alternatives += "|a" + std::to_string(i);
  auto pattern = Pattern::compile(alternatives, 0);
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(pattern->matchesWhole("a4999"));
  // "a5000" is not among the alternatives, so it must not match.
  EXPECT_FALSE(pattern->matchesWhole("a5000"));
}

// The graph the compiler builds, as the diagnostic dump shows it: a header line, then a line per
// node, indented by level; repetitions show their body under "inner", alternatives under "one"
// and "two".
TEST(PatternDump, ShowsTheGraphOfEachKindOfNode) {
  // Each dump must match in full, including indentation. In the second case everything after the
  // alternation appears again under both "one" and "two".
  const struct {
    const char* pattern;
    const char* dump;
  } kCases[] = {
      {"",
       "Pattern():\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAEndNode\n"},
      {"(?:a|b)c?\\b[x]",
       "Pattern((?:a|b)c?\\b[x]):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAGroupHeadNode(gi=-1)\n"
       "  NFAOrNode\n"
       "    one\n"
       "      NFASubStartNode\n"
       "      NFACharNode(0x61)\n"
       "      NFAAcceptNode\n"
       "      NFAAcceptNode\n"
       "      NFAGroupTailNode(gi=-1)\n"
       "      NFAGreedyQuantifierNode(min=0, max=1)\n"
       "        inner\n"
       "          NFACharNode(0x63)\n"
       "          NFAAcceptNode\n"
       "      NFAWordBoundaryNode(pos=true)\n"
       "      NFAClassNode(1 vals, inv=false)\n"
       "      NFAEndNode\n"
       "    two\n"
       "      NFASubStartNode\n"
       "      NFACharNode(0x62)\n"
       "      NFAAcceptNode\n"
       "      NFAAcceptNode\n"
       "      NFAGroupTailNode(gi=-1)\n"
       "      NFAGreedyQuantifierNode(min=0, max=1)\n"
       "        inner\n"
       "          NFACharNode(0x63)\n"
       "          NFAAcceptNode\n"
       "      NFAWordBoundaryNode(pos=true)\n"
       "      NFAClassNode(1 vals, inv=false)\n"
       "      NFAEndNode\n"},
      {"(ab)+?x",
       "Pattern((ab)+?x):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAGroupLoopPrologueNode(gi=1)\n"
       "  NFAGroupLoopNode(gi=1, min=1, max=2147483647, type=reluctant)\n"
       "  NFACharNode(0x78)\n"
       "  NFAEndNode\n"},
      {"(?>a*+)\\1",
       "Pattern((?>a*+)\\1):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAPossessiveQuantifierNode(min=1, max=1)\n"
       "    inner\n"
       "      NFASubStartNode\n"
       "      NFAPossessiveQuantifierNode(min=0, max=2147483647)\n"
       "        inner\n"
       "          NFACharNode(0x61)\n"
       "          NFAAcceptNode\n"
       "      NFAAcceptNode\n"
       "  NFAReferenceNode(gi=1)\n"
       "  NFAEndNode\n"},
      {"(?=\\d)(?<!q\\))$",
       "Pattern((?=\\d)(?<!q\\))$):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFALookAheadNode(pos=true)\n"
       "    NFASubStartNode\n"
       "    NFAClassNode(10 vals, inv=false)\n"
       "    NFAAcceptNode\n"
       "  NFALookBehindNode(str=q), pos=false)\n"
       "  NFAEndOfInputNode(term=false)\n"
       "  NFAEndNode\n"},
      {"\\Qa.b\\E^\\A\\Z\\z\\G",
       "Pattern(\\Qa.b\\E^\\A\\Z\\z\\G):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAQuoteNode(a.b)\n"
       "  NFAStartOfInputNode\n"
       "  NFAStartOfInputNode\n"
       "  NFAEndOfInputNode(term=true)\n"
       "  NFAEndOfInputNode(term=false)\n"
       "  NFAEndOfMatchNode\n"
       "  NFAEndNode\n"},
      {"(?i)k[a-c]\\Qxy\\E",
       "Pattern((?i)k[a-c]\\Qxy\\E):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFALookBehindNode(str=, pos=true)\n"
       "  NFACICharNode(0x6B)\n"
       "  NFACIQuoteNode(xy)\n"
       "  NFAEndNode\n"},
      {"(?m)^.$",
       "Pattern((?m)^.$):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFALookBehindNode(str=, pos=true)\n"
       "  NFAStartOfLineNode\n"
       "  NFAClassNode(2 vals, inv=true)\n"
       "  NFAEndOfLineNode\n"
       "  NFAEndNode\n"},
      {"(a){2,3}+",
       "Pattern((a){2,3}+):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFAGroupLoopPrologueNode(gi=1)\n"
       "  NFAGroupLoopNode(gi=1, min=2, max=3, type=possessive)\n"
       "  NFAEndNode\n"},
      {"x*?y{1,}+",
       "Pattern(x*?y{1,}+):\n"
       "  NFAStartNode\n"
       "  NFASubStartNode\n"
       "  NFALazyQuantifierNode(min=0, max=2147483647)\n"
       "    inner\n"
       "      NFACharNode(0x78)\n"
       "      NFAAcceptNode\n"
       "  NFAPossessiveQuantifierNode(min=1, max=2147483647)\n"
       "    inner\n"
       "      NFACharNode(0x79)\n"
       "      NFAAcceptNode\n"
       "  NFAEndNode\n"},
  };
  // Only the narrow variant is dumped here.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = Pattern::compile(c.pattern, 0);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->dumpText(), c.dump);
  }
}

TEST(PatternDump, PrintsItsTextOnStandardOutput) {
  auto pattern = Pattern::compile("(?:a|b)c?\\b[x]", 0);
  ASSERT_NE(pattern, nullptr);
  testing::internal::CaptureStdout();
  pattern->dump();
  std::fflush(stdout);
  // dump() prints exactly what dumpText() returns.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), pattern->dumpText());
}

}  // namespace
}  // namespace fcfw
