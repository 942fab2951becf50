#pragma once
#include <string>

#include "components/emulex/query_report.h"
#include "framework/catalogue.h"
#include "framework/discovery_data.h"

namespace EmulexComp {

// The catalogue id of a reported port: vendor, device, subsystem vendor and subsystem ids,
// each left-padded with "0" to four characters, joined by "." (letter case as printed).
std::string DeviceIdentifier(const PortReport& port);

// The installed firmware and boot code of a port: the reported texts without their first two
// characters, except where the model keeps them whole. A text too short to lose two
// characters gives an empty version.
std::string InstalledFirmware(const PortReport& port);
std::string InstalledBootCode(const PortReport& port);

// Compares the parts before the first non-digit, then the parts after it; a version of digits
// only splits into empty parts. Returns -1, 0 or 1 like CompareVersions.
int SplitCompareVersions(const std::wstring& available, const std::wstring& installed);

// The device entry of a port whose id the catalogue knows as entry: a firmware item and, when
// the entry carries a boot BIOS image, a boot item, each with its action.
fcfw::DeviceEntry MakeDeviceEntry(const PortReport& port, const std::wstring& device_id,
                                  const fcfw::ReferenceEntry& entry);

}  // namespace EmulexComp
