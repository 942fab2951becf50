#pragma once
// Finding an adapter's PCI vendor and device ids in sysfs from its PCI location and subsystem
// ids. The walk of the tree is the costly part, so one PciIdFinder walks it once and answers
// every adapter of a discovery from that listing; the per-directory checks run as shell
// commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hba/hba_paths.h"

namespace fcfw::hba {

inline constexpr const char* kPciIdsUnknown = "N/A";

// The subsystem_vendor files' grep pattern (basic syntax, matched ignoring case) for a
// function's domain, bus and function number, any device number: "0000:05:\(\w\)*\.1".
std::string PciAddressPattern(std::uint8_t domain, std::uint8_t bus, std::uint8_t function);
// Whether line holds what PciAddressPattern matches with grep -i, anywhere in the line.
bool MatchesPciAddress(const std::string& line, std::uint8_t domain, std::uint8_t bus,
                       std::uint8_t function);
// "%.4x%.4x" of two 16-bit ids.
std::string FormatIdPair(std::uint32_t first, std::uint32_t second);
// The sysfs directory of a listed attribute file: line up to its last "/".
std::string DirectoryOfListedFile(const std::string& line);
// Whether the first line of a command's output holds the number 2.
bool CountIsTwo(const std::string& output);
// The vendor and device ids from the two lines of "cat vendor device" (hexadecimal, a leading
// 0x allowed) as "%.4x%.4x"; nothing when either line is missing or not a number.
std::optional<std::string> IdsFromVendorDeviceOutput(const std::string& output);

// The shell commands, with the directory single-quoted.
std::string ListSubsystemVendorFilesCommand(const std::string& sysfs_root);
std::string CountMatchingIdsCommand(const std::string& directory, std::uint16_t subsystem_vendor,
                                    std::uint16_t subsystem_device);
std::string ReadVendorDeviceCommand(const std::string& directory);

class PciIdFinder {
 public:
  explicit PciIdFinder(std::string sysfs_root = paths::kSysfsRoot);

  // "%.4x%.4x" of the PCI vendor and device id of the function at domain, bus and function
  // whose subsystem files hold the two subsystem ids, or "N/A". Walks the tree on first use.
  std::string findPciIds(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                         std::uint32_t subsystem_vendor, std::uint32_t subsystem_device);

 private:
  const std::vector<std::string>& listing();

  std::string sysfs_root_;
  bool listed_ = false;
  std::vector<std::string> subsystem_vendor_files_;
};

}  // namespace fcfw::hba
