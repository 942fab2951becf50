// The exit statuses the manual page promises, written as the page writes them: each outcome it
// names, set up on the simulated machine, against the literal 1, 3 or 7 (not the project's own
// constants, so that a changed constant fails here).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/sim_machine.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

// The port line in the format of the machine's emulex/ports file; rows that expect a flash write
// it so the emulex program finds an adapter to update.
const char* const kUpgradablePort =
    "HBA=LPe12002-M8, Port Type=FC, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, "
    "Firmware=US2.01A12, Boot Code=UU5.03A6\n";

// Every arrange step has the signature void(SimMachine&), so a table row can hold it as a plain
// function pointer; Nothing leaves the new machine as built, so an emulex run finds no port to
// flash.
void Nothing(SimMachine&) {}
void UpgradablePort(SimMachine& machine) {
  machine.WriteMachineFile("emulex/ports", kUpgradablePort);
}
// The qlogic and brocade rows that expect a flash need one of these named HBA machine layouts to
// have adapters at all.
void QLogicServer(SimMachine& machine) { machine.UseHbaMachine("qlogic-server"); }
void BrocadeServer(SimMachine& machine) { machine.UseHbaMachine("brocade-server"); }

TEST(ExitStatusTest, EachOutcomeOfTheManualPageEndsWithItsStatus) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* outcome;
    const char* program;
    const char* package;
    // Only lambdas without captures convert to this pointer type, which is why the inline arrange
    // steps in the table capture nothing.
    void (*arrange)(SimMachine&);
    std::vector<std::string> args;
    int status;  // as the manual page writes it
  };
  // Brocade's usage row passes -h where the others pass /h; /s together with /d makes the unusable
  // command line; missing-dir is never created, so the document path cannot be written.
  const Row rows[] = {
      {"emulex: every adapter was flashed", "fcfw-emulex", "emulex", UpgradablePort, {}, 1},
      {"qlogic: every adapter was flashed", "fcfw-qlogic", "qlogic", QLogicServer, {}, 1},
      {"brocade: every adapter was flashed", "fcfw-brocade", "brocade", BrocadeServer, {}, 1},
      {"emulex: the usage text was shown", "fcfw-emulex", "emulex", Nothing, {"/h"}, 3},
      {"qlogic: the usage text was shown", "fcfw-qlogic", "qlogic", Nothing, {"/h"}, 3},
      {"brocade: the usage text was shown", "fcfw-brocade", "brocade", Nothing, {"-h"}, 3},
      {"the discovery document was written",
       "fcfw-emulex",
       "emulex",
       UpgradablePort,
       {"/d", "discovery.xml"},
       3},
      {"no image needed an upgrade (no port to flash)", "fcfw-emulex", "emulex", Nothing, {}, 3},
      {"no supported hardware was found, with /f", "fcfw-emulex", "emulex", Nothing, {"/f"}, 3},
      {"the vendor tool found nothing to do",
       "fcfw-emulex",
       "emulex",
       [](SimMachine& machine) {
         // A tool exit code of 1 is Emulex's "nothing done" case and ends with 3, matching the row
         // for Emulex code 1 in flash_exit_codes_test.
         UpgradablePort(machine);
         machine.WriteMachineFile("emulex/flash-exit-code", "1\n");
       },
       {},
       3},
      {"the command line was unusable", "fcfw-emulex", "emulex", Nothing, {"/s", "/d"}, 7},
      {"the catalogue could not be loaded",
       "fcfw-emulex",
       "emulex",
       [](SimMachine& machine) { machine.RemovePackageFile("reference.xml"); },
       {},
       7},
      {"no adapter found through the HBA libraries",
       "fcfw-qlogic",
       "qlogic",
       [](SimMachine& machine) { machine.UseOwnEtc(); },
       {},
       7},
      {"more than one Emulex kit in the package",
       "fcfw-emulex",
       "emulex",
       [](SimMachine& machine) {
         UpgradablePort(machine);
         // Copying the sample kit under a second archive name leaves two kits in the package, and
         // the row expects 7 rather than a choice between them.
         fs::copy_file(machine.PackagePath() + "/" + kSampleEmulexKit,
                       machine.PackagePath() + "/elxflashStandalone-linux-11.0.0.0.zip");
       },
       {},
       7},
      {"the discovery document could not be written",
       "fcfw-emulex",
       "emulex",
       Nothing,
       {"/d", "missing-dir/discovery.xml"},
       7},
      {"the flash tool is not a regular file",
       "fcfw-brocade",
       "brocade",
       [](SimMachine& machine) {
         BrocadeServer(machine);
         machine.RemovePackageFile("bcu_bootupdate");
         // The link's target, reference.xml, is a regular file, yet the row expects 7, so the
         // tool's own path must not be a link.
         fs::create_symlink("reference.xml", machine.PackagePath() + "/bcu_bootupdate");
       },
       {},
       7},
      {"emulex: the tool reported a failure",
       "fcfw-emulex",
       "emulex",
       [](SimMachine& machine) {
         UpgradablePort(machine);
         // For Emulex, 1 means nothing done, so a failure needs a code such as 2.
         machine.WriteMachineFile("emulex/flash-exit-code", "2\n");
       },
       {},
       7},
      {"qlogic: the tool reported a failure",
       "fcfw-qlogic",
       "qlogic",
       [](SimMachine& machine) {
         QLogicServer(machine);
         machine.WriteMachineFile("qlogic/flash-exit-code", "2\n");
       },
       {},
       7},
      {"brocade: the tool reported a failure",
       "fcfw-brocade",
       "brocade",
       [](SimMachine& machine) {
         BrocadeServer(machine);
         // Brocade turns code 1 into a failure, unlike Emulex, for which 1 means nothing done.
         machine.WriteMachineFile("brocade/flash-exit-code", "1\n");
       },
       {},
       7},
  };
  for (const Row& row : rows) {
    // All rows share one test, so the outcome text is what names the failing row in a report.
    SCOPED_TRACE(row.outcome);
    SimMachine machine(row.package);
    row.arrange(machine);
    const SimRun run = machine.Run(row.args, LogPlace::kWritable, row.program);
    // What the program printed is streamed on a mismatch to show why the status differed.
    EXPECT_EQ(run.status, row.status) << run.out;
  }
}

}  // namespace
}  // namespace fcfw::testing
