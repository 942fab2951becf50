#pragma once
// The PCI functions of the adapters a capture found, and the bridges above them, as the
// simulated machine describes a machine's sysfs (the format sim/make-sysfs reads). Only the
// functions the layer's PCI id lookup looks at are kept: those at an adapter's domain, bus and
// function number, whatever their device number.
#include <optional>
#include <string>
#include <vector>

#include "capture/child_report.h"

namespace fcfw::capture {

// One function: its chain of addresses from the root port down, and the attribute values read.
struct PciFunctionRecord {
  std::string path;  // "0000:00:02.0/0000:05:00.1"
  std::optional<unsigned long> vendor, device, subsystem_vendor, subsystem_device, class_code,
      revision;
};

// The chain of addresses in a bus/pci/devices link's target: the parts that are PCI addresses,
// up to and including address ("../../../devices/pci0000:00/0000:00:02.0/0000:05:00.1" gives
// "0000:00:02.0/0000:05:00.1"); address alone when the target holds no chain.
std::string AddressChain(const std::string& link_target, const std::string& address);

// The number an attribute file's first line holds (hexadecimal, "0x" allowed); none when it
// holds none.
std::optional<unsigned long> AttributeNumber(const std::string& text);

// The description text: one "pci" record a function, each bridge before what lies below it.
std::string SysfsDescriptionText(const std::vector<PciFunctionRecord>& records);

// Reads the functions at the identified adapters' places from sysfs_root (the functions whose
// four id files are not all there are left out, as the lookup passes them over) and every bridge
// on their chains.
std::vector<PciFunctionRecord> ReadPciFunctions(const std::string& sysfs_root,
                                                const std::vector<AdapterLocation>& locations);

}  // namespace fcfw::capture
