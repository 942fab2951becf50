// The patterns the component framework and the vendor components use, over realistic text,
// and long subjects that must not exhaust the stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "regex/pattern.h"

namespace fcfw {
namespace {

using Texts = std::vector<std::string>;

const char kEmulexLinePattern[] =
    "HBA=(.+),.*PCI ID=(\\w{1,4}),.*VID=(\\w{1,4}),.*SSID=(\\w{1,4}),.*SVID=(\\w{1,4}),"
    ".*Firmware=(.+),.*Boot Code=([\\w\\.]+).*";

struct LineCase {
  const char* line;
  bool matches;
  Texts groups;
};

TEST(SystemPatterns, EmulexQueryLines) {
  const LineCase kCases[] = {
      {"HBA=LPe12002-M8, Port Type=FC, Port WWN=10:00:00:00:c9:aa:bb:01, Node "
       "WWN=20:00:00:00:c9:aa:bb:01, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
       "SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6",
       true,
       {"LPe12002-M8, Port Type=FC, Port WWN=10:00:00:00:c9:aa:bb:01, Node "
        "WWN=20:00:00:00:c9:aa:bb:01, Link Status=Up",
        "F100", "10DF", "F100", "10DF", "US2.01A12", "UU5.03A6"}},
      {"HBA=LPe16002B-M6, PCI ID=E200, VID=10DF, SSID=E20C, SVID=10DF, Firmware=11.2.154.0, "
       "Boot Code=11.2.154.0, Driver=11.0.0.0",
       true,
       {"LPe16002B-M6", "E200", "10DF", "E20C", "10DF", "11.2.154.0", "11.2.154.0"}},
      // Boot code stops at the first character that is neither a word character nor a dot.
      {"HBA=OCe14102, PCI ID=0720, VID=10DF, SSID=E81B, SVID=10DF, Firmware=10.2.370.19, Boot "
       "Code=10.2.370.19 (active)\r",
       true,
       {"OCe14102", "0720", "10DF", "E81B", "10DF", "10.2.370.19", "10.2.370.19"}},
      {"HBA=LPe12002, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=US2.01A12", false, {}},
      {"HBA=LPe12002, PCI ID=F1000, VID=10DF, SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot "
       "Code=UU5.03A6",
       false,
       {}},
      {"Emulex Standalone Flash Utility 12.8.614.23", false, {}},
      {"", false, {}},
  };
  auto pattern = Pattern::compile(kEmulexLinePattern, FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.line);
    auto matcher = pattern->newMatcher(c.line);
    ASSERT_EQ(matcher->matchWhole(), c.matches);
    if (c.matches) {
      EXPECT_EQ(matcher->groupTexts(false), c.groups);
    }
  }
}

TEST(SystemPatterns, QLogicQueryLines) {
  struct QLogicCase {
    const char* pattern;
    const char* line;
    bool matches;
    const char* group1;
  };
  const QLogicCase kCases[] = {
      {"HBA Instance.*: (.+).*", "HBA Instance      : 0", true, "0"},
      {"HBA Instance.*: (.+).*", "HBA Instance 1: QLE2562: Online", true, "Online"},
      {"HBA Instance.*: (.+).*", "HBA Instance      :", false, ""},
      {"Flash Image.*: (.+).*", "  Flash Image Version      : 8.08.231", false, ""},
      {"Flash Image.*: (.+).*", "Flash Image Version      : 8.08.231", true, "8.08.231"},
      {"Flash Image.*: (.+).*", "Flash Image Version : 3.67.11\r", true, "3.67.11\r"},
      {"Port Name.*: (.+).*", "Port Name                : 21-00-00-24-FF-3A-1B-2C", true,
       "21-00-00-24-FF-3A-1B-2C"},
      {"Port Name.*: (.+).*", "Node Name                : 20-00-00-24-FF-3A-1B-2C", false, ""},
  };
  for (const QLogicCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.line);
    auto pattern = Pattern::compile(c.pattern, FLAG_DOT_ALL);
    ASSERT_NE(pattern, nullptr);
    auto matcher = pattern->newMatcher(c.line);
    ASSERT_EQ(matcher->matchWhole(), c.matches);
    if (c.matches) {
      EXPECT_EQ(matcher->groupTexts(false), Texts{c.group1});
    }
  }
}

TEST(SystemPatterns, VersionComponentsAreDigitRuns) {
  const std::pair<const wchar_t*, bool> kCases[] = {
      {L"123", true}, {L"0", true},   {L"12a", false}, {L"", false},
      {L"-1", false}, {L" 1", false}, {L"1\n", false},
  };
  for (const auto& [component, digits] : kCases) {
    EXPECT_EQ(UPattern::matchesWhole(L"\\d+", component, 0), digits) << component;
  }
}

TEST(SystemPatterns, BrocadeVersions) {
  struct BrocadeCase {
    const wchar_t* text;
    bool matches;
    const wchar_t* version;
  };
  const BrocadeCase kCases[] = {
      {L"3.2.6.0", true, L"3.2.6.0"},
      {L"Brocade BIOS 3.2.3.0\nbuilt 2014", true, L"3.2.3.0"},
      // The leading .* is greedy: of a multi-digit first component only the last digit remains.
      {L"v12.0.1.0", true, L"2.0.1.0"},
      {L"3.2.6", false, L""},
      {L"", false, L""},
  };
  auto pattern = UPattern::compile(L".*(\\d+\\.\\d+\\.\\d+\\.\\d+).*", FLAG_DOT_ALL);
  ASSERT_NE(pattern, nullptr);
  for (const BrocadeCase& c : kCases) {
    SCOPED_TRACE(c.text);
    auto matcher = pattern->newMatcher(c.text);
    ASSERT_EQ(matcher->matchWhole(), c.matches);
    if (c.matches) {
      EXPECT_EQ(matcher->groupTexts(true), (std::vector<std::wstring>{c.text, c.version}));
    }
  }
}

constexpr size_t kMiB = 1 << 20;

TEST(LongSubjects, EmulexPatternOverAMebibyteLine) {
  auto pattern = Pattern::compile(kEmulexLinePattern, FLAG_DOT_ALL);
  const std::string tail =
      ", PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6";
  const std::string longModel = "HBA=" + std::string(kMiB, 'x') + tail;
  auto matcher = pattern->newMatcher(longModel);
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupText(1).size(), kMiB);
  EXPECT_EQ(matcher->groupText(7), "UU5.03A6");
  EXPECT_FALSE(pattern->matchesWhole(std::string(kMiB, 'x')));
}

TEST(LongSubjects, RepeatedSingleCharactersLoopWithoutRecursion) {
  const std::string text = std::string(kMiB, 'a') + "x";
  EXPECT_TRUE(Pattern::matchesWhole(".*x", text, 0));
  EXPECT_TRUE(Pattern::matchesWhole("[a-z]+", text, 0));
  EXPECT_TRUE(Pattern::matchesWhole("a*?x", text, 0));
  EXPECT_TRUE(Pattern::matchesWhole("\\w++", text, 0));
  EXPECT_EQ(Pattern::findAllIn("\\w{1,4}", text, 0).size(), kMiB / 4 + 1);
}

TEST(LongSubjects, OneCharacterGroupBodiesLoopWithoutRecursion) {
  // A group whose body matches exactly one character repeats in a loop, giving the results
  // that one recursion per iteration would give.
  const std::string text = std::string(kMiB, 'a') + "c";
  auto pattern = Pattern::compile("(a|b)*c", 0);
  auto matcher = pattern->newMatcher(text);
  ASSERT_TRUE(matcher->matchWhole());
  EXPECT_EQ(matcher->groupStart(1), static_cast<int>(kMiB) - 1);
  EXPECT_EQ(matcher->groupEnd(1), static_cast<int>(kMiB));
  matcher->reset();
  EXPECT_TRUE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  EXPECT_EQ(pattern->findAllIn(text).size(), 1u);
  for (const char* variant : {"(a|b)*?c", "(?:a|b)++c", "(?>(a|b)*)c", "(?=(a|b)*c)a*c"}) {
    EXPECT_TRUE(Pattern::matchesWhole(variant, text, 0)) << variant;
  }
  EXPECT_FALSE(pattern->matchesWhole(std::string(kMiB, 'a')));
}

TEST(LongSubjects, DeepGroupRecursionEndsAsNoMatch) {
  // One recursion per iteration of a group whose body is longer than one character: the bound
  // turns the attempt into no match, and the search stays ended.
  std::string text;
  for (size_t i = 0; i < kMiB / 2; ++i) text += "ab";
  text += "e";
  auto pattern = Pattern::compile("(ab|cd)*e", 0);
  EXPECT_FALSE(pattern->matchesWhole(text));
  auto matcher = pattern->newMatcher(text);
  EXPECT_FALSE(matcher->findNext());
  EXPECT_FALSE(matcher->findNext());
  EXPECT_EQ(pattern->findAllIn(text).size(), 0u);
  EXPECT_FALSE(Pattern::matchesWhole("(?:ab)*c", std::string(kMiB, 'a'), 0));
  // Subjects of a realistic length (tool output lines of a few hundred characters) are far from
  // the bound, also in a debug build under the sanitizers, whose frames are several times larger.
  EXPECT_TRUE(pattern->matchesWhole(text.substr(text.size() - 601)));
}

TEST(LongSubjects, LongPatternsReturn) {
  // Every step along a path of the graph checks the bound, so a long chain of nodes cannot
  // overflow the stack either; whether such an attempt fits the bound depends on the build.
  const std::string letters(kMiB, 'a');
  Pattern::matchesWhole(letters, letters, 0);
  std::string optional;
  for (int i = 0; i < 200000; ++i) optional += "a?";
  Pattern::matchesWhole(optional, "aaa", 0);
  std::string groups;
  for (int i = 0; i < 100000; ++i) groups += "(a)";
  Pattern::matchesWhole(groups, std::string(100000, 'a'), 0);
  // Short ones match as usual.
  EXPECT_TRUE(Pattern::matchesWhole(std::string(2000, 'a'), std::string(2000, 'a'), 0));
  EXPECT_TRUE(Pattern::matchesWhole(optional.substr(0, 2000), "aaa", 0));
}

// Runs body on a new thread with a stack of the given size and waits for it.
void onThreadWithStack(size_t stackSize, void (*body)()) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* run) -> void* {
                  reinterpret_cast<void (*)()>(run)();
                  return nullptr;
                },
                reinterpret_cast<void*>(body)),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST(LongSubjects, TheBoundFollowsTheThreadsOwnStack) {
  onThreadWithStack(256 << 10, [] {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "ab";
    auto pattern = Pattern::compile("(ab|cd)*e", 0);
    EXPECT_FALSE(pattern->matchesWhole(text + "e"));
    EXPECT_TRUE(pattern->matchesWhole("ababe"));
  });
}

}  // namespace
}  // namespace fcfw
