/*
 * Converts between byte strings and wide strings for tool output and log text, and also splits
 * lines and upper-cases text. Widen and NarrowForOutput use the C library's locale conversion and
 * fall back to one byte per character where it fails. WidenBytes and NarrowBytes map bytes
 * straight across, with no decoding.
 */
#include "framework/text.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace fcfw {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "a\n\nb" the finds land at 1 and then 2, which gives "a" and "". The loop then ends, and
  // "b" is taken after it because start is 3 and the size is 4.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::wstring Widen(const char* text) {
  std::wstring result;
  std::mbstate_t state{};
  const char* cursor = text;
  const char* end = text + std::strlen(text);
  while (cursor < end) {
    wchar_t wide = 0;
    const std::size_t used =
        std::mbrtowc(&wide, cursor, static_cast<std::size_t>(end - cursor), &state);
    // (size_t)-1 marks an invalid sequence and (size_t)-2 an incomplete one at the end of the
    // text. In either case exactly one byte is consumed.
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
      // Not convertible here: keep the byte as a character of the same value.
      result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*cursor)));
      // After a failed conversion the state cannot be relied on, so it is reset before the next
      // byte.
      state = std::mbstate_t{};
      ++cursor;
      continue;
    }
    result.push_back(wide);
    cursor += used;
  }
  return result;
}

std::wstring Widen(const std::string& text) { return Widen(text.c_str()); }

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
    // Each character gets a fresh state and is converted on its own, so no shift state carries
    // from one character to the next.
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
