// fcfw-qlogic end to end on the simulated QLogic server: adapters from the QLogic HBA library,
// installed image versions from the update tool's query, the discovery document, and flash runs
// (the tool's exit codes are in flash_exit_codes_test.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/server_test.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

constexpr const char* kProgram = "fcfw-qlogic";
const std::string kRedirection =
    " 1>> /var/qrv/Component.log 2>> /var/qrv/Component.log 3>> /var/qrv/Component.log";
const std::string kToolOutput =
    "zkqlafwupdate: updating the multiboot image of every adapter (/s /f)\n"
    "zkqlafwupdate: reboot required to activate the new image\n"
    "zkqlafwupdate: trace written to descriptor 3\n";

class QLogicTest : public ServerProgramTest {
 protected:
  QLogicTest() : ServerProgramTest(kProgram, "qlogic", "qlogic-server") {}
};

TEST_F(QLogicTest, DiscoveryDocumentOfTheServer) {
  const SimRun run = Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  // The adapter whose port cannot be read loaded with a failure: reported on standard output
  // only, not in the log.
  EXPECT_EQ(run.out,
            kExpectedHbaRunHead + kExpectedLoadFailure + "Generating self-discovery XML...done.\n");
  EXPECT_EQ(run.log, kExpectedHbaRunHead + "Generating self-discovery XML...done.\n");
  EXPECT_EQ(machine_.PackageFile("discovery.xml"), Golden("qlogic-server-discovery.xml"));
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "");
}

TEST_F(QLogicTest, MissingToolLeavesInstalledVersionsEmpty) {
  machine_.RemovePackageFile("zkqlafwupdate");
  const SimRun run = Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  const std::string document = machine_.PackageFile("discovery.xml");
  EXPECT_EQ(CountOf(document, "<active_version value=\"\"/>"), 5) << document;
  EXPECT_EQ(CountOf(document, "<action value=\"upgrade\"/>"), 5);
}

TEST_F(QLogicTest, UpdateRunMakesTheToolRunnableAndLogsItsOutput) {
  struct stat before;
  ASSERT_EQ(stat((machine_.PackagePath() + "/zkqlafwupdate").c_str(), &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0644u);  // as the package ships it
  const SimRun run = Run({"/s", "/f"});
  EXPECT_EQ(run.status, kExitUpdated);
  // Silent: only the adapter that loaded with a failure is reported.
  EXPECT_EQ(run.out, kExpectedLoadFailure);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + "Performing flash -- DO NOT INTERRUPT!\n" +
                         "Executing flash engine: ./zkqlafwupdate /s /f\n" + kToolOutput +
                         "Flash Engine exit code: 0\nFlash complete [1]\n");
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "/s /f\n");
  struct stat after;
  ASSERT_EQ(stat((machine_.PackagePath() + "/zkqlafwupdate").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0755u);
}

TEST_F(QLogicTest, SwitchesFollowTheRunsOptions) {
  struct Row {
    std::vector<std::string> args;
    const char* switches;  // as the tool received them
    const char* logged;
  };
  const Row rows[] = {
      {{}, "-", "./zkqlafwupdate"},
      {{"-s"}, "/s", "./zkqlafwupdate /s"},
      {{"/e"}, "/f", "./zkqlafwupdate /f"},
      {{"-g", "/s"}, "/s /f", "./zkqlafwupdate /s /f"},
  };
  std::string calls;
  for (const Row& row : rows) {
    const SimRun run = Run(row.args);
    EXPECT_EQ(run.status, kExitUpdated);
    EXPECT_NE(run.log.find(std::string("Executing flash engine: ") + row.logged + "\n"),
              std::string::npos)
        << row.logged;
    EXPECT_EQ(run.log.find(kRedirection), std::string::npos);
    calls += std::string(row.switches) + "\n";
  }
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), calls);
}

TEST_F(QLogicTest, NothingToUpgradeIsANotice) {
  // Every port readable, and a package whose boot images are older than every installed one.
  std::string script = machine_.MachineFile("hba/libqlsdm-x86_64.so.conf");
  script.erase(script.find("    attributes_status 1\n"), 24);
  machine_.WriteMachineFile("hba/libqlsdm-x86_64.so.conf", script);
  std::string catalogue = machine_.PackageFile("reference.xml");
  for (const char* version : {"3.43", "3.67"}) {
    for (std::size_t at = catalogue.find(version); at != std::string::npos;
         at = catalogue.find(version)) {
      catalogue.replace(at, 4, "1.00");
    }
  }
  machine_.WritePackageFile("reference.xml", catalogue);
  const SimRun run = Run({});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + kExpectedNoOperation);
  const SimRun forced = Run({"/f"});
  EXPECT_EQ(forced.status, kExitUpdated);
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "/f\n");
}

}  // namespace
}  // namespace fcfw::testing
