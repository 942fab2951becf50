#pragma once
#include <cctype>
#include <cstdint>
#include <cwctype>

namespace fcfw {

// A character's code: narrow characters as unsigned bytes, wide ones as 32-bit codes.
inline uint32_t codeOf(char c) { return static_cast<unsigned char>(c); }
inline uint32_t codeOf(wchar_t c) { return static_cast<uint32_t>(c); }

// The C library's lower case: tolower for narrow, towlower for wide.
inline char lowerOf(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
inline wchar_t lowerOf(wchar_t c) {
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// Letters for the word boundary: ASCII letters only.
template <class Ch>
bool isAsciiLetter(Ch c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace fcfw
