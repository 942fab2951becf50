// Packages end to end: each vendor's sample package as scripts/package.sh assembles it,
// unpacked on its simulated server and run there; and the log rotated by renaming, as the
// installed logrotate snippet does it, while a run writes and between runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = FCFW_SOURCE_DIR;
const std::string kDocumentDone = "Generating self-discovery XML...done.\n";

// Replaces what machine's package folder holds with the package in archive.
void UnpackInto(SimMachine& machine, const std::string& archive, const std::string& output) {
  for (const fs::directory_entry& entry : fs::directory_iterator(machine.PackagePath())) {
    fs::remove_all(entry.path());
  }
  ASSERT_EQ(
      RunProgram({"tar", "-xzf", archive, "-C", machine.PackagePath(), "--strip-components=1"},
                 output),
      0)
      << ReadFile(output);
}

class PackagingTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_SIMULATED_MACHINE(); }
  TempDir scratch_;
};

TEST_F(PackagingTest, AssembledSamplePackagesDiscoverTheirServers) {
  struct Sample {
    std::string vendor;
    std::string kit;      // what the package is assembled with
    std::string machine;  // sim/machines/<machine>
    bool hba_machine;     // found through HBA libraries and /sys, laid out with lay-out-machine
  } const samples[] = {
      {"emulex", std::string(FCFW_SIM_BUILD_DIR) + "/packages/emulex/" + kSampleEmulexKit,
       "emulex-server", false},
      {"qlogic", kSourceDir + "/sim/qlogic-tool/zkqlafwupdate", "qlogic-server", true},
      {"brocade", kSourceDir + "/sim/brocade-tool/bcu_bootupdate", "brocade-server", true},
  };
  const std::string output = scratch_.File("output");
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.vendor);
    const std::string packages = scratch_.File(sample.vendor);
    std::vector<std::string> assemble = {kSourceDir + "/scripts/package.sh", "--bin",
                                         SimMachine::ProgramFolder()};
    // This machine's own build is shipped only when told; a portable build needs no word.
    if (SimMachine::ProgramsOfThisBuild()) assemble.push_back("--allow-host-build");
    assemble.insert(assemble.end(),
                    {"--output", packages, "--version", "1.0", sample.vendor,
                     kSourceDir + "/sim/packages/" + sample.vendor + "/reference.xml", sample.kit});
    ASSERT_EQ(RunProgram(assemble, output), 0) << ReadFile(output);

    SimMachine machine(sample.vendor);
    UnpackInto(machine, packages + "/fcfw-" + sample.vendor + "-1.0.tar.gz", output);
    if (sample.hba_machine) {
      machine.UseHbaMachine(sample.machine);
    } else {
      machine.UseMachine(sample.machine);
    }
    // Run as an update manager runs it: the package's own executable, in the package folder.
    const SimRun run = machine.Run({"/d", "discovery.xml"}, LogPlace::kWritable,
                                   machine.PackagePath() + "/fcfw-" + sample.vendor);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    const std::string& log = run.log;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), kDocumentDone.size())), kDocumentDone)
        << log;
    EXPECT_EQ(machine.PackageFile("discovery.xml"), Golden(sample.machine + "-discovery.xml"));
    EXPECT_EQ(RunProgram(
                  {"xmllint", "--noout", "--schema", kSourceDir + "/schemas/discovery-document.xsd",
                   machine.PackagePath() + "/discovery.xml"},
                  output),
              0)
        << ReadFile(output);
  }
}

TEST_F(PackagingTest, LogRenamedWhileARunWritesKeepsEveryMessage) {
  // A kit whose query first renames the log, as logrotate does, and then answers as the
  // machine's kit does.
  const std::string kit_folder = scratch_.File("kit/elxflashStandalone-rotating/lx");
  fs::create_directories(kit_folder);
  const std::string script = kit_folder + "/elxflash.sh";
  ASSERT_TRUE(WriteFile(script,
                        "#!/bin/sh\n"
                        "mv /var/qrv/Component.log /var/qrv/Component.log.1\n"
                        "exec '" +
                            kSourceDir +
                            "/sim/emulex-kit/elxflashStandalone-linux-12.8.614.23/lx/elxflash.sh'"
                            " \"$@\"\n"));
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  SimMachine machine;
  machine.UseMachine("emulex-server");
  machine.RemovePackageFile(kSampleEmulexKit);
  const std::string output = scratch_.File("output");
  ASSERT_EQ(
      RunProgram({"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" elxflashStandalone-rotating", "sh",
                  scratch_.File("kit"), machine.PackagePath() + "/elxflashStandalone-rotating.zip"},
                 output),
      0)
      << ReadFile(output);

  const SimRun run = machine.Run({"/d", "discovery.xml"});
  EXPECT_EQ(run.status, 3);
  // The console shows the whole run; the renamed log holds what came before the rename, the
  // new one (made by the next message) what came after.
  EXPECT_EQ(run.out, kExpectedEmulexRunHead + kDocumentDone);
  EXPECT_EQ(ReadFile(machine.WorkFile("var/qrv/Component.log.1")), kExpectedEmulexRunHead);
  EXPECT_EQ(run.log, kDocumentDone);
  EXPECT_EQ(machine.PackageFile("discovery.xml"), Golden("emulex-server-discovery.xml"));
}

TEST_F(PackagingTest, LogrotateSnippetRotatesTheLogBetweenRuns) {
  if (access("/usr/sbin/logrotate", X_OK) != 0) {
    if (SimMachine::Required()) FAIL() << "logrotate is missing (scripts/test.sh installs it)";
    GTEST_SKIP() << "logrotate is missing";
  }
  SimMachine machine;
  machine.UseMachine("emulex-server");
  // logrotate reads only a configuration that no one else may write.
  const std::string snippet = machine.PackagePath() + "/logrotate-fcfw";
  fs::copy_file(kSourceDir + "/packaging/logrotate/fcfw", snippet);
  fs::permissions(snippet, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
  // Three runs with a forced rotation after each of the first two, all on the machine, whose
  // /var is the test's own.
  const SimRun run = machine.Run(
      {"-c",
       "for round in 1 2 3; do\n"
       "  \"$1\" /d discovery.xml >/dev/null\n"
       "  [ $round = 3 ] || /usr/sbin/logrotate -f -s /var/logrotate.state \"$2\" || exit 10\n"
       "done\n",
       "sh", SimMachine::ProgramPath("fcfw-emulex"), snippet},
      LogPlace::kWritable, "/bin/sh");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string one_run = kExpectedEmulexRunHead + kDocumentDone;
  EXPECT_EQ(run.log, one_run);
  // The newest rotation is kept plain (a tool that was still writing to it loses nothing); the
  // older one is compressed.
  EXPECT_EQ(ReadFile(machine.WorkFile("var/qrv/Component.log.1")), one_run);
  EXPECT_FALSE(FileExists(machine.WorkFile("var/qrv/Component.log.2")));
  const std::string unpacked = scratch_.File("oldest-log");
  EXPECT_EQ(RunProgram({"sh", "-c", "gzip -dc \"$1\" >\"$2\"", "sh",
                        machine.WorkFile("var/qrv/Component.log.2.gz"), unpacked},
                       scratch_.File("output")),
            0);
  EXPECT_EQ(ReadFile(unpacked), one_run);
}

}  // namespace
}  // namespace fcfw::testing
