#pragma once
// Bytes written as a line of printable text and read back: the stand-in library's scripts and
// traces, the capture's reports. Header-only, so that the stand-in library, which links none of
// the project's libraries, writes and reads the same form.
#include <cstdio>
#include <string>
#include <string_view>

namespace fcfw {

// text with a backslash written as "\\" and each byte below 0x20 or from 0x7F up as "\xNN"
// (two lower-case hexadecimal digits); every other byte as it is.
inline std::string EscapeBytes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      escaped += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The value of a hexadecimal digit, or -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// EscapeBytes undone, also reading "\t" as a tab: "\\" a backslash, "\xNN" the byte of two
// hexadecimal digits (either case). Any other backslash stays as it is.
inline std::string UnescapeBytes(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[i + 1];
      if (next == '\\' || next == 't') {
        text += next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
      if (next == 'x' && i + 3 < value.size() && HexDigitValue(value[i + 2]) >= 0 &&
          HexDigitValue(value[i + 3]) >= 0) {
        text += static_cast<char>(HexDigitValue(value[i + 2]) * 16 + HexDigitValue(value[i + 3]));
        i += 3;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace fcfw
