// Bounded matching: the failure memo must not change any result, and the step budget must end
// what the memo cannot bound without cutting honest work (see regex/failure_memo.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "regex/pattern.h"
#include "regex_test_support.h"

namespace fcfw {
namespace {

using regex_test::textOf;
using regex_test::widen;
using Span = std::pair<int, int>;  // start and end of a group; {-1, -1}: took no part
using MemoMode = FailureMemoMode;
const Span kNone{-1, -1};

constexpr size_t kMiB = 1 << 20;

const MemoMode kAllModes[] = {MemoMode::kAuto, MemoMode::kOff, MemoMode::kFromStart};

const char* modeName(MemoMode mode) {
  switch (mode) {
    case MemoMode::kAuto:
      return "auto";
    case MemoMode::kOff:
      return "off";
    case MemoMode::kFromStart:
      return "from start";
  }
  return "?";
}

template <class Ch>
std::vector<Span> spansOf(const BasicMatcher<Ch>& matcher, int groupCount) {
  std::vector<Span> spans;
  for (int i = 0; i < groupCount; ++i)
    spans.emplace_back(matcher.groupStart(i), matcher.groupEnd(i));
  return spans;
}

const char kEmulexLinePattern[] =
    "HBA=(.+),.*PCI ID=(\\w{1,4}),.*VID=(\\w{1,4}),.*SSID=(\\w{1,4}),.*SVID=(\\w{1,4}),"
    ".*Firmware=(.+),.*Boot Code=([\\w\\.]+).*";

// A real port line whose boot code field is misspelt: every field the pattern needs but the
// last one is there, so a backtracking search tries every way of spreading the pattern's runs
// over the copies before it gives up.
const char kMisspeltPortLine[] =
    "HBA=LPe12002-M8, Port Type=FC, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
    "SVID=10DF, Firmware=US2.01A12, BootCode=UU5.03A6, Driver=lpfc 14.2.0.17";
const char kGoodPortLine[] =
    "HBA=LPe16002, PCI ID=E200, VID=10DF, SSID=E20C, SVID=10DF, Firmware=11.2.154.0, "
    "Boot Code=11.2.154.0";

std::string repeatedFields(int copies) {
  std::string line = "HBA=x,";
  for (int i = 0; i < copies; ++i) line += "PCI ID=1,VID=1,SSID=1,SVID=1,Firmware=1,";
  return line;
}

std::string joinedPortLines(int copies) {
  std::string line;
  for (int i = 0; i < copies; ++i) line += (i > 0 ? ", " : "") + std::string(kMisspeltPortLine);
  return line;
}

// ---- lines that almost match the port-line pattern ----

TEST(BoundedMatching, NearMissPortLinesDoNotMatch) {
  auto pattern = Pattern::compile(kEmulexLinePattern, FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  for (const std::string& line : {repeatedFields(40), joinedPortLines(32)}) {
    for (MemoMode mode : {MemoMode::kAuto, MemoMode::kFromStart}) {
      SCOPED_TRACE(testing::Message() << line.size() << " characters, memo " << modeName(mode));
      auto matcher = pattern->newMatcher(line);
      matcher->setFailureMemoMode(mode);
      EXPECT_FALSE(matcher->matchWhole());
      // The search was complete: the answer is the pattern's, not the budget's.
      EXPECT_FALSE(matcher->lastAttemptCutShort());
      EXPECT_FALSE(matcher->findFirst());
      EXPECT_FALSE(matcher->lastAttemptCutShort());
    }
  }
}

TEST(BoundedMatching, NearMissesBeforeAGoodPortLineStillMatchWithItsFields) {
  auto pattern = Pattern::compile(kEmulexLinePattern, FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  const std::string prefix = joinedPortLines(32) + ", ";
  const std::string line = prefix + kGoodPortLine;
  const int good = static_cast<int>(prefix.size());
  for (MemoMode mode : kAllModes) {
    SCOPED_TRACE(modeName(mode));
    auto matcher = pattern->newMatcher(line);
    matcher->setFailureMemoMode(mode);
    ASSERT_TRUE(matcher->matchWhole());
    // Greedy runs take the last fields that fit: those of the good line.
    EXPECT_EQ(Span(matcher->groupStart(1), matcher->groupEnd(1)), Span(4, good + 12));
    EXPECT_EQ(matcher->groupStart(2), good + 21);
    const std::vector<std::string> fields = matcher->groupTexts(false);
    EXPECT_EQ(
        std::vector<std::string>(fields.begin() + 1, fields.end()),
        (std::vector<std::string>{"E200", "10DF", "E20C", "10DF", "11.2.154.0", "11.2.154.0"}));
  }
}

// The wide variant runs the same graph over wide characters.
TEST(BoundedMatching, NearMissPortLinesDoNotMatchWide) {
  auto pattern = UPattern::compile(widen(kEmulexLinePattern), FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  for (const std::string& line : {repeatedFields(40), joinedPortLines(32)}) {
    auto matcher = pattern->newMatcher(widen(line));
    EXPECT_FALSE(matcher->matchWhole()) << line.size();
    EXPECT_FALSE(matcher->lastAttemptCutShort());
  }
  auto matcher = pattern->newMatcher(widen(joinedPortLines(4) + ", " + kGoodPortLine));
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupText(7), L"11.2.154.0");
}

// The Brocade version pattern as the component compiles it: an optional group whose body is
// ".*\D", a loop whose nodes are remembered per loop state.
TEST(BoundedMatching, BrocadeVersionPatternKeepsItsGroups) {
  struct VersionCase {
    std::wstring text;
    bool matches;
    Span prefix;
    Span version;
  };
  std::wstring longText = L"Brocade BIOS";
  for (int i = 0; i < 1000; ++i) longText += L" 3.2.6 build 12.0.1";
  const int longSize = static_cast<int>(longText.size());
  const VersionCase kCases[] = {
      {L"3.2.6.0", true, kNone, {0, 7}},
      {L"v12.0.1.0", true, {0, 1}, {1, 9}},
      {L"Brocade BIOS 3.2.3.0\nbuilt 2014", true, {0, 13}, {13, 20}},
      {L"3.2.6", false, {}, {}},
      {longText, false, {}, {}},
      {longText + L" 3.2.7.1 (rev 11)", true, {0, longSize + 1}, {longSize + 1, longSize + 8}},
  };
  auto pattern = UPattern::compile(L"(.*\\D)?(\\d+\\.\\d+\\.\\d+\\.\\d+).*", FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  for (MemoMode mode : kAllModes) {
    for (const VersionCase& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.text.size() << " characters, memo " << modeName(mode));
      auto matcher = pattern->newMatcher(c.text);
      matcher->setFailureMemoMode(mode);
      ASSERT_EQ(matcher->matchWhole(), c.matches);
      EXPECT_FALSE(matcher->lastAttemptCutShort());
      if (!c.matches) continue;
      EXPECT_EQ(Span(matcher->groupStart(1), matcher->groupEnd(1)), c.prefix);
      EXPECT_EQ(Span(matcher->groupStart(2), matcher->groupEnd(2)), c.version);
    }
  }
}

// ---- results that a badly keyed memo would change ----

enum Mode { kWhole, kFind };

struct BoundedCase {
  const char* pattern;
  std::string subject;
  Mode mode;
  bool matches;
  std::vector<Span> groups;  // groups 0, 1, ... when matches
};

const BoundedCase kBoundedCases[] = {
    // Counted group loops: the count decides what the same node at the same position does.
    {"(a|ab){2,3}c", "ababc", kWhole, true, {{0, 5}, {2, 4}}},
    {"(a|ab){2,3}c", "aababc", kWhole, true, {{0, 6}, {3, 5}}},
    {"(a|ab){2,3}c", "aac", kWhole, true, {{0, 3}, {1, 2}}},
    {"(a|ab){2,3}c", "abababac", kWhole, false, {}},  // would need four iterations
    {"(a|ab){2,3}c", "abc", kWhole, false, {}},
    {"(a|ab){2,3}c", "xxaababcx", kFind, true, {{2, 8}, {5, 7}}},
    // A search tries each start: a failure at one start with one count is no failure with
    // another.
    {"(a|ab){2,3}c", "aaaac", kFind, true, {{1, 5}, {3, 4}}},
    {"((a|ab){1,2}c)*b", "aaacb", kFind, true, {{1, 5}, {1, 4}, {2, 3}}},
    {"(?:(ab|a){2}c)+", "aaabc", kFind, true, {{1, 5}, {2, 4}}},
    {"(?:a?){2,3}b", "aaaab", kFind, true, {{1, 5}}},
    {"(?:a|ab){3}", "ababa", kWhole, true, {{0, 5}}},
    {"(?:a|ab){3}", "abab", kWhole, false, {}},
    // A counted repetition reached again after backtracking.
    {".*a{2}b", "aaab", kWhole, true, {{0, 4}}},
    {".*a{2}b", "aab", kWhole, true, {{0, 3}}},
    {".*a{2}b", "ab", kWhole, false, {}},
    {"(?:.*a{2}b|.*c)", "aaac", kWhole, true, {{0, 4}}},
    {"(a{2}|a)*b", "aaaab", kWhole, true, {{0, 5}, {2, 4}}},
    // Nested groups with counts.
    {"((a|b){2}c){2}", "abcbac", kWhole, true, {{0, 6}, {3, 6}, {4, 5}}},
    {"((a|b){2}c){2}", "abcbc", kWhole, false, {}},
    {"(?:(ab|a){2}x)+", "abaxaabx", kWhole, true, {{0, 8}, {5, 7}}},
    {"(?:(ab|a){2}x)+", "abaxabx", kWhole, false, {}},
    {"((?:a|ab){1,2}c){2,3}d", "abcaabcacd", kWhole, true, {{0, 10}, {7, 9}}},
    {"((?:a|ab){1,2}c){2,3}d", "abcaabcacacd", kWhole, false, {}},
    // Empty iterations end a loop: whether the iteration consumed anything is state too.
    {"(a*)*b", "aaab", kWhole, true, {{0, 4}, {3, 3}}},
    {"(a*)*b", "aaaa", kWhole, false, {}},
    {"(a*)+b", "b", kWhole, true, {{0, 1}, {0, 0}}},
    {"(?:a?){3}b", "ab", kWhole, true, {{0, 2}}},
    {"(a|)*c", "aac", kWhole, true, {{0, 3}, {2, 2}}},
    // Reluctant quantifiers and loops.
    {"(a+?)+b", "aaab", kWhole, true, {{0, 4}, {2, 3}}},
    {"(.*?),(.*)", "a,b,c", kWhole, true, {{0, 5}, {0, 1}, {2, 5}}},
    {"(a|ab)*?c", "ababc", kWhole, true, {{0, 5}, {2, 4}}},
    {"(a|ab){2,}?(b*)c", "ababbc", kWhole, true, {{0, 6}, {2, 3}, {3, 5}}},
    {"x(.{1,3}?)(.*?)y", "xabcdy", kWhole, true, {{0, 6}, {1, 2}, {2, 5}}},
    // Possessive quantifiers, possessive loops and atomic groups give nothing back.
    {"(ab|a)++c", "abc", kWhole, true, {{0, 3}, {0, 2}}},
    {"(a{2})*+a", "aaaaa", kWhole, true, {{0, 5}, {2, 4}}},
    {"(a{2})*+a", "aaaa", kWhole, false, {}},
    {"(?:a|ab)++b", "abab", kWhole, false, {}},
    {"(?:(?>a|ab)c)+", "acabc", kWhole, false, {}},
    {"(?:(?>ab|a)c)+", "acabc", kWhole, true, {{0, 5}}},
    {"a*+b|a*c", "aac", kWhole, true, {{0, 3}}},
    // A possessive loop entered at 4 from the pattern fails; entered at 4 from its own
    // iteration that began at 2 it only collects iterations, which must not fail.
    {".*(ab)*+ababx", "abababx", kWhole, false, {}},
    {"(a|b){2}+b", "abb", kWhole, true, {{0, 3}, {1, 2}}},
    // In a possessive loop's body a reluctant repetition's last try, at its maximum count, is
    // made whatever follows, and must not be skipped as if it had been filtered.
    {"(?=(b{3,1}?)*+b)b", "bbb", kFind, true, {{1, 2}, kNone}},
    // Look-ahead and look-behind, also inside loops.
    {"(?:(?!ab).)*ab", "xxab", kWhole, true, {{0, 4}}},
    {"(?:(?!ab).)*ab", "xabab", kWhole, false, {}},
    {"(?:(?=a)\\w)+b", "aab", kWhole, true, {{0, 3}}},
    {"(?:(?=a)\\w)+b", "abb", kWhole, false, {}},
    {"(?=(a+))a*c", "aac", kWhole, true, {{0, 3}, {0, 2}}},
    {"a(?:(?<=a)b|(?<=b)c)+", "abc", kWhole, true, {{0, 3}}},
    {"a(?:(?<=a)b|(?<=b)c)+", "abcbc", kWhole, false, {}},
    {"(?<=a)b+", "abbb", kFind, true, {{1, 4}}},
    {"(?<!a)b+", "abbb", kFind, true, {{2, 4}}},
    // Alternation inside loops, and the captures of the match found after many failures.
    {"(a|b|ab)*c", "abababc", kWhole, true, {{0, 7}, {5, 6}}},
    {"(?:(a)|b)*c", "abc", kWhole, true, {{0, 3}, {0, 1}}},
    {"(?:(a)|b)*c", "bac", kWhole, true, {{0, 3}, {1, 2}}},
    {"(?:(a)|(b))*c", "abbc", kWhole, true, {{0, 4}, {0, 1}, {2, 3}}},
    {"(a|ab)(c|bcd)(d*)", "abcd", kWhole, true, {{0, 4}, {0, 1}, {1, 4}, {4, 4}}},
    {"(.*),(.*),(.*);", "a,b,c,d;", kWhole, true, {{0, 8}, {0, 3}, {4, 5}, {6, 7}}},
    {"(.*),(.*),(.*);", "a,b,c,d", kWhole, false, {}},
    {"(x)?(.*)y(.*)z", "xaaybbyccz", kWhole, true, {{0, 10}, {0, 1}, {1, 6}, {7, 9}}},
    {"(?:(a)|ab)(?:c|(b))*d", "abbd", kWhole, true, {{0, 4}, {0, 1}, {2, 3}}},
    // The runs after the c's fail one after the other, right to left; the run after the d,
    // between them, was never tried and must be.
    {"(?:.*c|.*?d)a*b", "caaxdabxcaax", kFind, true, {{0, 7}}},
    // A search whose start positions share what failed.
    {"a.*b.*c", "aaaaaaaaaabbbbbbbbbbcx", kFind, true, {{0, 21}}},
    {"a.*b.*c", "aaaaaaaaaabbbbbbbbbbx", kFind, false, {}},
    {"\\Ga", "aab", kFind, true, {{0, 1}}},
};

template <class Ch>
void expectBoundedCase(const BoundedCase& c, MemoMode mode) {
  SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\" subject \"" << c.subject
                                  << "\" memo " << modeName(mode)
                                  << (sizeof(Ch) > 1 ? " (wide)" : ""));
  auto pattern = BasicPattern<Ch>::compile(textOf<Ch>(c.pattern), 0);
  ASSERT_NE(pattern, nullptr);
  auto matcher = pattern->newMatcher(textOf<Ch>(c.subject));
  matcher->setFailureMemoMode(mode);
  const bool found = c.mode == kWhole ? matcher->matchWhole() : matcher->findFirst();
  ASSERT_EQ(found, c.matches);
  EXPECT_FALSE(matcher->lastAttemptCutShort());
  if (!c.matches) return;
  ASSERT_EQ(pattern->groupCount(), static_cast<int>(c.groups.size()));
  EXPECT_EQ(spansOf(*matcher, pattern->groupCount()), c.groups);
}

TEST(BoundedMatching, MemoKeepsEveryResult) {
  for (MemoMode mode : kAllModes) {
    for (const BoundedCase& c : kBoundedCases) expectBoundedCase<char>(c, mode);
  }
}

TEST(BoundedMatching, MemoKeepsEveryResultWide) {
  for (MemoMode mode : kAllModes) {
    for (const BoundedCase& c : kBoundedCases) expectBoundedCase<wchar_t>(c, mode);
  }
}

// ---- the memo against no memo, over every short subject ----

// Every result of a whole match and of a search through all matches, group spans included.
template <class Ch>
std::vector<std::vector<Span>> allResults(const BasicPattern<Ch>& pattern,
                                          const std::basic_string<Ch>& subject, MemoMode mode,
                                          bool& cutShort) {
  auto matcher = pattern.newMatcher(subject);
  matcher->setFailureMemoMode(mode);
  std::vector<std::vector<Span>> results;
  const int groups = pattern.groupCount();
  results.push_back(matcher->matchWhole() ? spansOf(*matcher, groups) : std::vector<Span>{});
  cutShort = matcher->lastAttemptCutShort();
  matcher->reset();
  for (int i = 0; i < 64 && matcher->findNext(); ++i) results.push_back(spansOf(*matcher, groups));
  cutShort = cutShort || matcher->lastAttemptCutShort();
  return results;
}

const char* const kComparedPatterns[] = {
    "(a|ab){2,3}c",
    "(a|ab)*c",
    "(a|ab)*?c",
    "(a|ab)++c",
    "(?:a|ab){1,2}(b|c)*",
    "((a|b){2}c){1,2}",
    "((a|ab){1,2}c)*b",
    "(a*)*b",
    "(a*)+?c",
    "(a|)*c",
    "(?:a?){2,3}b",
    "(a+?)+b",
    "(a+)+b",
    "(a{2}|a)*b",
    "(a{2})*+a",
    "(?:(ab|a){2}c)+",
    "(?:(?!ab).)*ab",
    "(?:(?=a)\\w|c)+b",
    "(?:(?<=a)b|(?<=b)c|a)+",
    "(?=(a+))a*c",
    "(?>a|ab)c|abc?",
    "(?:(?>ab|a)c)+",
    "(.*),?(.*)c(.*)",
    "(.*?)b(.*?)c?",
    "(.+)(b*)(.+)",
    "a.*b.*c",
    "a*+b|a*c",
    "\\w{1,2}\\w{2}c",
    "(?:a{2}|b)+?c*",
    "(a|b|c){2,}+a",
    "(?=(a{3,1}?)*+a)a",
    "(?:b|a{2,3}?)*+a",
    "((a)|(b))*c",
    "(?:(a)|ab)(?:c|(b))*c?",
    "(?:a|b)*(c|bc)",
    "(?:(a|b)*c)*",
    "[ab]*?c[abc]*",
    "\\b(a|b)+\\b",
    "(?m)^(a|b)*$",
    "\\Ga|b",
    "(?i)(A|aB)*C",
};

template <class Ch>
void compareModesOnShortSubjects() {
  const std::vector<std::string> subjects = regex_test::allTexts("abc", 6);
  for (const char* text : kComparedPatterns) {
    SCOPED_TRACE(text);
    auto pattern = BasicPattern<Ch>::compile(textOf<Ch>(text), 0);
    ASSERT_NE(pattern, nullptr);
    for (const std::string& narrow : subjects) {
      const std::basic_string<Ch> subject = textOf<Ch>(narrow);
      bool offCut = false;
      bool memoCut = false;
      const auto expected = allResults(*pattern, subject, MemoMode::kOff, offCut);
      const auto remembered = allResults(*pattern, subject, MemoMode::kFromStart, memoCut);
      ASSERT_FALSE(offCut || memoCut) << narrow;
      ASSERT_EQ(remembered, expected) << narrow;
    }
  }
}

TEST(BoundedMatching, MemoAgreesWithNoMemoOnEveryShortSubject) {
  compareModesOnShortSubjects<char>();
}

TEST(BoundedMatching, MemoAgreesWithNoMemoOnEveryShortSubjectWide) {
  compareModesOnShortSubjects<wchar_t>();
}

// A repeated single character is matched by one routine for the atom quantifier and for the
// group loop over a one-character body, each with its own rules for counting steps. Over the
// same character the two must find the same matches, without the memo and with it, below and
// above the run length from which a bounded repetition caches its run, and with a minimum above
// the maximum.
TEST(BoundedMatching, RepeatedCharacterMatchesAlikeAsAtomAndAsGroup) {
  const char* const kCounts[] = {"*",     "+",    "?",      "{0}",  "{2}",   "{3,1}",
                                 "{0,2}", "{2,}", "{1,70}", "{65}", "{64,}", "{0,64}"};
  const char* const kKinds[] = {"", "?", "+"};
  const char* const kRests[] = {"", "b", "a", "[ab]b", "$", "(?=b)"};
  std::vector<std::string> subjects = regex_test::allTexts("ab", 6);
  for (const std::string& run :
       {std::string(63, 'a'), std::string(66, 'a'), std::string(130, 'a')}) {
    subjects.push_back(run);
    subjects.push_back(run + "b");
    subjects.push_back("b" + run + "ab");
  }
  for (const char* count : kCounts) {
    for (const char* kind : kKinds) {
      for (const char* rest : kRests) {
        const std::string atomText = std::string("a") + count + kind + rest;
        const std::string groupText = std::string("(?:a)") + count + kind + rest;
        SCOPED_TRACE(groupText);
        auto atom = Pattern::compile(atomText, 0);
        auto group = Pattern::compile(groupText, 0);
        ASSERT_NE(atom, nullptr);
        ASSERT_NE(group, nullptr);
        for (const std::string& subject : subjects) {
          bool cut[4] = {};
          const auto expected = allResults(*atom, subject, MemoMode::kOff, cut[0]);
          EXPECT_EQ(allResults(*atom, subject, MemoMode::kFromStart, cut[1]), expected) << subject;
          EXPECT_EQ(allResults(*group, subject, MemoMode::kOff, cut[2]), expected) << subject;
          EXPECT_EQ(allResults(*group, subject, MemoMode::kFromStart, cut[3]), expected) << subject;
          EXPECT_FALSE(cut[0] || cut[1] || cut[2] || cut[3]) << subject;
        }
      }
    }
  }
}

// Longer subjects, where the default mode starts the memo part-way through an attempt.
TEST(BoundedMatching, MemoStartedPartWayAgreesWithNoMemo) {
  const char* const kPatterns[] = {
      "(.*),(.*),(.*);(.*)", "((?:a|ab)+,)*(b*);", "(a|b|ab)*,(.*?);",
      "(?:(a+)b|(b+)|,)*;",  "([ab]*),([ab]*?);",  "(?:.*,){3}(.*);",
  };
  // A fixed linear congruential sequence: the same subjects on every platform.
  uint32_t seed = 12345;
  auto nextChar = [&seed](const char* alphabet, uint32_t size) {
    seed = seed * 1103515245u + 12345u;
    return alphabet[(seed >> 16) % size];
  };
  std::vector<std::string> subjects;
  for (int i = 0; i < 24; ++i) {
    std::string subject;
    const size_t length = 60 + static_cast<size_t>(i) * 7;
    while (subject.size() < length) subject += nextChar("aab,", 4);
    if (i % 3 != 0) subject += ';';
    subjects.push_back(subject);
  }
  for (const char* text : kPatterns) {
    SCOPED_TRACE(text);
    auto pattern = Pattern::compile(text, 0);
    ASSERT_NE(pattern, nullptr);
    for (const std::string& subject : subjects) {
      bool offCut = false;
      const auto expected = allResults(*pattern, subject, MemoMode::kOff, offCut);
      if (offCut) continue;  // no reference to compare with
      for (MemoMode mode : {MemoMode::kAuto, MemoMode::kFromStart}) {
        bool cut = false;
        EXPECT_EQ(allResults(*pattern, subject, mode, cut), expected)
            << subject << " memo " << modeName(mode);
        EXPECT_FALSE(cut);
      }
    }
  }
}

// One matcher, many attempts over the same subject: what was remembered in one attempt is
// reused in the next only where it still holds.
TEST(BoundedMatching, RememberedFailuresFollowTheMatchersSubjectAndMode) {
  auto pattern = Pattern::compile("(a|ab)*c", 0);
  auto matcher = pattern->newMatcher("abababx");
  matcher->setFailureMemoMode(MemoMode::kFromStart);
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_FALSE(matcher->findFirst());
  matcher->setSubject("abababc");
  EXPECT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupStart(1), 4);
  matcher->setSubject("ababcabc");
  EXPECT_FALSE(matcher->matchWhole());  // the whole subject is not one match
  ASSERT_TRUE(matcher->findNext());     // but searches find both
  EXPECT_EQ(matcher->groupText(0), "ababc");
  ASSERT_TRUE(matcher->findNext());
  EXPECT_EQ(matcher->groupText(0), "abc");
  EXPECT_FALSE(matcher->findNext());
  // \G depends on where the previous match ended: every search differs.
  auto anchored = Pattern::compile("\\G(a|ab)c", 0);
  auto chained = anchored->newMatcher("acabcacx");
  chained->setFailureMemoMode(MemoMode::kFromStart);
  std::vector<std::string> found;
  while (chained->findNext()) found.push_back(chained->groupText(0));
  EXPECT_EQ(found, (std::vector<std::string>{"ac", "abc", "ac"}));
  // The first search finds \G failing at 2, where the third search begins.
  auto late = Pattern::compile("x*\\Gy|x", 0);
  auto lateMatcher = late->newMatcher("xxy");
  lateMatcher->setFailureMemoMode(MemoMode::kFromStart);
  EXPECT_EQ(lateMatcher->findAll(), (std::vector<std::string>{"x", "x", "y"}));
}

TEST(BoundedMatching, AnAttemptCutShortLeavesNothingRememberedBehind) {
  // The recursion bound ends this attempt part-way down: the states on the way were abandoned,
  // not failed, so the same attempt again is cut short again rather than failing at once.
  std::string text;
  for (size_t i = 0; i < kMiB / 2; ++i) text += "ab";
  text += "e";
  auto pattern = Pattern::compile("(ab|cd)*e", 0);
  auto matcher = pattern->newMatcher(text);
  matcher->setFailureMemoMode(MemoMode::kFromStart);
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_TRUE(matcher->lastAttemptCutShort());
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_TRUE(matcher->lastAttemptCutShort());
}

// ---- back-references: no memo, the budget alone ----

TEST(BoundedMatching, BackReferencesStillMatch) {
  // Whether a node fails here depends on what the groups captured on the way: none of these
  // may be decided by a failure seen with other captures.
  const BoundedCase kCases[] = {
      {"(\\w+) \\1", "hello hello", kWhole, true, {{0, 11}, {0, 5}}},
      {"(a|ab)b?\\1", "abab", kWhole, true, {{0, 4}, {0, 2}}},
      {"(a*)a*\\1b", "aaab", kWhole, true, {{0, 4}, {0, 1}}},
      {"(a|b)(?:a|b)*\\1", "abb", kFind, true, {{1, 3}, {1, 2}}},
      {"(\\w+) \\1", "hello help", kWhole, false, {}},
      {"(a|ab)(c|bcd)\\2", "abcdbcd", kWhole, true, {{0, 7}, {0, 1}, {1, 4}}},
      {"(a*)*\\1b", "aab", kWhole, true, {{0, 3}, {2, 2}}},
      {"(.+)\\1+", "abcabcabc", kWhole, true, {{0, 9}, {0, 3}}},
      {"(a|b)*\\1c", "abbc", kWhole, true, {{0, 4}, {1, 2}}},
      {"x(\\d+)-\\1", "ax12-12b", kFind, true, {{1, 7}, {2, 4}}},
  };
  for (MemoMode mode : kAllModes) {
    for (const BoundedCase& c : kCases) {
      expectBoundedCase<char>(c, mode);
      expectBoundedCase<wchar_t>(c, mode);
    }
  }
}

TEST(BoundedMatching, PathologicalBackReferencePatternEndsAsNoMatch) {
  // Every split of the run into iterations is tried before the missing b is found missing:
  // two to the power of the run's length. The budget ends the attempt (the recursion is only as
  // deep as the subject is long, far from the recursion bound).
  auto pattern = Pattern::compile("(a*)*\\1b", 0);
  auto matcher = pattern->newMatcher(std::string(48, 'a'));
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_TRUE(matcher->lastAttemptCutShort());
  EXPECT_FALSE(matcher->findFirst());
  EXPECT_TRUE(matcher->lastAttemptCutShort());
  // A short subject is settled before the budget.
  matcher->setSubject("aaaaaa");
  EXPECT_FALSE(matcher->matchWhole());
  EXPECT_FALSE(matcher->lastAttemptCutShort());
  matcher->setSubject("aaaaab");
  EXPECT_TRUE(matcher->matchWhole());
  auto wide = UPattern::compile(L"(a*)*\\1b", 0);
  auto wideMatcher = wide->newMatcher(std::wstring(48, L'a'));
  EXPECT_FALSE(wideMatcher->matchWhole());
  EXPECT_TRUE(wideMatcher->lastAttemptCutShort());
}

// ---- long subjects: honest linear work is never cut ----

TEST(BoundedMatching, MebibyteOfNearMissesThenAGoodPortLineMatches) {
  auto pattern = Pattern::compile(kEmulexLinePattern, FLAG_DOT_ALL);
  std::string prefix;
  while (prefix.size() < kMiB) prefix += std::string(kMisspeltPortLine) + ", ";
  for (MemoMode mode : {MemoMode::kAuto, MemoMode::kFromStart}) {
    SCOPED_TRACE(modeName(mode));
    auto matcher = pattern->newMatcher(prefix);
    matcher->setFailureMemoMode(mode);
    EXPECT_FALSE(matcher->matchWhole());
    EXPECT_FALSE(matcher->lastAttemptCutShort());
    matcher->setSubject(prefix + kGoodPortLine);
    ASSERT_TRUE(matcher->matchWhole());
    EXPECT_EQ(matcher->groupText(2), "E200");
    EXPECT_EQ(matcher->groupText(7), "11.2.154.0");
  }
}

TEST(BoundedMatching, MebibyteSubjectsWithBackReferencesMatch) {
  // No memo here: the budget alone bounds the attempt, and it grows with the subject.
  std::string fields;
  while (fields.size() < kMiB) fields += "Port Type=FC, Link Status=Up, ";
  const std::string line = "Firmware=US2.01A12, " + fields + "Active Firmware=US2.01A12";
  auto pattern = Pattern::compile("Firmware=([\\w\\.]+), .*Active Firmware=\\1", 0);
  auto matcher = pattern->newMatcher(line);
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupText(1), "US2.01A12");
  EXPECT_FALSE(pattern->matchesWhole(line + "3"));
  // A search through a mebibyte of lines, one match per line.
  std::string lines;
  int count = 0;
  for (; lines.size() < kMiB; ++count) {
    lines += "Port Name  : 21-00-00-24-FF-3A-1B-" + std::to_string(count % 100) + "\n";
  }
  auto ports = Pattern::compile("(?m)^Port Name.*: (.+)$", 0);
  EXPECT_EQ(ports->findAllIn(lines).size(), static_cast<size_t>(count));
  auto repeated = Pattern::compile("(?m)^(\\w+) .*: \\1", 0);
  EXPECT_TRUE(repeated->findAllIn(lines).empty());
}

}  // namespace
}  // namespace fcfw
