#pragma once
// The README.md of a capture folder: when and how it was captured, what it holds and what could
// not be read. Pure: a summary in, the text out.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "capture/child_report.h"

namespace fcfw::capture {

struct LibrarySummary {
  std::string path;
  std::string listed_as;          // its name in the configuration file; empty for a management
                                  // library found at its vendor's fixed path
  std::optional<long long> size;  // none when there is no such file
  std::string outcome;            // "read", or what went wrong
  std::string placement;          // its line of the library list; empty when not placed
  std::size_t adapters = 0;
  std::vector<std::string> notes;
};

struct QuerySummary {
  std::string tool;     // "the Emulex kit's query"
  std::string file;     // where its output lies in the folder
  std::string outcome;  // "exit code 0", "timed out after 600 s", ...
};

struct CaptureSummary {
  std::string captured_at;  // UTC, "2026-12-13 10:00:00 UTC"
  std::string version;
  std::string host_name;  // empty when anonymized
  bool anonymized = false;
  std::string package_folder;  // empty when not run in a package folder
  bool has_hba_conf = false;
  std::vector<LibrarySummary> libraries;
  std::vector<AdapterLocation> adapters;
  std::size_t pci_functions = 0;
  std::vector<QuerySummary> queries;
  std::vector<std::string> problems;  // what could not be read
  std::vector<std::string> notes;     // what the server lacks, which a replay shows as well
};

std::string CaptureReadmeText(const CaptureSummary& summary);

}  // namespace fcfw::capture
