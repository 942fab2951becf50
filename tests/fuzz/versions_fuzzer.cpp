// libFuzzer target: the input, cut at its line feeds, gives two or three wide versions (byte
// 0xFE stands for the Arabic-Indic digit one, 0xFF for a CJK character; every other byte for the
// character of its value, NUL included).
//
// Checks: every comparison is -1, 0 or 1; a version equals itself; comparing the other way
// round gives the opposite answer; SplitVersion's parts joined by "." give the version back
// (less a trailing "."); ActionFor names the comparison's action. Equal versions should give the
// same answers against any third version, whatever their leading zeros and NULs (such as "1"
// and "01", equal as numbers, against "0a", where either compares as text). With
// FCFW_FUZZ_VERSIONS_ALL_EQUAL=0 that check is left to plainly written versions only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/discovery_data.h"
#include "framework/versions.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::wstring VersionOf(const std::string& bytes) {
  std::wstring version;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    version.push_back(byte == 0xFE ? L'\x0661' : byte == 0xFF ? L'\x4E2D' : byte);
  }
  return version;
}

std::string Shown(const std::wstring& version) {
  std::string text = "\"";
  for (const wchar_t ch : version) {
    if (ch >= 0x20 && ch < 0x7F && ch != L'\\') {
      text.push_back(static_cast<char>(ch));
    } else {
      text += "\\x{" + std::to_string(static_cast<unsigned long>(ch)) + "}";
    }
  }
  return text + "\"";
}

int Compared(const std::wstring& a, const std::wstring& b) {
  const int order = fcfw::CompareVersions(a, b);
  FUZZ_CHECK_MSG(order == -1 || order == 0 || order == 1, Shown(a) + " " + Shown(b));
  return order;
}

void CheckSplit(const std::wstring& version) {
  const std::vector<std::wstring> parts = fcfw::SplitVersion(version, L'.');
  std::wstring joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += L'.';
    joined += parts[i];
  }
  if (!version.empty() && version.back() == L'.') joined += L'.';
  FUZZ_CHECK_MSG(joined == version, Shown(version));
}

bool IsDigits(const std::wstring& part) {
  if (part.empty()) return false;
  for (const wchar_t ch : part) {
    if (ch < L'0' || ch > L'9') return false;
  }
  return true;
}

// No NUL, and no numeric part written with a leading zero (other than "0" itself).
bool IsPlainlyWritten(const std::wstring& version) {
  if (version.find(L'\0') != std::wstring::npos) return false;
  for (const std::wstring& part : fcfw::SplitVersion(version, L'.')) {
    if (IsDigits(part) && part.size() > 1 && part[0] == L'0') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::wstring> versions;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size && versions.size() < 3; ++i) {
    if (i == size || data[i] == '\n') {
      versions.push_back(
          VersionOf(std::string(reinterpret_cast<const char*>(data) + start, i - start)));
      start = i + 1;
    }
  }
  if (versions.size() < 2) return 0;

  for (const std::wstring& version : versions) {
    FUZZ_CHECK_MSG(Compared(version, version) == 0, Shown(version));
    CheckSplit(version);
  }
  for (std::size_t i = 0; i < versions.size(); ++i) {
    for (std::size_t j = 0; j < versions.size(); ++j) {
      const int order = Compared(versions[i], versions[j]);
      FUZZ_CHECK_MSG(Compared(versions[j], versions[i]) == -order,
                     Shown(versions[i]) + " " + Shown(versions[j]));
      const std::wstring action = fcfw::ActionFor(order);
      FUZZ_CHECK(action == (order > 0   ? fcfw::kActionUpgrade
                            : order < 0 ? fcfw::kActionDowngrade
                                        : fcfw::kActionRewrite));
    }
  }

  if (versions.size() < 3) return 0;
  static const bool all_equal = fcfw_fuzz::Switch("FCFW_FUZZ_VERSIONS_ALL_EQUAL", true);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::wstring& a = versions[i];
    const std::wstring& b = versions[(i + 1) % 3];
    const std::wstring& c = versions[(i + 2) % 3];
    if (Compared(a, b) != 0) continue;
    if (!all_equal && !(IsPlainlyWritten(a) && IsPlainlyWritten(b) && IsPlainlyWritten(c))) {
      continue;
    }
    FUZZ_CHECK_MSG(Compared(a, c) == Compared(b, c),
                   Shown(a) + " == " + Shown(b) + " but not against " + Shown(c));
  }
  return 0;
}
