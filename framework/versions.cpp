#include "framework/versions.h"

#include <cwchar>

#include "regex/pattern.h"
#include "text/text.h"

namespace fcfw {
namespace {

bool IsNumeric(const std::wstring& part) { return UPattern::matchesWhole(L"\\d+", part, 0); }

// Compares two texts of decimal digits by their exact value: leading zeros do not count, and
// no value is too large.
int CompareNumbers(const std::wstring& a, const std::wstring& b) {
  const std::size_t a_start = std::min(a.find_first_not_of(L'0'), a.size());
  const std::size_t b_start = std::min(b.find_first_not_of(L'0'), b.size());
  const std::size_t a_digits = a.size() - a_start;
  const std::size_t b_digits = b.size() - b_start;
  if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
  // Digit by digit: the C library's vectorised wide compare reads past short strings, which
  // memory checkers report.
  for (std::size_t i = 0; i < a_digits; ++i) {
    const wchar_t a_digit = a[a_start + i];
    const wchar_t b_digit = b[b_start + i];
    if (a_digit != b_digit) return a_digit < b_digit ? -1 : 1;
  }
  return 0;
}

// A numeric part as text without its leading zeros ("0" for zeros only), so that parts equal by
// value also compare alike against a part that is text.
std::wstring WithoutLeadingZeros(const std::wstring& digits) {
  const std::size_t first = digits.find_first_not_of(L'0');
  return first == std::wstring::npos ? L"0" : digits.substr(first);
}

int CompareParts(const std::wstring& a, const std::wstring& b) {
  const bool a_numeric = IsNumeric(a);
  const bool b_numeric = IsNumeric(b);
  if (a_numeric && b_numeric) return CompareNumbers(a, b);
  return CompareByCode(a_numeric ? WithoutLeadingZeros(a) : a,
                       b_numeric ? WithoutLeadingZeros(b) : b);
}

}  // namespace

std::vector<std::wstring> SplitVersion(const std::wstring& text, wchar_t separator) {
  return SplitAt(text, separator);
}

int CompareVersions(const std::wstring& a, const std::wstring& b) {
  const std::vector<std::wstring> a_parts = SplitVersion(a, L'.');
  const std::vector<std::wstring> b_parts = SplitVersion(b, L'.');
  for (std::size_t i = 0;; ++i) {
    if (i == a_parts.size()) return a_parts.size() < b_parts.size() ? -1 : 0;
    if (i == b_parts.size()) return 1;
    const int order = CompareParts(a_parts[i], b_parts[i]);
    if (order != 0) return order;
  }
}

std::wstring ActionFor(int comparison) {
  if (comparison > 0) return kActionUpgrade;
  if (comparison < 0) return kActionDowngrade;
  return kActionRewrite;
}

ActionSummary SummariseActions(const std::vector<DeviceEntry>& devices) {
  int flags = 0;
  for (const DeviceEntry& device : devices) {
    for (const FirmwareItem& item : device.firmware_items) {
      if (item.action == kActionDowngrade) flags |= kSomeDowngrade;
      if (item.action == kActionRewrite) flags |= kOnlyRewrite;
      if (item.action == kActionUpgrade) flags |= kSomeUpgrade;
    }
  }
  if (flags & kSomeUpgrade) return kSomeUpgrade;
  if (flags & kSomeDowngrade) return kSomeDowngrade;
  if (flags & kOnlyRewrite) return kOnlyRewrite;
  return kNoAction;
}

}  // namespace fcfw
