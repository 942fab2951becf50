// fcfw-catalogue-listing: what the programs read from a reference catalogue, as a table.
//
//   fcfw-catalogue-listing CATALOGUE
//
// Loads CATALOGUE with the programs' own catalogue code and prints its command lines and one
// row per device: the device id, model, firmware, BIOS, boot and duration values, and notes on
// what an author may not expect (an entry shadowed by an earlier one with the same id, a model
// without a BIOS image, a command line written as plain text that reads as empty).
// scripts/check-catalogue.sh runs it after checking the file against the schema.
//
// Exit status: 0 when the catalogue loads; 1 when the programs could not load it (they would
// end with exit code 7); 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalogue.h"
#include "framework/exit_codes.h"
#include "text/text.h"

namespace {

constexpr int kLoaded = 0;
constexpr int kNotLoadable = 1;
constexpr int kUsage = 2;

// A catalogue text as the bytes it was read from: each character holds one byte.
std::string Bytes(const std::wstring& text) { return fcfw::NarrowBytes(text); }

// A value as a table cell: an empty one shows as "" so that it cannot be mistaken for a gap.
std::string Cell(const std::wstring& value) { return value.empty() ? "\"\"" : Bytes(value); }

// How many columns text takes: its UTF-8 characters (continuation bytes take none).
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (unsigned char byte : text) columns += (byte & 0xC0) != 0x80;
  return columns;
}

// The notes of entry index: what the programs make of it beyond its values.
std::string NotesOf(const fcfw::ReferenceCatalogue& catalogue, std::size_t index) {
  const fcfw::ReferenceEntry& entry = catalogue.entries[index];
  std::vector<std::string> notes;
  if (entry.device_id.empty()) notes.push_back("no device id: matches no adapter");
  // The programs look an adapter up with the same search, so an earlier entry it finds first
  // is the one they use.
  const int found = entry.device_id.empty() ? -1 : catalogue.Find(entry.device_id);
  if (found >= 0 && static_cast<std::size_t>(found) < index) {
    notes.push_back("shadowed by #" + std::to_string(found + 1) + ": never used");
  }
  if (entry.bios_flag == 0) {
    notes.push_back("no BIOS image");
  } else if (entry.bios.empty()) {
    notes.push_back("no bios element: read as a BIOS image of empty version");
  }
  std::string joined;
  for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
  return joined;
}

using Row = std::vector<std::string>;

void PrintTable(const std::vector<Row>& rows) {
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], Columns(row[column]));
    }
  }
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
      line += row[column];
      if (column + 1 < row.size()) line.append(widths[column] - Columns(row[column]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
}

void PrintCommandLine(const char* name, const std::wstring& value, bool plain_text) {
  std::string line = std::string(name) + ": ";
  line += value.empty() ? "(none)" : Bytes(value);
  if (plain_text) line += "  [written as plain text, not in a CDATA section: read as empty]";
  std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fcfw-catalogue-listing CATALOGUE\n");
    return kUsage;
  }
  const std::string path = argv[1];
  fcfw::ReferenceCatalogue catalogue(path);
  if (!catalogue.LoadReferences()) {
    std::fprintf(stderr,
                 "%s: cannot be loaded (missing, unreadable or not well-formed XML); the "
                 "programs would end with exit code %d\n",
                 path.c_str(), fcfw::kExitFailure);
    return kNotLoadable;
  }
  PrintCommandLine("discovery_app_path", catalogue.discovery_app_path,
                   catalogue.discovery_app_path_plain_text);
  PrintCommandLine("installer_app_path", catalogue.installer_app_path,
                   catalogue.installer_app_path_plain_text);
  const auto& entries = catalogue.entries;
  std::printf("document type (fcfw-qlogic, fcfw-brocade): %s\n",
              entries.empty() || entries.front().type.empty()
                  ? "(none)"
                  : Bytes(entries.front().type).c_str());
  std::printf("\n");
  if (entries.empty()) {
    std::printf("no devices: discovery finds no supported adapter\n");
    return kLoaded;
  }
  std::vector<Row> rows = {
      {"#", "device id", "model", "firmware", "BIOS", "boot", "duration", "notes"}};
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const fcfw::ReferenceEntry& entry = entries[index];
    rows.push_back({std::to_string(index + 1), Cell(entry.device_id), Cell(entry.model),
                    Cell(entry.firmware), Cell(entry.bios), Cell(entry.boot), Cell(entry.duration),
                    NotesOf(catalogue, index)});
  }
  PrintTable(rows);
  return kLoaded;
}
