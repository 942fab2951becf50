/*
 * Tests ParseChildReport on output built with ReportLine. Keyed lines fill the report's fields. A
 * line reading "script" ends the keyed part, and everything after it becomes the script. complete
 * is true when that marker is reached and false when the output stops before it. A later step line
 * replaces an earlier one as last_step, and a final line cut off mid-way is not used. Location
 * lines become identified entries with bus, function and name, or unidentified ones with a name
 * and a failure text.
 */
#include "capture/child_report.h"

#include <gtest/gtest.h>

namespace fcfw::capture {
namespace {

TEST(ChildReportTest, AFinishedReportCarriesItsScript) {
  // The note's tab must come back unchanged, so a tab inside a value does not split it.
  const std::string output =
      ReportLine(report_keys::kStep, "opening the library") +
      ReportLine(report_keys::kPath, "/usr/lib/libx.so") +
      ReportLine(report_keys::kPlacement, "usr/lib/libx.so") +
      ReportLine(report_keys::kAdapters, "2") + ReportLine(report_keys::kVendor, "Brocade") +
      ReportLine(report_keys::kNote, "a note\twith a tab") + "script\nadapter a\nscript\n";
  const ChildReport report = ParseChildReport(output);
  EXPECT_TRUE(report.complete);
  EXPECT_EQ(report.last_step, "opening the library");
  EXPECT_EQ(report.path, "/usr/lib/libx.so");
  EXPECT_EQ(report.placement, "usr/lib/libx.so");
  // The adapter count arrives as the text "2" and is read as a number.
  EXPECT_EQ(report.adapters, 2u);
  // Each vendor line adds one element to the list.
  EXPECT_EQ(report.vendors, std::vector<std::string>{"Brocade"});
  EXPECT_EQ(report.notes, std::vector<std::string>{"a note\twith a tab"});
  // Everything after the marker, a second marker too, is the script.
  EXPECT_EQ(report.script, "adapter a\nscript\n");
}

TEST(ChildReportTest, ACrashedChildLeavesItsLastStepAndNoScript) {
  // No script marker follows, as from a child that died before finishing its report.
  const ChildReport report =
      ParseChildReport(ReportLine(report_keys::kStep, "reading port 0 of adapter a") +
                       ReportLine(report_keys::kStep, "reading port 1 of adapter a") +
                       "step reading po");  // cut off mid-line
  EXPECT_FALSE(report.complete);
  // The second step overwrote the first; the cut-off "step reading po" has no line end and is not
  // taken as a step.
  EXPECT_EQ(report.last_step, "reading port 1 of adapter a");
  EXPECT_EQ(report.script, "");
}

TEST(ChildReportTest, Locations) {
  // "0 129 1 bfa 1860 0" reads as a first field 0, bus 129, function 1 and the name "bfa 1860 0"
  // (spaces included); the last line "0 5" yields no location, leaving two.
  const ChildReport report = ParseChildReport(
      ReportLine(report_keys::kIdentified, "0 129 1 bfa 1860 0") +
      ReportLine(report_keys::kUnidentified, "fcoe:eth3-1\tcould not find WWNN match") +
      ReportLine(report_keys::kIdentified, "0 5") + "script\n");
  ASSERT_EQ(report.locations.size(), 2u);
  EXPECT_TRUE(report.locations[0].identified);
  EXPECT_EQ(report.locations[0].bus, 129u);
  EXPECT_EQ(report.locations[0].function, 1u);
  EXPECT_EQ(report.locations[0].name, "bfa 1860 0");
  // An unidentified value splits at its tab: the name before it, the failure text after.
  EXPECT_FALSE(report.locations[1].identified);
  EXPECT_EQ(report.locations[1].name, "fcoe:eth3-1");
  EXPECT_EQ(report.locations[1].failure, "could not find WWNN match");
}


}  // namespace
}  // namespace fcfw::capture
