#include "components/emulex/query_report.h"

#include <memory>

#include "regex/pattern.h"
#include "text/text.h"

namespace EmulexComp {
namespace {

// The groups are greedy: the model runs to the last comma before "PCI ID=", the firmware to
// the last comma before "Boot Code=".
constexpr const char* kPortLine =
    "HBA=(.+),.*PCI ID=(\\w{1,4}),.*VID=(\\w{1,4}),.*SSID=(\\w{1,4}),.*SVID=(\\w{1,4}),"
    ".*Firmware=(.+),.*Boot Code=([\\w\\.]+).*";

constexpr std::size_t kPortLineGroups = 7;

}  // namespace

std::vector<PortReport> ParseQueryReport(const std::string& report) {
  std::vector<PortReport> ports;
  const std::unique_ptr<fcfw::Pattern> pattern =
      fcfw::Pattern::compile(kPortLine, fcfw::FLAG_DOT_ALL);
  if (!pattern) return ports;
  const std::unique_ptr<fcfw::Matcher> matcher = pattern->newMatcher("");
  for (const std::string& line : fcfw::SplitLines(report)) {
    matcher->setSubject(line);
    if (!matcher->matchWhole()) continue;
    const std::vector<std::string> groups = matcher->groupTexts(false);
    if (groups.size() != kPortLineGroups) continue;
    ports.push_back(
        PortReport{groups[0], groups[1], groups[2], groups[3], groups[4], groups[5], groups[6]});
  }
  return ports;
}

}  // namespace EmulexComp
