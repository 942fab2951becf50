/*
 * Turns a reading child's output into a ChildReport and back: ReportLine writes one "KEY VALUE"
 * line with the value escaped, and ParseChildReport reads such lines in order until a bare
 * "script" line, after which everything is the script text. Single-valued keys keep the last value
 * seen, while vendor, note, identified and unidentified lines accumulate in the order they came.
 */
#include "capture/child_report.h"

#include <cstdlib>

#include "text/escaped_text.h"
#include "text/text.h"

namespace fcfw::capture {
namespace {

// "DOMAIN BUS FUNCTION NAME" of an identified adapter.
bool ParseIdentified(const std::string& value, AdapterLocation& location) {
  const std::vector<std::string> parts = SplitAt(value, ' ', SplitRule{std::string::npos, false});
  if (parts.size() < 3) return false;
  location.identified = true;
  location.domain = static_cast<unsigned>(std::strtoul(parts[0].c_str(), nullptr, 10));
  location.bus = static_cast<unsigned>(std::strtoul(parts[1].c_str(), nullptr, 10));
  location.function = static_cast<unsigned>(std::strtoul(parts[2].c_str(), nullptr, 10));
  // The name is cut from the original value after the third field, so blanks inside it survive:
  // for "0 3 1 QLE 2562" the offset is 1+1+1+3 = 6 and the name is "QLE 2562". Non-numeric fields
  // become 0 through strtoul.
  const std::size_t name_start = parts[0].size() + parts[1].size() + parts[2].size() + 3;
  location.name = name_start <= value.size() ? value.substr(name_start) : std::string();
  return true;
}

}  // namespace

std::string ReportLine(const char* key, const std::string& value) {
  return std::string(key) + ' ' + EscapeBytes(value) + '\n';
}

ChildReport ParseChildReport(const std::string& output) {
  namespace keys = report_keys;
  ChildReport report;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string::npos) break;  // a line the child did not finish
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    // The script line carries no value; all that follows, line feeds included, is the script, so
    // parsing stops. complete is set only here, so a child that died earlier yields complete
    // false.
    if (line == keys::kScript) {
      report.complete = true;
      report.script = output.substr(start);
      break;
    }
    const std::size_t blank = line.find(' ');
    // A line with no blank has no value and is skipped, like an unknown key.
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank);
    const std::string value = UnescapeBytes(line.substr(blank + 1));
    if (key == keys::kStep) {
      // Overwritten on every step line, so last_step names where the child was when it stopped.
      report.last_step = value;
    } else if (key == keys::kPath) {
      report.path = value;
    } else if (key == keys::kOpenFailure) {
      report.open_failure = value;
    } else if (key == keys::kPlacement) {
      report.placement = value;
    } else if (key == keys::kAdapters) {
      report.adapters = std::strtoul(value.c_str(), nullptr, 10);
    } else if (key == keys::kVendor) {
      report.vendors.push_back(value);
    } else if (key == keys::kNote) {
      report.notes.push_back(value);
    } else if (key == keys::kIdentified) {
      AdapterLocation location;
      if (ParseIdentified(value, location)) report.locations.push_back(location);
    } else if (key == keys::kUnidentified) {
      AdapterLocation location;
      // Without a tab the whole value is the name and failure stays empty.
      const std::size_t tab = value.find('\t');
      location.name = value.substr(0, tab);
      if (tab != std::string::npos) location.failure = value.substr(tab + 1);
      report.locations.push_back(location);
    }
  }
  return report;
}

}  // namespace fcfw::capture
