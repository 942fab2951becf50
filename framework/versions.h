#pragma once
#include <string>
#include <vector>

#include "framework/discovery_data.h"

namespace fcfw {

// The parts of text between separators, as SplitAt gives them: an empty text gives no parts, a
// leading separator an empty first part, two separators in a row an empty part between them; a
// trailing separator adds no empty part.
std::vector<std::wstring> SplitVersion(const std::wstring& text, wchar_t separator);

// Compares two versions part by part at "."; returns -1 when a is lower, 0 when equal, 1 when
// higher. Two numeric parts (decimal digits only) compare by value, of any length; otherwise
// parts compare as text by character code, a numeric part without its leading zeros (so that
// parts equal by value compare alike against any other) and every character counting, a NUL
// too. A version that is a strict prefix of another is lower.
int CompareVersions(const std::wstring& a, const std::wstring& b);

// The action that a comparison of the package's version with the installed one calls for:
// "upgrade" for 1, "rewrite" for 0, "downgrade" for -1.
std::wstring ActionFor(int comparison);

// What the actions of a device list call for, one summary for the whole list.
enum ActionSummary : int {
  kNoAction = 0,       // no item has a known action
  kSomeUpgrade = 1,    // at least one item is to be upgraded
  kOnlyRewrite = 2,    // no upgrade or downgrade, at least one rewrite
  kSomeDowngrade = 4,  // no upgrade, at least one downgrade
};

// The summary of the actions of every firmware item of devices: kSomeUpgrade when any item is
// an upgrade, else kSomeDowngrade when any is a downgrade, else kOnlyRewrite when any is a
// rewrite, else kNoAction. Actions are compared exactly ("Upgrade" is no known action).
ActionSummary SummariseActions(const std::vector<DeviceEntry>& devices);

}  // namespace fcfw
