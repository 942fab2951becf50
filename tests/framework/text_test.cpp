#include "framework/text.h"

#include <gtest/gtest.h>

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

TEST(TextTest, NarrowForOutputInvertsWiden) {
  const std::string bytes = "plain \xe9\xff text";
  EXPECT_EQ(NarrowForOutput(Widen(bytes)), bytes);
  EXPECT_EQ(NarrowForOutput(L"Flash complete ["), "Flash complete [");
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

}  // namespace
}  // namespace fcfw
