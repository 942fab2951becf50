// The programs against hostile input and a hostile machine: tool output with control bytes, a
// kill while the document is written, full file systems, stale and duplicate kits, tools that
// are symbolic links, signals during a flash, and two runs at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMoreThanOneKit = "ERROR! : More than one flash kit found.\n";
constexpr const char* kNotRegular = "ERROR! : The flash tool is not a regular file.\n";

// A port whose firmware the sample catalogue upgrades, its firmware text given.
std::string PortLine(const std::string& firmware) {
  return "HBA=LPe12002-M8, Port Type=FC, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, "
         "Firmware=" +
         firmware + ", Boot Code=UU5.03A6\n";
}

const std::string kUpdateLog =
    kExpectedEmulexRunHead +
    "Performing flash -- DO NOT INTERRUPT!\n"
    "Executing flash engine: ./elxflashStandalone*/lx/elxflash.sh /fc  /update 1>> "
    "/var/qrv/Component.log 2>> /var/qrv/Component.log 3>> /var/qrv/Component.log\n"
    "elxflash: updating the firmware of every adapter port (/fc /update)\n"
    "elxflash: adapter reset pending\n"
    "elxflash: trace written to descriptor 3\n"
    "Flash Engine exit code: 0\n"
    "All updates were successful.  Reboot needed.\n"
    "Flash complete [1]\n";

class HardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SIMULATED_MACHINE();
    machine_.WriteMachineFile("emulex/ports", PortLine("US2.01A12"));
  }

  // The names in a folder of the package.
  std::vector<std::string> PackageFolder(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(machine_.PackagePath() + "/" + folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  SimMachine machine_;
};

TEST_F(HardeningTest, NearMissQueryLinesMatchNothing) {
  // Lines that almost match the port line: once made the engine backtrack for minutes.
  std::string repeated;
  for (int i = 0; i < 40; ++i) repeated += "PCI ID=1,VID=1,SSID=1,SVID=1,Firmware=1,";
  const std::string misspelt =
      "HBA=LPe12002-M8, Port Type=FC, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
      "SVID=10DF, Firmware=US2.01A12, BootCode=UU5.03A6, Driver=lpfc 14.2.0.17";
  std::string joined = misspelt;
  for (int i = 1; i < 32; ++i) joined += ", " + misspelt;
  for (const std::string& line : {"HBA=x," + repeated, joined}) {
    machine_.WriteMachineFile("emulex/ports", line + "\n");
    const SimRun run = machine_.Run({"/d", "discovery.xml"});
    EXPECT_EQ(run.status, kExitNothingDone);
    EXPECT_EQ(run.out, kExpectedEmulexRunHead + "Generating self-discovery XML...done.\n");
    EXPECT_EQ(machine_.PackageFile("discovery.xml"), kExpectedEmptyDocument);
  }
}

TEST_F(HardeningTest, ControlBytesFromTheToolKeepTheDocumentWellFormed) {
  machine_.WriteMachineFile("emulex/ports", PortLine("US2.01\x01"
                                                     "A12\x1b"));
  const SimRun run = machine_.Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  // (the harness checks that the document parses)
  EXPECT_NE(machine_.PackageFile("discovery.xml")
                .find("<active_version value=\"2.01&#xFFFD;A12&#xFFFD;\"/>"),
            std::string::npos)
      << machine_.PackageFile("discovery.xml");
}

TEST_F(HardeningTest, AKillWhileTheDocumentIsWrittenLeavesTheOldOrTheWholeNewDocument) {
  const std::string old_document = "<?xml version=\"1.0\"?>\n<old/>\n";
  machine_.WritePackageFile("discovery.xml", old_document);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(machine_.Run({"/d", "discovery.xml"}).status, kExitNothingDone);
  const double duration =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string new_document = machine_.PackageFile("discovery.xml");
  // Kills spread over the whole run, so some land while the document is written.
  constexpr int kKills = 16;
  for (int kill = 0; kill < kKills; ++kill) {
    machine_.WritePackageFile("discovery.xml", old_document);
    RunConditions conditions;
    conditions.signal = "KILL";
    conditions.signal_after = duration * kill / kKills;
    machine_.RunUnder(conditions, {"/d", "discovery.xml"});
    const std::string document = machine_.PackageFile("discovery.xml");
    EXPECT_TRUE(document == old_document || document == new_document)
        << "after a kill at " << conditions.signal_after << " s:\n"
        << document;
  }
}

TEST_F(HardeningTest, AKillBetweenWritingTheDocumentAndRenamingItKeepsTheOldDocument) {
  // The kill lands at a known step: as the program makes the written bytes reach the disk, and
  // as it renames the written file over the document. A temporary file left behind shows that
  // the kill landed after the new document was begun and before it took the old one's place.
  const std::string old_document = "<?xml version=\"1.0\"?>\n<old/>\n";
  for (const char* step : {"fsync", "rename"}) {
    SCOPED_TRACE(step);
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", PortLine("US2.01A12"));
    machine.WritePackageFile("discovery.xml", old_document);
    const SimRun run =
        machine.Run({step, "--", SimMachine::ProgramPath("fcfw-emulex"), "/d", "discovery.xml"},
                    LogPlace::kWritable, SimMachine::ProgramPath("fcfw-sim-kill-at-syscall"));
    EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
    EXPECT_EQ(machine.PackageFile("discovery.xml"), old_document);
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(machine.PackagePath())) {
      if (entry.path().filename().string().rfind(".discovery.xml.", 0) == 0) ++temporaries;
    }
    EXPECT_EQ(temporaries, 1);
  }
}

TEST_F(HardeningTest, AFullFileSystemUnderTheLogWarnsForEveryLine) {
  RunConditions conditions;
  conditions.full_folder = "var/qrv";
  const SimRun run = machine_.RunUnder(conditions, {"/d", "discovery.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  // Each insertion that could not be written is followed by the warning.
  std::string expected;
  for (const char* insertion :
       {"---------------------------------------------------\n", "Loading references...", "done.\n",
        "Performing discovery...\n", "Preparing the Emulex Kit...", "done\n",
        "Generating self-discovery XML...", "done.\n"}) {
    expected += std::string(insertion) + kExpectedLogUnwritable;
  }
  EXPECT_EQ(run.out, expected);
  EXPECT_TRUE(machine_.PackageFileExists("discovery.xml"));
}

TEST_F(HardeningTest, AFullFileSystemUnderTheDocumentKeepsTheOldOne) {
  const std::string old_document = "<?xml version=\"1.0\"?>\n<old/>\n";
  fs::create_directories(machine_.PackagePath() + "/out");
  machine_.WritePackageFile("out/discovery.xml", old_document);
  RunConditions conditions;
  conditions.full_folder = "package/out";
  const SimRun run = machine_.RunUnder(conditions, {"/d", "out/discovery.xml"});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.out, kExpectedEmulexRunHead + "Generating self-discovery XML...FAILED!\n");
  EXPECT_EQ(machine_.PackageFile("out/discovery.xml"), old_document);
  EXPECT_EQ(PackageFolder("out"), std::vector<std::string>{"discovery.xml"});
}

TEST_F(HardeningTest, TwoKitsAreRefused) {
  struct Row {
    const char* label;
    void (*arrange)(SimMachine&);
    std::string log;
  };
  const Row rows[] = {
      {"two archives",
       [](SimMachine& machine) {
         fs::copy_file(machine.PackagePath() + "/" + kSampleEmulexKit,
                       machine.PackagePath() + "/elxflashStandalone-linux-11.0.0.0.zip");
       },
       kExpectedRunSeparator + "Loading references...done.\nPerforming discovery...\n" +
           kMoreThanOneKit},
      {"a stale unpacked kit beside the archive",
       [](SimMachine& machine) {
         fs::create_directories(machine.PackagePath() + "/elxflashStandalone-linux-11.0.0.0/lx");
         machine.WritePackageFile("elxflashStandalone-linux-11.0.0.0/lx/elxflash.sh",
                                  "#!/bin/sh\necho stale kit >&2\n");
       },
       kExpectedEmulexRunHead + kMoreThanOneKit},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SimMachine machine;
    machine.WriteMachineFile("emulex/ports", PortLine("US2.01A12"));
    row.arrange(machine);
    const SimRun update = machine.Run({});
    EXPECT_EQ(update.status, kExitFailure);
    EXPECT_EQ(update.log, row.log);
    const SimRun discovery = machine.Run({"/d", "discovery.xml"});
    EXPECT_EQ(discovery.status, kExitFailure);
    EXPECT_FALSE(machine.PackageFileExists("discovery.xml"));
    EXPECT_EQ(machine.MachineFile("emulex/flash-calls"), "");
  }
}

// A file outside the package that a tool in the package links to.
struct OutsideFile {
  explicit OutsideFile(const TempDir& dir) : path(dir.File("outside.sh")) {
    WriteFile(path, "#!/bin/sh\ntouch \"" + dir.File("outside-ran") + "\"\n");
    chmod(path.c_str(), 0644);
  }
  mode_t Mode() const {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
  }
  std::string path;
};

TEST_F(HardeningTest, AKitScriptThatIsASymbolicLinkIsNeitherChangedNorRun) {
  TempDir outside_dir;
  const OutsideFile outside(outside_dir);
  // A kit archive whose script is a link to the outside file.
  TempDir kit;
  const std::string scripts = kit.File(std::string(kSampleEmulexKitFolder) + "/lx");
  fs::create_directories(scripts);
  fs::create_symlink(outside.path, scripts + "/elxflash.sh");
  ASSERT_TRUE(machine_.ReplaceEmulexKit(kit.path()));
  const SimRun discovery = machine_.Run({"/d", "discovery.xml"});
  EXPECT_EQ(discovery.status, kExitNothingDone);
  EXPECT_EQ(CountOf(machine_.PackageFile("discovery.xml"), "<device>"), 0);
  // Treated as missing, the script answers no query, so there is nothing to flash either.
  const SimRun update = machine_.Run({"/f"});
  EXPECT_EQ(update.status, kExitNothingDone);
  EXPECT_EQ(update.out, kExpectedEmulexRunHead + kExpectedNoHardware);
  EXPECT_EQ(outside.Mode(), 0644u);
  EXPECT_FALSE(FileExists(outside_dir.File("outside-ran")));
}

TEST(HardeningHbaToolsTest, ToolsThatAreSymbolicLinksAreNeitherChangedNorRun) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* program;
    const char* package;
    const char* machine;
    const char* tool;
  };
  for (const Row& row : {Row{"fcfw-qlogic", "qlogic", "qlogic-server", "zkqlafwupdate"},
                         Row{"fcfw-brocade", "brocade", "brocade-server", "bcu_bootupdate"}}) {
    SCOPED_TRACE(row.program);
    TempDir outside_dir;
    const OutsideFile outside(outside_dir);
    SimMachine machine(row.package);
    machine.UseHbaMachine(row.machine);
    machine.RemovePackageFile(row.tool);
    fs::create_symlink(outside.path, machine.PackagePath() + "/" + row.tool);
    const SimRun discovery = machine.Run({"/d", "discovery.xml"}, LogPlace::kWritable, row.program);
    EXPECT_EQ(discovery.status, kExitNothingDone);
    const SimRun update = machine.Run({"/f"}, LogPlace::kWritable, row.program);
    EXPECT_EQ(update.status, kExitFailure);
    EXPECT_NE(update.log.find(std::string(kNotRegular) + "Flash complete [7]\n"), std::string::npos)
        << update.log;
    EXPECT_EQ(update.log.find("Executing flash engine"), std::string::npos);
    EXPECT_EQ(outside.Mode(), 0644u);
    EXPECT_FALSE(FileExists(outside_dir.File("outside-ran")));
  }
  // QLogic: the linked tool is treated as missing, so no image version is known.
  TempDir outside_dir;
  const OutsideFile outside(outside_dir);
  SimMachine machine("qlogic");
  machine.UseHbaMachine("qlogic-server");
  machine.RemovePackageFile("zkqlafwupdate");
  fs::create_symlink(outside.path, machine.PackagePath() + "/zkqlafwupdate");
  machine.Run({"/d", "discovery.xml"}, LogPlace::kWritable, "fcfw-qlogic");
  EXPECT_EQ(CountOf(machine.PackageFile("discovery.xml"), "<active_version value=\"\"/>"), 5);
}

TEST_F(HardeningTest, ASignalDuringTheFlashWaitsForTheTool) {
  // The tool sleeps after it has written its start marker; the signal reaches the program (its
  // default action kept for SIGINT and SIGQUIT) while the program waits for the tool.
  machine_.WriteMachineFile("emulex/flash-seconds", "1\n");
  for (const char* signal : {"TERM", "HUP", "INT", "QUIT"}) {
    SCOPED_TRACE(signal);
    RunConditions conditions;
    conditions.signal = signal;
    conditions.signal_when = "emulex/flash-started";
    const SimRun run = machine_.RunUnder(conditions, {});
    EXPECT_EQ(run.status, kExitUpdated);
    EXPECT_TRUE(FileExists(machine_.WorkFile("machine/emulex/flash-started")));
    const std::string tail =
        "Flash Engine exit code: 0\nAll updates were successful.  Reboot needed.\n"
        "Flash complete [1]\n";
    ASSERT_GE(run.log.size(), tail.size());
    EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail);
  }
}

TEST_F(HardeningTest, TwoRunsAtOnceTakeTurns) {
  if (SimMachine::UnderValgrind()) GTEST_SKIP() << "its timing does not hold under valgrind";
  machine_.WriteMachineFile("emulex/flash-seconds", "1\n");
  const std::vector<SimRun> runs = machine_.RunConcurrently(2, {});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].status, kExitUpdated);
  EXPECT_EQ(runs[1].status, kExitUpdated);
  // The second run waited for the first: the two runs' lines do not interleave.
  EXPECT_EQ(machine_.Log(), kUpdateLog + kUpdateLog);
  EXPECT_EQ(machine_.MachineFile("emulex/flash-calls"), "/fc /update\n/fc /update\n");
}

}  // namespace
}  // namespace fcfw::testing
