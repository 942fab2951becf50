/*
 * Parses an hba.conf text: it splits the text into lines, skips comments and blank lines, splits
 * each line into a name and a path, cleans the path, and drops paths that are too long or already
 * listed. The first 32 kept entries go into entries and later ones into leftOut.
 */
#include "hba/hba_config.h"

#include <cstring>

#include "text/text.h"

namespace fcfw::hba {
namespace {

bool IsPathCharacter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '.' || ch == '/' || ch == '-' || ch == '+';
}

// The lines of the file, each keeping the line feed that ends it. A NUL byte ends what the line
// holds, as for any C string.
std::vector<std::string> ReadLines(const std::string& text) {
  std::vector<std::string> lines = SplitAt(text, '\n', {std::string::npos, true});
  // strlen stops at the first NUL, so anything after a NUL in a line is dropped.
  for (std::string& line : lines) line.resize(std::strlen(line.c_str()));
  return lines;
}

bool Listed(const std::vector<HbaConfigEntry>& entries, const std::string& path) {
  for (const HbaConfigEntry& entry : entries) {
    if (entry.path == path) return true;
  }
  return false;
}

}  // namespace

std::string CleanLibraryPath(const std::string& path) {
  std::size_t end = 0;
  while (end < path.size() && IsPathCharacter(path[end])) ++end;
  return path.substr(0, end);
}

HbaConfig ReadHbaConfig(const std::string& text) {
  HbaConfig config;
  for (std::string line : ReadLines(text)) {
    // A line of only "\n" is blank and is skipped here.
    if (line.empty() || line[0] == '#' || line[0] == '\n') continue;
    if (line.back() == '\n') line.pop_back();
    std::size_t separator = line.find('\t');
    // A space separates only when the line has no tab at all: "a b\tc" gives the name "a b".
    if (separator == std::string::npos) separator = line.find(' ');
    if (separator == std::string::npos) continue;
    const std::string name = line.substr(0, separator);
    const std::size_t path_start = line.find_first_not_of(" \t", separator);
    const std::string raw_path =
        path_start == std::string::npos ? std::string() : line.substr(path_start);
    if (name.empty() || raw_path.empty()) continue;
    const std::string path = CleanLibraryPath(raw_path);
    // A path of 256 bytes or more is refused, since it would not fit with its NUL.
    if (path.size() >= kLibraryPathSize) continue;
    // An empty path loads nothing, so it cannot load anything twice.
    if (!path.empty() && (Listed(config.entries, path) || Listed(config.leftOut, path))) continue;
    std::vector<HbaConfigEntry>& kept =
        config.entries.size() < kMaxLibraries ? config.entries : config.leftOut;
    // Names are cut to 63 bytes, leaving room for a NUL in the dispatcher's table.
    kept.push_back({name.substr(0, kLibraryNameSize - 1), path});
  }
  return config;
}

std::vector<HbaConfigEntry> ParseHbaConfig(const std::string& text) {
  return ReadHbaConfig(text).entries;
}

}  // namespace fcfw::hba
