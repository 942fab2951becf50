#include "hba/hba_config.h"

#include <cstring>

#include "framework/text.h"

namespace fcfw::hba {
namespace {

bool IsPathCharacter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '.' || ch == '/' || ch == '-' || ch == '+';
}

// The pieces the file is read in: each at most kConfigLineBuffer - 1 bytes and ending at its
// first line feed, which it keeps. A NUL byte ends what the line holds, as for any C string.
std::vector<std::string> ReadPieces(const std::string& text) {
  std::vector<std::string> pieces = SplitAt(text, '\n', {kConfigLineBuffer - 1, true});
  for (std::string& piece : pieces) piece.resize(std::strlen(piece.c_str()));
  return pieces;
}

}  // namespace

std::string CleanLibraryPath(const std::string& path) {
  std::size_t end = 0;
  while (end < path.size() && IsPathCharacter(path[end])) ++end;
  return path.substr(0, end);
}

std::vector<HbaConfigEntry> ParseHbaConfig(const std::string& text) {
  std::vector<HbaConfigEntry> entries;
  for (std::string line : ReadPieces(text)) {
    if (entries.size() == kMaxLibraries) break;
    if (line.empty() || line[0] == '#' || line[0] == '\n') continue;
    if (line.back() == '\n') line.pop_back();
    std::size_t separator = line.find('\t');
    if (separator == std::string::npos) separator = line.find(' ');
    if (separator == std::string::npos) continue;
    const std::string name = line.substr(0, separator);
    const std::size_t path_start = line.find_first_not_of(" \t", separator);
    const std::string raw_path =
        path_start == std::string::npos ? std::string() : line.substr(path_start);
    if (name.empty() || raw_path.empty()) continue;
    const std::string path = CleanLibraryPath(raw_path);
    if (path.size() >= kLibraryPathSize) continue;
    entries.push_back({name.substr(0, kLibraryNameSize - 1), path});
  }
  return entries;
}

}  // namespace fcfw::hba
