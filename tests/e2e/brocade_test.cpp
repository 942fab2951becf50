// fcfw-brocade end to end on the simulated Brocade server: adapters from the Brocade HBA library
// with their PCI location from the management library, the option ROM versions compared with
// the package's BIOS version, and the boot-code tool's runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/server_test.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {
namespace {

constexpr const char* kProgram = "fcfw-brocade";
const std::string kLaunch =
    "Performing flash -- DO NOT INTERRUPT!\n"
    "Executing flash engine: ./bcu_bootupdate boot --update bfa_boot_fw -a\n";
const std::string kToolOutput =
    "bcu: updating boot code on all adapters (boot --update bfa_boot_fw -a)\n"
    "bcu: boot image bfa_boot_fw applied; reboot required\n";

class BrocadeTest : public ServerProgramTest {
 protected:
  BrocadeTest() : ServerProgramTest(kProgram, "brocade", "brocade-server") {}
};

TEST_F(BrocadeTest, DiscoveryDocumentOfTheServer) {
  const SimRun run = Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.out, kExpectedHbaRunHead + "Generating self-discovery XML...done.\n");
  // Option ROM versions "BIOS 3.2.0.0 (build 1012)" and "12.1.0.0" are read as 3.2.0.0 and
  // 12.1.0.0; "3.2.6" has no fourth number and is compared as it is.
  EXPECT_EQ(machine_.PackageFile("discovery.xml"), Golden("brocade-server-discovery.xml"));
  EXPECT_EQ(machine_.MachineFile("brocade/flash-calls"), "");
}

TEST_F(BrocadeTest, UpdateRunMakesTheToolRunnableAndIgnoresSilentAndForce) {
  struct stat before;
  ASSERT_EQ(stat((machine_.PackagePath() + "/bcu_bootupdate").c_str(), &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0644u);
  const SimRun run = Run({});
  EXPECT_EQ(run.status, kExitUpdated);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + kLaunch + kToolOutput +
                         "Flash Engine exit code: 0\nFlash complete [1]\n");
  struct stat after;
  ASSERT_EQ(stat((machine_.PackagePath() + "/bcu_bootupdate").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0755u);  // never world-writable
  for (const char* option : {"/s", "/f", "-s"}) {
    const SimRun again = Run({option, "/f"});
    EXPECT_EQ(again.status, kExitUpdated) << option;
    EXPECT_NE(again.log.find(kLaunch), std::string::npos) << option;
  }
  EXPECT_EQ(machine_.MachineFile("brocade/flash-calls"),
            "boot --update bfa_boot_fw -a\nboot --update bfa_boot_fw -a\n"
            "boot --update bfa_boot_fw -a\nboot --update bfa_boot_fw -a\n");
}

TEST_F(BrocadeTest, NothingToUpgradeIsANotice) {
  // A package whose BIOS version is older than every installed one.
  std::string catalogue = machine_.PackageFile("reference.xml");
  for (std::size_t at = catalogue.find("<bios value=\"3.2.6.0\"/>"); at != std::string::npos;
       at = catalogue.find("<bios value=\"3.2.6.0\"/>")) {
    catalogue.replace(at, 23, "<bios value=\"1.0.0.0\"/>");
  }
  machine_.WritePackageFile("reference.xml", catalogue);
  const SimRun run = Run({});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + kExpectedNoOperation);
  EXPECT_EQ(machine_.MachineFile("brocade/flash-calls"), "");
}

}  // namespace
}  // namespace fcfw::testing
