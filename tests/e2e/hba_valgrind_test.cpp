// The HBA access layer under valgrind on the simulated servers: no invalid access, no use of
// uninitialised memory and no leak of ours while vendor libraries are loaded, unloaded and
// loaded again.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/sim_machine.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {
namespace {

// valgrind's arguments for a run of program with program_args.
std::vector<std::string> UnderValgrind(const std::string& program,
                                       const std::vector<std::string>& program_args) {
  const std::vector<std::string>& command = SimMachine::ValgrindCommand();
  std::vector<std::string> args(command.begin() + 1, command.end());
  args.push_back(SimMachine::ProgramPath(program));
  args.insert(args.end(), program_args.begin(), program_args.end());
  return args;
}

class HbaValgrindTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef FCFW_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build cannot run under valgrind";
#endif
    REQUIRE_SIMULATED_MACHINE();
    if (!FileExists(SimMachine::ValgrindCommand().front())) {
      if (SimMachine::Required()) FAIL() << "valgrind is not installed";
      GTEST_SKIP() << "valgrind is not installed";
    }
  }

  // Runs program under valgrind on the machine; the run's own exit status when valgrind found
  // nothing to report.
  int RunUnderValgrind(SimMachine& machine, const std::string& program,
                       const std::vector<std::string>& args) {
    const SimRun run = machine.Run(UnderValgrind(program, args), LogPlace::kWritable,
                                   SimMachine::ValgrindCommand().front());
    EXPECT_NE(run.status, SimMachine::kValgrindFoundErrors) << run.err;
    return run.status;
  }

  void ExpectClean(SimMachine& machine, const std::vector<std::string>& driver_args) {
    EXPECT_EQ(RunUnderValgrind(machine, "fcfw-hba-dump", driver_args), 0);
  }
};

TEST_F(HbaValgrindTest, StandInLibrariesOfTwoVendors) {
  SimMachine machine;
  machine.UseHbaMachine("hba-server");
  ExpectClean(machine, {});
  ExpectClean(machine, {"adapters"});
}

TEST_F(HbaValgrindTest, RealFcoeVendorLibrary) {
  REQUIRE_FCOE_VENDOR_LIBRARY();
  SimMachine machine;
  machine.UseHbaMachine("fcoe-server");
  ExpectClean(machine, {});
  ExpectClean(machine, {"adapters"});
}

TEST_F(HbaValgrindTest, QLogicAndBrocadeComponentsOnTheirServers) {
  SimMachine qlogic("qlogic");
  qlogic.UseHbaMachine("qlogic-server");
  EXPECT_EQ(RunUnderValgrind(qlogic, "fcfw-qlogic", {"/d", "discovery.xml"}), 3);
  EXPECT_EQ(RunUnderValgrind(qlogic, "fcfw-qlogic", {"/s"}), 1);
  SimMachine brocade("brocade");
  brocade.UseHbaMachine("brocade-server");
  EXPECT_EQ(RunUnderValgrind(brocade, "fcfw-brocade", {"/d", "discovery.xml"}), 3);
  EXPECT_EQ(RunUnderValgrind(brocade, "fcfw-brocade", {}), 1);
}

}  // namespace
}  // namespace fcfw::testing
