#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fcfw::testing {

// The flash kit the sample Emulex package carries, a file of PackagePath(), and the folder it
// unpacks to.
inline constexpr const char* kSampleEmulexKit = "elxflashStandalone-linux-12.8.614.23.zip";
inline constexpr const char* kSampleEmulexKitFolder = "elxflashStandalone-linux-12.8.614.23";

// A file of tests/e2e/golden, by its path there: what a run is expected to give.
std::string Golden(const std::string& relative);

// How the run sees the log place.
enum class LogPlace {
  kWritable,      // /var/qrv is fresh and empty
  kReadOnly,      // /var/qrv exists but nothing can be written in it
  kCannotBeMade,  // /var is read-only and has no qrv directory
};

// How a run meets the machine beyond the log place.
struct RunConditions {
  LogPlace place = LogPlace::kWritable;
  // A folder of the work place ("var/qrv" for the log's, "package/<folder>" for one of the
  // package) that lies on a full file system during the run; empty for none.
  std::string full_folder;
  // A signal name ("TERM", "KILL") sent to the program signal_after seconds after its start,
  // or, when signal_when names a file of the machine (such as "emulex/flash-started", which
  // the stand-in flash tool writes once it runs), once that file appears; empty for none.
  // SIGINT and SIGQUIT reach the program then.
  std::string signal;
  double signal_after = 0;
  std::string signal_when;
};

struct SimRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string log;  // the whole /var/qrv/Component.log after the run
};

// A simulated machine with an unpacked package: runs the real executables inside a private
// mount namespace (sim/run-in-sim) so that /var is a place of the test's own.
class SimMachine {
 public:
  // Copies the sample package of that name as the working directory of the runs.
  explicit SimMachine(const std::string& package = "emulex");

  // Whether the programs run under valgrind memcheck (the environment variable
  // FCFW_E2E_UNDER_VALGRIND set, and not to "0"); a run in which valgrind finds an error fails
  // the test. The valgrind command line that wraps them.
  static bool UnderValgrind();
  static const std::vector<std::string>& ValgrindCommand();
  // The exit status valgrind gives a run in which it found errors.
  static constexpr int kValgrindFoundErrors = 99;

  // The folder the shipped programs (fcfw-emulex, fcfw-qlogic, fcfw-brocade, fcfw-capture) are
  // run from: FCFW_E2E_PROGRAMS when set (the portable build, for one), else this build's own.
  // Whether they are this build's own. Test drivers always come from this build.
  static std::string ProgramFolder();
  static bool ProgramsOfThisBuild();
  // The path of program: a shipped program in ProgramFolder(), anything else in this build.
  static std::string ProgramPath(const std::string& program);

  // Whether the namespace can be made here; the result is probed once per process.
  static bool Available();
  // Whether a machine without the namespace must fail the tests rather than skip them: under
  // CI (the environment variable CI set, and not to "false" or "0").
  static bool Required();
  // Whether the real FCoE vendor library that sim/machines/fcoe-server lists in its hba.conf
  // (Debian's libhbalinux2) is installed on the host; its path.
  static bool FcoeVendorLibraryInstalled();
  static std::string FcoeVendorLibraryPath();

  // A file of the simulated hardware, seen by stand-in tools under /var/lib/fcfw-sim.
  void WriteMachineFile(const std::string& relative, const std::string& content);
  std::string MachineFile(const std::string& relative) const;
  // Copies a machine description from sim/machines over the current one.
  void UseMachine(const std::string& name);

  // A file laid over the machine's own at /relative (etc/hba.conf, usr/lib/libqlsdm.so, ...;
  // see sim/run-in-sim for the places that can be laid over).
  void WriteRootFile(const std::string& relative, const std::string& content);
  // Gives the machine an /etc of its own: only the files written there with WriteRootFile or
  // CopyToRoot are seen, none of those of the host that runs the tests.
  void UseOwnEtc();
  // Copies a file of ours to /relative on the machine, with its permissions.
  void CopyToRoot(const std::string& source, const std::string& relative);
  // Places a copy of the stand-in vendor HBA library (the variant leaving out one entry point
  // when variant is given, e.g. "no-QRVFC_CloseAdapter") at /relative on the machine. It
  // answers from the machine file hba/<file name>.conf and traces to hba/<file name>.trace.
  void InstallStandInHbaLibrary(const std::string& relative, const std::string& variant = "");
  // Lays out the machine sim/machines/<name> with sim/lay-out-machine: its files, and its /sys,
  // /etc/hba.conf, pci.ids and stand-in HBA libraries where the folder describes them.
  void UseHbaMachine(const std::string& name);
  // Builds the machine's /sys from a description in the format of sim/make-sysfs.
  void BuildSysfs(const std::string& description);
  // The description of a simulated machine, sim/machines/<name>/<file>.
  static std::string MachineDescription(const std::string& name, const std::string& file);

  void WritePackageFile(const std::string& relative, const std::string& content);
  void RemovePackageFile(const std::string& relative);
  std::string PackageFile(const std::string& relative) const;
  bool PackageFileExists(const std::string& relative) const;
  std::string PackagePath() const { return work_.File("package"); }
  // Replaces the package's kit (kSampleEmulexKit) with an archive of the folder
  // kSampleEmulexKitFolder inside source, symbolic links kept as links; false when the archive
  // could not be made.
  bool ReplaceEmulexKit(const std::string& source);

  // Runs build/bin/<program> (or program itself when it is an absolute path) with args in the
  // package directory. /var (and so the log) is kept from one run of a machine to the next.
  SimRun Run(const std::vector<std::string>& args, LogPlace place = LogPlace::kWritable,
             const std::string& program = "fcfw-emulex");
  // The same under the given conditions.
  SimRun RunUnder(const RunConditions& conditions, const std::vector<std::string>& args,
                  const std::string& program = "fcfw-emulex");
  // Starts the program copies times at once on the machine and waits for all; the log holds
  // what all of them wrote.
  std::vector<SimRun> RunConcurrently(int copies, const std::vector<std::string>& args,
                                      const std::string& program = "fcfw-emulex");
  // The whole log file after the last run ("" when there is none: see LogExists).
  std::string Log() const;
  // Whether the log file is there after the last run.
  bool LogExists() const;
  std::string WorkFile(const std::string& relative) const { return work_.File(relative); }

 private:
  // Runs the harness with options; throws when the machine could not be set up.
  void Harness(const std::vector<std::string>& options, const std::vector<std::string>& args,
               const std::string& program);
  // The outputs of the last run, of the copy whose files end in suffix.
  SimRun Collect(const std::string& suffix) const;
  void ExpectDocumentsParse(const std::vector<std::string>& args, const SimRun& run) const;

  TempDir work_;
};

// While it lives, programs run on the simulated machine do not check for leaks in a sanitizer
// build. The real FCoE vendor library keeps a few allocations of every start-up to itself, and
// once it is unloaded the leak checker can no longer tell they were its own; our code is checked
// for leaks with it loaded and unloaded under valgrind, which can tell.
class VendorLibraryLeaksAllowed {
 public:
  VendorLibraryLeaksAllowed();
  ~VendorLibraryLeaksAllowed();
  VendorLibraryLeaksAllowed(const VendorLibraryLeaksAllowed&) = delete;
  VendorLibraryLeaksAllowed& operator=(const VendorLibraryLeaksAllowed&) = delete;

 private:
  std::string saved_options_;
};

}  // namespace fcfw::testing

// Skips the test where the real FCoE vendor library is not installed, except under CI, where
// that fails it.
#define REQUIRE_FCOE_VENDOR_LIBRARY()                                                    \
  do {                                                                                   \
    if (!::fcfw::testing::SimMachine::FcoeVendorLibraryInstalled()) {                    \
      const std::string missing = ::fcfw::testing::SimMachine::FcoeVendorLibraryPath() + \
                                  " is missing (install the "                            \
                                  "package libhbalinux2)";                               \
      if (::fcfw::testing::SimMachine::Required()) FAIL() << missing;                    \
      GTEST_SKIP() << missing;                                                           \
    }                                                                                    \
  } while (0)

// Skips the test where the namespace cannot be made, except under CI, where that fails it.
#define REQUIRE_SIMULATED_MACHINE()                                 \
  do {                                                              \
    if (!::fcfw::testing::SimMachine::Available()) {                \
      if (::fcfw::testing::SimMachine::Required()) {                \
        FAIL() << "cannot make a private mount namespace";          \
      }                                                             \
      GTEST_SKIP() << "cannot make a private mount namespace here"; \
    }                                                               \
  } while (0)
