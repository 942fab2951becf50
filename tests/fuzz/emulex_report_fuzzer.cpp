// libFuzzer target: the input is the Emulex kit's query report. Its ports are read, then each
// port becomes a device id and a device entry against a catalogue entry, and the entries a
// discovery document.
//
// Checks: the report reads as its lines read one by one (each line gives at most one port); each
// port's texts are the parts of its line the line form names (the model right after "HBA=", the
// ids one to four word characters, the boot code word characters and dots); the device id is
// the four ids padded to four characters and joined by "."; the installed versions are the
// reported texts, whole or without their first two characters; every comparison is -1, 0 or 1
// and antisymmetric; a device entry has a firmware item and, when the entry carries a boot BIOS
// image, a boot item, each with a known action; the document is not empty and, unless
// FCFW_FUZZ_DOCUMENT_MUST_PARSE=0, parses, gives back one value per value written, and gives
// back each value that XML can hold as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "components/emulex/port_devices.h"
#include "components/emulex/query_report.h"
#include "framework/catalogue.h"
#include "framework/discovery_data.h"
#include "framework/discovery_document.h"
#include "framework/versions.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/text.h"

namespace {

using EmulexComp::PortReport;

// Catalogue entries of the shapes the package carries: dotted and undotted firmware, a BIOS
// version, an empty `bios` element (no boot BIOS image) and none at all.
fcfw::ReferenceEntry Entry(const wchar_t* firmware, const wchar_t* bios, std::uint32_t bios_flag) {
  fcfw::ReferenceEntry entry;
  entry.type = L"Emulex FC HBA";
  entry.device_id = L"10DF.F100.10DF.F100";
  entry.model = L"Emulex LPe12002 8Gb 2-port PCIe Fibre Channel Adapter";
  entry.firmware = firmware;
  entry.bios = bios;
  entry.boot = bios;
  entry.duration = L"120";
  entry.bios_flag = bios_flag;
  return entry;
}

const std::vector<fcfw::ReferenceEntry>& Entries() {
  static const std::vector<fcfw::ReferenceEntry> entries = {
      Entry(L"2.02A0", L"5.12A1", fcfw::kBiosFlagPresent),
      Entry(L"11.4.204.20", L"11.20a4", fcfw::kBiosFlagPresent),
      Entry(L"10.6.144.21", L"", 0),
      Entry(L"201A12", L"5.03A6", fcfw::kBiosFlagPresent),
      Entry(L"2.82A4", L"", fcfw::kBiosFlagPresent),
  };
  return entries;
}

// The entry a port is checked against: chosen by its firmware text, so that plain reports reach
// every entry.
const fcfw::ReferenceEntry& EntryFor(const PortReport& port) {
  std::size_t sum = 0;
  for (const char ch : port.firmware) sum += static_cast<unsigned char>(ch);
  return Entries()[sum % Entries().size()];
}

bool SamePort(const PortReport& a, const PortReport& b) {
  return a.model == b.model && a.device_id == b.device_id && a.vendor_id == b.vendor_id &&
         a.subsystem_id == b.subsystem_id && a.subsystem_vendor_id == b.subsystem_vendor_id &&
         a.firmware == b.firmware && a.boot_code == b.boot_code;
}

bool IsWordCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void CheckId(const std::string& line, const char* label, const std::string& id) {
  FUZZ_CHECK(!id.empty() && id.size() <= 4);
  for (const char ch : id) FUZZ_CHECK(IsWordCharacter(ch));
  FUZZ_CHECK(Contains(line, label + id + ","));
}

void CheckPortOfLine(const PortReport& port, const std::string& line) {
  const std::string detail = fcfw_fuzz::Escaped(line);
  FUZZ_CHECK_MSG(!port.model.empty(), detail);
  FUZZ_CHECK_MSG(line.compare(0, 4 + port.model.size() + 1, "HBA=" + port.model + ",") == 0,
                 detail);
  CheckId(line, "PCI ID=", port.device_id);
  CheckId(line, "VID=", port.vendor_id);
  CheckId(line, "SSID=", port.subsystem_id);
  CheckId(line, "SVID=", port.subsystem_vendor_id);
  FUZZ_CHECK_MSG(!port.firmware.empty(), detail);
  FUZZ_CHECK_MSG(Contains(line, "Firmware=" + port.firmware + ","), detail);
  FUZZ_CHECK_MSG(!port.boot_code.empty(), detail);
  for (const char ch : port.boot_code) FUZZ_CHECK_MSG(IsWordCharacter(ch) || ch == '.', detail);
  FUZZ_CHECK_MSG(Contains(line, "Boot Code=" + port.boot_code), detail);
}

std::string PaddedId(const std::string& id) { return std::string(4 - id.size(), '0') + id; }

// installed is text whole, or text without its first two characters (empty when shorter).
bool IsInstalledForm(const std::string& installed, const std::string& text) {
  if (installed == text) return true;
  return installed == (text.size() < 2 ? std::string() : text.substr(2));
}

int CheckedSplitCompare(const std::wstring& a, const std::wstring& b) {
  const int order = EmulexComp::SplitCompareVersions(a, b);
  FUZZ_CHECK(order == -1 || order == 0 || order == 1);
  FUZZ_CHECK(EmulexComp::SplitCompareVersions(b, a) == -order);
  FUZZ_CHECK(EmulexComp::SplitCompareVersions(a, a) == 0);
  return order;
}

bool IsAction(const std::wstring& action) {
  return action == fcfw::kActionUpgrade || action == fcfw::kActionDowngrade ||
         action == fcfw::kActionRewrite;
}

fcfw::DeviceEntry CheckedDevice(const PortReport& port) {
  const std::string id = EmulexComp::DeviceIdentifier(port);
  FUZZ_CHECK(id == PaddedId(port.vendor_id) + "." + PaddedId(port.device_id) + "." +
                       PaddedId(port.subsystem_vendor_id) + "." + PaddedId(port.subsystem_id));
  FUZZ_CHECK(IsInstalledForm(EmulexComp::InstalledFirmware(port), port.firmware));
  FUZZ_CHECK(IsInstalledForm(EmulexComp::InstalledBootCode(port), port.boot_code));

  const fcfw::ReferenceEntry& entry = EntryFor(port);
  const std::wstring wide_id = fcfw::Widen(id);
  const fcfw::DeviceEntry device = EmulexComp::MakeDeviceEntry(port, wide_id, entry);
  FUZZ_CHECK(device.device_id == wide_id);
  FUZZ_CHECK(device.product_id == entry.model);
  FUZZ_CHECK(device.firmware_items.size() == (entry.bios_flag != 0 ? 2u : 1u));
  for (const fcfw::FirmwareItem& item : device.firmware_items) {
    FUZZ_CHECK(IsAction(item.action));
    FUZZ_CHECK(item.duration == entry.duration);
    CheckedSplitCompare(item.version, item.active_version);
  }
  FUZZ_CHECK(device.firmware_items[0].type == L"Firmware");
  if (device.firmware_items.size() == 2) {
    const fcfw::FirmwareItem& boot = device.firmware_items[1];
    FUZZ_CHECK(boot.version == entry.bios);
    FUZZ_CHECK(boot.action ==
               fcfw::ActionFor(CheckedSplitCompare(boot.version, boot.active_version)));
  }
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string report(reinterpret_cast<const char*>(data), size);
  const std::vector<PortReport> ports = EmulexComp::ParseQueryReport(report);

  std::vector<PortReport> by_line;
  for (const std::string& line : fcfw::SplitLines(report)) {
    const std::vector<PortReport> found = EmulexComp::ParseQueryReport(line);
    FUZZ_CHECK(found.size() <= 1);
    if (found.empty()) continue;
    CheckPortOfLine(found[0], line);
    by_line.push_back(found[0]);
  }
  FUZZ_CHECK(by_line.size() == ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) FUZZ_CHECK(SamePort(ports[i], by_line[i]));

  fcfw::DiscoveryData discovery;
  discovery.type = L"Emulex";
  discovery.alt_name = L"fcfw-emulex";
  discovery.version = L"1.0";
  discovery.takes_effect = L"reboot";
  for (const PortReport& port : ports) discovery.devices.push_back(CheckedDevice(port));

  fcfw_fuzz::CheckDocumentReadsBack(discovery, fcfw_fuzz::ValuesBack::kXmlTextWritten);
  return 0;
}
