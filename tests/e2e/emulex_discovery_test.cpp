// Emulex discovery end to end: the kit's query report on the simulated machine becomes the
// discovery document, and the run flow decides over it whether to flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {
namespace {

// One port line of the query report; the sample catalogue has LPe12002 at 2.02A0 / 5.12A1.
std::string PortLine(const std::string& firmware, const std::string& boot_code) {
  // Builds the port line. The caller's firmware and boot code go in unchanged, so the leading "US"
  // and "UU" used by the cases are part of the values passed in.
  return "HBA=LPe12002-M8, Port Type=FC, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
         "SVID=10DF, Firmware=" +
         firmware + ", Boot Code=" + boot_code + "\n";
}

// Fixture whose SetUp runs REQUIRE_SIMULATED_MACHINE before each test. machine_ is used by the
// tests that need only one machine.
class EmulexDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_SIMULATED_MACHINE(); }
  SimMachine machine_;
};

// Discovery on the emulex-server machine must match the golden document byte for byte. It must
// also never invoke the flash tool.
TEST_F(EmulexDiscoveryTest, DiscoveryDocumentOfTheServer) {
  machine_.UseMachine("emulex-server");
  const SimRun run = machine_.Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.out, kExpectedEmulexRunHead + "Generating self-discovery XML...done.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(machine_.PackageFile("discovery.xml"), Golden("emulex-server-discovery.xml"));
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"), "");
}

// The cases show the document dropping the first two characters of each reported value.
// "US2.01\xe9 beta" becomes "2.01&#xE9; beta", with the byte above 0x7F written as a hex character
// reference. A one-character value becomes empty and is marked upgrade.
TEST_F(EmulexDiscoveryTest, ReportedTextsReachTheDocument) {
  struct Case {
    const char* name;
    std::string ports;
    std::vector<std::string> lines;  // lines the document holds, in this order
  } const cases[] = {
      {"firmware and boot code too short to lose two characters",
       PortLine("U", "B"),
       {"        <active_version value=\"\"/>\n        <action value=\"upgrade\"/>\n",
        "        <active_version value=\"\"/>\n        <action value=\"upgrade\"/>\n"}},
      {"a byte above 0x7F in the reported firmware",
       PortLine("US2.01\xe9 beta", "UU5.12A1"),
       {"        <active_version value=\"2.01&#xE9; beta\"/>\n"}},
  };
  for (const Case& c : cases) {
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", c.ports);
    const SimRun run = machine.Run({"/d", "doc.xml", "/s"});
    EXPECT_EQ(run.status, kExitNothingDone) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    const std::string document = machine.PackageFile("doc.xml");
    // The search resumes after the previous match. So the two identical lines of the first case
    // must appear as two separate entries, in order.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      at = document.find(line, at);
      ASSERT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << document;
      at += line.size();
    }
  }
}

// A run without /d flashes. The tool is called once with /fc /update, and the run exits with
// kExitUpdated.
TEST_F(EmulexDiscoveryTest, UpdateRunOfTheServerFlashesTheUpgrades) {
  machine_.UseMachine("emulex-server");
  const SimRun run = machine_.Run({"/s"});
  EXPECT_EQ(run.status, kExitUpdated);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"), "/fc /update\n");
  EXPECT_NE(run.log.find("All updates were successful.  Reboot needed.\nFlash complete [1]\n"),
            std::string::npos)
      << run.log;
}

// Against catalogue values 2.02A0 / 5.12A1, any port needing an upgrade gives one /update call,
// even beside a downgrade. A rewrite or a downgrade flashes only when forced (-g or /f), and then
// with /f. An unknown adapter does nothing. With no ports at all, a forced run reports no
// hardware.
TEST_F(EmulexDiscoveryTest, RunFlowDecidesOverTheDiscoveredActions) {
  struct Case {
    const char* name;
    std::string ports;
    std::vector<std::string> args;
    int status;
    std::string flash_calls;
    std::string ending;  // the end of the log
  } const cases[] = {
      {"upgrade of the boot code alone",
       PortLine("US2.02A0", "UU5.03A6"),
       {},
       kExitUpdated,
       "/fc /update\n",
       "Flash complete [1]\n"},
      {"rewrite only",
       PortLine("US2.02A0", "UU5.12A1"),
       {},
       kExitNothingDone,
       "",
       kExpectedNoOperation},
      {"rewrite only, forced",
       PortLine("US2.02A0", "UU5.12A1"),
       {"-g"},
       kExitUpdated,
       "/fc /f\n",
       "Flash complete [1]\n"},
      {"downgrade",
       PortLine("US2.03A0", "UU5.12A1"),
       {},
       kExitNothingDone,
       "",
       kExpectedNoOperation},
      {"downgrade, forced",
       PortLine("US2.03A0", "UU5.12A1"),
       {"/f"},
       kExitUpdated,
       "/fc /f\n",
       "Flash complete [1]\n"},
      {"upgrade beside a downgrade",
       PortLine("US2.03A0", "UU5.12A1") + PortLine("US2.01A0", "UU5.12A1"),
       {},
       kExitUpdated,
       "/fc /update\n",
       "Flash complete [1]\n"},
      {"nothing the catalogue knows",
       "HBA=LPe35002, PCI ID=F400, VID=10DF, SSID=F410, "
       "SVID=10DF, Firmware=14.0.499.25, Boot Code=14.0.490.0\n",
       {},
       kExitNothingDone,
       "",
       kExpectedNoOperation},
      {"nothing found, forced", "", {"/f"}, kExitNothingDone, "", kExpectedNoHardware},
      {"too short firmware",
       PortLine("U", "UU5.12A1"),
       {},
       kExitUpdated,
       "/fc /update\n",
       "Flash complete [1]\n"},
  };
  for (const Case& c : cases) {
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", c.ports);
    // /s is appended so the console stays quiet. Only the log and the recorded tool calls are
    // checked.
    std::vector<std::string> args = c.args;
    args.push_back("/s");
    const SimRun run = machine.Run(args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(machine.MachineFile("emulex/flash-calls"), c.flash_calls) << c.name;
    // Guards the subtraction below, which would wrap around if the log were shorter than the
    // expected ending.
    ASSERT_GE(run.log.size(), c.ending.size()) << c.name;
    EXPECT_EQ(run.log.substr(run.log.size() - c.ending.size()), c.ending) << c.name;
  }
}

// A nonzero tool code (14 here) is printed and turns the run's exit status into kExitFailure.
TEST_F(EmulexDiscoveryTest, FlashToolCodeBecomesTheExitCode) {
  machine_.WriteMachineFile("emulex/ports", PortLine("US2.01A12", "UU5.03A6"));
  machine_.WriteMachineFile("emulex/flash-exit-code", "14");
  const SimRun run = machine_.Run({});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_NE(run.out.find("Flash Engine exit code: 14\n"
                         "Some updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n"),
            std::string::npos)
      << run.out;
}

// Removing the kit gives a discovery document with empty devices. A plain run then ends with the
// no-operation notice, a forced run ends with the no-hardware notice, and the flash tool is never
// called.
TEST_F(EmulexDiscoveryTest, MissingKitGivesAnEmptyDiscovery) {
  machine_.UseMachine("emulex-server");
  machine_.RemovePackageFile(kSampleEmulexKit);
  const SimRun discovery = machine_.Run({"/d", "doc.xml", "/s"});
  EXPECT_EQ(discovery.status, kExitNothingDone);
  EXPECT_NE(machine_.PackageFile("doc.xml").find("  <devices/>\n"), std::string::npos);
  const SimRun plain = machine_.Run({"/s"});
  EXPECT_EQ(plain.status, kExitNothingDone);
  EXPECT_EQ(plain.log.substr(plain.log.size() - kExpectedNoOperation.size()), kExpectedNoOperation);
  const SimRun forced = machine_.Run({"/s", "/f"});
  EXPECT_EQ(forced.status, kExitNothingDone);
  EXPECT_EQ(forced.log.substr(forced.log.size() - kExpectedNoHardware.size()), kExpectedNoHardware);
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"), "");
}

}  // namespace
}  // namespace fcfw::testing
