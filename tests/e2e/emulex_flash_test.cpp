// Flash runs of the Emulex kit on the simulated machine: the command's switches, the tool's
// output in the log, and tools that cannot run or are killed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"

namespace fcfw::testing {
namespace {

const std::string kFlashCommand =
    "./elxflashStandalone*/lx/elxflash.sh /fc  /update 1>> /var/qrv/Component.log 2>> "
    "/var/qrv/Component.log 3>> /var/qrv/Component.log";
const std::string kForcedFlashCommand =
    "./elxflashStandalone*/lx/elxflash.sh /fc  /f 1>> /var/qrv/Component.log 2>> "
    "/var/qrv/Component.log 3>> /var/qrv/Component.log";
const std::string kToolOutput =
    "elxflash: updating the firmware of every adapter port (/fc /update)\n"
    "elxflash: adapter reset pending\n"
    "elxflash: trace written to descriptor 3\n";

// One adapter port whose firmware the sample catalogue upgrades.
const std::string kUpgradablePort =
    "HBA=LPe12002-M8, Port Type=FC, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, "
    "Firmware=US2.01A12, Boot Code=UU5.03A6\n";

class EmulexFlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SIMULATED_MACHINE();
    machine_.WriteMachineFile("emulex/ports", kUpgradablePort);
  }
  SimRun Flash(const std::vector<std::string>& args = {}) { return machine_.Run(args); }
  SimMachine machine_;
};

TEST_F(EmulexFlashTest, UpgradeRunsTheToolWithItsOutputInTheLog) {
  const SimRun run = Flash();
  EXPECT_EQ(run.status, kExitUpdated);
  const std::string after_launch =
      "Flash Engine exit code: 0\n"
      "All updates were successful.  Reboot needed.\n"
      "Flash complete [1]\n";
  EXPECT_EQ(run.log, kExpectedEmulexRunHead + "Performing flash -- DO NOT INTERRUPT!\n" +
                         "Executing flash engine: " + kFlashCommand + "\n" + kToolOutput +
                         after_launch);
  // The tool's own output reaches the log only.
  EXPECT_EQ(run.out, kExpectedEmulexRunHead + "Performing flash -- DO NOT INTERRUPT!\n" +
                         "Executing flash engine: " + kFlashCommand + "\n" + after_launch);
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"), "/fc /update\n");
}

TEST_F(EmulexFlashTest, ForceSwitchReplacesTheUpdateSwitch) {
  for (const char* force : {"/f", "-f", "/e", "-e", "/g", "-g"}) {
    const SimRun run = Flash({force, "/s"});
    EXPECT_EQ(run.status, kExitUpdated) << force;
    EXPECT_NE(run.log.find("Executing flash engine: " + kForcedFlashCommand + "\n"),
              std::string::npos)
        << force;
    EXPECT_EQ(run.log.find(" /update "), std::string::npos);
  }
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"),
            "/fc /f\n/fc /f\n/fc /f\n"
            "/fc /f\n/fc /f\n/fc /f\n");
}

TEST_F(EmulexFlashTest, AToolThatCannotRunOrIsKilledGivesTheShellsCode) {
  struct Row {
    const char* label;
    const char* file;  // of the machine, that makes the stand-in kit fail so
    const char* content;
    int status;
  };
  const Row rows[] = {
      {"the script cannot be run", "emulex/unrunnable-after-query", "", 126},
      {"killed by SIGTERM", "emulex/flash-signal", "TERM\n", 128 + 15},
      {"killed by SIGKILL", "emulex/flash-signal", "KILL\n", 128 + 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", kUpgradablePort);
    machine.WriteMachineFile(row.file, row.content);
    const SimRun run = machine.Run({"/s"});
    EXPECT_EQ(run.status, row.status);
    const std::string tail = "Flash Engine exit code: " + std::to_string(row.status) +
                             "\nFlash complete [" + std::to_string(row.status) + "]\n";
    ASSERT_GE(run.log.size(), tail.size()) << run.log;
    EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail);
  }
}

// The flash command's output cannot go to the log then, but the tool still runs.
TEST_F(EmulexFlashTest, AFlashWhoseLogCannotBeWrittenStillRunsTheTool) {
  for (LogPlace place : {LogPlace::kReadOnly, LogPlace::kCannotBeMade}) {
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", kUpgradablePort);
    const SimRun run = machine.Run({"/s"}, place);
    EXPECT_EQ(run.status, kExitUpdated) << run.out;
    EXPECT_EQ(run.log, "");
    EXPECT_EQ(machine.MachineFile("emulex/flash-calls"), "/fc /update\n");
  }
}

TEST_F(EmulexFlashTest, MissingScriptGivesTheShellsNotFoundCode) {
  // The kit answers the query, but its script is gone by the time the flash runs.
  machine_.WriteMachineFile("emulex/remove-script-after-query", "");
  const SimRun run = Flash({"/s"});
  EXPECT_EQ(run.status, 127);
  EXPECT_NE(run.log.find("Flash Engine exit code: 127\nFlash complete [127]\n"), std::string::npos)
      << run.log;
}

}  // namespace
}  // namespace fcfw::testing
