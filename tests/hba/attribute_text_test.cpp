/*
 * Tests the text helpers used for HBA attributes: cleanText rewrites a NUL-terminated buffer in
 * place, while WwnText, speedText, stateText and typeText turn raw HBA values into display
 * strings. Each test is a table of rows run under SCOPED_TRACE, so a failure names its row.
 */
#include "hba/attribute_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fcfw::hba {
namespace {

// cleanText collapses each run of spaces inside the text to one space. It strips trailing junk,
// meaning spaces, tabs, tildes, 0x7F and bytes from 0x80 upward, but never the first character.
// Tabs and junk that sit before the last kept byte stay, and a closing brace or exclamation mark
// is not junk.
TEST(CleanTextTest, TidiesTheTextInItsBuffer) {
  struct Row {
    const char* label;
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"empty text stays empty", "", ""},
      {"clean text unchanged", "Emulex LPe12002-M8", "Emulex LPe12002-M8"},
      {"three spaces become one", "   ", " "},
      {"two spaces between words become one", "a  b", "a b"},
      {"every run inside collapses", "a     b  c d", "a b c d"},
      {"leading run of spaces becomes one", "   abc", " abc"},
      {"trailing tilde removed", "abc~", "abc"},
      {"several trailing tildes removed", "abc~~~", "abc"},
      {"trailing closing brace kept", "abc}", "abc}"},
      {"trailing exclamation mark kept", "abc!", "abc!"},
      {"trailing blanks removed", "abc   ", "abc"},
      {"trailing tabs removed", "abc\t\t", "abc"},
      {"trailing 0x7F removed", "abc\x7F", "abc"},
      {"trailing bytes from 0x80 removed", "abc\x80\xFF", "abc"},
      {"mixed trailing junk removed", "abc \t\x7F\x80 ~", "abc"},
      {"junk before the last kept byte stays",
       "a\x80~\x7F"
       "b",
       "a\x80~\x7F"
       "b"},
      {"spaces before trailing junk go with it", "a  ~", "a"},
      {"tabs inside kept", "a\t\tb", "a\t\tb"},
      {"spaces around a tab collapse on each side", "a  \t  b", "a \t b"},
      {"first character tilde stays", "~", "~"},
      {"first character space stays", " ", " "},
      {"first character tab stays", "\t", "\t"},
      {"only junk keeps its first byte", "~~ \x80", "~"},
      {"first byte from 0x80 stays", "\x80\x80", "\x80"},
      {"leading spaces and trailing junk", "  a  ~", " a"},
      {"single kept character", "a", "a"},
  };
  // The expected buffer pads the cleaned text with NULs up to the input's length plus its
  // terminator, then adds four guard bytes. The check thus proves that cleanText zeroes every byte
  // it freed and writes nothing past the old terminator; for example, "abc~" must become a, b, c,
  // 0, 0, G, G, G, G.
  constexpr char kGuard = 'G';
  constexpr std::size_t kGuardBytes = 4;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The text, its terminating NUL, then guard bytes that must stay untouched.
    std::vector<char> buffer(row.input.begin(), row.input.end());
    buffer.push_back('\0');
    buffer.insert(buffer.end(), kGuardBytes, kGuard);

    cleanText(buffer.data());

    std::vector<char> expected(row.expected.begin(), row.expected.end());
    expected.resize(row.input.size() + 1, '\0');  // freed bytes and the old terminator are NUL
    expected.insert(expected.end(), kGuardBytes, kGuard);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()),
              std::string(expected.begin(), expected.end()));
  }
}

// Each of the eight bytes becomes two upper-case hex digits with leading zeros kept, and the pairs
// are joined by colons.
TEST(WwnTextTest, UpperCaseHexPairsJoinedByColons) {
  struct Row {
    HBA_WWN wwn;
    const char* expected;
  };
  const Row rows[] = {
      {{{0x20, 0x00, 0x00, 0x00, 0xC9, 0x5A, 0x0B, 0x3E}}, "20:00:00:00:C9:5A:0B:3E"},
      {{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, "00:00:00:00:00:00:00:00"},
      {{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, "FF:FF:FF:FF:FF:FF:FF:FF"},
      {{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}, "01:23:45:67:89:AB:CD:EF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(WwnText(row.wwn), row.expected);
  }
}

// Bit 0x8000 beats every other bit. Otherwise the fastest named speed wins, so 0x4 ("10 GB")
// outranks 0x10 ("8 GB") despite its lower bit. Bits with no name are ignored: alone they give
// "Unknown", and 0x41 still gives "1 GB".
TEST(SpeedTextTest, NamesTheFirstSetBitInPriorityOrder) {
  struct Row {
    HBA_PORTSPEED speed;
    const char* expected;
  };
  const Row rows[] = {
      {0x0, "Unknown"},
      {0x1, "1 GB"},
      {0x2, "2 GB"},
      {0x4, "10 GB"},
      {0x8, "4 GB"},
      {0x10, "8 GB"},
      {0x20, "16 GB"},
      {0x8000, "Not Negotiated"},
      {0x3, "2 GB"},
      {0x18, "8 GB"},
      {0x14, "10 GB"},
      {0x24, "16 GB"},
      {0x8001, "Not Negotiated"},
      {0x8020, "Not Negotiated"},
      {0xFFFFFFFF, "Not Negotiated"},
      {0x40, "Unknown"},
      {0x80, "Unknown"},
      {0x4000, "Unknown"},
      {0x10000, "Unknown"},
      {0x41, "1 GB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "speed 0x" << std::hex << row.speed);
    EXPECT_EQ(speedText(row.speed), row.expected);
  }
}

// Only states 2 through 8 have names; 0, 1 and everything from 9 up give "Unknown".
TEST(StateTextTest, NamesKnownStatesOnly) {
  struct Row {
    HBA_PORTSTATE state;
    const char* expected;
  };
  const Row rows[] = {
      {0, "Unknown"},  {1, "Unknown"},          {2, "Online"},    {3, "Offline"},
      {4, "Bypassed"}, {5, "Diagnostics Mode"}, {6, "Link Down"}, {7, "Error"},
      {8, "Loopback"}, {9, "Unknown"},          {100, "Unknown"}, {0xFFFFFFFF, "Unknown"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "state " << row.state);
    EXPECT_EQ(stateText(row.state), row.expected);
  }
}

// Names exist only for types 2, 3, 5 through 10, 20 and 21; the gaps at 0, 1, 4 and 11 through 19,
// and everything from 22 up, give "Unknown".
TEST(TypeTextTest, NamesKnownPortTypesOnly) {
  struct Row {
    HBA_PORTTYPE type;
    const char* expected;
  };
  const Row rows[] = {
      {0, "Unknown"},
      {1, "Unknown"},
      {2, "Other"},
      {3, "Not Present"},
      {4, "Unknown"},
      {5, "Fabric"},
      {6, "Public Loop"},
      {7, "FL Port"},
      {8, "Fabric Port"},
      {9, "Fabric expansion port"},
      {10, "Generic Fabric Port"},
      {11, "Unknown"},
      {19, "Unknown"},
      {20, "Private Loop"},
      {21, "Point to Point"},
      {22, "Unknown"},
      {0xFFFFFFFF, "Unknown"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "type " << row.type);
    EXPECT_EQ(typeText(row.type), row.expected);
  }
}

}  // namespace
}  // namespace fcfw::hba
