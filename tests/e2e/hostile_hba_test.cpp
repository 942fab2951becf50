// The programs on machines whose HBA libraries, management libraries, hba.conf and vendor tools
// misbehave: adapters that cannot be identified, queries that fail, hang or flood, vendor
// handles that share their low bits, port counts without bound, hba.conf with long comments and
// duplicate lines, query reports with huge instance numbers or CR LF line ends, and tables that
// overflow. Each run must say what it could not see, never that there is nothing to do.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQLogic = "fcfw-qlogic";
constexpr const char* kBrocade = "fcfw-brocade";
constexpr const char* kQLogicScript = "hba/libqlsdm-x86_64.so.conf";
// Seconds the update tool's query (and the Emulex kit's unpack) may run before the run gives up;
// tests set "2" or "5" and expect that number back in the "did not finish within N seconds" error.
constexpr const char* kTimeLimitVariable = "FCFW_QUERY_TIME_LIMIT";
// Arguments for a discovery run that writes discovery.xml into the package folder.
const std::vector<std::string> kDiscovery = {"/d", "discovery.xml"};

// Last log line of a run that ends with kExitFailure because no adapter at all could be
// identified.
const std::string kNoAdapterIdentified =
    "ERROR! : No supported adapter was found, and some adapters could not be identified.\n";
// Last log line of a run whose update-tool query failed and printed no version lines.
const std::string kNoVersion =
    "ERROR! : The update tool's query failed and gave no version of any adapter.\n";

// Builds the per-adapter warning; for example, NotIdentified("bfa-1860-0", "fail to open adapter")
// gives "WARNING! : Adapter bfa-1860-0 could not be identified: fail to open adapter.\n".
std::string NotIdentified(const std::string& adapter, const std::string& reason) {
  return "WARNING! : Adapter " + adapter + " could not be identified: " + reason + ".\n";
}

// Replaces only the first occurrence of from. When from is absent, the ASSERT marks the test
// failed but returns only from Replace, so the caller goes on with the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Whether the process is gone; one killed a moment ago may still await its reaper.
bool ProcessGone(pid_t process) {
  // Polls up to 500 times at 10 ms, about five seconds. Signal 0 only probes whether the process
  // exists; only ESRCH counts as gone, so an EPERM answer keeps waiting.
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (kill(process, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The simulated QLogic server, with the package's update tool replaceable by a script.
class HostileQLogicTest : public ::testing::Test {
 protected:
  // The machine is built before SetUp runs, so it exists even when REQUIRE_SIMULATED_MACHINE skips
  // the test.
  HostileQLogicTest() : machine_("qlogic") {}
  void SetUp() override {
    REQUIRE_SIMULATED_MACHINE();
    // Lays out the QLogic server fresh for each test; the edits below then change its files before
    // any run.
    machine_.UseHbaMachine("qlogic-server");
  }
  // Runs fcfw-qlogic by default, with the log in the writable place, so run.log holds what this
  // run wrote.
  SimRun Run(const std::vector<std::string>& args, const char* program = kQLogic) {
    return machine_.Run(args, LogPlace::kWritable, program);
  }
  // A tool whose query (/q) runs query_body; a flash records its call as the stand-in does.
  void UseTool(const std::string& query_body) {
    // The script runs query_body for /q. A query body that does not exit falls through and, like
    // every other call, appends its arguments to flash-calls ("-" when there are none), so an
    // empty flash-calls shows no flash was attempted.
    machine_.WritePackageFile("zkqlafwupdate",
                              "#!/bin/sh\n"
                              "state=/var/lib/fcfw-sim/qlogic\n"
                              "if [ \"$1\" = /q ]; then\n" +
                                  query_body +
                                  "\nfi\n"
                                  "echo \"${*:--}\" >>\"$state/flash-calls\"\n");
  }
  void EditScript(const std::string& from, const std::string& to) {
    std::string script = machine_.MachineFile(kQLogicScript);
    Replace(script, from, to);
    machine_.WriteMachineFile(kQLogicScript, script);
  }
  // Byte-for-byte comparison with the golden discovery document of the unmodified server.
  void ExpectGoldenDocument() {
    EXPECT_EQ(machine_.PackageFile("discovery.xml"), Golden("qlogic-server-discovery.xml"));
  }
  SimMachine machine_;
};

TEST_F(HostileQLogicTest, AnAdapterWhoseExtensionFailsIsNamed) {
  // An extended_status on the first adapter makes its attribute read fail with retStatus 0x5. The
  // other adapters still yield a document, so the run ends with kExitNothingDone.
  EditScript("  handle 0x10001\n", "  handle 0x10001\n  extended_status 5\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  const std::string warning = NotIdentified(
      "qlogic-qle2562-0", "fail to read adapter attribs: handle used is 0x10001: retStatus is 0x5");
  EXPECT_EQ(run.log, kExpectedHbaRunHead + warning + "Generating self-discovery XML...done.\n");
}

TEST_F(HostileQLogicTest, NoAdapterIdentifiedFailsInsteadOfDoingNothing) {
  // A script with a single adapter whose attribute read fails; it has no handle line, and the
  // expected warning reports handle 0x1.
  machine_.WriteMachineFile(
      kQLogicScript,
      "adapter qlogic-qle2562-0\n  extended_status 1\n  node_wwn "
      "20:00:00:1b:32:9a:10:01\n  port\n    port_wwn 21:00:00:1b:32:9a:10:01\n");
  const std::string warning = NotIdentified(
      "qlogic-qle2562-0", "fail to read adapter attribs: handle used is 0x1: retStatus is 0x1");
  // Discovery and the argument-less update must both fail. Only the log's tail is compared,
  // because the two runs may log different lines before it.
  for (const std::vector<std::string>& args : {kDiscovery, std::vector<std::string>{}}) {
    const SimRun run = Run(args);
    EXPECT_EQ(run.status, kExitFailure);
    const std::string added = kExpectedHbaRunHead + warning + kNoAdapterIdentified;
    ASSERT_GE(run.log.size(), added.size());
    EXPECT_EQ(run.log.substr(run.log.size() - added.size()), added);
  }
  // A failed run must leave neither a document nor a flash call behind.
  EXPECT_FALSE(machine_.PackageFileExists("discovery.xml"));
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "");
}

TEST_F(HostileQLogicTest, AdapterNamesOfTheStandardsLengthStillOpen) {
  // 17 + 120 = 137 characters. The document still matches the golden one, so the long name does
  // not change its content.
  const std::string long_name = "qlogic-qle2562-0-" + std::string(120, 'x');
  EditScript("adapter qlogic-qle2562-0\n", "adapter " + long_name + "\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + "Generating self-discovery XML...done.\n");
  ExpectGoldenDocument();
}

TEST_F(HostileQLogicTest, HandlesThatShareTheirLowBitsReadTheirOwnAdapter) {
  // Read through the low bits alone, the second adapter answered as the first.
  EditScript("  handle 0x10002\n", "  handle 0x20001\n");
  EditScript("  handle 0x10003\n", "  handle 0x30001\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  ExpectGoldenDocument();
}

TEST_F(HostileQLogicTest, AFailedOpenFailsWhereverTheLibraryIsListed) {
  // Behind another library the failed open became a handle, and the adapter read as sound.
  machine_.WriteRootFile("etc/hba.conf",
                         "absent\t/usr/lib/libabsent.so\nqlogic\t/usr/lib64/libqlsdm-x86_64.so\n");
  EditScript("  handle 0x10001\n", "  handle 0\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  // The absent library's load failure is expected twice on the console.
  EXPECT_EQ(CountOf(run.out, kExpectedLoadFailure), 2) << run.out;
  EXPECT_NE(run.log.find(NotIdentified("qlogic-qle2562-0", "fail to open adapter")),
            std::string::npos)
      << run.log;
  // The adapters that did open still give four devices in the document.
  EXPECT_EQ(CountOf(machine_.PackageFile("discovery.xml"), "<device>"), 4);
}

TEST_F(HostileQLogicTest, APortCountWithoutBoundIsCutAndNamed) {
  // 0xFFFFFFFF is 4294967295; the program reads only 256 ports and says so, and the document stays
  // golden.
  EditScript("  handle 0x10001\n", "  handle 0x10001\n  number_of_ports 0xFFFFFFFF\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedHbaRunHead +
                         "WARNING! : Adapter qlogic-qle2562-0 reports 4294967295 ports; only the "
                         "first 256 were read.\n"
                         "Generating self-discovery XML...done.\n");
  ExpectGoldenDocument();
}

TEST_F(HostileQLogicTest, LongCommentAndDuplicateLineInHbaConf) {
  // The tail of the comment names a library; were it read as a line, the library would load.
  machine_.InstallStandInHbaLibrary("usr/lib/libtail.so");
  machine_.WriteMachineFile("hba/libtail.so.conf", "adapter qlogic-tail\n");
  // The comment line is 1 + 510 characters before "tail\t/usr/lib/libtail.so". The "again" line
  // repeats the QLogic library's path under a second name.
  machine_.WriteRootFile("etc/hba.conf", "#" + std::string(510, 'c') +
                                             "tail\t/usr/lib/libtail.so\n"
                                             "qlogic\t/usr/lib64/libqlsdm-x86_64.so\n"
                                             "again\t/usr/lib64/libqlsdm-x86_64.so\n");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedHbaRunHead + "Generating self-discovery XML...done.\n");
  ExpectGoldenDocument();  // every adapter once
  // The library leaves no trace file, so the comment's tail never loaded it.
  EXPECT_FALSE(FileExists(machine_.WorkFile("machine/hba/libtail.so.trace")));
}

TEST_F(HostileQLogicTest, WhatTheTablesHaveNoRoomForIsNamed) {
  std::string config;
  // 32 absent libraries fill the table, which pushes the QLogic library to 33rd. It is named as
  // left out, no adapter remains, and the run fails.
  for (int i = 0; i < 32; ++i) {
    config += "absent" + std::to_string(i) + "\t/usr/lib/libabsent" + std::to_string(i) + ".so\n";
  }
  config += "qlogic\t/usr/lib64/libqlsdm-x86_64.so\n";
  machine_.WriteRootFile("etc/hba.conf", config);
  const SimRun crowded = Run(kDiscovery);
  EXPECT_EQ(crowded.status, kExitFailure);
  EXPECT_NE(crowded.log.find("WARNING! : Libraries past the first 32 in /etc/hba.conf were left "
                             "out: /usr/lib64/libqlsdm-x86_64.so.\n"),
            std::string::npos)
      << crowded.log;

  machine_.WriteRootFile("etc/hba.conf", "qlogic\t/usr/lib64/libqlsdm-x86_64.so\n");
  std::string script;
  // 66 adapters against room for 64: the warning names the 2 that were left out and their library.
  for (int i = 0; i < 66; ++i) script += "adapter qlogic-" + std::to_string(i) + "\n";
  machine_.WriteMachineFile(kQLogicScript, script);
  const SimRun many = Run(kDiscovery);
  EXPECT_NE(many.log.find("WARNING! : Adapters past the first 64 were left out: 2 of qlogic.\n"),
            std::string::npos)
      << many.log;
}

TEST_F(HostileQLogicTest, QueryReportWithHugeInstanceNumbersOrCrLfLines) {
  // The unedited query text is kept in query for the CR LF and NUL cases below.
  std::string query = machine_.MachineFile("qlogic/query");
  // A number past an int once wrapped onto instance 0 and took its port.
  machine_.WriteMachineFile("qlogic/query", query +
                                                "----------------------------------------\n"
                                                "HBA Instance : 4294967296\n"
                                                "Port Name : 21-00-00-1B-32-9A-10-01\n"
                                                "Flash Image Version : 9.99\n"
                                                "----------------------------------------\n");
  EXPECT_EQ(Run(kDiscovery).status, kExitNothingDone);
  ExpectGoldenDocument();

  // With CR LF nothing paired: every image read as an upgrade, the newer one too.
  std::string crlf;
  // Turns each LF into CR LF and leaves every other byte, so the same report differs only in its
  // line ends.
  for (char ch : query) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  machine_.WriteMachineFile("qlogic/query", crlf);
  EXPECT_EQ(Run(kDiscovery).status, kExitNothingDone);
  ExpectGoldenDocument();

  // A NUL inside a version is kept with the rest of the text.
  Replace(query, "Flash Image Version : 3.40\n",
          std::string("Flash Image Version : 3.40\0b\n", 29));
  machine_.WriteMachineFile("qlogic/query", query);
  EXPECT_EQ(Run(kDiscovery).status, kExitNothingDone);
  // The NUL reaches the document as the character reference &#xFFFD;, between "3.40" and "b".
  EXPECT_NE(machine_.PackageFile("discovery.xml").find("<active_version value=\"3.40&#xFFFD;b\"/>"),
            std::string::npos)
      << machine_.PackageFile("discovery.xml");
}

TEST_F(HostileQLogicTest, AQueryThatFailsWithoutVersionsFailsTheRun) {
  // The tool prints a message with no versions and exits 5. Both discovery and the /s update must
  // fail without a document or a flash call.
  UseTool("echo 'zkqlafwupdate: cannot reach the adapters'\nexit 5");
  for (const std::vector<std::string>& args : {kDiscovery, std::vector<std::string>{"/s"}}) {
    const SimRun run = Run(args);
    EXPECT_EQ(run.status, kExitFailure);
    const std::string added = kExpectedHbaRunHead +
                              "WARNING! : The update tool's query ended with exit code 5.\n" +
                              kNoVersion;
    ASSERT_GE(run.log.size(), added.size());
    EXPECT_EQ(run.log.substr(run.log.size() - added.size()), added);
  }
  EXPECT_FALSE(machine_.PackageFileExists("discovery.xml"));
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "");

  // With versions in what it printed, the run goes on as before, the code noted.
  UseTool("cat \"$state/query\"\nexit 5");
  const SimRun run = Run(kDiscovery);
  EXPECT_EQ(run.status, kExitNothingDone);
  const std::string tail =
      "WARNING! : The update tool's query ended with exit code 5.\n"
      "Generating self-discovery XML...done.\n";
  ASSERT_GE(run.log.size(), tail.size());
  EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail);
  ExpectGoldenDocument();
}

TEST_F(HostileQLogicTest, AQueryThatHangsIsEndedWithItsChildren) {
  // The two-second limit holds for the rest of the test, including the run at the end.
  const ScopedVariable limit(kTimeLimitVariable, "2");
  // The query backgrounds a long sleep, records its pid in query-child, and waits on it. Ending
  // only the shell would leave the sleep alive, and ProcessGone would fail.
  UseTool("sleep 600 &\necho $! >\"$state/query-child\"\nwait");
  const SimRun run = Run({"/s"});
  EXPECT_EQ(run.status, kExitFailure);
  const std::string tail = "ERROR! : The update tool's query did not finish within 2 seconds.\n";
  ASSERT_GE(run.log.size(), tail.size());
  EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail);
  EXPECT_EQ(machine_.MachineFile("qlogic/flash-calls"), "");
  // atoi gives 0 on an empty or unreadable file, which the ASSERT_GT rejects before any process is
  // probed.
  const pid_t child = std::atoi(machine_.MachineFile("qlogic/query-child").c_str());
  ASSERT_GT(child, 0);
  EXPECT_TRUE(ProcessGone(child));
  // The run lock went with the run: the next run is not held up.
  UseTool("cat \"$state/query\"");
  // This second run uses a tool that answers at once; its success under the same limit shows that
  // nothing from the hung run still blocks a new one.
  EXPECT_EQ(Run(kDiscovery).status, kExitNothingDone);
}

TEST_F(HostileQLogicTest, AQueryThatFloodsIsCut) {
  // More than the 64 MiB kept: the rest is read and dropped, and the run says so.
  UseTool("yes \"$(printf '%01000d' 0)\" | head -c 70000000");
  // This run uses the default time limit, since the ScopedVariable is only declared below.
  const SimRun cut = Run(kDiscovery);
  EXPECT_EQ(cut.status, kExitNothingDone);
  EXPECT_NE(cut.log.find("WARNING! : The update tool's query printed more than 67108864 bytes; "
                         "the rest was dropped.\n"),
            std::string::npos)
      << cut.log.substr(0, 1000);
  // Output without end meets the time limit.
  const ScopedVariable limit(kTimeLimitVariable, "5");
  // Without head the output never ends, so the five-second limit ends the query and the run fails.
  UseTool("yes \"$(printf '%01000d' 0)\"");
  const SimRun endless = Run(kDiscovery);
  EXPECT_EQ(endless.status, kExitFailure);
  EXPECT_NE(endless.log.find("ERROR! : The update tool's query did not finish within 5 seconds.\n"),
            std::string::npos);
}

TEST(HostileBrocadeTest, ManagementLibraryAbsentOrOneEntryUnreadable) {
  REQUIRE_SIMULATED_MACHINE();
  // The five adapters of the simulated Brocade server, all expected as unidentified when the
  // library is gone.
  const char* adapters[] = {"bfa-1860-0", "bfa-1860-1", "bfa-825-0", "bfa-825-1", "bfa-1020-0"};
  {
    SCOPED_TRACE("absent");
    SimMachine machine("brocade");
    machine.UseHbaMachine("brocade-server");
    // Without bfahbaapi.so every adapter fails with "unable to load bfahbaapi". Discovery fails,
    // and so does the update run, which must not report "No operation".
    fs::remove(machine.WorkFile("root/usr/lib/bfahbaapi.so"));
    std::string warnings;
    for (const char* adapter : adapters)
      warnings += NotIdentified(adapter, "unable to load bfahbaapi");
    const SimRun run = machine.Run(kDiscovery, LogPlace::kWritable, kBrocade);
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_EQ(run.log, kExpectedHbaRunHead + warnings + kNoAdapterIdentified);
    EXPECT_FALSE(machine.PackageFileExists("discovery.xml"));
    const SimRun update = machine.Run({}, LogPlace::kWritable, kBrocade);
    EXPECT_EQ(update.status, kExitFailure);
    EXPECT_EQ(update.log.find("No operation"), std::string::npos);
  }
  {
    SCOPED_TRACE("first entry cannot be opened");
    SimMachine machine("brocade");
    machine.UseHbaMachine("brocade-server");
    std::string script = machine.MachineFile("hba/bfahbaapi.so.conf");
    // Handle 0 on bfa0 fails the open of bfa-1860-0 only; the run still writes a document.
    Replace(script, "adapter bfa0\n", "adapter bfa0\n  handle 0\n");
    machine.WriteMachineFile("hba/bfahbaapi.so.conf", script);
    const SimRun run = machine.Run(kDiscovery, LogPlace::kWritable, kBrocade);
    EXPECT_EQ(run.status, kExitNothingDone);
    EXPECT_EQ(run.log, kExpectedHbaRunHead + NotIdentified("bfa-1860-0", "fail to open adapter") +
                           "Generating self-discovery XML...done.\n");
    // Every adapter after it is still found.
    EXPECT_EQ(CountOf(machine.PackageFile("discovery.xml"), "<device>"),
              CountOf(Golden("brocade-server-discovery.xml"), "<device>") - 1);
  }
}

// The Emulex kit, with its script's query replaced.
class HostileEmulexTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_SIMULATED_MACHINE(); }
  // Builds a kit folder holding lx/elxflash.sh with query_body, and puts it in place of the
  // machine's Emulex kit; the state variable points the script at the Emulex simulation state.
  void UseKitQuery(const std::string& query_body) {
    TempDir kit;
    const std::string scripts = kit.File(std::string(kSampleEmulexKitFolder) + "/lx");
    fs::create_directories(scripts);
    WriteFile(scripts + "/elxflash.sh",
              "#!/bin/sh\nstate=/var/lib/fcfw-sim/emulex\n" + query_body + "\n");
    ASSERT_TRUE(machine_.ReplaceEmulexKit(kit.path()));
  }
  SimMachine machine_;
};

TEST_F(HostileEmulexTest, AQueryThatFailsOrHangsFailsTheRun) {
  // The query exits 4 without versions: the log is the Emulex run head, the exit-code warning and
  // kNoVersion, and no document is written.
  UseKitQuery("echo 'elxflash: no adapter answered'; exit 4");
  const SimRun failed = machine_.Run(kDiscovery);
  EXPECT_EQ(failed.status, kExitFailure);
  EXPECT_EQ(failed.log, kExpectedEmulexRunHead +
                            "WARNING! : The update tool's query ended with exit code 4.\n" +
                            kNoVersion);
  EXPECT_FALSE(machine_.PackageFileExists("discovery.xml"));

  const ScopedVariable limit(kTimeLimitVariable, "2");
  // A query that only sleeps meets the two-second limit during the update run.
  UseKitQuery("sleep 600");
  const SimRun hung = machine_.Run({});
  EXPECT_EQ(hung.status, kExitFailure);
  const std::string tail = "ERROR! : The update tool's query did not finish within 2 seconds.\n";
  EXPECT_EQ(hung.log.substr(hung.log.size() - tail.size()), tail);
}

TEST_F(HostileEmulexTest, AnUnpackThatHangsFailsTheRun) {
  const ScopedVariable limit(kTimeLimitVariable, "2");
  TempDir tools;
  // A fake unzip that only sleeps; putting its folder first on PATH makes the kit's unpack use it.
  WriteFile(tools.File("unzip"), "#!/bin/sh\nsleep 600\n");
  fs::permissions(tools.File("unzip"), fs::perms(0755));
  const ScopedVariable path("PATH", tools.path() + ":" + std::getenv("PATH"));
  const SimRun run = machine_.Run({});
  EXPECT_EQ(run.status, kExitFailure);
  // The whole log is compared: discovery stops at "Preparing the Emulex Kit" with FAILED! and the
  // unpack timeout, and nothing follows.
  EXPECT_EQ(run.log, kExpectedRunSeparator +
                         "Loading references...done.\n"
                         "Performing discovery...\n"
                         "Preparing the Emulex Kit...FAILED!\n"
                         "ERROR! : The update tool's unpack did not finish within 2 seconds.\n");
}

}  // namespace
}  // namespace fcfw::testing
