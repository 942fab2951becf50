/*
 * One template splitter serves the narrow and wide SplitAt and SplitLines. An mbrtowc loop widens
 * bytes and keeps each unconvertible byte by value. The other functions compare, uppercase or
 * convert one character at a time. Widen and NarrowForOutput depend on the process locale.
 */
#include "text/text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace fcfw {

namespace {

template <typename Char>
std::vector<std::basic_string<Char>> SplitText(const std::basic_string<Char>& text, Char separator,
                                               const SplitRule& rule) {
  using Traits = std::char_traits<Char>;
  // With a limit of zero the window would be empty and start would never advance, so the limit is
  // raised to 1: "ab" with 0 gives "a", "b".
  const std::size_t max_length = std::max<std::size_t>(rule.max_length, 1);
  std::vector<std::basic_string<Char>> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    // Only the window is searched: for "abc\nd" with limit 3, "abc" holds no separator and becomes
    // its own piece, and "\n" starts the next one.
    const std::size_t window = std::min(text.size() - start, max_length);
    const Char* found = Traits::find(text.data() + start, window, separator);
    if (found == nullptr) {
      pieces.push_back(text.substr(start, window));
      start += window;
      continue;
    }
    const std::size_t end = static_cast<std::size_t>(found - text.data());
    // The separator is consumed either way, so after "a," start equals size and no empty last
    // piece follows.
    pieces.push_back(text.substr(start, end - start + (rule.keep_separator ? 1 : 0)));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<std::string> SplitAt(const std::string& text, char separator, const SplitRule& rule) {
  return SplitText(text, separator, rule);
}

std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator,
                                  const SplitRule& rule) {
  return SplitText(text, separator, rule);
}

std::vector<std::string> SplitLines(const std::string& text) { return SplitAt(text, '\n'); }

namespace {

std::wstring WidenRange(const char* cursor, const char* end) {
  std::wstring result;
  std::mbstate_t state{};
  while (cursor < end) {
    wchar_t wide = 0;
    const std::size_t used =
        std::mbrtowc(&wide, cursor, static_cast<std::size_t>(end - cursor), &state);
    // -1 marks an invalid sequence and -2 an incomplete one at the end; 0 marks a decoded NUL,
    // which would not move the cursor. Each of these takes one byte by its value and resets the
    // state, which is unspecified after an error.
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
      // Not convertible here: keep the byte as a character of the same value.
      result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*cursor)));
      state = std::mbstate_t{};
      ++cursor;
      continue;
    }
    result.push_back(wide);
    cursor += used;
  }
  return result;
}

}  // namespace

std::wstring Widen(const char* text) { return WidenRange(text, text + std::strlen(text)); }

// A NUL converts to nothing the loop can step over, so it is kept as a character of its own.
std::wstring Widen(const std::string& text) {
  return WidenRange(text.data(), text.data() + text.size());
}

int CompareByCode(const std::wstring& a, const std::wstring& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::wstring ToUpper(const std::wstring& text) {
  std::wstring result(text);
  for (wchar_t& ch : result) ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
  return result;
}

std::wstring WidenBytes(const std::string& text) {
  std::wstring result;
  result.reserve(text.size());
  for (char ch : text) result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
  return result;
}

std::string NarrowBytes(const std::wstring& text) {
  std::string result;
  result.reserve(text.size());
  for (wchar_t ch : text)
    result.push_back(static_cast<char>(static_cast<unsigned int>(ch) & 0xFFu));
  return result;
}

std::string NarrowForOutput(const std::wstring& text) {
  std::string result;
  result.reserve(text.size());
  char buffer[MB_LEN_MAX];
  for (wchar_t ch : text) {
    // A fresh state for every character. When wcrtomb gives -1 because the locale cannot encode
    // the character, the low byte is written instead, so the character 0xE9 that Widen produced
    // comes back as byte 0xE9.
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(buffer, ch, &state);
    if (length == static_cast<std::size_t>(-1)) {
      result.push_back(static_cast<char>(static_cast<unsigned int>(ch) & 0xFFu));
    } else {
      result.append(buffer, length);
    }
  }
  return result;
}

}  // namespace fcfw
