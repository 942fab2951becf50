#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fcfw {
namespace {

TEST(TextTest, WidenKeepsAsciiOneToOne) {
  EXPECT_EQ(Widen("HBA=LPe12002, Firmware=2.01A12"), L"HBA=LPe12002, Firmware=2.01A12");
  EXPECT_EQ(Widen(""), L"");
}

TEST(TextTest, WidenKeepsBytesTheLocaleCannotConvert) {
  // The "C" locale cannot convert bytes above 0x7F; they must survive as characters of the
  // same value, and the text around them must not be lost.
  EXPECT_EQ(Widen("caf\xe9 ok\xff!"), std::wstring(L"caf\u00e9 ok\u00ff!"));
}

TEST(TextTest, ToUpperMapsEveryCharacter) {
  EXPECT_EQ(ToUpper(L"lpe12002"), L"LPE12002");
  EXPECT_EQ(ToUpper(L"10df.f100.Mixed-9"), L"10DF.F100.MIXED-9");
}

TEST(TextTest, ByteWiseConversions) {
  EXPECT_EQ(WidenBytes("a\xe9z"), std::wstring(L"a\u00e9z"));
  EXPECT_EQ(NarrowBytes(L"ab"), "ab");
  // Only the low eight bits of a character above 255 are kept.
  EXPECT_EQ(NarrowBytes(std::wstring(1, static_cast<wchar_t>(0x4E2D))), std::string(1, '\x2D'));
  EXPECT_EQ(NarrowBytes(WidenBytes("\x01\x7f\x80\xff")), "\x01\x7f\x80\xff");
}

TEST(TextTest, WidenOfAStringKeepsItsNulBytes) {
  EXPECT_EQ(Widen(std::string("3.43\0b\xe9", 7)), std::wstring(L"3.43\0b\u00e9", 7));
  EXPECT_EQ(Widen(std::string("3.43\0b", 6).c_str()), L"3.43");  // a C string ends at its NUL
}

TEST(TextTest, NarrowForOutputInvertsWiden) {
  const std::string bytes = "plain \xe9\xff text";
  EXPECT_EQ(NarrowForOutput(Widen(bytes)), bytes);
  EXPECT_EQ(NarrowForOutput(L"Flash complete ["), "Flash complete [");
}

TEST(SplitAtTest, PiecesByTheRule) {
  constexpr std::size_t kWhole = std::string::npos;
  struct Case {
    std::string text;
    char separator;
    std::size_t max_length;
    bool keep_separator;
    std::vector<std::string> pieces;
  } const cases[] = {
      // Every separator ends a piece and goes.
      {"", ',', kWhole, false, {}},
      {"a", ',', kWhole, false, {"a"}},
      {"a,b", ',', kWhole, false, {"a", "b"}},
      {"a,,b", ',', kWhole, false, {"a", "", "b"}},
      {",a", ',', kWhole, false, {"", "a"}},
      {"a,", ',', kWhole, false, {"a"}},
      {",", ',', kWhole, false, {""}},
      {"a\n,b", ',', kWhole, false, {"a\n", "b"}},
      {std::string("a\0,b\0", 5),
       ',',
       kWhole,
       false,
       {std::string("a\0", 2), std::string("b\0", 2)}},
      // A kept separator ends its piece.
      {"a\nb", '\n', kWhole, true, {"a\n", "b"}},
      {"a\n\nb\n", '\n', kWhole, true, {"a\n", "\n", "b\n"}},
      {"\n", '\n', kWhole, true, {"\n"}},
      // A piece is read from at most max_length characters, its separator among them.
      {"abcdefg", '\n', 3, true, {"abc", "def", "g"}},
      {"ab\ncdef\n", '\n', 3, true, {"ab\n", "cde", "f\n"}},
      {"abc\nd", '\n', 3, true, {"abc", "\n", "d"}},
      {"abc,d", ',', 3, false, {"abc", "", "d"}},
      {"ab,cd", ',', 3, false, {"ab", "cd"}},
      {"abc", ',', 3, false, {"abc"}},
      {"ab", ',', 0, false, {"a", "b"}},  // read as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitAt(c.text, c.separator, {c.max_length, c.keep_separator}), c.pieces)
        << ::testing::PrintToString(c.text) << " max " << c.max_length;
  }
}

TEST(SplitAtTest, WideTextSplitsAlike) {
  EXPECT_EQ(SplitAt(L"1..2.", L'.'), (std::vector<std::wstring>{L"1", L"", L"2"}));
  EXPECT_EQ(SplitAt(L"ab.cd", L'.', {2, true}), (std::vector<std::wstring>{L"ab", L".", L"cd"}));
}

TEST(SplitLinesTest, Lines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } const cases[] = {
      {"", {}},       {"a", {"a"}},
      {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},   {"a\r\nb\n", {"a\r", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextTest, CompareByCodeCountsEveryCharacter) {
  using namespace std::string_literals;
  const struct {
    std::wstring a;
    std::wstring b;
    int sign;
  } rows[] = {
      {L"", L"", 0},           {L"a", L"b", -1},
      {L"B", L"a", -1},         // by code, not by letter
      {L"ab", L"a", 1},         // a prefix comes first
      {L"a\0b"s, L"a\0a"s, 1},  // a NUL ends nothing
      {L"a\0"s, L"a", 1},      {std::wstring(1, L'\x10000'), L"\xffff", 1},
  };
  for (const auto& row : rows) {
    const int order = CompareByCode(row.a, row.b);
    EXPECT_EQ((order > 0) - (order < 0), row.sign) << row.a.size() << " " << row.b.size();
    const int reverse = CompareByCode(row.b, row.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -row.sign);
  }
}

}  // namespace
}  // namespace fcfw
