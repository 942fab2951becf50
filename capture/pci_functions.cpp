/*
 * Collects the sysfs PCI functions at each identified adapter's domain, bus and function, plus
 * every bridge on their address chains, and renders them as "pci" lines. ReadPciFunctions resolves
 * each function's devices link, reduces the target to an address chain with AddressChain, and
 * reads every chain part's id, class and revision files. A shared set of taken names gives each
 * function and bridge one record. SysfsDescriptionText orders the records by chain depth and
 * writes the values present in hexadecimal.
 */
#include "capture/pci_functions.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "hba/hba_paths.h"
#include "hba/pci_ids.h"
#include "text/text.h"

namespace fcfw::capture {
namespace {

namespace files = hba::pci_files;

constexpr const char* kClassFile = "class";
constexpr const char* kRevisionFile = "revision";

// readlink does not NUL-terminate, so the returned length builds the string. A failed read gives
// an empty target, and AddressChain then returns the address alone.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::optional<unsigned long> ReadNumber(const std::string& folder, const char* file) {
  return AttributeNumber(hba::ReadAttributeFile(folder + "/" + file));
}

PciFunctionRecord ReadRecord(const std::string& folder, const std::string& path) {
  PciFunctionRecord record;
  record.path = path;
  record.vendor = ReadNumber(folder, files::kVendorFile);
  record.device = ReadNumber(folder, files::kDeviceFile);
  record.subsystem_vendor = ReadNumber(folder, files::kSubsystemVendorFile);
  record.subsystem_device = ReadNumber(folder, files::kSubsystemDeviceFile);
  record.class_code = ReadNumber(folder, kClassFile);
  record.revision = ReadNumber(folder, kRevisionFile);
  return record;
}

// Absent values add nothing. A present value is written zero-padded to at least digits hex digits,
// e.g. 0x1a with 4 gives " key=0x001a".
void AddField(std::string& line, const char* key, const std::optional<unsigned long>& value,
              int digits) {
  if (!value) return;
  char text[64];
  std::snprintf(text, sizeof text, " %s=0x%0*lx", key, digits, *value);
  line += text;
}

}  // namespace

std::string AddressChain(const std::string& link_target, const std::string& address) {
  std::string chain;
  // Parts that are not PCI addresses, such as "..", "devices" or "pci0000:00", are skipped. The
  // loop stops at the part equal to address, dropping anything after it.
  for (const std::string& part : SplitAt(link_target, '/')) {
    if (!hba::ParsePciAddress(part)) continue;
    chain += (chain.empty() ? "" : "/") + part;
    if (part == address) return chain;
  }
  // When address never appears, the chain collected so far is discarded.
  return address;
}

std::optional<unsigned long> AttributeNumber(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return std::nullopt;
  const char* start = lines[0].c_str();
  char* end = nullptr;
  // Only the first line is parsed. strtoul with base 16 accepts leading spaces and an optional
  // "0x"; end equal to start means no digits were found.
  const unsigned long value = std::strtoul(start, &end, 16);
  if (end == start) return std::nullopt;
  return value;
}

std::string SysfsDescriptionText(const std::vector<PciFunctionRecord>& records) {
  std::vector<PciFunctionRecord> ordered = records;
  // A chain's bridges have shorter chains: fewer parts first keeps each above what it leads to.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return std::count(a.path.begin(), a.path.end(), '/') <
           std::count(b.path.begin(), b.path.end(), '/');
  });
  std::string text;
  for (const PciFunctionRecord& record : ordered) {
    std::string line = "pci " + record.path;
    AddField(line, "vendor", record.vendor, 4);
    AddField(line, "device", record.device, 4);
    AddField(line, "subsystem_vendor", record.subsystem_vendor, 4);
    AddField(line, "subsystem_device", record.subsystem_device, 4);
    AddField(line, "class", record.class_code, 6);
    AddField(line, "revision", record.revision, 2);
    text += line + '\n';
  }
  return text;
}

std::vector<PciFunctionRecord> ReadPciFunctions(const std::string& sysfs_root,
                                                const std::vector<AdapterLocation>& locations) {
  const std::string devices = sysfs_root + "/" + hba::paths::kPciDevicesFolder;
  const hba::PciFunctionTable table(hba::FolderEntries(devices));
  std::vector<PciFunctionRecord> records;
  std::set<std::string> taken;
  for (const AdapterLocation& location : locations) {
    if (!location.identified) continue;
    // Gives the folder names at this domain, bus and function for any device number.
    for (const std::string& name :
         table.at(location.domain, static_cast<std::uint8_t>(location.bus),
                  static_cast<std::uint8_t>(location.function))) {
      const std::string folder = devices + "/" + name;
      // A function is skipped when it lacks its id files or was already taken for an earlier
      // location or as a bridge.
      if (!hba::HasIdFiles(folder) || taken.count(name) != 0) continue;
      const std::string chain = AddressChain(LinkTarget(folder), name);
      // The bridges above it, each once.
      std::string path;
      for (const std::string& part : SplitAt(chain, '/')) {
        path += (path.empty() ? "" : "/") + part;
        // path grows even for parts already taken, so a new function below a recorded bridge still
        // gets its full chain.
        if (!taken.insert(part).second) continue;
        records.push_back(ReadRecord(devices + "/" + part, path));
      }
    }
  }
  return records;
}

}  // namespace fcfw::capture
