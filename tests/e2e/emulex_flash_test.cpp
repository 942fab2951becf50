// Flash runs of the Emulex kit on the simulated machine: the command's switches, the tool's
// output in the log, and every class of the tool's exit code.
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

TEST_F(EmulexFlashTest, ToolExitCodesMapToResults) {
  struct Case {
    int code;
    int status;
    std::string messages;
  } const cases[] = {
      {0, kExitUpdated, "All updates were successful.  Reboot needed.\n"},
      {1, kExitNothingDone,
       "No operation performed.  No updates needed or discovery command executed.\n"},
      {2, kExitFailure, "All updates failed.\n"},
      {4, kExitFailure, "All updates failed.\n"},
      {6, kExitFailure, "All updates failed.\n"},
      {7, 7, ""},
      {9, 9, ""},
      {10, 10, ""},
      {11, kExitFailure,
       "All updates were successful.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {12, kExitFailure,
       "No updates needed.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {13, kExitFailure,
       "All updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {14, kExitFailure,
       "Some updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {15, kExitFailure,
       "No supported hardware found.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {16, kExitFailure,
       "No updates available.  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice},
      {17, 17, ""},
      {128, 128, ""},
      {255, 255, ""},
  };
  for (const Case& c : cases) {
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", kUpgradablePort);
    machine.WriteMachineFile("emulex/flash-exit-code", std::to_string(c.code) + "\n");
    const SimRun run = machine.Run({"/s"});
    EXPECT_EQ(run.status, c.status) << c.code;
    const std::string tail = "Flash Engine exit code: " + std::to_string(c.code) + "\n" +
                             c.messages + "Flash complete [" + std::to_string(c.status) + "]\n";
    ASSERT_GE(run.log.size(), tail.size()) << c.code;
    EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail) << c.code;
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
