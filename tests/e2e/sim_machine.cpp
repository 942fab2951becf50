/*
 * Runs the package's real programs on a simulated machine and hands their results to the
 * end-to-end tests. Each SimMachine owns a temporary work folder: package/ holds a copy of the
 * sample package, machine/ the simulated hardware files, root/ files laid over the machine's own
 * paths, and var/qrv/Component.log the log. Every run goes to sim/run-in-sim as options, work
 * folder, "--" and then the command. The harness leaves status, stdout and stderr files in the
 * work folder, suffixed .1, .2 and so on for concurrent copies, and Collect reads them back with
 * the log. Set-up calls change the work folder, so they must come before the Run they should
 * affect; the log stays from one run to the next.
 */
#include "tests/e2e/sim_machine.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/xml_check.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHarness = std::string(FCFW_SOURCE_DIR) + "/sim/run-in-sim";

// Maps a log place to its harness flag; kWritable needs none and gives "", though RunUnder never
// asks for it.
std::string HarnessOption(LogPlace place) {
  switch (place) {
    case LogPlace::kReadOnly:
      return "--log-readonly";
    case LogPlace::kCannotBeMade:
      return "--var-readonly";
    case LogPlace::kWritable:
      break;
  }
  return "";
}

// Harness turns this exit status of run-in-sim, like a negative result of RunProgram, into an
// exception; the program's own status is read from the status file instead.
constexpr int kHarnessNoNamespace = 2;

}  // namespace

std::string Golden(const std::string& relative) {
  return ReadFile(std::string(FCFW_SOURCE_DIR) + "/tests/e2e/golden/" + relative);
}

// Any non-empty value except exactly "0" switches valgrind on: "1" or "yes" do, while "" and "0"
// do not.
bool SimMachine::UnderValgrind() {
  const char* setting = std::getenv("FCFW_E2E_UNDER_VALGRIND");
  return setting != nullptr && *setting != '\0' && std::string(setting) != "0";
}

// An empty FCFW_E2E_PROGRAMS counts as unset, so the build's own FCFW_BIN_DIR is used.
std::string SimMachine::ProgramFolder() {
  const char* folder = std::getenv("FCFW_E2E_PROGRAMS");
  return folder != nullptr && *folder != '\0' ? folder : FCFW_BIN_DIR;
}

// A plain string comparison: a folder that names the same place with another spelling, such as a
// trailing slash, counts as not this build's.
bool SimMachine::ProgramsOfThisBuild() { return ProgramFolder() == FCFW_BIN_DIR; }

// Matched by exact name; only these four follow ProgramFolder(). Absolute paths never get here,
// because Harness runs them as given.
std::string SimMachine::ProgramPath(const std::string& program) {
  const bool shipped = program == "fcfw-emulex" || program == "fcfw-qlogic" ||
                       program == "fcfw-brocade" || program == "fcfw-capture";
  return (shipped ? ProgramFolder() : std::string(FCFW_BIN_DIR)) + "/" + program;
}

// Built once on the first call. --error-exitcode makes a run with any reported error, leaks of the
// three listed kinds included, end with kValgrindFoundErrors, which Collect looks for.
const std::vector<std::string>& SimMachine::ValgrindCommand() {
  static const std::vector<std::string> command = {
      "/usr/bin/valgrind", "--quiet", "--error-exitcode=" + std::to_string(kValgrindFoundErrors),
      "--leak-check=full", "--errors-for-leak-kinds=definite,indirect,possible",
      // Keeps the names of unloaded libraries, which the suppressions match.
      "--keep-debuginfo=yes",
      "--suppressions=" + std::string(FCFW_SOURCE_DIR) +
          "/tests/e2e/valgrind/fcoe-vendor-library.supp"};
  return command;
}

// The package is copied into work/package before any run, and machine/ is made empty so machine
// files can be written before any machine is laid out; fs::copy throws
// std::filesystem::filesystem_error when the source package is not there.
SimMachine::SimMachine(const std::string& package) {
  const fs::path source = fs::path(FCFW_SIM_BUILD_DIR) / "packages" / package;
  fs::copy(source, PackagePath(), fs::copy_options::recursive);
  fs::create_directories(work_.File("machine"));
}

// The lambda runs once per process, on the first call. It runs /bin/true under the harness in a
// throwaway work folder that holds only an empty package folder, and exit status 0 means the
// namespace could be made.
bool SimMachine::Available() {
  static const bool available = [] {
    TempDir probe;
    fs::create_directories(probe.File("package"));
    return RunProgram({kHarness, probe.path(), "--", "/bin/true"}) == 0;
  }();
  return available;
}

// The comparison is case-sensitive: CI unset, "", "false" or "0" give false, while "true", "1" or
// "FALSE" give true.
bool SimMachine::Required() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string value = ci;
  return !value.empty() && value != "false" && value != "0";
}

std::string SimMachine::FcoeVendorLibraryPath() {
  // The second field of the fcoe-server's hba.conf line that is not a comment.
  std::istringstream config(MachineDescription("fcoe-server", "hba.conf"));
  for (std::string line; std::getline(config, line);) {
    // A '#' after leading blanks does not make a comment. A line with only one field is passed
    // over too, so "vendor /usr/lib/libvendor.so" gives "/usr/lib/libvendor.so".
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string name;
    std::string path;
    if (fields >> name >> path) return path;
  }
  // Reached when no line had two fields, which includes an empty file.
  throw std::runtime_error("sim/machines/fcoe-server/hba.conf lists no library");
}

// Checked once per process, so a library installed while the tests run is not seen.
bool SimMachine::FcoeVendorLibraryInstalled() {
  static const bool installed = fs::exists(FcoeVendorLibraryPath());
  return installed;
}

// Parent folders are made first, so a nested path such as "qlogic/flash-calls" works on an empty
// machine; a failed write throws instead of letting the test run on the old content.
void SimMachine::WriteMachineFile(const std::string& relative, const std::string& content) {
  const fs::path path = fs::path(work_.File("machine")) / relative;
  fs::create_directories(path.parent_path());
  if (!WriteFile(path.string(), content)) throw std::runtime_error("cannot write " + path.string());
}

std::string SimMachine::MachineFile(const std::string& relative) const {
  return ReadFile(work_.File("machine/" + relative));
}

// Copied from the source tree over machine/ with overwrite_existing: files of the named machine
// replace those of the same name, and files it lacks stay as they were.
void SimMachine::UseMachine(const std::string& name) {
  const fs::path source = fs::path(FCFW_SOURCE_DIR) / "sim" / "machines" / name;
  fs::copy(source, work_.File("machine"),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void SimMachine::WriteRootFile(const std::string& relative, const std::string& content) {
  const fs::path path = fs::path(work_.File("root")) / relative;
  fs::create_directories(path.parent_path());
  if (!WriteFile(path.string(), content)) throw std::runtime_error("cannot write " + path.string());
}

// Makes root/etc, so the machine's /etc exists before any file is written there, and puts the
// empty marker file root/etc.alone beside it.
void SimMachine::UseOwnEtc() {
  fs::create_directories(work_.File("root/etc"));
  if (!WriteFile(work_.File("root/etc.alone"), "")) throw std::runtime_error("cannot write");
}

// overwrite_existing replaces a file already placed there, so the later call wins.
void SimMachine::CopyToRoot(const std::string& source, const std::string& relative) {
  const fs::path path = fs::path(work_.File("root")) / relative;
  fs::create_directories(path.parent_path());
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
}

// An empty variant gives libfcfw-sim-hba.so, and "no-QRVFC_CloseAdapter" gives
// libfcfw-sim-hba-no-QRVFC_CloseAdapter.so.
void SimMachine::InstallStandInHbaLibrary(const std::string& relative, const std::string& variant) {
  const std::string name =
      variant.empty() ? "libfcfw-sim-hba.so" : "libfcfw-sim-hba-" + variant + ".so";
  // A copy of its own: the loader takes two paths of one file for one library.
  CopyToRoot(std::string(FCFW_SIM_BUILD_DIR) + "/hba-lib/" + name, relative);
  // machine/hba holds the library's script and trace; it is made here so it exists before any
  // script is written.
  fs::create_directories(work_.File("machine/hba"));
}

// The description is kept in the work folder for make-sysfs to read. Any earlier root/sys is
// removed first, so nothing of a previous tree is left in the new one.
void SimMachine::BuildSysfs(const std::string& description) {
  const std::string description_file = work_.File("sysfs-description");
  if (!WriteFile(description_file, description)) throw std::runtime_error("cannot write");
  const std::string tree = work_.File("root/sys");
  fs::remove_all(tree);
  const std::string generator = std::string(FCFW_SOURCE_DIR) + "/sim/make-sysfs";
  if (RunProgram({generator, description_file, tree}) != 0) {
    throw std::runtime_error("make-sysfs failed on the description");
  }
}

// lay-out-machine gets the machine's name or folder path, the work folder and the parent of the
// simulator's build folder; any non-zero exit throws.
void SimMachine::UseHbaMachine(const std::string& name) {
  const std::string script = std::string(FCFW_SOURCE_DIR) + "/sim/lay-out-machine";
  if (RunProgram({script, name, work_.path(), std::string(FCFW_SIM_BUILD_DIR) + "/.."}) != 0) {
    throw std::runtime_error("cannot lay out the machine " + name);
  }
}

// Read from the source tree, so changes made to this machine's copy do not show here.
std::string SimMachine::MachineDescription(const std::string& name, const std::string& file) {
  return ReadFile(std::string(FCFW_SOURCE_DIR) + "/sim/machines/" + name + "/" + file);
}

void SimMachine::WritePackageFile(const std::string& relative, const std::string& content) {
  if (!WriteFile(PackagePath() + "/" + relative, content)) {
    throw std::runtime_error("cannot write " + relative);
  }
}

// fs::remove_all removes a folder with its contents and does nothing for a path that does not
// exist.
void SimMachine::RemovePackageFile(const std::string& relative) {
  fs::remove_all(PackagePath() + "/" + relative);
}

// The old archive is removed first because zip adds to an archive that already exists instead of
// replacing it, which would keep stale entries. The paths go in as "$1" to "$3" of sh -c, so
// blanks in them stay intact; -y stores symbolic links as links.
bool SimMachine::ReplaceEmulexKit(const std::string& source) {
  const std::string archive = PackagePath() + "/" + kSampleEmulexKit;
  fs::remove(archive);
  return RunProgram({"sh", "-c", "cd \"$1\" && zip -q -r -y \"$2\" \"$3\"", "sh", source, archive,
                     kSampleEmulexKitFolder}) == 0;
}

std::string SimMachine::PackageFile(const std::string& relative) const {
  return ReadFile(PackagePath() + "/" + relative);
}

bool SimMachine::PackageFileExists(const std::string& relative) const {
  return FileExists(PackagePath() + "/" + relative);
}

SimRun SimMachine::Run(const std::vector<std::string>& args, LogPlace place,
                       const std::string& program) {
  RunConditions conditions;
  conditions.place = place;
  return RunUnder(conditions, args, program);
}

// A signal without a name is ignored, and when signal_when is set too, signal_after is not used.
// signal "TERM" with signal_when "emulex/flash-started" gives "--signal-when
// emulex/flash-started:TERM"; with signal_after 2.5 instead it gives "--signal 2.500000:TERM",
// since std::to_string prints six decimals.
SimRun SimMachine::RunUnder(const RunConditions& conditions, const std::vector<std::string>& args,
                            const std::string& program) {
  std::vector<std::string> options;
  if (conditions.place != LogPlace::kWritable) options.push_back(HarnessOption(conditions.place));
  if (!conditions.full_folder.empty()) {
    options.push_back("--full");
    options.push_back(conditions.full_folder);
  }
  if (!conditions.signal.empty() && !conditions.signal_when.empty()) {
    options.push_back("--signal-when");
    options.push_back(conditions.signal_when + ":" + conditions.signal);
  } else if (!conditions.signal.empty()) {
    options.push_back("--signal");
    options.push_back(std::to_string(conditions.signal_after) + ":" + conditions.signal);
  }
  // Collect("") reads the unsuffixed files of the single run, and the documents the args asked for
  // are checked before the run is returned.
  Harness(options, args, program);
  SimRun run = Collect("");
  ExpectDocumentsParse(args, run);
  return run;
}

// Copies are numbered from 1, so their outputs sit in files suffixed ".1" to ".<copies>". The one
// log holds the lines of every copy, and the documents the copies write are not checked for
// well-formed XML.
std::vector<SimRun> SimMachine::RunConcurrently(int copies, const std::vector<std::string>& args,
                                                const std::string& program) {
  Harness({"--copies", std::to_string(copies)}, args, program);
  std::vector<SimRun> runs;
  for (int copy = 1; copy <= copies; ++copy) runs.push_back(Collect("." + std::to_string(copy)));
  return runs;
}

std::string SimMachine::Log() const { return ReadFile(work_.File("var/qrv/Component.log")); }

bool SimMachine::LogExists() const {
  return fs::is_regular_file(work_.File("var/qrv/Component.log"));
}

// An absolute program path is run as it is, without valgrind. A name is resolved with ProgramPath
// and is wrapped in the valgrind command when UnderValgrind() is true.
void SimMachine::Harness(const std::vector<std::string>& options,
                         const std::vector<std::string>& args, const std::string& program) {
  std::vector<std::string> command = {kHarness};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back(work_.path());
  command.push_back("--");
  if (program.front() == '/') {
    command.push_back(program);
  } else {
    if (UnderValgrind())
      command.insert(command.end(), ValgrindCommand().begin(), ValgrindCommand().end());
    command.push_back(ProgramPath(program));
  }
  command.insert(command.end(), args.begin(), args.end());
  const int harness = RunProgram(command);
  // Any other status is left to Collect, which takes the program's status from the status file.
  if (harness == kHarnessNoNamespace || harness < 0) {
    throw std::runtime_error("the simulated machine could not be set up");
  }
}

SimRun SimMachine::Collect(const std::string& suffix) const {
  SimRun run;
  // If the status file holds text that is not a number, std::stoi throws std::invalid_argument.
  run.status = std::stoi(ReadFile(work_.File("status" + suffix)));
  // ADD_FAILURE is not fatal, so the run is still returned. Valgrind's status 99 replaces the
  // program's own, and stderr holds valgrind's report.
  if (UnderValgrind() && run.status == kValgrindFoundErrors) {
    ADD_FAILURE() << "valgrind found errors:\n" << ReadFile(work_.File("stderr" + suffix));
  }
  run.out = ReadFile(work_.File("stdout" + suffix));
  run.err = ReadFile(work_.File("stderr" + suffix));
  run.log = Log();
  return run;
}

void SimMachine::ExpectDocumentsParse(const std::vector<std::string>& args,
                                      const SimRun& run) const {
  // Every document a run writes must be well-formed XML, whatever went into it.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    // Only "/d path" and "-d path" pairs are looked at; the loop bound i + 1 < args.size() passes
    // over a trailing "/d" that has nothing after it.
    if (args[i] != "/d" && args[i] != "-d") continue;
    const std::string& path = args[i + 1];
    // Absolute and empty paths are skipped; relative ones are read from the package folder, which
    // is the working directory of the runs.
    if (path.empty() || path.front() == '/') continue;
    // A run that wrote no document is not failed here.
    if (!fs::is_regular_file(fs::path(PackagePath()) / path)) continue;
    const std::string document = PackageFile(path);
    EXPECT_TRUE(IsWellFormedXml(document)) << "the run wrote " << path << ":\n"
                                           << document << "\nstdout:\n"
                                           << run.out;
  }
}

#ifdef FCFW_SANITIZED_BUILD
// Appends ":detect_leaks=0" to whatever ASAN_OPTIONS held, or sets ":detect_leaks=0" when it was
// unset; the overwritten variable is inherited by programs started while the object lives.
VendorLibraryLeaksAllowed::VendorLibraryLeaksAllowed() {
  const char* options = std::getenv("ASAN_OPTIONS");
  saved_options_ = options == nullptr ? "" : options;
  setenv("ASAN_OPTIONS", (saved_options_ + ":detect_leaks=0").c_str(), 1);
}
// Restores the saved text. A variable that was unset before is left set to "" and is not removed.
VendorLibraryLeaksAllowed::~VendorLibraryLeaksAllowed() {
  setenv("ASAN_OPTIONS", saved_options_.c_str(), 1);
}
#else
VendorLibraryLeaksAllowed::VendorLibraryLeaksAllowed() = default;
VendorLibraryLeaksAllowed::~VendorLibraryLeaksAllowed() = default;
#endif

}  // namespace fcfw::testing
