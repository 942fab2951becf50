#pragma once
// The fixed places the HBA access layer reads. Tests of internal classes may hand other places
// to constructors; the shipped programs always use these.

namespace fcfw::hba::paths {

// The list of vendor HBA API libraries.
inline constexpr const char* kHbaConfig = "/etc/hba.conf";
// Where the PCI functions' attribute files are looked for.
inline constexpr const char* kSysfsRoot = "/sys";
// Below the sysfs root: an entry per PCI function, named by its address.
inline constexpr const char* kPciDevicesFolder = "bus/pci/devices";

}  // namespace fcfw::hba::paths
