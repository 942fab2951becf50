#pragma once
#include <string>
#include <vector>

namespace fcfw {

// The parts of text between separators. An empty text gives no parts, a leading separator an
// empty first part, two separators in a row an empty part between them; a trailing separator
// adds no empty part.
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

}  // namespace fcfw
