/*
 * Checks three helpers of the PCI capture. AddressChain turns a sysfs link target plus a
 * function's own address into the chain of PCI addresses from the root port down to that function.
 * AttributeNumber reads a hexadecimal sysfs attribute value. SysfsDescriptionText renders function
 * records as text lines, with a bridge's line ahead of the lines for functions below it. The
 * helpers share no state, so each test stands alone.
 */
#include "capture/pci_functions.h"

#include <gtest/gtest.h>

namespace fcfw::capture {
namespace {

// Only path components that read as PCI addresses enter the chain, so the pciDDDD:BB root
// components drop out. An empty target leaves the chain as the given address alone.
TEST(PciFunctionsTest, AddressChainOfALinkTarget) {
  struct Row {
    const char* target;
    const char* address;
    const char* chain;
  } rows[] = {
      {"../../../devices/pci0000:00/0000:00:02.0/0000:05:00.1", "0000:05:00.1",
       "0000:00:02.0/0000:05:00.1"},
      // A switch between the root port and the function.
      {"../../../devices/pci0000:80/0000:80:01.0/0000:81:00.0/0000:82:08.0/0000:83:00.0",
       "0000:83:00.0", "0000:80:01.0/0000:81:00.0/0000:82:08.0/0000:83:00.0"},
      // A domain behind a function of another (the parts that are no address are passed over).
      {"../../../devices/pci0000:00/0000:00:0e.0/pci10000:00/10000:00:01.0/10000:01:00.0",
       "10000:01:00.0", "0000:00:0e.0/10000:00:01.0/10000:01:00.0"},
      {"", "0000:05:00.0", "0000:05:00.0"},
  };
  for (const Row& row : rows) EXPECT_EQ(AddressChain(row.target, row.address), row.chain);
}

// A value parses with or without 0x and with a trailing newline, so 0c0400 gives 0x0c0400. Empty
// text, or text whose first line is no number, gives nullopt even when a later line is one.
TEST(PciFunctionsTest, AttributeNumbers) {
  EXPECT_EQ(AttributeNumber("0x1077\n"), 0x1077ul);
  EXPECT_EQ(AttributeNumber("0c0400"), 0x0c0400ul);
  EXPECT_EQ(AttributeNumber(""), std::nullopt);
  EXPECT_EQ(AttributeNumber("none\n0x1\n"), std::nullopt);
}

// The bridge is passed after the function yet printed first, its path being the leading part of
// the function's path. Its line carries only vendor, the one field set on it. Numbers are
// zero-padded: subsystem_device 0x15d prints as 0x015d, class 0xc0400 as 0x0c0400 and revision 2
// as 0x02.
TEST(PciFunctionsTest, BridgesComeBeforeWhatLiesBelowThem) {
  PciFunctionRecord function;
  function.path = "0000:00:02.0/0000:05:00.0";
  function.vendor = 0x1077;
  function.device = 0x2532;
  function.subsystem_vendor = 0x1077;
  function.subsystem_device = 0x15d;
  function.class_code = 0xc0400;
  function.revision = 2;
  PciFunctionRecord bridge;
  bridge.path = "0000:00:02.0";
  bridge.vendor = 0x8086;
  EXPECT_EQ(SysfsDescriptionText({function, bridge}),
            "pci 0000:00:02.0 vendor=0x8086\n"
            "pci 0000:00:02.0/0000:05:00.0 vendor=0x1077 device=0x2532 subsystem_vendor=0x1077 "
            "subsystem_device=0x015d class=0x0c0400 revision=0x02\n");
}

}  // namespace
}  // namespace fcfw::capture
