// The script a reading is written as must make the stand-in library answer as the library did:
// each test reads the script back with the stand-in's own parser.
#include "capture/library_script.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/hba-lib/script.h"

namespace fcfw::capture {
namespace {

using sim::AdapterScript;
using sim::LibraryScript;
using sim::ParseScript;
using sim::PortScript;

// Zeroes the fixed char array, then copies at most N bytes; a text of exactly N bytes leaves no
// terminating NUL, which the serial number and port symbolic name below rely on to test full-width
// fields.
template <std::size_t N>
void Fill(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// WWNs that differ only in the last byte, so Wwn(1), Wwn(2) and so on are all distinct.
HBA_WWN Wwn(std::uint8_t last) { return HBA_WWN{{0x20, 0, 0, 0x1b, 0x32, 0x9a, 0x10, last}}; }

// Compares every byte of the two WWNs.
bool Same(const HBA_WWN& a, const HBA_WWN& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One adapter with awkward values: a name with a backslash and a control byte, bytes 0x7f and
// 0x80, surrounding whitespace, a leading '#', full-width fields and a negative counter. The round
// trip must restore each one byte for byte.
AdapterReading ReadAdapter() {
  AdapterReading adapter;
  adapter.name = "qlogic-a \\ \x01";
  adapter.handle = 0x20001;
  adapter.attributes_status = HBA_STATUS_OK;
  HBA_ADAPTERATTRIBUTES& attributes = adapter.attributes;
  Fill(attributes.Manufacturer, "QLogic Corporation   \x7f\x80");
  Fill(attributes.SerialNumber, std::string(64, 'S'));  // fills the field, no NUL
  Fill(attributes.Model, "QLE2562");
  Fill(attributes.FirmwareVersion, " 8.07.00\t\r");
  Fill(attributes.NodeSymbolicName, "#not a comment");
  attributes.NodeWWN = Wwn(1);
  attributes.VendorSpecificID = 0x1077;
  // The test expects 3 back, so the script carries the reported count rather than the two ports it
  // holds.
  attributes.NumberOfPorts = 3;  // one more than was read
  PortReading port;
  // The port's node WWN differs from the adapter's Wwn(1), so the check shows it was written out
  // rather than taken from the parser's default of the adapter's node_wwn.
  port.attributes.NodeWWN = Wwn(9);
  port.attributes.PortWWN = Wwn(2);
  port.attributes.FabricName = Wwn(3);
  port.attributes.PortFcId = 0x10200;
  port.attributes.PortType = 5;
  port.attributes.PortState = 2;
  port.attributes.PortSupportedClassofService = 3;
  // A byte near the start and the last of the 32 FC4 type bytes, so both ends of the array must
  // survive.
  port.attributes.PortSupportedFc4Types.bits[2] = 1;
  port.attributes.PortActiveFc4Types.bits[31] = 0x80;
  Fill(port.attributes.PortSymbolicName, std::string(256, 'p'));
  Fill(port.attributes.OSDeviceName, "host4");
  port.attributes.PortSupportedSpeed = 0x1b;
  port.attributes.PortSpeed = 0x10;
  port.attributes.PortMaxFrameSize = 2048;
  port.attributes.NumberofDiscoveredPorts = 7;
  port.statistics.SecondsSinceLastReset = 86400;
  // A negative counter; in the script's statistics order SecondsSinceLastReset is index 0,
  // LIPCount 5 and InvalidCRCCount 14, as the checks below use.
  port.statistics.LIPCount = -1;
  port.statistics.InvalidCRCCount = 2;
  adapter.ports.push_back(port);
  PortReading failed;
  // A port whose attributes could not be read carries only its status, which the parsed second
  // port keeps.
  failed.attributes_status = HBA_STATUS_ERROR_ILLEGAL_INDEX;
  adapter.ports.push_back(failed);
  ExtensionReading extension;
  extension.block.standard.NodeWWN = Wwn(1);
  // Subsystem IDs and PCI bus, function and domain from the extension block come back in the
  // adapter's fields of the same names.
  extension.block.subsystemIds = 0x015d1077;
  extension.block.pciBus = 5;
  extension.block.pciFunction = 1;
  extension.block.pciDomain = 2;
  adapter.extension = extension;
  return adapter;
}

TEST(LibraryScriptTest, TheStandInReadsBackEveryAttributeAndCounter) {
  LibraryReading reading;
  reading.path = "/usr/lib64/libqlsdm.so";
  reading.listed = reading.opened = reading.registers = true;
  reading.count = 1;
  reading.adapters.push_back(ReadAdapter());
  const std::string text = LibraryScriptText(reading);
  const LibraryScript script = ParseScript(text);
  // On failure the first problem and the whole script text are printed; the message is built only
  // when problems is not empty.
  ASSERT_TRUE(script.problems.empty()) << script.problems.front().message << "\n" << text;
  ASSERT_EQ(script.adapters.size(), 1u);
  const AdapterScript& adapter = script.adapters[0];
  // The name comes back byte for byte, backslash and \x01 included.
  EXPECT_EQ(adapter.name, "qlogic-a \\ \x01");
  EXPECT_EQ(adapter.handle, 0x20001u);
  EXPECT_EQ(adapter.manufacturer, "QLogic Corporation   \x7f\x80");
  EXPECT_EQ(adapter.serial_number, std::string(64, 'S'));
  // The leading space and the trailing tab and CR are kept, so values are not trimmed on the way.
  EXPECT_EQ(adapter.firmware_version, " 8.07.00\t\r");
  // A value starting with '#' is read as the value, not as a comment.
  EXPECT_EQ(adapter.node_symbolic_name, "#not a comment");
  EXPECT_TRUE(Same(adapter.node_wwn, Wwn(1)));
  EXPECT_EQ(adapter.vendor_specific_id, 0x1077u);
  EXPECT_EQ(adapter.number_of_ports, 3u);
  EXPECT_EQ(adapter.subsystem_ids, 0x015d1077u);
  EXPECT_EQ(adapter.pci_bus, 5);
  EXPECT_EQ(adapter.pci_function, 1);
  EXPECT_EQ(adapter.pci_domain, 2);
  EXPECT_TRUE(Same(adapter.extended_node_wwn, Wwn(1)));
  ASSERT_EQ(adapter.ports.size(), 2u);
  const PortScript& port = adapter.ports[0];
  EXPECT_TRUE(Same(port.node_wwn, Wwn(9)));
  EXPECT_TRUE(Same(port.port_wwn, Wwn(2)));
  EXPECT_TRUE(Same(port.fabric_name, Wwn(3)));
  EXPECT_EQ(port.fc_id, 0x10200u);
  EXPECT_EQ(port.type, 5u);
  EXPECT_EQ(port.state, 2u);
  EXPECT_EQ(port.supported_class_of_service, 3u);
  EXPECT_EQ(port.supported_fc4_types.bits[2], 1);
  EXPECT_EQ(port.active_fc4_types.bits[31], 0x80);
  EXPECT_EQ(port.symbolic_name, std::string(256, 'p'));
  EXPECT_EQ(port.os_device_name, "host4");
  EXPECT_EQ(port.supported_speed, 0x1bu);
  EXPECT_EQ(port.speed, 0x10u);
  EXPECT_EQ(port.max_frame_size, 2048u);
  EXPECT_EQ(port.discovered_ports, 7u);
  EXPECT_EQ(port.statistics[0], 86400);
  EXPECT_EQ(port.statistics[5], -1);
  EXPECT_EQ(port.statistics[14], 2);
  EXPECT_EQ(adapter.ports[1].attributes_status, HBA_STATUS_ERROR_ILLEGAL_INDEX);
}

TEST(LibraryScriptTest, StatusesAndMissingSlots) {
  LibraryReading reading;
  reading.path = "/usr/lib/libx.so";
  reading.listed = reading.opened = reading.registers = true;
  reading.version = 2;
  reading.load_status = HBA_STATUS_ERROR;
  // Bits 1 and 23 index the slots of HBA_ENTRYPOINTS; count() of 2 shows that no other slot was
  // marked missing.
  reading.missing.set(1).set(23);
  // 70 comes back as written although only three adapters are listed, because the parser falls
  // back to adapters.size() only when no count is given.
  reading.count = 70;  // more than the layer reads
  AdapterReading unopened;
  // Only the name status is set, so the name comes back empty and the handle 0; that 0 must be
  // written out, as the parser would otherwise default it to the 1-based index, here 1.
  unopened.name_status = HBA_STATUS_ERROR;
  AdapterReading failing;
  failing.name = "b";
  failing.handle = 2;
  failing.attributes_status = HBA_STATUS_ERROR_NOT_SUPPORTED;
  // The first member, 7, comes back as the adapter's extended_status.
  failing.extension = ExtensionReading{7, {}};
  AdapterReading no_counters = ReadAdapter();
  // Only the first port is kept, and its counters failed to read.
  no_counters.ports.resize(1);
  no_counters.ports[0].statistics_status = HBA_STATUS_ERROR;
  reading.adapters = {unopened, failing, no_counters};
  const LibraryScript script = ParseScript(LibraryScriptText(reading));
  ASSERT_TRUE(script.problems.empty()) << script.problems.front().message;
  EXPECT_EQ(script.version, 2u);
  EXPECT_EQ(script.load_status, HBA_STATUS_ERROR);
  EXPECT_TRUE(script.missing.test(1));
  EXPECT_TRUE(script.missing.test(23));
  EXPECT_EQ(script.missing.count(), 2u);
  EXPECT_EQ(script.count, 70u);
  ASSERT_EQ(script.adapters.size(), 3u);
  EXPECT_EQ(script.adapters[0].name, "");
  EXPECT_EQ(script.adapters[0].name_status, HBA_STATUS_ERROR);
  EXPECT_EQ(script.adapters[0].handle, 0u);  // opening it fails
  EXPECT_EQ(script.adapters[1].attributes_status, HBA_STATUS_ERROR_NOT_SUPPORTED);
  EXPECT_EQ(script.adapters[1].extended_status, 7);
  EXPECT_EQ(script.adapters[2].ports[0].statistics_status, HBA_STATUS_ERROR);
}

TEST(LibraryScriptTest, AManagementLibraryOnItsOwn) {
  LibraryReading reading;
  reading.path = "/usr/lib/bfahbaapi.so";
  // Opened and read through the management view only: not listed and not registered.
  reading.opened = reading.management_read = true;
  // With two adapters the management count 3 still comes back as qrvfc_count 3, not the adapter
  // count.
  reading.management_count = 3;
  AdapterReading entry;
  entry.name = "bfa0";
  entry.handle = 1;
  entry.extension = ExtensionReading{};
  entry.extension->block.standard.NodeWWN = Wwn(5);
  entry.extension->block.pciBus = 0x81;
  AdapterReading nameless;
  // A management name status of 1 comes back as qrvfc_name_status 1.
  nameless.management_name_status = 1;
  reading.adapters = {entry, nameless};
  const LibraryScript script = ParseScript(LibraryScriptText(reading));
  ASSERT_TRUE(script.problems.empty()) << script.problems.front().message;
  EXPECT_EQ(script.qrvfc_count, 3u);
  ASSERT_EQ(script.adapters.size(), 2u);
  EXPECT_TRUE(Same(script.adapters[0].extended_node_wwn, Wwn(5)));
  EXPECT_EQ(script.adapters[0].pci_bus, 0x81);
  EXPECT_EQ(script.adapters[1].qrvfc_name_status, 1u);
}

// Each row gives the listed and registers flags and a missing management symbol, with the
// placement line they should give for /usr/lib/libx.so.
TEST(LibraryScriptTest, PlacementLines) {
  struct Row {
    bool listed;
    bool registers;
    const char* missing_management_symbol;
    const char* line;
  } rows[] = {
      {true, true, "", "usr/lib/libx.so"},
      {true, false, "", "usr/lib/libx.so without HBA_RegisterLibrary"},
      {true, true, "QRVFC_GetAdapterAttributes2",
       "usr/lib/libx.so without QRVFC_GetAdapterAttributes2"},
      {false, false, "QRVFC_OpenAdapter", "usr/lib/libx.so without QRVFC_OpenAdapter"},
  };
  for (const Row& row : rows) {
    LibraryReading reading;
    reading.path = "libx.so";
    reading.opened = reading.registers = true;
    // A bare name with no slash gives an empty placement line whatever the flags.
    EXPECT_EQ(LibraryPlacementLine(reading), "") << "a name the loader searches for";
    // An absolute path gives a line without its leading slash; in the last row the library is
    // neither listed nor registered, yet only the missing management symbol is named.
    reading.path = "/usr/lib/libx.so";
    reading.opened = true;
    reading.listed = row.listed;
    reading.registers = row.registers;
    reading.missing_management_symbol = row.missing_management_symbol;
    EXPECT_EQ(LibraryPlacementLine(reading), row.line);
  }
}

// The management view is merged into a listed reading only when its adapters agree with the listed
// ones.
TEST(LibraryScriptTest, MergingTheManagementView) {
  LibraryReading listed;
  AdapterReading a;
  a.name = "qlogic-a";
  a.handle = 1;
  listed.adapters = {a};
  LibraryReading managed;
  managed.management_read = true;
  managed.management_count = 2;
  AdapterReading a_managed = a;
  a_managed.extension = ExtensionReading{0, {}};
  a_managed.extension->block.pciBus = 3;
  AdapterReading b_managed;
  b_managed.name = "qlogic-b";
  b_managed.handle = 2;
  managed.adapters = {a_managed, b_managed};

  LibraryReading merged = listed;
  // a_managed matches a by index, name and handle, so a takes its extension and qlogic-b is
  // appended; management_read is set and no note is added.
  MergeManagementView(merged, managed);
  ASSERT_EQ(merged.adapters.size(), 2u);
  EXPECT_EQ(merged.adapters[0].extension->block.pciBus, 3);
  EXPECT_EQ(merged.adapters[1].name, "qlogic-b");
  EXPECT_TRUE(merged.management_read);
  EXPECT_TRUE(merged.notes.empty());

  // With handle 9 at index 0 the views no longer agree, so the listed reading keeps its one
  // adapter without an extension and gets a single note instead.
  managed.adapters[0].handle = 9;  // another adapter at the same index
  LibraryReading kept = listed;
  MergeManagementView(kept, managed);
  EXPECT_EQ(kept.adapters.size(), 1u);
  EXPECT_FALSE(kept.adapters[0].extension);
  EXPECT_FALSE(kept.management_read);
  ASSERT_EQ(kept.notes.size(), 1u);
}

}  // namespace
}  // namespace fcfw::capture
