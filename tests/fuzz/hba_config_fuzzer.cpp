// libFuzzer target: the input is an hba.conf text, read into library entries.
//
// Checks: at most 32 entries; each name 1 to 63 bytes, without tab, line feed or NUL, not
// starting with "#", and found in the text; each path at most 255 bytes of letters, digits, "_",
// ".", "/", "-" and "+" only, found in the text and unchanged by cleaning; reading is
// deterministic; no two entries share a non-empty path; and a text cut after a line feed reads
// as its two parts read one after the other (then without the tail's paths that the head
// already lists, and cut to 32 entries).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hba/hba_config.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fcfw::hba::HbaConfigEntry;

bool IsPathCharacter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '.' || ch == '/' || ch == '-' || ch == '+';
}

void CheckEntry(const HbaConfigEntry& entry, const std::string& text) {
  const std::string detail = fcfw_fuzz::Escaped(entry.name) + " " + fcfw_fuzz::Escaped(entry.path);
  FUZZ_CHECK_MSG(!entry.name.empty(), detail);
  FUZZ_CHECK_MSG(entry.name.size() < fcfw::hba::kLibraryNameSize, detail);
  FUZZ_CHECK_MSG(entry.name.find_first_of(std::string("\t\n\0", 3)) == std::string::npos, detail);
  FUZZ_CHECK_MSG(entry.name[0] != '#', detail);
  FUZZ_CHECK_MSG(text.find(entry.name) != std::string::npos, detail);
  FUZZ_CHECK_MSG(entry.path.size() < fcfw::hba::kLibraryPathSize, detail);
  FUZZ_CHECK_MSG(std::all_of(entry.path.begin(), entry.path.end(), IsPathCharacter), detail);
  FUZZ_CHECK_MSG(text.find(entry.path) != std::string::npos, detail);
  FUZZ_CHECK_MSG(fcfw::hba::CleanLibraryPath(entry.path) == entry.path, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<HbaConfigEntry> entries = fcfw::hba::ParseHbaConfig(text);

  FUZZ_CHECK(entries.size() <= fcfw::hba::kMaxLibraries);
  for (const HbaConfigEntry& entry : entries) CheckEntry(entry, text);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      FUZZ_CHECK(entries[i].path.empty() || entries[i].path != entries[j].path);
    }
  }
  FUZZ_CHECK(fcfw::hba::ParseHbaConfig(text) == entries);

  // Cut after the line feed nearest the middle: the pieces the text is read in end there.
  const std::size_t feed = text.rfind('\n', size / 2);
  if (feed == std::string::npos) return 0;
  const std::string head = text.substr(0, feed + 1);
  const std::string tail = text.substr(feed + 1);
  const fcfw::hba::HbaConfig head_config = fcfw::hba::ReadHbaConfig(head);
  std::vector<HbaConfigEntry> listed = head_config.entries;
  listed.insert(listed.end(), head_config.leftOut.begin(), head_config.leftOut.end());
  std::vector<HbaConfigEntry> joined = listed;
  const fcfw::hba::HbaConfig tail_config = fcfw::hba::ReadHbaConfig(tail);
  std::vector<HbaConfigEntry> rest = tail_config.entries;
  rest.insert(rest.end(), tail_config.leftOut.begin(), tail_config.leftOut.end());
  for (const HbaConfigEntry& entry : rest) {
    const bool again = !entry.path.empty() &&
                       std::any_of(listed.begin(), listed.end(), [&](const HbaConfigEntry& other) {
                         return other.path == entry.path;
                       });
    if (!again) joined.push_back(entry);
  }
  if (joined.size() > fcfw::hba::kMaxLibraries) joined.resize(fcfw::hba::kMaxLibraries);
  FUZZ_CHECK(joined == entries);
  return 0;
}
