/*
 * Table-driven tests of version text handling. SplitVersion cuts a text at a separator character.
 * CompareVersions orders two texts part by part. ActionFor turns that order into an action word,
 * and SummariseActions reduces the actions of several devices to one summary constant. Each table
 * row is checked in a loop, with the row's texts added to the failure message.
 */
#include "framework/versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fcfw {
namespace {

TEST(SplitVersionTest, Parts) {
  struct Case {
    std::wstring text;
    std::vector<std::wstring> parts;
  } const cases[] = {
      {L"", {}},
      {L"5", {L"5"}},
      {L"1.2.3", {L"1", L"2", L"3"}},
      {L"1..2", {L"1", L"", L"2"}},
      {L".1", {L"", L"1"}},
      {L"1.2.", {L"1", L"2"}},
      {L".", {L""}},
      {L"..", {L"", L""}},
  };
  // A trailing separator adds no empty part ("1.2." gives two parts), but a leading or doubled one
  // does, and "." alone gives one empty part.
  for (const Case& c : cases) EXPECT_EQ(SplitVersion(c.text, L'.'), c.parts) << c.text;
  // The separator need not be a dot: splitting at 'a' keeps the dot inside "2.01".
  EXPECT_EQ(SplitVersion(L"2.01a12", L'a'), (std::vector<std::wstring>{L"2.01", L"12"}));
}

TEST(CompareVersionsTest, ComparisonsAndTheirActions) {
  struct Case {
    std::wstring a;
    std::wstring b;
    // Checked with EXPECT_EQ, so CompareVersions must return exactly -1, 0 or 1, not just a value
    // of that sign.
    int result;
  } const cases[] = {
      {L"5.0.1", L"5.0.1", 0},
      {L"5.0.2", L"5.0.10", -1},
      {L"6", L"5.9.9", 1},
      {L"1.10", L"1.9", 1},
      {L"1.02", L"1.2", 0},
      {L"1.2", L"1.2.0", -1},  // a strict prefix is lower, even with zero parts after it
      {L"1.2.0", L"1.2", 1},
      {L"2.0a", L"2.0b", -1},
      {L"10", L"9a", -1},  // numeric against text compares as text
      {L"9a", L"10", 1},
      {L"", L"", 0},
      {L"", L"1", -1},
      {L"1", L"", 1},
      {L"1.a", L"1.B", 1},  // case matters: 'a' is above 'B'
      {L"1..2", L"1..2", 0},
      {L"1..3", L"1..2", 1},
      {L"11.2.254.12", L"11.2.156.27", 1},
      // Numbers of any size compare by value; leading zeros do not count.
      {L"99999999999", L"4294967296", 1},
      {L"4294967296", L"99999999999", -1},
      {L"2147483648", L"2147483647", 1},
      {L"00000000000000000000007", L"7", 0},
      {L"1.000000000000000000001", L"1.1", 0},
      {L"18446744073709551617", L"18446744073709551616", 1},
      {L"0", L"00", 0},
      // Parts equal by value compare alike against text: 01 stands as 1.
      {L"01", L"0a", 1},
      {L"1", L"0a", 1},
      {L"007", L"7b", -1},
      {L"000", L"0a", -1},
      // Every character of a text part counts, a NUL too.
      {std::wstring(L"9\0", 2), L"9", 1},
      {std::wstring(L"9\0", 2), L"10", 1},
      {std::wstring(L"a\0b", 3), std::wstring(L"a\0c", 3), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
  }
}

TEST(CompareVersionsTest, ActionFollowsTheComparison) {
  EXPECT_EQ(ActionFor(CompareVersions(L"2.0", L"1.9")), L"upgrade");
  EXPECT_EQ(ActionFor(CompareVersions(L"2.0", L"2.0")), L"rewrite");
  // A greater first version maps to "upgrade", an equal one to "rewrite", a lower one to
  // "downgrade".
  EXPECT_EQ(ActionFor(CompareVersions(L"1.9", L"2.0")), L"downgrade");
}

TEST(SummariseActionsTest, UpgradeBeatsDowngradeBeatsRewrite) {
  struct Case {
    std::vector<std::vector<const wchar_t*>> devices;
    int summary;
  } const cases[] = {
      {{}, kNoAction},
      {{{}}, kNoAction},
      {{{L"rewrite"}}, kOnlyRewrite},
      {{{L"rewrite", L"downgrade"}}, kSomeDowngrade},
      {{{L"rewrite"}, {L"downgrade"}, {L"upgrade"}}, kSomeUpgrade},
      {{{L"Upgrade"}}, kNoAction},
      {{{L"upgrade "}, {L""}}, kNoAction},
      {{{L"downgrade"}, {L"Rewrite"}}, kSomeDowngrade},
  };
  for (const Case& c : cases) {
    std::vector<DeviceEntry> devices;
    for (const auto& actions : c.devices) {
      DeviceEntry device;
      // Only the fifth field, the action, is set; the other seven stay empty.
      for (const wchar_t* action : actions)
        device.firmware_items.push_back({L"", L"", L"", L"", action, L"", L"", L""});
      devices.push_back(device);
    }
    // Rows show that actions match exactly, so "Upgrade" and "upgrade " count as no action. Any
    // upgrade beats any downgrade, which beats rewrite.
    EXPECT_EQ(SummariseActions(devices), c.summary) << ::testing::PrintToString(c.devices.size());
  }
}

}  // namespace
}  // namespace fcfw
