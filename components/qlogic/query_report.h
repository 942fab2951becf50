#pragma once
// The QLogic update tool's query report, read into per-instance tables.
#include <array>
#include <cstddef>
#include <string>

namespace QLogicComp {

// The tool numbers its HBA instances; the tables hold instances 0 to 63.
inline constexpr std::size_t kMaxInstances = 64;

struct InstanceTables {
  std::array<std::wstring, kMaxInstances> imageVersions;  // "Flash Image" of each instance
  std::array<std::string, kMaxInstances> portNames;       // "Port Name", "-" turned into ":"
  std::size_t examined = 0;  // instances 0 to examined-1 take part in pairing
};

// Reads the report line by line, a line ending in CR LF as one ending in LF. "HBA Instance"
// lines set the current instance (the number after the line's last ": ", as atoi reads it, but
// a number too large for an int is none); "Flash Image" and "Port Name" lines store the whole
// text after their last ": " for the current instance. Lines before the first instance line,
// or after one whose number lies outside 0 to 63, belong to no instance and are ignored. The
// number examined is the number of lines (blank ones included) divided by 5, at most 64.
InstanceTables ParseQueryReport(const std::string& report);

// The image version of the last examined instance whose port name is port_wwn, or empty when
// none is (an empty WWN pairs with nothing).
std::wstring ImageVersionOfPort(const InstanceTables& tables, const std::string& port_wwn);

}  // namespace QLogicComp
