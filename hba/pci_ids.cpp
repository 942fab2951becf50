#include "hba/pci_ids.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "shell/command.h"

namespace fcfw::hba {
namespace {

constexpr const char* kSubsystemVendorFile = "subsystem_vendor";
constexpr const char* kRequiredFiles[] = {"subsystem_device", "vendor", "device"};

bool IsWordCharacter(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_';
}

bool SameIgnoringCase(const std::string& text, std::size_t at, const std::string& expected) {
  if (text.size() - at < expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(expected[i]))) {
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

std::string Format(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

bool ParseHexLine(const std::string& line, unsigned& value) {
  return std::sscanf(line.c_str(), "%x", &value) == 1;
}

}  // namespace

std::string PciAddressPattern(std::uint8_t domain, std::uint8_t bus, std::uint8_t function) {
  return Format("%.4x", domain) + ":" + Format("%.2x", bus) + ":\\(\\w\\)*\\." +
         Format("%x", function);
}

bool MatchesPciAddress(const std::string& line, std::uint8_t domain, std::uint8_t bus,
                       std::uint8_t function) {
  const std::string head = Format("%.4x", domain) + ":" + Format("%.2x", bus) + ":";
  const std::string tail = "." + Format("%x", function);
  for (std::size_t at = 0; at + head.size() <= line.size(); ++at) {
    if (!SameIgnoringCase(line, at, head)) continue;
    // Word characters never include the dot, so the greedy run is the only way to match.
    std::size_t after = at + head.size();
    while (after < line.size() && IsWordCharacter(line[after])) ++after;
    if (SameIgnoringCase(line, after, tail)) return true;
  }
  return false;
}

std::string FormatIdPair(std::uint32_t first, std::uint32_t second) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4x%.4x", first, second);
  return text;
}

std::string DirectoryOfListedFile(const std::string& line) {
  const std::size_t slash = line.rfind('/');
  return slash == std::string::npos ? line : line.substr(0, slash);
}

bool CountIsTwo(const std::string& output) {
  const std::vector<std::string> lines = Lines(output);
  return !lines.empty() && std::atoi(lines.front().c_str()) == 2;
}

std::optional<std::string> IdsFromVendorDeviceOutput(const std::string& output) {
  const std::vector<std::string> lines = Lines(output);
  unsigned vendor = 0;
  unsigned device = 0;
  if (lines.size() < 2 || !ParseHexLine(lines[0], vendor) || !ParseHexLine(lines[1], device)) {
    return std::nullopt;
  }
  return FormatIdPair(vendor, device);
}

std::string ListSubsystemVendorFilesCommand(const std::string& sysfs_root) {
  return "find " + ShellQuote(sysfs_root) + " -name " + kSubsystemVendorFile;
}

std::string CountMatchingIdsCommand(const std::string& directory, std::uint16_t subsystem_vendor,
                                    std::uint16_t subsystem_device) {
  const std::string quoted = SingleQuote(directory);
  return "cat " + quoted + "/subsystem_vendor " + quoted + "/subsystem_device | grep -i -E '" +
         Format("%.4x", subsystem_vendor) + "|" + Format("%.4x", subsystem_device) + "' | wc -l";
}

std::string ReadVendorDeviceCommand(const std::string& directory) {
  const std::string quoted = SingleQuote(directory);
  return "cat " + quoted + "/vendor " + quoted + "/device";
}

PciIdFinder::PciIdFinder(std::string sysfs_root) : sysfs_root_(std::move(sysfs_root)) {}

const std::vector<std::string>& PciIdFinder::listing() {
  if (!listed_) {
    subsystem_vendor_files_ = Lines(RunCommand(ListSubsystemVendorFilesCommand(sysfs_root_)));
    listed_ = true;
  }
  return subsystem_vendor_files_;
}

std::string PciIdFinder::findPciIds(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                                    std::uint32_t subsystem_vendor,
                                    std::uint32_t subsystem_device) {
  const auto vendor = static_cast<std::uint16_t>(subsystem_vendor);
  const auto device = static_cast<std::uint16_t>(subsystem_device);
  for (const std::string& line : listing()) {
    if (line.empty() || !MatchesPciAddress(line, domain, bus, function)) continue;
    const std::string directory = DirectoryOfListedFile(line);
    bool complete = true;
    for (const char* file : kRequiredFiles) complete = complete && Exists(directory + "/" + file);
    if (!complete) continue;
    if (!CountIsTwo(RunCommand(CountMatchingIdsCommand(directory, vendor, device)))) continue;
    return IdsFromVendorDeviceOutput(RunCommand(ReadVendorDeviceCommand(directory)))
        .value_or(kPciIdsUnknown);
  }
  return kPciIdsUnknown;
}

}  // namespace fcfw::hba
