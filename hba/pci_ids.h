#pragma once
// Finding an adapter's PCI vendor and device ids in sysfs from its PCI location and subsystem
// ids. The kernel lists every PCI function under bus/pci/devices, named by its address; one
// PciIdFinder reads that folder once and answers every adapter of a discovery from a table
// keyed by domain, bus and function. The id files are read in process.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hba/hba_paths.h"

namespace fcfw::hba {

inline constexpr const char* kPciIdsUnknown = "N/A";

// The attribute files of a function that tell its ids.
namespace pci_files {
inline constexpr const char* kVendorFile = "vendor";
inline constexpr const char* kDeviceFile = "device";
inline constexpr const char* kSubsystemVendorFile = "subsystem_vendor";
inline constexpr const char* kSubsystemDeviceFile = "subsystem_device";
}  // namespace pci_files

// The names in folder (without "." and ".."), in the order the folder lists them; empty when it
// cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
// Appends what the file holds, at most 64 KiB of it, to text; nothing when it cannot be read
// (missing, a folder). A FIFO is not waited on.
void AppendFile(const std::string& path, std::string& text);
// Whether the function in folder has its four id files, as the id lookup requires of a function
// it counts (the subsystem vendor file may even be a link that leads nowhere).
bool HasIdFiles(const std::string& folder);
// What AppendFile reads of the file.
std::string ReadAttributeFile(const std::string& path);

// A PCI function's address, as the kernel names it: "0000:05:00.1" is domain 0, bus 0x05,
// device 0 and function 1.
struct PciAddress {
  std::uint32_t domain = 0;
  std::uint8_t bus = 0;
  std::uint8_t device = 0;
  std::uint8_t function = 0;
};

// The address a bus/pci/devices entry is named by: a domain of four or more hexadecimal
// digits, two for the bus, two for the device and one function digit 0 to 7, "DDDD:BB:DD.F";
// nothing for any other name.
std::optional<PciAddress> ParsePciAddress(const std::string& name);

// The functions of a machine by domain, bus and function number (the adapter's extension gives
// no device number), each with the names of the entries at that place in device order.
class PciFunctionTable {
 public:
  // Files the entries of the folder under their addresses; names that are no address are
  // passed over.
  explicit PciFunctionTable(const std::vector<std::string>& entry_names = {});

  // The entry names at that place, lowest device number first; empty when there is none.
  const std::vector<std::string>& at(std::uint32_t domain, std::uint8_t bus,
                                     std::uint8_t function) const;
  std::size_t size() const { return size_; }

 private:
  std::map<std::uint64_t, std::vector<std::string>> entries_;
  std::size_t size_ = 0;
};

// "%.4x%.4x" of two 16-bit ids.
std::string FormatIdPair(std::uint32_t first, std::uint32_t second);
// How many lines of text hold either id as four lower- or upper-case hexadecimal digits
// ("%.4x"), as `grep -i -E 'VVVV|DDDD' | wc -l` counts them: a last line without a line feed
// counts, and a text holding a NUL byte is binary, of which no line is counted.
int CountLinesWithId(const std::string& text, std::uint16_t subsystem_vendor,
                     std::uint16_t subsystem_device);
// The vendor and device ids from the vendor file's text followed by the device file's (the
// first line and the second, hexadecimal, a leading 0x allowed) as "%.4x%.4x"; nothing when
// either line is missing or not a number.
std::optional<std::string> IdsFromVendorDeviceText(const std::string& text);

class PciIdFinder {
 public:
  explicit PciIdFinder(std::string sysfs_root = paths::kSysfsRoot);

  // "%.4x%.4x" of the PCI vendor and device id of the function at domain, bus and function
  // (any device number) whose subsystem files hold the two subsystem ids, or "N/A". A function
  // counts when its four id files are there, and its subsystem_vendor and subsystem_device
  // files together hold two lines with either id. Lists the functions on first use.
  std::string findPciIds(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                         std::uint32_t subsystem_vendor, std::uint32_t subsystem_device);

 private:
  const PciFunctionTable& functions();

  std::string devices_folder_;
  bool listed_ = false;
  PciFunctionTable functions_;
};

}  // namespace fcfw::hba
