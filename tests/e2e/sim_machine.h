#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fcfw::testing {

// How the run sees the log place.
enum class LogPlace {
  kWritable,      // /var/qrv is fresh and empty
  kReadOnly,      // /var/qrv exists but nothing can be written in it
  kCannotBeMade,  // /var is read-only and has no qrv directory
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

  // Whether the namespace can be made here; the result is probed once per process.
  static bool Available();
  // Whether a machine without the namespace must fail the tests rather than skip them: under
  // CI (the environment variable CI set, and not to "false" or "0").
  static bool Required();

  // A file of the simulated hardware, seen by stand-in tools under /var/lib/fcfw-sim.
  void WriteMachineFile(const std::string& relative, const std::string& content);
  std::string MachineFile(const std::string& relative) const;
  // Copies a machine description from sim/machines over the current one.
  void UseMachine(const std::string& name);

  void WritePackageFile(const std::string& relative, const std::string& content);
  void RemovePackageFile(const std::string& relative);
  std::string PackageFile(const std::string& relative) const;
  bool PackageFileExists(const std::string& relative) const;
  std::string PackagePath() const { return work_.File("package"); }

  // Runs build/bin/<program> with args in the package directory. /var (and so the log) is
  // kept from one run of a machine to the next.
  SimRun Run(const std::vector<std::string>& args, LogPlace place = LogPlace::kWritable,
             const std::string& program = "fcfw-emulex");

 private:
  TempDir work_;
};

}  // namespace fcfw::testing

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
