// libFuzzer target: the input, up to its first NUL, is an attribute text an HBA library filled
// in; it is cleaned in a buffer of exactly its length plus the terminating NUL.
//
// Checks: the result is never longer than the text; it holds no two spaces in a row; its first
// character is the text's; the bytes from its end up to the text's old length are NUL; it keeps
// every byte from "!" to "}" of the text, in order (only spaces and trailing junk go); it ends
// in such a byte unless it is at most one character long; cleaning it again changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "hba/attribute_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool IsKept(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte >= 0x21 && byte <= 0x7D;
}

std::string KeptBytes(const std::string& text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), IsKept);
  return kept;
}

// Cleans text in a heap buffer of exactly its size plus the NUL, so that a write past the end
// is caught; returns the whole buffer without its last byte.
std::string Cleaned(const std::string& text) {
  const std::size_t length = text.size();
  std::unique_ptr<char[]> buffer(new char[length + 1]);
  std::memcpy(buffer.get(), text.data(), length);
  buffer[length] = '\0';
  fcfw::hba::cleanText(buffer.get());
  FUZZ_CHECK(buffer[length] == '\0');
  return std::string(buffer.get(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string text = input.substr(0, input.find('\0'));

  const std::string buffer = Cleaned(text);
  const std::size_t end = std::strlen(buffer.c_str());
  const std::string result = buffer.substr(0, end);
  const std::string detail = fcfw_fuzz::Escaped(text) + " -> " + fcfw_fuzz::Escaped(result);

  FUZZ_CHECK_MSG(result.size() <= text.size(), detail);
  FUZZ_CHECK_MSG(result.find("  ") == std::string::npos, detail);
  if (!text.empty()) FUZZ_CHECK_MSG(!result.empty() && result[0] == text[0], detail);
  FUZZ_CHECK_MSG(buffer.find_first_not_of('\0', end) == std::string::npos, detail);
  FUZZ_CHECK_MSG(KeptBytes(result) == KeptBytes(text), detail);
  if (result.size() > 1) FUZZ_CHECK_MSG(IsKept(result.back()), detail);

  const std::string again = Cleaned(result);
  FUZZ_CHECK_MSG(again == result, detail + " -> " + fcfw_fuzz::Escaped(again));
  return 0;
}
