/*
 * Tests ParseQueryReport, which reads the adapter tool's query output line by line. It yields one
 * PortReport for each line that carries all seven wanted keys in a fixed order. Every other line
 * is skipped, so banners and summaries add no ports.
 */
#include "components/emulex/query_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EmulexComp {
namespace {

// A full port line. Port Type, Link Status and Driver are not among the keys read.
const std::string kLine =
    "HBA=LPe12002-M8, Port Type=FC, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
    "SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6, Driver=lpfc 14.2.0.17";

// The model takes 'LPe12002-M8, Port Type=FC, Link Status=Up' because everything between HBA= and
// ', PCI ID=' belongs to it.
TEST(QueryReportTest, ReadsTheSevenKeys) {
  const std::vector<PortReport> ports = ParseQueryReport("banner\n" + kLine + "\n");
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].model, "LPe12002-M8, Port Type=FC, Link Status=Up");
  EXPECT_EQ(ports[0].device_id, "F100");
  EXPECT_EQ(ports[0].vendor_id, "10DF");
  EXPECT_EQ(ports[0].subsystem_id, "F100");
  EXPECT_EQ(ports[0].subsystem_vendor_id, "10DF");
  EXPECT_EQ(ports[0].firmware, "US2.01A12");
  EXPECT_EQ(ports[0].boot_code, "UU5.03A6");
}

// Model and firmware run up to the next key even across commas. Boot Code stops at the first
// character that is neither a word character nor a dot, so '-y' is cut off.
TEST(QueryReportTest, GreedyGroupsRunToTheLastComma) {
  const std::vector<PortReport> ports = ParseQueryReport(
      "HBA=A,B, PCI ID=1, VID=2, SSID=3, SVID=4, Firmware=1.0, beta, Boot Code=7.1.x-y");
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].model, "A,B");
  EXPECT_EQ(ports[0].firmware, "1.0, beta");
  EXPECT_EQ(ports[0].boot_code, "7.1.x");  // the longest run of word characters and dots
}

// The rows fail in turn on empty or unrelated text, a missing SVID, SVID placed before SSID, no
// HBA key, a five-character PCI ID, an empty Boot Code, and a blank before HBA.
TEST(QueryReportTest, LinesThatDoNotMatchAreSkipped) {
  const char* const lines[] = {
      "",
      "ERROR",
      "HBA=LPe12000, PCI ID=F100, VID=10DF, SSID=F100, Firmware=US2.01A12, Boot Code=UU5.03A6",
      ("HBA=LPe12000, PCI ID=F100, VID=10DF, SVID=10DF, SSID=F100, Firmware=US2.01A12, "
       "Boot Code=UU5.03A6"),
      "PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6",
      "HBA=X, PCI ID=F1000, VID=10DF, SSID=F100, SVID=10DF, Firmware=1, Boot Code=2",
      "HBA=X, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=1, Boot Code=",
      " HBA=X, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=1, Boot Code=2",
  };
  for (const char* line : lines) EXPECT_TRUE(ParseQueryReport(line).empty()) << line;
}

// Port lines count wherever they stand, including the last one, which has no newline.
TEST(QueryReportTest, EveryPortLineCounts) {
  EXPECT_EQ(ParseQueryReport(kLine + "\n" + kLine + "\nsummary\n" + kLine).size(), 3u);
}

}  // namespace
}  // namespace EmulexComp
