/*
 * Turns one parsed port report into a catalogue device id and a device entry holding a firmware
 * item and, optionally, a boot item. Installed versions come from the reported texts, which lose
 * their first two characters unless the model keeps them whole. They are then compared with the
 * catalogue entry's versions, by the split comparison or the framework's comparison, and the
 * result sets each item's action. MakeDeviceEntry builds on FirmwareItemOf and BootItemOf, which
 * use InstalledFirmware, InstalledBootCode and SplitCompareVersions. Every model test is a
 * substring search of the reported model text.
 */
#include "components/emulex/port_devices.h"

#include "framework/versions.h"
#include "text/text.h"

namespace EmulexComp {
namespace {

// Models whose firmware the package replaces with one fixed version.
constexpr const char* kFixedFirmwareModels[] = {"LPe160", "LPe320", "LPe310"};
constexpr const wchar_t* kFixedFirmwareVersion = L"11.2.254.12";
// Models that report their versions whole.
constexpr const char* kWholeVersionModel = "OCe";
// Models whose firmware compares by the split comparison.
constexpr const char* kSplitFirmwareModels[] = {"LPe120", "LPe110"};

// A substring test, so a model text that only contains the marker, with a prefix or suffix, still
// counts.
bool Contains(const std::string& text, const char* marker) {
  return text.find(marker) != std::string::npos;
}

template <std::size_t N>
bool ContainsAny(const std::string& text, const char* const (&markers)[N]) {
  for (const char* marker : markers) {
    if (Contains(text, marker)) return true;
  }
  return false;
}

std::string PadTo4(const std::string& id) {
  // Longer ids are kept whole, not cut: "f1" gives "00f1", and "12345" stays "12345".
  return id.size() >= 4 ? id : std::string(4 - id.size(), '0') + id;
}

std::string WithoutFirstTwo(const std::string& text) {
  // "xy1.2" gives "1.2"; a one-character or empty text gives an empty version.
  return text.size() < 2 ? std::string() : text.substr(2);
}

struct SplitVersionText {
  std::wstring leading;
  std::wstring rest;
};

SplitVersionText SplitAtFirstNonDigit(const std::wstring& version) {
  const std::size_t at = version.find_first_not_of(L"0123456789");
  // An all-digit version, or an empty one, splits into two empty parts. Two such versions
  // therefore compare equal.
  if (at == std::wstring::npos) return {};
  // The first non-digit itself is dropped: "2.10a3" gives leading "2" and rest "10a3".
  return {version.substr(0, at), version.substr(at + 1)};
}

void RemoveDots(std::wstring& text) {
  std::wstring kept;
  for (wchar_t ch : text) {
    if (ch != L'.') kept.push_back(ch);
  }
  text.swap(kept);
}

fcfw::FirmwareItem FirmwareItemOf(const PortReport& port, const fcfw::ReferenceEntry& entry) {
  fcfw::FirmwareItem item;
  item.type = L"Firmware";
  item.version = entry.firmware;
  item.active_version = fcfw::Widen(InstalledFirmware(port));
  // A fixed model replaces the entry's version outright, so the dot-stripping branch below is
  // never taken for it.
  if (ContainsAny(port.model, kFixedFirmwareModels)) {
    item.version = kFixedFirmwareVersion;
  } else if (item.version.find(L'.') == std::wstring::npos) {
    // A dotless catalogue version is compared with a dotless installed text: "11.2" becomes "112".
    RemoveDots(item.active_version);
  }
  // Only the split models use the split comparison here; the boot item below always uses it.
  const int comparison = ContainsAny(port.model, kSplitFirmwareModels)
                             ? SplitCompareVersions(item.version, item.active_version)
                             : fcfw::CompareVersions(item.version, item.active_version);
  item.action = fcfw::ActionFor(comparison);
  item.duration = entry.duration;
  item.shared = fcfw::kNotShared;
  return item;
}

fcfw::FirmwareItem BootItemOf(const PortReport& port, const fcfw::ReferenceEntry& entry) {
  fcfw::FirmwareItem item;
  item.type = L"Boot BIOS ROM";
  item.version = entry.bios;
  item.active_version = fcfw::Widen(InstalledBootCode(port));
  // Unlike the firmware item, the boot item leaves shared as FirmwareItem's default.
  item.action = fcfw::ActionFor(SplitCompareVersions(item.version, item.active_version));
  item.duration = entry.duration;
  return item;
}

}  // namespace

std::string DeviceIdentifier(const PortReport& port) {
  return PadTo4(port.vendor_id) + "." + PadTo4(port.device_id) + "." +
         PadTo4(port.subsystem_vendor_id) + "." + PadTo4(port.subsystem_id);
}

std::string InstalledFirmware(const PortReport& port) {
  // Fixed-firmware models and the whole-version model keep the firmware text whole. Boot code is
  // kept whole only for the whole-version model.
  if (ContainsAny(port.model, kFixedFirmwareModels) || Contains(port.model, kWholeVersionModel)) {
    return port.firmware;
  }
  return WithoutFirstTwo(port.firmware);
}

std::string InstalledBootCode(const PortReport& port) {
  if (Contains(port.model, kWholeVersionModel)) return port.boot_code;
  return WithoutFirstTwo(port.boot_code);
}

int SplitCompareVersions(const std::wstring& available, const std::wstring& installed) {
  const SplitVersionText a = SplitAtFirstNonDigit(available);
  const SplitVersionText b = SplitAtFirstNonDigit(installed);
  const int leading = fcfw::CompareVersions(a.leading, b.leading);
  // The rest parts are compared only when the leading parts tie.
  return leading != 0 ? leading : fcfw::CompareVersions(a.rest, b.rest);
}

fcfw::DeviceEntry MakeDeviceEntry(const PortReport& port, const std::wstring& device_id,
                                  const fcfw::ReferenceEntry& entry) {
  fcfw::DeviceEntry device;
  device.device_id = device_id;
  device.product_id = entry.model;
  device.firmware_items.push_back(FirmwareItemOf(port, entry));
  // The firmware item is always first. The boot item follows only when the entry's bios_flag is
  // non-zero.
  if (entry.bios_flag != 0) device.firmware_items.push_back(BootItemOf(port, entry));
  return device;
}

}  // namespace EmulexComp
