#pragma once
// Texts in fixed char fields: the HBA API's structures and the dispatcher's and the adapter
// records' own tables keep their names, paths and versions that way.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace fcfw::hba {

// Copies text into field up to its first NUL, cut to fit with the NUL that ends it; the bytes
// after that NUL are left as they were.
template <std::size_t N>
void CopyIntoField(char (&field)[N], std::string_view text) {
  static_assert(N > 0, "a field holds at least its NUL");
  const std::size_t length = std::min(text.substr(0, text.find('\0')).size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The text in the first size bytes of field, up to the first NUL among them (all size bytes
// when there is none). Never reads past them.
inline std::string FieldText(const char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return std::string(field, end == nullptr ? size : static_cast<const char*>(end) - field);
}

}  // namespace fcfw::hba
