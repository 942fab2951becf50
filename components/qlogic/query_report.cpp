#include "components/qlogic/query_report.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "regex/pattern.h"
#include "text/text.h"

namespace QLogicComp {
namespace {

// The leading ".*" is greedy: group 1 is everything after the last ": " of the line.
constexpr const char* kInstanceLine = "HBA Instance.*: (.+).*";
constexpr const char* kImageLine = "Flash Image.*: (.+).*";
constexpr const char* kPortNameLine = "Port Name.*: (.+).*";

constexpr std::size_t kLinesPerInstance = 5;

// One of the three line forms, matched against whole lines.
class LineForm {
 public:
  explicit LineForm(const char* pattern)
      : pattern_(fcfw::Pattern::compile(pattern, fcfw::FLAG_DOT_ALL)),
        matcher_(pattern_ ? pattern_->newMatcher("") : nullptr) {}

  // Group 1 when line matches as a whole.
  std::optional<std::string> valueOf(const std::string& line) {
    if (!matcher_) return std::nullopt;
    matcher_->setSubject(line);
    if (!matcher_->matchWhole()) return std::nullopt;
    return matcher_->groupText(1);
  }

 private:
  std::unique_ptr<fcfw::Pattern> pattern_;
  std::unique_ptr<fcfw::Matcher> matcher_;
};

// The instance number at the start of text as atoi reads it (leading blanks, a sign, digits; 0
// when there are no digits), or nothing when it does not fit an int: such a number names no
// instance, where atoi would wrap it onto one.
std::optional<long long> LeadingNumber(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  long long number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number = number * 10 + (text[at] - '0');
    if (number > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return negative ? -number : number;
}

std::string PortNameWithColons(std::string name) {
  std::replace(name.begin(), name.end(), '-', ':');
  return name;
}

}  // namespace

InstanceTables ParseQueryReport(const std::string& report) {
  InstanceTables tables;
  LineForm instance_line(kInstanceLine);
  LineForm image_line(kImageLine);
  LineForm port_name_line(kPortNameLine);
  std::optional<std::size_t> current;
  const std::vector<std::string> lines = fcfw::SplitLines(report);
  for (std::string line : lines) {
    // Lines ending in CR LF read as those ending in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto value = instance_line.valueOf(line)) {
      const std::optional<long long> number = LeadingNumber(*value);
      current = number && *number >= 0 && static_cast<std::size_t>(*number) < kMaxInstances
                    ? std::optional<std::size_t>(static_cast<std::size_t>(*number))
                    : std::nullopt;
    }
    if (const auto value = image_line.valueOf(line)) {
      // The whole text, a NUL in it too.
      if (current) tables.imageVersions[*current] = fcfw::Widen(*value);
    }
    if (const auto value = port_name_line.valueOf(line)) {
      if (current) tables.portNames[*current] = PortNameWithColons(*value);
    }
  }
  tables.examined = std::min(lines.size() / kLinesPerInstance, kMaxInstances);
  return tables;
}

std::wstring ImageVersionOfPort(const InstanceTables& tables, const std::string& port_wwn) {
  std::wstring version;
  if (port_wwn.empty()) return version;
  for (std::size_t instance = 0; instance < tables.examined; ++instance) {
    if (tables.portNames[instance] == port_wwn) version = tables.imageVersions[instance];
  }
  return version;
}

}  // namespace QLogicComp
