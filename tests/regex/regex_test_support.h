#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fcfw::regex_test {

// Byte-wise widening: every test text is ASCII or Latin-1, so both variants see the same codes.
inline std::wstring widen(const std::string& text) {
  std::wstring wide;
  for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

// A test text for the variant of Ch: as it is for char, widened byte-wise for wchar_t.
template <class Ch>
std::basic_string<Ch> textOf(const std::string& narrow);
template <>
inline std::string textOf<char>(const std::string& narrow) {
  return narrow;
}
template <>
inline std::wstring textOf<wchar_t>(const std::string& narrow) {
  return widen(narrow);
}

// What action writes to standard error.
inline std::string capturedStderr(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

// A syntax error report as the compiler writes it: caretColumn is the column under the last
// character read (at least 1 space before the caret).
inline std::string report(const std::string& pattern, int caretColumn, bool meta) {
  return pattern + "\n" + std::string(static_cast<size_t>(caretColumn < 1 ? 1 : caretColumn), ' ') +
         "^\n" +
         (meta ? "Syntax Error near here. Possible unescaped meta character.\n"
               : "Syntax Error near here. \n");
}

// Every text over the alphabet up to maxLength characters, the empty one included.
inline std::vector<std::string> allTexts(const std::string& alphabet, std::size_t maxLength) {
  std::vector<std::string> texts{""};
  for (std::size_t from = 0; from < texts.size(); ++from) {
    if (texts[from].size() == maxLength) continue;
    for (char c : alphabet) texts.push_back(texts[from] + c);
  }
  return texts;
}

}  // namespace fcfw::regex_test
