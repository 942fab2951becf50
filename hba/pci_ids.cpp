/*
 * Finds a PCI function's vendor and device ids through sysfs. The devices folder is listed once
 * and its entry names are grouped by domain, bus and function, with devices in ascending order.
 * For the requested place, each candidate's subsystem id files are matched against the given
 * subsystem ids, and the first match's vendor and device files are formatted as one hex text, or
 * kPciIdsUnknown when nothing matches.
 */
#include "hba/pci_ids.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "shell/unique_file.h"
#include "text/text.h"

namespace fcfw::hba {
namespace {

using pci_files::kDeviceFile;
using pci_files::kSubsystemDeviceFile;
using pci_files::kSubsystemVendorFile;
using pci_files::kVendorFile;
// Attribute files hold a page at most; more than this of a file is not read.
constexpr std::size_t kMostReadOfAFile = 64 * 1024;

// The device number is left out, so functions that differ only in device share a key; domain 1,
// bus 0x3b and function 2 give 0x13b02.
std::uint64_t PlaceKey(std::uint32_t domain, std::uint8_t bus, std::uint8_t function) {
  return (std::uint64_t{domain} << 16) | (std::uint64_t{bus} << 8) | function;
}

// The value of text[at, at + count) when all of it is hexadecimal digits.
std::optional<std::uint32_t> HexField(const std::string& text, std::size_t at, std::size_t count) {
  // More than 8 digits could overflow 32 bits, so such fields are refused along with empty or
  // out-of-range ones.
  if (count == 0 || count > 8 || at + count > text.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (std::isxdigit(ch) == 0) return std::nullopt;
    // For "3b": 3 * 16 + 11 = 59.
    value = value * 16 + static_cast<std::uint32_t>(
                             std::isdigit(ch) != 0 ? ch - '0' : std::tolower(ch) - 'a' + 10);
  }
  return value;
}

bool ContainsIgnoringCase(const std::string& line, const std::string& needle) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(line.begin(), line.end(), needle.begin(), needle.end(), same) != line.end();
}

// %x skips leading blanks, accepts an optional "0x" and stops at the first non-hex character, so
// "0x1a2b\n" yields 0x1a2b.
bool ParseHexLine(const std::string& line, unsigned& value) {
  return std::sscanf(line.c_str(), "%x", &value) == 1;
}

// ---- the outside world: the folder of functions and the id files ----

bool Exists(const std::string& path) {
  struct stat status;
  // stat follows links, so a link whose target is missing counts as absent here.
  return stat(path.c_str(), &status) == 0;
}

// Whether there is an entry of that name, be it even a link that leads nowhere.
bool EntryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // The unique_ptr closes the folder on every return; a folder that cannot be opened yields an
  // empty list.
  const std::unique_ptr<DIR, FolderCloser> opened(opendir(folder.c_str()));
  if (!opened) return names;
  while (const dirent* entry = readdir(opened.get())) {
    // Names come in readdir's order, unsorted; sorting happens in PciFunctionTable.
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return names;
}

void AppendFile(const std::string& path, std::string& text) {
  // O_NONBLOCK keeps the open from waiting on a FIFO or device; a failed open leaves text
  // unchanged.
  const UniqueDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return;
  char buffer[4096];
  std::size_t read_so_far = 0;
  while (read_so_far < kMostReadOfAFile) {
    const ssize_t count = read(file.get(), buffer, sizeof buffer);
    // An error or end of file stops reading and keeps what was already appended.
    if (count <= 0) return;
    // The last read is trimmed to the limit: at 63488 bytes read, a 4096-byte read keeps 2048,
    // reaching 65536 and ending the loop.
    const std::size_t kept =
        std::min(static_cast<std::size_t>(count), kMostReadOfAFile - read_so_far);
    text.append(buffer, kept);
    read_so_far += kept;
  }
}

bool HasIdFiles(const std::string& folder) {
  // A slash is added unless the folder is empty or already ends in one.
  const std::string directory = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return EntryExists(directory + kSubsystemVendorFile) &&
         Exists(directory + kSubsystemDeviceFile) && Exists(directory + kVendorFile) &&
         Exists(directory + kDeviceFile);
}

std::string ReadAttributeFile(const std::string& path) {
  std::string text;
  AppendFile(path, text);
  return text;
}

std::optional<PciAddress> ParsePciAddress(const std::string& name) {
  // DDDD...:BB:DD.F: the domain takes everything before the first colon.
  const std::size_t colon = name.find(':');
  // For "0000:3b:00.1" the colon is at 4, the size is 12 = 4 + 8, and positions 7 and 10 hold ":"
  // and ".".
  if (colon == std::string::npos || colon < 4 || name.size() != colon + 8 ||
      name[colon + 3] != ':' || name[colon + 6] != '.') {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> domain = HexField(name, 0, colon);
  const std::optional<std::uint32_t> bus = HexField(name, colon + 1, 2);
  const std::optional<std::uint32_t> device = HexField(name, colon + 4, 2);
  const char function = name[colon + 7];
  // The function is one digit from 0 to 7.
  if (!domain || !bus || !device || function < '0' || function > '7') return std::nullopt;
  return PciAddress{*domain, static_cast<std::uint8_t>(*bus), static_cast<std::uint8_t>(*device),
                    static_cast<std::uint8_t>(function - '0')};
}

PciFunctionTable::PciFunctionTable(const std::vector<std::string>& entry_names) {
  // Grouped by place; sorting each group's pairs orders it by device number, then by name.
  std::map<std::uint64_t, std::vector<std::pair<std::uint8_t, std::string>>> by_place;
  for (const std::string& name : entry_names) {
    const std::optional<PciAddress> address = ParsePciAddress(name);
    if (!address) continue;
    by_place[PlaceKey(address->domain, address->bus, address->function)].emplace_back(
        address->device, name);
    // Counts every name that parses, even when it shares a place with another.
    ++size_;
  }
  for (auto& [key, devices] : by_place) {
    std::sort(devices.begin(), devices.end());
    std::vector<std::string>& names = entries_[key];
    for (auto& device : devices) names.push_back(std::move(device.second));
  }
}

const std::vector<std::string>& PciFunctionTable::at(std::uint32_t domain, std::uint8_t bus,
                                                     std::uint8_t function) const {
  // A static empty list lets a missing place still return a reference.
  static const std::vector<std::string> kNone;
  const auto found = entries_.find(PlaceKey(domain, bus, function));
  return found == entries_.end() ? kNone : found->second;
}

std::string FormatIdPair(std::uint32_t first, std::uint32_t second) {
  char text[32];
  // "%.4x" pads to at least four digits, so 0x1a and 0x2b give "001a002b"; a value above 0xffff
  // prints longer.
  std::snprintf(text, sizeof text, "%.4x%.4x", first, second);
  return text;
}

int CountLinesWithId(const std::string& text, std::uint16_t subsystem_vendor,
                     std::uint16_t subsystem_device) {
  // Text with a NUL never matches, so it yields 0 and findPciIds passes over that function.
  if (text.find('\0') != std::string::npos) return 0;
  char vendor[8];
  char device[8];
  // Four digits without "0x", so a line reading "0x001a" still contains "001a".
  std::snprintf(vendor, sizeof vendor, "%.4x", subsystem_vendor);
  std::snprintf(device, sizeof device, "%.4x", subsystem_device);
  int count = 0;
  for (const std::string& line : SplitLines(text)) {
    // A line counts once if it holds either id; findPciIds accepts only a count of exactly two.
    if (ContainsIgnoringCase(line, vendor) || ContainsIgnoringCase(line, device)) ++count;
  }
  return count;
}

std::optional<std::string> IdsFromVendorDeviceText(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  unsigned vendor = 0;
  unsigned device = 0;
  // The first line is the vendor and the second the device; fewer than two lines, or a line that
  // does not parse, gives nullopt.
  if (lines.size() < 2 || !ParseHexLine(lines[0], vendor) || !ParseHexLine(lines[1], device)) {
    return std::nullopt;
  }
  return FormatIdPair(vendor, device);
}

PciIdFinder::PciIdFinder(std::string sysfs_root)
    : devices_folder_(std::move(sysfs_root) + "/" + paths::kPciDevicesFolder) {}

// The folder is listed on the first call only; later calls reuse that table even if the folder has
// changed since.
const PciFunctionTable& PciIdFinder::functions() {
  if (!listed_) {
    functions_ = PciFunctionTable(FolderEntries(devices_folder_));
    listed_ = true;
  }
  return functions_;
}

std::string PciIdFinder::findPciIds(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                                    std::uint32_t subsystem_vendor,
                                    std::uint32_t subsystem_device) {
  // Only the low 16 bits of each subsystem id are compared.
  const auto vendor = static_cast<std::uint16_t>(subsystem_vendor);
  const auto device = static_cast<std::uint16_t>(subsystem_device);
  // Candidates at that place are tried in ascending device order; the first that passes wins.
  for (const std::string& name : functions().at(domain, bus, function)) {
    const std::string directory = devices_folder_ + "/" + name + "/";
    if (!HasIdFiles(directory)) continue;
    std::string subsystem_text;
    AppendFile(directory + kSubsystemVendorFile, subsystem_text);
    AppendFile(directory + kSubsystemDeviceFile, subsystem_text);
    if (CountLinesWithId(subsystem_text, vendor, device) != 2) continue;
    std::string ids_text;
    AppendFile(directory + kVendorFile, ids_text);
    AppendFile(directory + kDeviceFile, ids_text);
    // Once a function's subsystem ids match, unreadable vendor or device files give kPciIdsUnknown
    // without trying the remaining candidates.
    return IdsFromVendorDeviceText(ids_text).value_or(kPciIdsUnknown);
  }
  return kPciIdsUnknown;
}

}  // namespace fcfw::hba
