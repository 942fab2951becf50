#include "components/qlogic/query_report.h"

#include <gtest/gtest.h>

#include <string>

namespace QLogicComp {
namespace {

// One instance as the tool reports it: five lines.
std::string Instance(const std::string& number, const std::string& image, const std::string& port) {
  return "HBA Instance : " + number + "\n  HBA Model : QLE2562\nFlash Image Version: " + image +
         "\nPort Name  : " + port + "\n  ----\n";
}

// The instance number is read from the leading digits, so '1 (QLE2562)' is instance 1. The image
// version is kept raw, with its 'v.' and suffix. Port names only have their dashes turned into
// colons and keep their letter case.
TEST(QLogicQueryReportTest, ReadsEachInstancesImageAndPortName) {
  const InstanceTables tables =
      ParseQueryReport(Instance("0", "3.43", "21-00-00-e0-8b-12-34-56") +
                       Instance("1 (QLE2562)", "v.3.44 (x)", "21-00-00-E0-8B-12-34-57"));
  EXPECT_EQ(tables.examined, 2u);
  EXPECT_EQ(tables.imageVersions[0], L"3.43");
  EXPECT_EQ(tables.portNames[0], "21:00:00:e0:8b:12:34:56");
  EXPECT_EQ(tables.imageVersions[1], L"v.3.44 (x)");
  EXPECT_EQ(tables.portNames[1], "21:00:00:E0:8B:12:34:57");
}

// Keys must start the line and be followed by ': '. Here the indented image line and the colonless
// port line leave instance 0 empty.
TEST(QLogicQueryReportTest, LinesMatchAsAWhole) {
  const InstanceTables tables =
      ParseQueryReport("HBA Instance: 0\n  Flash Image: 1.00\nPort Name 21-00\n\n\n");
  EXPECT_EQ(tables.imageVersions[0], L"");  // indented: not a line of the form
  EXPECT_EQ(tables.portNames[0], "");       // no ": "
}

TEST(QLogicQueryReportTest, ValueIsWhatFollowsTheLastColonAndBlank) {
  const InstanceTables tables = ParseQueryReport(
      "HBA Instance: 2\nFlash Image: BIOS: 3.43\nPort Name: WWPN: 21-00\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(tables.imageVersions[2], L"3.43");
  EXPECT_EQ(tables.portNames[2], "21:00");
}

// Image and port lines count only after an HBA Instance line whose number is in range. Instances
// 64, -1 and 65 store nothing, and their lines are not credited to the instance before them.
TEST(QLogicQueryReportTest, LinesOutsideAnInstanceAreIgnored) {
  const std::string report =
      "Flash Image: 9.99\nPort Name: 11-11\n" + Instance("64", "8.88", "22-22") +
      Instance("-1", "7.77", "33-33") + Instance("x", "1.00", "44-44") +
      "HBA Instance: 65\nFlash Image: 6.66\n" + Instance("3", "3.43", "55-55");
  const InstanceTables tables = ParseQueryReport(report);
  // "x" reads as instance 0 (atoi); nothing else reached instance 0.
  EXPECT_EQ(tables.imageVersions[0], L"1.00");
  EXPECT_EQ(tables.portNames[0], "44:44");
  EXPECT_EQ(tables.imageVersions[3], L"3.43");
  for (std::size_t i = 0; i < kMaxInstances; ++i) {
    if (i == 0 || i == 3) continue;
    EXPECT_EQ(tables.imageVersions[i], L"") << i;
    EXPECT_EQ(tables.portNames[i], "") << i;
  }
}

// Numbers beyond int range store nothing rather than landing on another instance. 2147483647 fits
// an int but is past the tables, so only instance 0 holds data.
TEST(QLogicQueryReportTest, NumbersTooLargeForAnIntAreNoInstance) {
  // Once read with atoi, 4294967296 wrapped onto instance 0 and overwrote it.
  const std::string report =
      Instance("0", "3.43", "11-11") + Instance("4294967296", "1.00", "22-22") +
      Instance("2147483648", "1.01", "33-33") + Instance("-2147483649", "1.02", "44-44") +
      Instance("2147483647", "1.03", "55-55");
  const InstanceTables tables = ParseQueryReport(report);
  EXPECT_EQ(tables.imageVersions[0], L"3.43");
  EXPECT_EQ(tables.portNames[0], "11:11");
  for (std::size_t i = 1; i < kMaxInstances; ++i) EXPECT_EQ(tables.portNames[i], "") << i;
}

// A line-ending CR is stripped before matching, so a CRLF report reads like an LF one and pairing
// by port name still works.
TEST(QLogicQueryReportTest, CrLfLinesReadAsLfLines) {
  std::string report =
      Instance("0", "3.43", "21-00-00-E0-8B-12-34-56") + Instance("1", "3.44", "21-00");
  // Inserting '\r' moves each '\n' one place right, so the next search starts two past the
  // insertion point.
  for (std::size_t at = report.find('\n'); at != std::string::npos;
       at = report.find('\n', at + 2)) {
    report.insert(at, "\r");
  }
  const InstanceTables tables = ParseQueryReport(report);
  EXPECT_EQ(tables.examined, 2u);
  EXPECT_EQ(tables.imageVersions[0], L"3.43");
  EXPECT_EQ(tables.portNames[0], "21:00:00:E0:8B:12:34:56");
  EXPECT_EQ(ImageVersionOfPort(tables, "21:00:00:E0:8B:12:34:56"), L"3.43");
  EXPECT_EQ(tables.imageVersions[1], L"3.44");
  // Only the line end goes: a CR inside a value stays.
  EXPECT_EQ(ParseQueryReport("HBA Instance : 0\nFlash Image : 3.\r43\r\n").imageVersions[0],
            L"3.\r43");
}

// The value is widened over its whole length, so an embedded NUL and the text after it survive.
TEST(QLogicQueryReportTest, AVersionKeepsItsWholeText) {
  const InstanceTables tables =
      ParseQueryReport(Instance("0", std::string("3.43\0beta", 9), "11-11"));
  EXPECT_EQ(tables.imageVersions[0], std::wstring(L"3.43\0beta", 9));
}

// examined is the line count divided by five and capped at 64. 12 lines examine 2 instances, and
// 400 lines stop at 64.
TEST(QLogicQueryReportTest, OnlyLinesDividedByFiveInstancesAreExamined) {
  struct Row {
    std::size_t lines;
    std::size_t examined;
  };
  const Row rows[] = {{0, 0}, {4, 0}, {5, 1}, {12, 2}, {320, 64}, {400, 64}};
  for (const Row& row : rows) {
    std::string report;
    for (std::size_t i = 0; i < row.lines; ++i) report += "noise\n";
    EXPECT_EQ(ParseQueryReport(report).examined, row.examined) << row.lines;
  }
  // Blank lines count; a report of 12 lines examines instances 0 and 1, not 2.
  const std::string report =
      Instance("0", "1", "a") + Instance("1", "2", "b") + "HBA Instance: 2\nPort Name: c\n";
  // Port c belongs to instance 2, beyond the two examined, and pairs with nothing. Port b, in
  // instance 1, pairs with its image 2.
  const InstanceTables tables = ParseQueryReport(report);
  EXPECT_EQ(tables.examined, 2u);
  EXPECT_EQ(ImageVersionOfPort(tables, "c"), L"");
  EXPECT_EQ(ImageVersionOfPort(tables, "b"), L"2");
}

// When two instances report the same port, the later instance's image, 3.43, is returned. An empty
// report pairs nothing at all.
TEST(QLogicQueryReportTest, PairingIsExactAndTheLastInstanceWins) {
  const InstanceTables tables = ParseQueryReport(Instance("0", "3.40", "21-00-00-E0-8B-12-34-56") +
                                                 Instance("1", "3.43", "21-00-00-E0-8B-12-34-56") +
                                                 Instance("2", "3.50", "21-00-00-e0-8b-12-34-99") +
                                                 Instance("3", "3.60", ""));
  EXPECT_EQ(ImageVersionOfPort(tables, "21:00:00:E0:8B:12:34:56"), L"3.43");
  EXPECT_EQ(ImageVersionOfPort(tables, "21:00:00:E0:8B:12:34:99"), L"");  // letter case counts
  EXPECT_EQ(ImageVersionOfPort(tables, ""), L"");  // a port that was never read pairs with nothing
  EXPECT_EQ(ImageVersionOfPort(ParseQueryReport(""), "21:00"), L"");
}

}  // namespace
}  // namespace QLogicComp
