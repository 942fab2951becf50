#pragma once
// Reading the list of vendor HBA API libraries: a text in, the library entries out.
#include <cstddef>
#include <string>
#include <vector>

namespace fcfw::hba {

// Sizes of the dispatcher's tables and of the buffers the file is read with.
inline constexpr std::size_t kMaxLibraries = 32;
inline constexpr std::size_t kLibraryNameSize = 64;   // with its terminating NUL
inline constexpr std::size_t kLibraryPathSize = 256;  // with its terminating NUL

struct HbaConfigEntry {
  std::string name;  // the library's registered name, at most 63 bytes
  std::string path;  // the cleaned path, at most 255 bytes; may be empty
  bool operator==(const HbaConfigEntry& other) const {
    return name == other.name && path == other.path;
  }
};

// What an hba.conf text lists.
struct HbaConfig {
  std::vector<HbaConfigEntry> entries;  // the libraries to load, at most 32
  std::vector<HbaConfigEntry> leftOut;  // entries past the 32nd, in file order
};

// The entries of an hba.conf text, in file order, one per line that carries a name and a path:
// - the text is read in whole lines, however long; a NUL byte ends what its line holds;
// - a line starting with "#" or empty is skipped;
// - the name ends at the first tab, or when there is none at the first space (a line with
//   neither is skipped); the path starts after every tab and space that follows;
// - a line whose name or path is empty is skipped (tested before the path is cleaned);
// - the path is cut at its first character that is not a letter, digit, "_", ".", "/", "-" or
//   "+" (so a trailing carriage return or blank goes), a cleaned path longer than 255 bytes
//   skips the line, and a name longer than 63 bytes is cut to 63;
// - a line whose cleaned path an earlier entry already has is skipped: a library loads once;
// - entries after the 32nd are left out.
HbaConfig ReadHbaConfig(const std::string& text);
// The entries of ReadHbaConfig.
std::vector<HbaConfigEntry> ParseHbaConfig(const std::string& text);

// path up to its first character that cannot belong to a library path.
std::string CleanLibraryPath(const std::string& path);

}  // namespace fcfw::hba
