/*
 * Captures a server's HBA setup as a capture folder. The parent reads /etc/hba.conf and starts
 * this same program again as a child for each listed library, for each management library a vendor
 * needs, and for the adapters' PCI locations. Each child writes a keyed report on its own
 * descriptor, which ParseChildReport turns back into fields; a child that fails, hangs or stops
 * early is recorded as a problem rather than ending the capture. The parent then runs the
 * package's tool queries, anonymizes on request, writes everything into a StagingFolder and
 * publishes it.
 */
#include "capture/capture_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>

#include "capture/anonymizer.h"
#include "capture/capture_folder.h"
#include "capture/capture_readme.h"
#include "capture/capture_version.h"
#include "capture/child_report.h"
#include "capture/library_reading.h"
#include "capture/library_script.h"
#include "capture/pci_functions.h"
#include "components/emulex/emulex_kit.h"
#include "components/qlogic/qlogic_tool.h"
#include "framework/tool_file.h"
#include "framework/tool_query.h"
#include "hba/dispatcher.h"
#include "hba/fc_hba_adapter.h"
#include "hba/hba_config.h"
#include "hba/hba_paths.h"
#include "shell/command.h"
#include "shell/unique_file.h"

namespace fcfw::capture {
namespace {

namespace keys = report_keys;

// Places in the capture folder.
namespace place {
constexpr const char* kHbaConfig = "hba.conf";
constexpr const char* kLibraries = "libraries";
// Scripts go to hba/NAME.conf, NAME being the library's file name.
constexpr const char* kScripts = "hba/";
constexpr const char* kScriptSuffix = ".conf";
constexpr const char* kSysfs = "sysfs";
constexpr const char* kReadme = "README.md";
// Working files of the children and tools; removed before the folder is published.
constexpr const char* kScratch = ".scratch";
constexpr const char* kEmulexQuery = "emulex/ports";
constexpr const char* kEmulexExitCode = "emulex/query-exit-code";
constexpr const char* kQLogicQuery = "qlogic/query";
constexpr const char* kQLogicExitCode = "qlogic/query-exit-code";
}  // namespace place

constexpr const char* kLibrariesHeader =
    "# Where the stand-in library takes the place of each library the capture read, a path a\n"
    "# line relative to /; \"without SYMBOL\" when the library lacks that entry point.\n";
constexpr const char* kSysfsHeader =
    "# The PCI functions of the adapters and the bridges above them, as the server showed them.\n";
// The kit is unpacked into the scratch folder, overwriting and quiet.
constexpr const char* kUnpackCommandHead = "unzip -o -q ";

// ---- the children's side ----

// The report's own descriptor: what the process had as standard output. Standard output itself
// then goes to standard error, so that what a library prints cannot mix with the report.
class ReportChannel {
 public:
  // (Closed on exec: whatever a library starts must not hold the report open.)
  ReportChannel() : descriptor_(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)) {
    // Pending stdio output for standard output is flushed while descriptor 1 still has its
    // original destination.
    std::fflush(stdout);
    // From here on descriptor 1 is standard error, so anything later printed to standard output,
    // by this program or by a library, lands there; the report goes only to descriptor_.
    dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  void line(const char* key, const std::string& value) const { raw(ReportLine(key, value)); }
  void raw(const std::string& text) const {
    // Writes the whole text, retrying after partial writes and after EINTR; any other error or a
    // zero-length write drops the rest silently.
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t count =
          ::write(descriptor_.get(), text.data() + written, text.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;
      written += static_cast<std::size_t>(count);
    }
  }
  StepReport steps() const {
    // The callback holds this channel by address, so it must not be used after the channel is
    // gone.
    return [this](const std::string& step) { line(keys::kStep, step); };
  }

 private:
  UniqueDescriptor descriptor_;
};

void ReportReading(const ReportChannel& report, const LibraryReading& reading,
                   const std::vector<std::string>& vendors) {
  // The path comes first. A library that did not open reports only its open failure and an empty
  // script.
  report.line(keys::kPath, reading.path);
  if (!reading.opened) {
    report.line(keys::kOpenFailure, reading.open_failure);
    report.raw(std::string(keys::kScript) + "\n");
    return;
  }
  report.line(keys::kPlacement, LibraryPlacementLine(reading));
  report.line(keys::kAdapters, std::to_string(reading.adapters.size()));
  for (const std::string& vendor : vendors) report.line(keys::kVendor, vendor);
  for (const std::string& note : reading.notes) report.line(keys::kNote, note);
  // The script follows its marker as the last thing written, so everything after the marker
  // belongs to it.
  report.raw(std::string(keys::kScript) + "\n" + LibraryScriptText(reading));
}

// ---- the capture's side ----

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// None when stat fails, e.g. when the listed file does not exist; the README then shows "no file".
std::optional<long long> FileSize(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<long long>(status.st_size);
}

// The limit of ToolQueryLimits in whole seconds, followed by " s".
std::string TimeLimitText() {
  return std::to_string(
             std::chrono::duration_cast<std::chrono::seconds>(ToolQueryLimits().time).count()) +
         " s";
}

// How a bounded command ended, in words; empty when it ended by itself with 0.
std::string EndingText(const BoundedCommandResult& result) {
  switch (result.ending) {
    case CommandEnding::kNotStarted:
      return "could not be started";
    case CommandEnding::kTimedOut:
      return "did not finish within " + TimeLimitText();
    case CommandEnding::kExited:
      break;
  }
  // An exit code above 128 is read as 128 plus a signal number: 137 gives "ended by signal 9".
  if (result.exit_code > 128) return "ended by signal " + std::to_string(result.exit_code - 128);
  if (result.exit_code != 0) return "ended with exit code " + std::to_string(result.exit_code);
  return "";
}

struct ChildRun {
  ChildReport report;
  std::string failure;  // empty when the child finished its reading
};

ChildRun RunChild(const std::string& self, const std::string& arguments) {
  const BoundedCommandResult result =
      RunBoundedCommand("exec " + SingleQuote(self) + arguments, ToolQueryLimits());
  ChildRun run;
  // The report is parsed even when the child failed, so what it reported before ending still
  // counts.
  run.report = ParseChildReport(result.output);
  run.failure = EndingText(result);
  // A child that exits with 0 without completing its report counts as failed.
  if (run.failure.empty() && !run.report.complete) run.failure = "ended without finishing";
  // The last step reported says where it stopped, e.g. "did not finish within N s while
  // discovering the adapters".
  if (!run.failure.empty() && !run.report.last_step.empty()) {
    run.failure += " while " + run.report.last_step;
  }
  return run;
}

std::string CurrentFolder() {
  char buffer[4096];
  // Falls back to "." when getcwd fails, e.g. for a path longer than the buffer.
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

std::string HostName() {
  char name[256] = {};
  // The zeroed buffer and the size one short keep the name NUL-terminated even when it is cut.
  gethostname(name, sizeof name - 1);
  return name;
}

// A library's script and where its stand-in goes.
struct CapturedLibrary {
  // The last component of the library's path; it names the script file, so no two captured
  // libraries share it.
  std::string file_name;
  std::string script;
  std::size_t summary = 0;  // its entry in the summary's library list
};

class CaptureRun {
 public:
  CaptureRun(const CaptureOptions& options, std::string self, StagingFolder& staging)
      : options_(options), self_(std::move(self)), staging_(staging) {}

  int run();

 private:
  void readConfiguration();
  void readLibraries(const std::vector<hba::HbaConfigEntry>& entries);
  void readManagementLibraries(const std::vector<hba::HbaConfigEntry>& entries);
  ChildRun readLibrary(std::size_t index, const hba::HbaConfigEntry& entry,
                       const std::string& vendor);
  void takeLibrary(const ChildRun& run, LibrarySummary summary);
  void readLocations();
  void readQueries();
  void readEmulexQuery(const std::string& package);
  void readQLogicQuery(const std::string& package);
  void keepQuery(const std::string& tool, const char* file, const char* exit_code_file,
                 const BoundedCommandResult& result);
  void anonymize();
  bool writeFolder();
  bool write(const std::string& relative, const std::string& text);

  const CaptureOptions& options_;
  std::string self_;
  StagingFolder& staging_;
  CaptureSummary summary_;
  std::string hba_config_;
  std::vector<CapturedLibrary> libraries_;
  // Starts with its header; takeLibrary appends a placement line or a "#" line for each library.
  std::string library_lines_ = kLibrariesHeader;
  // Vendors the libraries' children reported, each once, in order of first report; each gets a
  // management library child.
  std::vector<std::string> vendors_needed_;
  std::vector<PciFunctionRecord> pci_functions_;
  // Ordered by place, so the query outputs are anonymized and written in a fixed order.
  std::map<std::string, std::string> query_files_;  // folder place -> what it holds
  // Set by the last failing folder operation and printed by run.
  std::string error_;
};

bool CaptureRun::write(const std::string& relative, const std::string& text) {
  return staging_.write(relative, text, error_);
}

void CaptureRun::readConfiguration() {
  // Without the configuration no library is read, and readLocations skips discovery too.
  summary_.has_hba_conf = ReadWholeFile(hba::paths::kHbaConfig, hba_config_);
  if (!summary_.has_hba_conf) return;
  const hba::HbaConfig config = hba::ReadHbaConfig(hba_config_);
  // readLibraries must come first: it fills vendors_needed_ and libraries_, which
  // readManagementLibraries reads.
  readLibraries(config.entries);
  readManagementLibraries(config.entries);
}

ChildRun CaptureRun::readLibrary(std::size_t index, const hba::HbaConfigEntry& entry,
                                 const std::string& vendor) {
  // Each entry gets its own one-line configuration in the scratch folder, named by its index, e.g.
  // .scratch/library-2 holding "NAME<TAB>PATH".
  const std::string config = std::string(place::kScratch) + "/library-" + std::to_string(index);
  if (!write(config, entry.name + "\t" + entry.path + "\n")) {
    ChildRun run;
    run.failure = error_;
    return run;
  }
  std::string arguments = std::string(" ") + child_switches::kReadLibrary + " " +
                          SingleQuote(staging_.path() + "/" + config);
  // With a vendor, the child also reads that vendor's management library and merges both views
  // into one script.
  if (!vendor.empty()) arguments += " " + SingleQuote(vendor);
  return RunChild(self_, arguments);
}

void CaptureRun::takeLibrary(const ChildRun& run, LibrarySummary summary) {
  const ChildReport& report = run.report;
  summary.size = FileSize(summary.path);
  summary.adapters = report.adapters;
  summary.notes = report.notes;
  const std::string file_name = BaseName(summary.path);
  // Outcomes are checked in order: the child failed, the library did not load, its file name is
  // taken, its placement is empty, or it was read. Only the last two keep a script.
  if (!run.failure.empty()) {
    summary.outcome = "could not be read: it " + run.failure;
    summary_.problems.push_back(summary.path + " " + run.failure);
  } else if (!report.open_failure.empty()) {
    summary.outcome = "does not load: " + report.open_failure;
  } else if (std::any_of(libraries_.begin(), libraries_.end(),
                         [&](const CapturedLibrary& l) { return l.file_name == file_name; })) {
    summary.outcome = "not kept: another library of the same file name answers in its place";
    summary_.problems.push_back(summary.path +
                                " has the file name of another library read; "
                                "the stand-in library answers both from one script");
  } else if (report.placement.empty()) {
    summary.outcome = "read, but not placed: its path is not absolute";
    summary_.problems.push_back(summary.path +
                                " is listed by a path that is not absolute; a "
                                "replay does not place it");
    // The index recorded is that of the summary pushed at the end, since the push comes after.
    libraries_.push_back({file_name, report.script, summary_.libraries.size()});
  } else {
    summary.outcome = "read";
    summary.placement = report.placement;
    libraries_.push_back({file_name, report.script, summary_.libraries.size()});
    library_lines_ += report.placement + "\n";
  }
  // Every library without a placement leaves a "#" line with its outcome in the libraries file.
  if (summary.placement.empty())
    library_lines_ += "# " + summary.path + ": " + summary.outcome + "\n";
  summary_.libraries.push_back(summary);
}

void CaptureRun::readLibraries(const std::vector<hba::HbaConfigEntry>& entries) {
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const ChildRun run = readLibrary(index, entries[index], "");
    for (const std::string& vendor : run.report.vendors) {
      if (std::find(vendors_needed_.begin(), vendors_needed_.end(), vendor) ==
          vendors_needed_.end()) {
        vendors_needed_.push_back(vendor);
      }
    }
    LibrarySummary summary;
    summary.path = entries[index].path;
    summary.listed_as = entries[index].name;
    takeLibrary(run, summary);
  }
}

void CaptureRun::readManagementLibraries(const std::vector<hba::HbaConfigEntry>& entries) {
  for (const std::string& vendor : vendors_needed_) {
    const ChildRun run = RunChild(
        self_, std::string(" ") + child_switches::kReadManagement + " " + SingleQuote(vendor));
    // A child that finished without a path found no management library at the vendor's fixed
    // paths. A child that failed goes on to takeLibrary and is recorded as a problem.
    if (run.failure.empty() && run.report.path.empty()) {
      summary_.notes.push_back("no " + vendor + " management library at its fixed paths");
      continue;
    }
    const std::string path = run.report.path;
    // The same file listed in the configuration: one script answers both views.
    const auto listed = std::find_if(entries.begin(), entries.end(),
                                     [&](const hba::HbaConfigEntry& e) { return e.path == path; });
    const auto captured =
        std::find_if(libraries_.begin(), libraries_.end(),
                     [&](const CapturedLibrary& l) { return l.file_name == BaseName(path); });
    if (listed != entries.end() && captured != libraries_.end()) {
      // The listed entry is read again in a child, now with the vendor; its script, notes and
      // adapter count replace the first ones, while the summary's outcome stays as it was.
      const ChildRun merged =
          readLibrary(static_cast<std::size_t>(listed - entries.begin()), *listed, vendor);
      if (merged.failure.empty()) {
        captured->script = merged.report.script;
        summary_.libraries[captured->summary].notes = merged.report.notes;
        summary_.libraries[captured->summary].adapters = merged.report.adapters;
      } else {
        summary_.problems.push_back(path + " as the " + vendor + " management library " +
                                    merged.failure);
      }
      continue;
    }
    LibrarySummary summary;
    // A failed child reports no path, so the summary is named by its vendor.
    summary.path = path.empty() ? "the " + vendor + " management library" : path;
    takeLibrary(run, summary);
  }
}

void CaptureRun::readLocations() {
  if (!summary_.has_hba_conf) return;
  const ChildRun run = RunChild(self_, std::string(" ") + child_switches::kReadLocations);
  // Locations are kept even when the child failed; they cover the adapters reached before it
  // stopped.
  summary_.adapters = run.report.locations;
  if (!run.failure.empty()) {
    summary_.problems.push_back("the adapters' discovery " + run.failure +
                                "; the PCI functions of the adapters it did not reach are "
                                "missing");
  }
  // Only the PCI functions of the adapters reported, and the bridges above them, are read from
  // sysfs.
  pci_functions_ = ReadPciFunctions(hba::paths::kSysfsRoot, summary_.adapters);
  summary_.pci_functions = pci_functions_.size();
}

void CaptureRun::keepQuery(const std::string& tool, const char* file, const char* exit_code_file,
                           const BoundedCommandResult& result) {
  // The outcome defaults to the exit code. A command that was not started or that timed out gets
  // the ending text instead and counts as a problem.
  QuerySummary query{tool, file, "exit code " + std::to_string(result.exit_code)};
  if (result.ending != CommandEnding::kExited) {
    query.outcome = EndingText(result);
    summary_.problems.push_back(tool + " " + query.outcome);
  } else if (result.exit_code != 0) {
    // A nonzero exit code is also kept in its own file, e.g. "2\n".
    query_files_[exit_code_file] = std::to_string(result.exit_code) + "\n";
  }
  if (result.output_cut) summary_.problems.push_back(tool + " printed more than was kept");
  // The output is kept whatever the ending, and also when it was cut.
  query_files_[file] = result.output;
  summary_.queries.push_back(query);
}

void CaptureRun::readEmulexQuery(const std::string& package) {
  const std::vector<std::string> kits =
      PathsMatching(package + "/" + EmulexComp::kit::kArchivePattern);
  // With no kit in the package nothing is recorded, so the folder is not taken as a package folder
  // on its account.
  if (kits.empty()) return;
  const std::string tool = "the Emulex kit's query";
  if (kits.size() > 1) {
    summary_.notes.push_back(tool + " was not run: the package holds more than one kit");
    return;
  }
  // The absolute path is for the cd; makeFolder takes the relative one.
  const std::string scratch = staging_.path() + "/" + place::kScratch + "/emulex";
  if (!staging_.makeFolder(std::string(place::kScratch) + "/emulex", error_)) {
    summary_.problems.push_back(tool + " was not run: " + error_);
    return;
  }
  const std::string in_scratch = "cd " + SingleQuote(scratch) + " && ";
  const BoundedCommandResult unpack = RunBoundedCommand(
      in_scratch + kUnpackCommandHead + SingleQuote(kits.front()), ToolQueryLimits());
  // Only an unpack that was not started or that timed out stops the query.
  if (unpack.ending != CommandEnding::kExited) {
    summary_.problems.push_back("the Emulex kit's unpack " + EndingText(unpack));
    return;
  }
  keepQuery(tool, place::kEmulexQuery, place::kEmulexExitCode,
            RunBoundedCommand(in_scratch + EmulexComp::kit::kQueryCommand, ToolQueryLimits()));
}

void CaptureRun::readQLogicQuery(const std::string& package) {
  const std::string name = BaseName(QLogicComp::tool::kToolPath);
  // The program runs no tool reached through a link, nor anything but a file.
  struct stat status;
  // lstat rejects a link and S_ISREG rejects anything but a regular file; a missing tool is
  // skipped without a note.
  if (lstat((package + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  const std::string tool = "the QLogic tool's query";
  // A copy made runnable in the capture's own folder: the package is not changed.
  const std::string scratch = std::string(place::kScratch) + "/qlogic";
  std::string program;
  ReadWholeFile(package + "/" + name, program);
  const std::string copy = staging_.path() + "/" + scratch + "/" + name;
  // The copy is made executable for its owner only.
  if (!write(scratch + "/" + name, program) || chmod(copy.c_str(), 0700) != 0) {
    summary_.problems.push_back(tool + " was not run: " + error_);
    return;
  }
  keepQuery(tool, place::kQLogicQuery, place::kQLogicExitCode,
            RunBoundedCommand("cd " + SingleQuote(staging_.path() + "/" + scratch) + " && " +
                                  QLogicComp::tool::kQueryCommand,
                              ToolQueryLimits()));
}

void CaptureRun::readQueries() {
  const std::string package = CurrentFolder();
  // The readers only add entries, so a changed total means one of them found a kit or a tool; only
  // then is the current folder named as the package folder. With neither, the README says the
  // capture ran outside a package folder.
  const std::size_t before =
      summary_.queries.size() + summary_.problems.size() + summary_.notes.size();
  readEmulexQuery(package);
  readQLogicQuery(package);
  if (summary_.queries.size() + summary_.problems.size() + summary_.notes.size() != before) {
    summary_.package_folder = package;
  }
}

void CaptureRun::anonymize() {
  std::vector<std::string> scripts;
  for (const CapturedLibrary& library : libraries_) scripts.push_back(library.script);
  std::vector<std::string> texts;
  for (const auto& [file, text] : query_files_) texts.push_back(text);
  const Anonymizer anonymizer(scripts, texts, summary_.host_name);
  for (CapturedLibrary& library : libraries_) library.script = anonymizer.script(library.script);
  for (auto& [file, text] : query_files_) text = anonymizer.text(text);
  for (AdapterLocation& adapter : summary_.adapters) {
    adapter.name = anonymizer.text(adapter.name);
    adapter.failure = anonymizer.text(adapter.failure);
  }
  for (LibrarySummary& library : summary_.libraries) {
    for (std::string& note : library.notes) note = anonymizer.text(note);
  }
  for (std::string& problem : summary_.problems) problem = anonymizer.text(problem);
  for (std::string& note : summary_.notes) note = anonymizer.text(note);
  // The package folder's path may hold the host name, so it passes through text too. The host name
  // itself is cleared, so the README names no host.
  summary_.package_folder = anonymizer.text(summary_.package_folder);
  summary_.host_name.clear();
}

bool CaptureRun::writeFolder() {
  // Writing stops at the first failure, leaving its message in error_. The README comes last,
  // after every file it describes.
  if (summary_.has_hba_conf && !write(place::kHbaConfig, hba_config_)) return false;
  if (!write(place::kLibraries, library_lines_)) return false;
  for (const CapturedLibrary& library : libraries_) {
    // E.g. a library at /opt/a/libhba.so gets hba/libhba.so.conf.
    if (!write(place::kScripts + library.file_name + place::kScriptSuffix, library.script)) {
      return false;
    }
  }
  if (!write(place::kSysfs, kSysfsHeader + SysfsDescriptionText(pci_functions_))) return false;
  for (const auto& [file, text] : query_files_) {
    if (!write(file, text)) return false;
  }
  return write(place::kReadme, CaptureReadmeText(summary_));
}

int CaptureRun::run() {
  summary_.captured_at = UtcNow();
  summary_.version = kCaptureVersion;
  // Read before anonymize, which learns the host name from summary_ and then clears it.
  summary_.host_name = HostName();
  summary_.anonymized = options_.anonymize;
  readConfiguration();
  readLocations();
  readQueries();
  if (options_.anonymize) anonymize();
  // hba/ is made first, so it exists even when no library was captured. On failure the staging
  // folder is left to its destructor.
  if (!staging_.makeFolder(place::kScripts, error_) || !writeFolder()) {
    std::cerr << "fcfw-capture: " << error_ << "\n";
    return kNotCaptured;
  }
  // The scratch folder is removed before publishing, so the published capture never holds it.
  staging_.remove(place::kScratch);
  if (!staging_.publish(options_.force, error_)) {
    std::cerr << "fcfw-capture: " << error_ << "\n";
    return kNotCaptured;
  }
  // Problems are printed only after the capture stands in place; any problem turns the result into
  // kCapturedWithProblems.
  for (const std::string& problem : summary_.problems) {
    std::cerr << "fcfw-capture: " << problem << "\n";
  }
  return summary_.problems.empty() ? kCaptured : kCapturedWithProblems;
}

}  // namespace

int RunCapture(const CaptureOptions& options, const std::string& self) {
  struct stat status;
  // The target is checked before anything is read, so a refused target costs no capture time.
  // publish checks again, as the target can change meanwhile.
  if (lstat(options.folder.c_str(), &status) == 0) {
    if (!options.force) {
      std::cerr << "fcfw-capture: " << options.folder
                << " already exists; give --force to replace it\n";
      return kNotCaptured;
    }
    if (!S_ISDIR(status.st_mode)) {
      std::cerr << "fcfw-capture: " << options.folder << " exists and is not a folder\n";
      return kNotCaptured;
    }
  }
  std::string error;
  // staging owns the folder for the rest of this call; returning without publishing removes it.
  std::optional<StagingFolder> staging = StagingFolder::Make(options.folder, error);
  if (!staging) {
    std::cerr << "fcfw-capture: " << error << "\n";
    return kNotCaptured;
  }
  return CaptureRun(options, self, *staging).run();
}

int RunLibraryChild(const std::string& config_path, const std::string& management_vendor) {
  // The channel is made first, so anything printed from here on goes to standard error, not into
  // the report.
  const ReportChannel report;
  std::string text;
  ReadWholeFile(config_path, text);
  const hba::HbaConfig config = hba::ReadHbaConfig(text);
  // An empty configuration ends the child with no report line.
  if (config.entries.empty()) return 0;
  hba::SetProcessHbaConfig(config_path);
  std::vector<std::string> vendors;
  // Only the first entry is read; the parent writes one entry per child.
  LibraryReading reading = ReadHbaLibrary(config.entries.front().path, vendors, report.steps());
  if (!management_vendor.empty()) {
    const LibraryReading management = ReadManagementLibrary(management_vendor, report.steps());
    // The management view is merged only when the vendor's management library is the same file as
    // the listed one.
    if (management.path == reading.path) MergeManagementView(reading, management);
  }
  ReportReading(report, reading, vendors);
  return 0;
}

int RunManagementChild(const std::string& vendor) {
  const ReportChannel report;
  const LibraryReading reading = ReadManagementLibrary(vendor, report.steps());
  // The report then holds no path, only the empty script marker; the parent reads a finished
  // report without a path as no library found.
  if (reading.path.empty()) {
    report.raw(std::string(keys::kScript) + "\n");
    return 0;
  }
  ReportReading(report, reading, {});
  return 0;
}

int RunLocationsChild() {
  const ReportChannel report;
  // The step is reported before discovery starts, so a child that hangs there is named as such by
  // the parent.
  report.line(keys::kStep, "discovering the adapters");
  hba::FcHbaMRA enumerator;
  for (const hba::LoadedAdapter& loaded : enumerator.getAllAdapters()) {
    const hba::FcHbaAdapter& adapter = *loaded.adapter;
    if (adapter.identified()) {
      // Fields are separated by spaces: the domain, bus and function in decimal, then the name. An
      // unidentified adapter gives its name and failure, separated by a tab.
      report.line(keys::kIdentified,
                  std::to_string(adapter.pciDomain()) + " " + std::to_string(adapter.pciBus()) +
                      " " + std::to_string(adapter.pciFunction()) + " " + adapter.name());
    } else {
      report.line(keys::kUnidentified, adapter.name() + "\t" + adapter.identificationFailure());
    }
  }
  // Closes the report with an empty script, as the other children do.
  report.raw(std::string(keys::kScript) + "\n");
  return 0;
}

}  // namespace fcfw::capture
