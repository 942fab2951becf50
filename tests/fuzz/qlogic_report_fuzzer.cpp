// libFuzzer target: the input is the QLogic tool's query report, read into the per-instance
// tables, which are then asked for the image version of each port name they hold.
//
// Checks (the standard containers are bounds-checked in this build, so an index outside the
// tables fails as well): examined is the number of lines divided by five, at most 64; no port
// name holds a "-"; every stored value is what follows the last ": " of a line of its form
// (a line's final CR not counted);
// without an instance line every table is empty; the image version of a port is that of the
// last examined instance with its name, and an empty or unknown name pairs with nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "components/qlogic/query_report.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/text.h"

namespace {

using QLogicComp::InstanceTables;
using QLogicComp::kMaxInstances;

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// The values lines of a form can give: for each line starting with prefix, what follows its
// last ": " that is followed by anything.
std::set<std::string> ValuesOfForm(const std::vector<std::string>& lines,
                                   const std::string& prefix) {
  std::set<std::string> values;
  for (const std::string& line : lines) {
    if (!StartsWith(line, prefix) || line.size() < prefix.size() + 3) continue;
    const std::size_t at = line.rfind(": ", line.size() - 3);
    if (at == std::string::npos || at < prefix.size()) continue;
    values.insert(line.substr(at + 2));
  }
  return values;
}

std::string WithColons(std::string text) {
  std::replace(text.begin(), text.end(), '-', ':');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string report(reinterpret_cast<const char*>(data), size);
  const InstanceTables tables = QLogicComp::ParseQueryReport(report);
  const std::vector<std::string> lines = fcfw::SplitLines(report);
  // Lines ending in CR LF read as lines ending in LF.
  std::vector<std::string> read_lines = lines;
  for (std::string& line : read_lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  FUZZ_CHECK(tables.examined <= kMaxInstances);
  FUZZ_CHECK(tables.examined == std::min<std::size_t>(lines.size() / 5, kMaxInstances));

  std::set<std::wstring> images;
  for (const std::string& value : ValuesOfForm(read_lines, "Flash Image")) {
    images.insert(fcfw::Widen(value));
  }
  std::set<std::string> port_names;
  for (const std::string& value : ValuesOfForm(read_lines, "Port Name")) {
    port_names.insert(WithColons(value));
  }
  const bool any_instance = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return StartsWith(line, "HBA Instance");
  });
  for (std::size_t i = 0; i < kMaxInstances; ++i) {
    const std::string& name = tables.portNames[i];
    FUZZ_CHECK_MSG(name.find('-') == std::string::npos, fcfw_fuzz::Escaped(name));
    if (!name.empty()) FUZZ_CHECK_MSG(port_names.count(name) == 1, fcfw_fuzz::Escaped(name));
    if (!tables.imageVersions[i].empty()) FUZZ_CHECK(images.count(tables.imageVersions[i]) == 1);
    if (!any_instance) FUZZ_CHECK(name.empty() && tables.imageVersions[i].empty());
  }

  FUZZ_CHECK(QLogicComp::ImageVersionOfPort(tables, "").empty());
  FUZZ_CHECK(QLogicComp::ImageVersionOfPort(tables, "no-such-port").empty());
  for (std::size_t i = 0; i < kMaxInstances; ++i) {
    const std::string& name = tables.portNames[i];
    if (name.empty()) continue;
    std::wstring expected;
    for (std::size_t j = 0; j < tables.examined; ++j) {
      if (tables.portNames[j] == name) expected = tables.imageVersions[j];
    }
    FUZZ_CHECK(QLogicComp::ImageVersionOfPort(tables, name) == expected);
  }
  return 0;
}
