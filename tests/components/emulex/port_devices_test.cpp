/*
 * Tests the helpers that turn one reported adapter port into a catalogue device entry.
 * DeviceIdentifier builds the dotted four-part id. InstalledFirmware and InstalledBootCode trim
 * the reported versions according to the model, and SplitCompareVersions orders two versions.
 * MakeDeviceEntry combines a port with a catalogue entry into firmware and boot items with their
 * actions. Port and Entry build fixed inputs that vary only in the fields under test.
 */
#include "components/emulex/port_devices.h"

#include <gtest/gtest.h>

#include <string>

namespace EmulexComp {
namespace {

// Every port gets the same ids, which match the identifier Entry carries, so only model and
// versions vary between cases.
PortReport Port(const std::string& model, const std::string& firmware,
                const std::string& boot_code) {
  return PortReport{model, "F100", "10DF", "F100", "10DF", firmware, boot_code};
}

// A catalogue entry with fixed type, identifier, model and duration. bios_flag defaults to
// present, and the empty-bios case passes 0.
fcfw::ReferenceEntry Entry(const wchar_t* firmware, const wchar_t* bios,
                           std::uint32_t bios_flag = fcfw::kBiosFlagPresent) {
  fcfw::ReferenceEntry entry;
  entry.type = L"FC";
  entry.device_id = L"10DF.F100.10DF.F100";
  entry.model = L"Catalogue model";
  entry.firmware = firmware;
  entry.bios = bios;
  entry.duration = L"120";
  entry.bios_flag = bios_flag;
  return entry;
}

// The order is vendor, device, subsystem vendor, subsystem id, each zero-padded on the left to
// four characters with letter case kept. Device 714 becomes 0714 and subsystem vendor 3C becomes
// 003C.
TEST(DeviceIdentifierTest, PadsEachPartAndKeepsLetterCase) {
  struct Case {
    PortReport port;
    const char* id;
  } const cases[] = {
      {{"m", "F100", "10DF", "F100", "10DF", "", ""}, "10DF.F100.10DF.F100"},
      {{"m", "714", "10df", "e81e", "3C", "", ""}, "10df.0714.003C.e81e"},
      {{"m", "1", "2", "3", "4", "", ""}, "0002.0001.0004.0003"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceIdentifier(c.port), c.id);
}

// Two leading characters are dropped unless the model keeps them. LPe12002 loses US from its
// firmware and UU from its boot code. LPe16002, LPe32002 and LPe31002 keep their firmware whole
// but lose UU from the boot code. OCe14102 keeps both. Other models lose two characters, so 'AB'
// becomes empty.
TEST(InstalledVersionsTest, ModelMarkersDecideWhatIsDropped) {
  struct Case {
    const char* model;
    const char* firmware;
    const char* boot;
    const char* installed_firmware;
    const char* installed_boot;
  } const cases[] = {
      {"LPe12002-M8", "US2.01A12", "UU5.03A6", "2.01A12", "5.03A6"},
      {"LPe16002B-M6", "11.2.156.27", "UU11.20a4", "11.2.156.27", "11.20a4"},
      {"LPe32002-M2", "12.0.193.13", "UU12.0.193.4", "12.0.193.13", "12.0.193.4"},
      {"LPe31002", "12.0.193.13", "UU12.0", "12.0.193.13", "12.0"},
      {"OCe14102-UM", "10.6.144.21", "10.6.144.21", "10.6.144.21", "10.6.144.21"},
      {"Other", "X", "Y", "", ""},  // too short to lose two characters: empty, no crash
      {"Other", "", "", "", ""},
      {"Other", "AB", "CD", "", ""},
  };
  for (const Case& c : cases) {
    const PortReport port = Port(c.model, c.firmware, c.boot);
    EXPECT_EQ(InstalledFirmware(port), c.installed_firmware) << c.model << " " << c.firmware;
    EXPECT_EQ(InstalledBootCode(port), c.installed_boot) << c.model << " " << c.boot;
  }
}

// Each version splits at a letter into a leading part and a rest. The leading parts decide first
// and the rests only on a tie, while the letter itself is ignored. So 2.82A4 against 2.82X6 is -1
// because 4 is below 6. Text without a letter has nothing to compare and ties.
TEST(SplitCompareVersionsTest, LeadingPartThenRest) {
  struct Case {
    const wchar_t* available;
    const wchar_t* installed;
    int result;
  } const cases[] = {
      {L"2.01a12", L"2.00a10", 1}, {L"2.01A12", L"2.01A12", 0}, {L"3.00a1", L"2.99a9", 1},
      {L"2.01a12", L"2.02a1", -1}, {L"201", L"999", 0},  // digits only: both split into empty texts
      {L"", L"2.02A1", -1},        {L"5.12A1", L"5.03A6", 1},   {L"2.82A4", L"2.82X6", -1},
      {L"2x1.5", L"2y1.4", 1},  // the separators take no part
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCompareVersions(c.available, c.installed), c.result)
        << c.available << " vs " << c.installed;
  }
}

// One MakeDeviceEntry case: the firmware item's expected version, installed version and action,
// whether a boot item exists, and that item's action.
struct EntryCase {
  const char* name;
  PortReport port;
  fcfw::ReferenceEntry entry;
  const wchar_t* version;
  const wchar_t* active_version;
  const wchar_t* action;
  bool boot_item;
  const wchar_t* boot_action;
};

TEST(MakeDeviceEntryTest, FirmwareAndBootItems) {
  const EntryCase cases[] = {
      {"split comparison for LPe120", Port("LPe12002", "US2.01A12", "UU5.03A6"),
       Entry(L"2.02A0", L"5.12A1"), L"2.02A0", L"2.01A12", L"upgrade", true, L"upgrade"},
      {"fixed firmware for LPe160", Port("LPe16002", "11.2.156.27", "UU11.20a4"),
       Entry(L"99.0", L"11.20a4"), L"11.2.254.12", L"11.2.156.27", L"upgrade", true, L"rewrite"},
      {"fixed firmware even when it is older", Port("LPe31002", "12.0.193.13", "UU1"),
       Entry(L"1.0", L"1"), L"11.2.254.12", L"12.0.193.13", L"downgrade", true, L"rewrite"},
      {"catalogue firmware without dots", Port("LPe1250", "US2.01a12", "UU5.03A6"),
       Entry(L"201a12", L"5.03A6"), L"201a12", L"201a12", L"rewrite", true, L"rewrite"},
      {"dots are kept for the fixed-firmware models", Port("LPe16002", "11.2.156.27", "UU1"),
       Entry(L"1125412", L"1"), L"11.2.254.12", L"11.2.156.27", L"upgrade", true, L"rewrite"},
      {"empty bios value: no boot item", Port("OCe14102", "10.6.144.21", "10.6.144.21"),
       Entry(L"10.6.144.21", L"", 0), L"10.6.144.21", L"10.6.144.21", L"rewrite", false, L""},
      {"no bios element: boot item against an empty version",
       Port("LPe11002", "ZS2.82X6", "ZB2.02A1"), Entry(L"2.82A4", L""), L"2.82A4", L"2.82X6",
       L"downgrade", true, L"downgrade"},
      {"plain comparison elsewhere", Port("LPe1150", "XX2.10.1", "UU1.0"), Entry(L"2.9.1", L"1.0"),
       L"2.9.1", L"2.10.1", L"downgrade", true, L"rewrite"},
      {"short reported versions", Port("LPe1150", "X", "Y"), Entry(L"1.0", L"1.0"), L"1.0", L"",
       L"upgrade", true, L"upgrade"},
  };
  for (const EntryCase& c : cases) {
    // The identifier is passed in already built, and the entry is expected to carry it back
    // unchanged.
    const fcfw::DeviceEntry device = MakeDeviceEntry(c.port, L"10DF.F100.10DF.F100", c.entry);
    EXPECT_EQ(device.device_id, L"10DF.F100.10DF.F100") << c.name;
    EXPECT_EQ(device.product_id, L"Catalogue model") << c.name;
    EXPECT_EQ(device.busnumber, L"") << c.name;
    EXPECT_EQ(device.funcnumber, L"") << c.name;
    ASSERT_EQ(device.firmware_items.size(), c.boot_item ? 2u : 1u) << c.name;
    const fcfw::FirmwareItem& firmware = device.firmware_items[0];
    EXPECT_EQ(firmware.type, L"Firmware") << c.name;
    EXPECT_EQ(firmware.version, c.version) << c.name;
    EXPECT_EQ(firmware.active_version, c.active_version) << c.name;
    EXPECT_EQ(firmware.action, c.action) << c.name;
    EXPECT_EQ(firmware.duration, L"120") << c.name;
    EXPECT_EQ(firmware.shared, L"no") << c.name;
    // Concatenating the two strings checks in one expectation that both are empty.
    EXPECT_EQ(firmware.firmware_id + firmware.message, L"") << c.name;
    // The boot item is checked only when it is expected, since firmware_items[1] does not exist
    // otherwise.
    if (!c.boot_item) continue;
    const fcfw::FirmwareItem& boot = device.firmware_items[1];
    EXPECT_EQ(boot.type, L"Boot BIOS ROM") << c.name;
    // The boot item's version is the catalogue bios text as given, which is empty in the
    // no-bios-element case.
    EXPECT_EQ(boot.version, c.entry.bios) << c.name;
    EXPECT_EQ(boot.action, c.boot_action) << c.name;
    EXPECT_EQ(boot.duration, L"120") << c.name;
    EXPECT_EQ(boot.shared, L"") << c.name;
  }
}

}  // namespace
}  // namespace EmulexComp
