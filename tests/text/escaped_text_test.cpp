/*
 * Checks EscapeBytes and UnescapeBytes against tables. Each row of the first test must round-trip
 * both ways. The second test feeds forms only the reader accepts, such as "\t" and upper-case hex,
 * and escapes that are cut short or invalid and stay verbatim.
 */
#include "text/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace fcfw {
namespace {

using namespace std::string_literals;

TEST(EscapedTextTest, BytesAndTheirPrintableForm) {
  struct Row {
    std::string bytes;
    std::string escaped;
  } rows[] = {
      {"QLogic Corporation", "QLogic Corporation"},
      {"a\\b", "a\\\\b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"\x7f\x80\xff"s, "\\x7f\\x80\\xff"},
      {"a\0b"s, "a\\x00b"},
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EscapeBytes(row.bytes), row.escaped);
    EXPECT_EQ(UnescapeBytes(row.escaped), row.bytes) << row.escaped;
  }
}

TEST(EscapedTextTest, ReadingTakesMoreThanWritingGives) {
  struct Row {
    const char* escaped;
    std::string bytes;
  } rows[] = {
      {"\\t", "\t"},
      {"\\xAB", "\xab"},
      // A backslash that starts no escape stays, as does an escape cut short.
      {"\\q \\x4", "\\q \\x4"},
      {"\\xg1", "\\xg1"},
      {"end\\", "end\\"},
  };
  // These rows use const char*, so none can carry a NUL byte. The first test's s-suffixed literals
  // cover that case.
  for (const Row& row : rows) EXPECT_EQ(UnescapeBytes(row.escaped), row.bytes) << row.escaped;
}

}  // namespace
}  // namespace fcfw
