/*
 * Table-driven tests of the HBA configuration parser. Each Row pairs input text with the entries
 * ParseHbaConfig should return, and ExpectRows compares both sides as Render strings so that a
 * mismatch prints every entry. The rows pin the parsing rules. Comment and blank lines are
 * skipped. The name ends at the first tab, or else the first space, and is cut to 63 bytes. The
 * path is cleaned the way CleanLibraryPath cleans it and the line is dropped past 255 bytes. A
 * repeated path is kept once, and parsing stops at 32 entries. ReadHbaConfig is checked on its own
 * for the entries it leaves out.
 */
#include "hba/hba_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fcfw::hba {
namespace {

// A readable rendering of entries, so that a failing row shows the whole result, with
// non-printable bytes spelled out.
std::string Render(const std::vector<HbaConfigEntry>& entries) {
  std::string text;
  for (const HbaConfigEntry& entry : entries) {
    // Name then path, each wrapped in brackets, so an empty path shows as [] and the boundary
    // between name and path stays visible.
    for (const std::string* part : {&entry.name, &entry.path}) {
      text += "[";
      for (unsigned char byte : *part) {
        // Printable ASCII 0x20 to 0x7E is copied. Any other byte, including tab, carriage return
        // and bytes from 0x80, becomes \xNN, e.g. byte 0xC3 renders as \xC3.
        if (byte >= 0x20 && byte < 0x7F) {
          text += static_cast<char>(byte);
        } else {
          // \xNN is four characters plus the terminator, well inside eight bytes.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
          text += escaped;
        }
      }
      text += "]";
    }
    text += "\n";
  }
  return text;
}

// One table case: label names the case in the failure trace, text is the parser input and expected
// lists the entries in order.
struct Row {
  const char* label;
  std::string text;
  std::vector<HbaConfigEntry> expected;
};

// Each row runs under its own SCOPED_TRACE so a failure names its label, and comparing two
// rendered strings makes EXPECT_EQ print both full lists.
void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Render(ParseHbaConfig(row.text)), Render(row.expected));
  }
}

// The text of count lines "lib<n>\t/usr/lib/lib<n>.so", n counting from first.
std::string NumberedLines(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) {
    text += "lib" + std::to_string(n) + "\t/usr/lib/lib" + std::to_string(n) + ".so\n";
  }
  return text;
}

// The entries NumberedLines(first, count) should parse into, e.g. NumberedEntries(33, 8) runs
// lib33 to lib40.
std::vector<HbaConfigEntry> NumberedEntries(int first, int count) {
  std::vector<HbaConfigEntry> entries;
  for (int n = first; n < first + count; ++n) {
    entries.push_back({"lib" + std::to_string(n), "/usr/lib/lib" + std::to_string(n) + ".so"});
  }
  return entries;
}

// Only a '#' as the first byte makes a comment line. A line holding just a carriage return counts
// as empty, and a hash later in the name is kept.
TEST(ParseHbaConfigTest, CommentAndEmptyLinesTakeNoEntry) {
  ExpectRows({
      {"empty text", "", {}},
      {"only comments", "# vendor libraries\n#lib\t/usr/lib/a.so\n", {}},
      {"commented entry before a real one",
       "#qla\t/usr/lib/qla.so\nlpfc\t/usr/lib/lpfc.so\n",
       {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"empty lines around an entry",
       "\n\nlpfc\t/usr/lib/lpfc.so\n\n",
       {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"a lone carriage return line",
       "\r\nlpfc\t/usr/lib/lpfc.so\n",
       {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"a hash after the first byte belongs to the name",
       "a#b\t/usr/lib/a.so\n",
       {{"a#b", "/usr/lib/a.so"}}},
  });
}

// The separator is the first tab if the line has one, otherwise the first space. A line with
// neither, like "lonely", gives no entry and does not stop the lines after it.
TEST(ParseHbaConfigTest, NameEndsAtFirstTabElseAtFirstSpace) {
  ExpectRows({
      {"single word line", "lonely\nlpfc\t/usr/lib/lpfc.so\n", {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"tab separator", "lpfc\t/usr/lib/lpfc.so\n", {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"space separator when there is no tab",
       "lpfc /usr/lib/lpfc.so\n",
       {{"lpfc", "/usr/lib/lpfc.so"}}},
      {"tab wins over an earlier space",
       "Vendor Lib\t/usr/lib/v.so\n",
       {{"Vendor Lib", "/usr/lib/v.so"}}},
      {"a space just before the tab stays in the name",
       "v \t/usr/lib/v.so\n",
       {{"v ", "/usr/lib/v.so"}}},
      {"tab inside what follows a space still separates", "a b\tc/d.so\n", {{"a b", "c/d.so"}}},
  });
}

// Any run of tabs and spaces after the separator is skipped before the path begins, whatever the
// separator was.
TEST(ParseHbaConfigTest, PathStartsAfterEveryBlankFollowingTheSeparator) {
  ExpectRows({
      {"tabs and spaces mixed", "v\t \t  /usr/lib/v.so\n", {{"v", "/usr/lib/v.so"}}},
      {"several spaces", "v    /usr/lib/v.so\n", {{"v", "/usr/lib/v.so"}}},
      {"several tabs", "v\t\t\t/usr/lib/v.so\n", {{"v", "/usr/lib/v.so"}}},
  });
}

// A line starting with a blank has an empty name, and a line with only blanks after the separator
// has no path. Both are skipped, including an unterminated one at the end of the text.
TEST(ParseHbaConfigTest, LinesWithoutNameOrPathAreSkipped) {
  ExpectRows({
      {"line starts with a tab", "\t/usr/lib/v.so\nok\t/o.so\n", {{"ok", "/o.so"}}},
      {"line starts with a space", " /usr/lib/v.so\nok\t/o.so\n", {{"ok", "/o.so"}}},
      {"nothing after the tab", "v\t\nok\t/o.so\n", {{"ok", "/o.so"}}},
      {"only blanks after the tab", "v\t \t \nok\t/o.so\n", {{"ok", "/o.so"}}},
      {"nothing after the space", "v \nok\t/o.so\n", {{"ok", "/o.so"}}},
      {"nothing after the tab at the end of the text", "ok\t/o.so\nv\t", {{"ok", "/o.so"}}},
  });
}

// The path keeps letters, digits, '_', '.', '/', '-' and '+' and ends at the first other byte, so
// "/home/~me/v.so" gives "/home/".
TEST(ParseHbaConfigTest, PathIsCutAtItsFirstForeignCharacter) {
  ExpectRows({
      {"trailing carriage return", "v\t/usr/lib/v.so\r\n", {{"v", "/usr/lib/v.so"}}},
      {"hyphen and plus stay in the path",
       "ql\t/usr/lib64/libqlsdm-x86_64.so\ncxx\t/opt/lib/libc++abi.so.1\n",
       {{"ql", "/usr/lib64/libqlsdm-x86_64.so"}, {"cxx", "/opt/lib/libc++abi.so.1"}}},
      {"letters digits underscore dot slash", "v\tLib_Z9.so.2/x\n", {{"v", "Lib_Z9.so.2/x"}}},
      {"a later blank ends the path", "v\t/usr/lib/lib foo.so\n", {{"v", "/usr/lib/lib"}}},
      {"a later tab ends the path", "v\t/usr/lib/v.so\tx\n", {{"v", "/usr/lib/v.so"}}},
      {"a hash ends the path", "v\t/usr/lib/v.so# comment\n", {{"v", "/usr/lib/v.so"}}},
      {"a colon ends the path", "v\t/usr/lib:/opt/lib\n", {{"v", "/usr/lib"}}},
      {"a tilde ends the path", "v\t/home/~me/v.so\n", {{"v", "/home/"}}},
      {"a byte from 0x80 ends the path", "v\t/usr/lib/\xC3\xA9.so\n", {{"v", "/usr/lib/"}}},
  });
}

// The skip test looks at the raw text after the blanks, before cleaning. A path that is present
// but cleans to nothing still gives an entry with an empty path.
TEST(ParseHbaConfigTest, PathThatCleansToEmptyStillTakesAnEntry) {
  ExpectRows({
      {"control byte", "v\t\x01\n", {{"v", ""}}},
      {"carriage return only", "v\t\r\n", {{"v", ""}}},
      {"starts with a hash", "v\t#/usr/lib/v.so\n", {{"v", ""}}},
      {"starts with a colon", "v :x\nw\t/w.so\n", {{"v", ""}, {"w", "/w.so"}}},
  });
}

// The name is never cleaned, only truncated, e.g. a 200-byte name keeps its first 63 bytes.
TEST(ParseHbaConfigTest, NameIsKeptAsWrittenUpTo63Bytes) {
  const std::string name63(63, 'n');
  ExpectRows({
      {"name is not cleaned", "Ven:dor~#1\x80\t/v.so\n", {{"Ven:dor~#1\x80", "/v.so"}}},
      {"63 bytes kept", name63 + "\t/v.so\n", {{name63, "/v.so"}}},
      {"64 bytes cut to 63", name63 + "X\t/v.so\n", {{name63, "/v.so"}}},
      {"200 bytes cut to 63", name63 + std::string(137, 'X') + "\t/v.so\n", {{name63, "/v.so"}}},
  });
}

// The limit applies to the cleaned path. 255 bytes followed by a space and 100 more bytes cleans
// back to 255 and is kept. 256 clean bytes skip that line but not the next one.
TEST(ParseHbaConfigTest, CleanedPathLongerThan255BytesSkipsTheLine) {
  // A path of the given total length: "/" followed by length - 1 'p' bytes.
  auto path = [](std::size_t length) { return "/" + std::string(length - 1, 'p'); };
  const std::string next = "next\t/n.so\n";
  ExpectRows({
      {"254 bytes", "v\t" + path(254) + "\n" + next, {{"v", path(254)}, {"next", "/n.so"}}},
      {"255 bytes", "v\t" + path(255) + "\n" + next, {{"v", path(255)}, {"next", "/n.so"}}},
      {"256 bytes", "v\t" + path(256) + "\n" + next, {{"next", "/n.so"}}},
      {"300 bytes", "v\t" + path(300) + "\n" + next, {{"next", "/n.so"}}},
      {"the length counted is the cleaned one",
       "v\t" + path(255) + " " + std::string(100, 'x') + "\n" + next,
       {{"v", path(255)}, {"next", "/n.so"}}},
      {"256 path bytes before a carriage return",
       "v\t" + path(256) + "\r\n" + next,
       {{"next", "/n.so"}}},
  });
}

// A line is one line however long: text past byte 511 is not read as a new line, so a second name
// and path inside it and the tail of a long comment take no entry.
TEST(ParseHbaConfigTest, LinesAreReadWholeHoweverLong) {
  const std::string first = "first\t/f.so ";
  const std::string second = "second\t/s.so ";
  // The first row's line is 12 + 499 bytes before "second" starts, at offset 511, then 13 + 76
  // bytes and the line feed.
  ExpectRows({
      {"600-byte line: what follows the path is not an entry",
       first + std::string(511 - first.size(), 'x') + second + std::string(76, 'y') + "\n",
       {{"first", "/f.so"}}},
      {"the tail of a long comment is comment too",
       "#" + std::string(510, 'c') + "tail\t/t.so\n" + "next\t/n.so\n",
       {{"next", "/n.so"}}},
      {"a long name is still cut to 63 bytes",
       std::string(2000, 'n') + "\t/n.so\n",
       {{std::string(63, 'n'), "/n.so"}}},
  });
}

// Duplicates are found by the exact bytes of the cleaned path. The first line naming a path wins,
// and equivalent spellings such as /usr/lib/../lib/a.so count as different.
TEST(ParseHbaConfigTest, ALibraryListedTwiceTakesOneEntry) {
  ExpectRows({
      {"same path, other name", "a\t/a.so\nb\t/a.so\nc\t/c.so\n", {{"a", "/a.so"}, {"c", "/c.so"}}},
      {"same once cleaned", "a\t/a.so\r\nb /a.so  \n", {{"a", "/a.so"}}},
      {"other paths of one file are not recognised",
       "a\t/usr/lib/a.so\nb\t/usr/lib/../lib/a.so\n",
       {{"a", "/usr/lib/a.so"}, {"b", "/usr/lib/../lib/a.so"}}},
  });
}

// ReadHbaConfig puts the first 32 distinct paths in entries and the rest in leftOut, in file
// order. The trailing repeat of lib3 matches a kept entry and so appears in neither list.
TEST(ReadHbaConfigTest, EntriesPastTheThirtySecondAreLeftOutInOrder) {
  const HbaConfig config = ReadHbaConfig(NumberedLines(1, 40) + NumberedLines(3, 1));
  EXPECT_EQ(Render(config.entries), Render(NumberedEntries(1, 32)));
  EXPECT_EQ(Render(config.leftOut), Render(NumberedEntries(33, 8)));
}

// A NUL ends what is read of that line. A name cut before its separator gives no entry, while a
// path cut at the NUL keeps the bytes before it.
TEST(ParseHbaConfigTest, NulByteEndsWhatTheLineHolds) {
  ExpectRows({
      {"NUL inside the name", std::string("x\0y\t/x.so\nb\t/b.so\n", 18), {{"b", "/b.so"}}},
      {"NUL inside the path",
       std::string("a\t/a.so\0/more\nb\t/b.so\n", 22),
       {{"a", "/a.so"}, {"b", "/b.so"}}},
  });
}

// Only lines that take an entry count toward the 32. In the last row the empty-path line is the
// 32nd, so lib32 onward are dropped.
TEST(ParseHbaConfigTest, LinesAfterThe32ndEntryAreIgnored) {
  ExpectRows({
      {"32 lines", NumberedLines(1, 32), NumberedEntries(1, 32)},
      {"40 lines give the first 32", NumberedLines(1, 40), NumberedEntries(1, 32)},
      {"skipped lines take no entry",
       NumberedLines(1, 31) + "lonely\n#lib0\t/c.so\n\nnoname\t\n\t/x.so\n" + NumberedLines(32, 5),
       NumberedEntries(1, 32)},
      {"a line with an empty cleaned path takes an entry",
       NumberedLines(1, 31) + "empty\t\r\n" + NumberedLines(32, 5),
       [] {
         std::vector<HbaConfigEntry> entries = NumberedEntries(1, 31);
         entries.push_back({"empty", ""});
         return entries;
       }()},
  });
}

// The last line counts without a line feed, and a final carriage return is removed by cleaning.
TEST(ParseHbaConfigTest, LastLineWithoutLineFeedStillCounts) {
  ExpectRows({
      {"two lines", "a\t/a.so\nb\t/b.so", {{"a", "/a.so"}, {"b", "/b.so"}}},
      {"one line", "b\t/b.so", {{"b", "/b.so"}}},
      {"ending in a carriage return", "b\t/b.so\r", {{"b", "/b.so"}}},
  });
}

// CleanLibraryPath alone: the prefix of accepted bytes, empty when the first byte is foreign, as
// with "~/a.so" or a leading 0xFF.
TEST(CleanLibraryPathTest, KeepsThePathUpToItsFirstForeignCharacter) {
  struct CleanRow {
    const char* label;
    std::string raw;
    std::string expected;
  };
  const CleanRow rows[] = {
      {"empty", "", ""},
      {"clean path", "/usr/lib64/libqlsdm-x86_64.so", "/usr/lib64/libqlsdm-x86_64.so"},
      {"plus signs", "/opt/libc++.so", "/opt/libc++.so"},
      {"carriage return", "/a.so\r", "/a.so"},
      {"line feed", "/a.so\n", "/a.so"},
      {"blank", "/a b.so", "/a"},
      {"tab", "/a\tb.so", "/a"},
      {"hash", "/a#b", "/a"},
      {"colon", "/a:/b", "/a"},
      {"tilde", "~/a.so", ""},
      {"equals", "/a=b", "/a"},
      {"byte 0x80", "/a\x80.so", "/a"},
      {"byte 0xFF first", "\xFF/a.so", ""},
      {"embedded NUL", std::string("/a\0b", 4), "/a"},
  };
  for (const CleanRow& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(CleanLibraryPath(row.raw), row.expected);
  }
}

}  // namespace
}  // namespace fcfw::hba
