#pragma once
// What a reading child tells the capture. The child reads one library (or the layer's whole
// discovery) while the capture waits; it writes its report on a descriptor of its own, one line
// at a time as it goes, so that whatever it said before it crashed or hung is still there.
// Pure: the report text in, its parts out.
#include <cstddef>
#include <string>
#include <vector>

namespace fcfw::capture {

// The report's lines, each "KEY VALUE" (VALUE written by EscapeBytes), then "script" and the
// library's script text to the end.
namespace report_keys {
inline constexpr const char* kStep = "step";  // what the child is about to do
inline constexpr const char* kPath = "path";  // the library the child read
inline constexpr const char* kOpenFailure = "open-failure";
inline constexpr const char* kPlacement = "placement";        // the line of the library list
inline constexpr const char* kAdapters = "adapters";          // how many adapters the script holds
inline constexpr const char* kVendor = "vendor";              // a management library is needed
inline constexpr const char* kNote = "note";                  // something the script could not hold
inline constexpr const char* kIdentified = "identified";      // "DOMAIN BUS FUNCTION NAME"
inline constexpr const char* kUnidentified = "unidentified";  // "NAME", then a tab and why
inline constexpr const char* kScript = "script";
}  // namespace report_keys

// An adapter as the layer's discovery identified it (or could not).
struct AdapterLocation {
  std::string name;
  bool identified = false;
  unsigned domain = 0;
  unsigned bus = 0;
  unsigned function = 0;
  std::string failure;  // why it could not be identified
};

struct ChildReport {
  std::string last_step;
  std::string path;
  std::string open_failure;
  std::string placement;
  std::size_t adapters = 0;
  std::vector<std::string> vendors;
  std::vector<std::string> notes;
  std::vector<AdapterLocation> locations;
  bool complete = false;  // the script line came: the child finished its reading
  std::string script;
};

// One line of the report: KEY, a blank and the escaped value, and a line feed.
std::string ReportLine(const char* key, const std::string& value);

// The report of a child's output; lines it does not know are passed over.
ChildReport ParseChildReport(const std::string& output);

}  // namespace fcfw::capture
