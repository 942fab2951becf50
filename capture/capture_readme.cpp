/*
 * Builds a capture's README.md as one Markdown string. It starts with a heading, when, by which
 * version and where the capture was made, and whether it is anonymized. A list of the folder's
 * files, a library table and the adapters follow, then notes and problems. Each writer appends to
 * the same text, in the order CaptureReadmeText calls them.
 */
#include "capture/capture_readme.h"

#include <cstdio>

namespace fcfw::capture {
namespace {

// The device number is written as "*": domain 0, bus 0x3b and function 1 give "0000:3b:*.1".
std::string Location(const AdapterLocation& adapter) {
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%02x:*.%u", adapter.domain, adapter.bus, adapter.function);
  return text;
}

// A text inside a Markdown table cell.
std::string Cell(const std::string& text) {
  // A "|" is escaped and a newline becomes a space, so the text cannot end its table row early.
  // The result is set in backticks, except an empty text, which stays empty.
  std::string cell;
  for (char c : text) {
    if (c == '|') {
      cell += "\\|";
    } else if (c == '\n') {
      cell += ' ';
    } else {
      cell += c;
    }
  }
  return cell.empty() ? "" : "`" + cell + "`";
}

void WriteLibraries(const CaptureSummary& summary, std::string& text) {
  text += "\n## Libraries\n\n";
  if (summary.libraries.empty()) {
    text += "No library was read.\n";
    return;
  }
  // The size column is right-aligned. A library with no configuration name is called the
  // management library, and a missing file shows "no file".
  text += "| library | listed as | size | outcome | adapters |\n|---|---|---:|---|---:|\n";
  for (const LibrarySummary& library : summary.libraries) {
    text += "| " + Cell(library.path) + " | " +
            (library.listed_as.empty() ? "management library" : Cell(library.listed_as)) + " | " +
            (library.size ? std::to_string(*library.size) : "no file") + " | " + library.outcome +
            " | " + std::to_string(library.adapters) + " |\n";
  }
  // Notes follow the whole table as a list, each led by its library's path.
  for (const LibrarySummary& library : summary.libraries) {
    for (const std::string& note : library.notes) text += "\n- " + library.path + ": " + note;
  }
  text += "\n";
}

void WriteAdapters(const CaptureSummary& summary, std::string& text) {
  text += "\n## Adapters as discovery identifies them\n\n";
  if (summary.adapters.empty()) {
    text += "The HBA libraries list no adapter.\n";
    return;
  }
  // An identified adapter shows its PCI function; any other shows why identification failed.
  for (const AdapterLocation& adapter : summary.adapters) {
    text += "- " + Cell(adapter.name) + ": " +
            (adapter.identified ? "PCI function " + Location(adapter)
                                : "not identified (" + adapter.failure + ")") +
            "\n";
  }
}

}  // namespace

std::string CaptureReadmeText(const CaptureSummary& summary) {
  std::string text = "# A captured server\n\n";
  text += "Captured " + summary.captured_at + " by fcfw-capture " + summary.version;
  // The host name is cleared when anonymized, so then no "on" part is written.
  text += summary.host_name.empty() ? "" : " on " + summary.host_name;
  text += summary.package_folder.empty() ? ", outside a package folder"
                                         : ", in the package folder " + summary.package_folder;
  text += ".\n\n";
  text += summary.anonymized
              ? "Anonymized: serial numbers, WWNs, node symbolic names and the host name are "
                "stand-ins, the same stand-in for the same value everywhere in this folder.\n"
              : "Not anonymized: every value is as the server gave it.\n";
  text +=
      "\nReplay it on the simulated machine with `sim/lay-out-machine FOLDER WORK BUILD_DIR` "
      "and `sim/run-in-sim WORK -- PROGRAM ...`.\n";

  text += "\n## What the folder holds\n\n";
  text += summary.has_hba_conf ? "- `hba.conf`: the server's /etc/hba.conf as it was.\n"
                               : "- no `hba.conf`: the server has no /etc/hba.conf.\n";
  text += "- `libraries`: where the stand-in library takes each library's place.\n";
  text += "- `hba/`: for each library, what it answered, as the stand-in library's script.\n";
  text += "- `sysfs`: " + std::to_string(summary.pci_functions) +
          " PCI functions (the adapters' and the bridges above them), as sim/make-sysfs reads "
          "them.\n";
  for (const QuerySummary& query : summary.queries) {
    text += "- `" + query.file + "`: what " + query.tool + " printed (" + query.outcome + ").\n";
  }
  WriteLibraries(summary, text);
  WriteAdapters(summary, text);
  // The Notes and Problems sections appear only when they have entries.
  if (!summary.notes.empty()) {
    text += "\n## Notes\n\n";
    for (const std::string& note : summary.notes) text += "- " + note + "\n";
  }
  if (!summary.problems.empty()) {
    text += "\n## Problems\n\n";
    for (const std::string& problem : summary.problems) text += "- " + problem + "\n";
  }
  return text;
}

}  // namespace fcfw::capture
