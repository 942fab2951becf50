// The Emulex executable's command line, log, catalogue loading and discovery document, run on
// the simulated machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {
namespace {

// Usage text printed for /h or -h, and also printed ahead of kParseError. All three programs are
// expected to print exactly this text.
const std::string kUsage =
    "RZXXXXXX.vupak [options]\n"
    "    options\n"
    "    --------------------------\n"
    "    /f = Force the installation\n"
    "    /s = Execute silently\n"
    "    /d [path] = Perform self-discovery and output to [path]\n";
// Follows the usage text when /d or -d is the last argument and so has no path to take.
const std::string kParseError = "ERROR! : Failed to parse command line\n";

// Fixture for the tests below. SetUp runs REQUIRE_SIMULATED_MACHINE before each test body. The
// tests that use machine_ without naming a package expect the Emulex run head.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_SIMULATED_MACHINE(); }
  SimMachine machine_;
};

// Each case pins the exit status and the exact stdout, and stderr must stay empty. A parse error
// exits with kExitFailure and prints the usage followed by kParseError. For example, {"/s", "/d"}
// fails because /d comes last with no path after it.
TEST_F(CliTest, UsageAndParseErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } const cases[] = {
      {{"/h"}, kExitNothingDone, kUsage},
      {{"-h"}, kExitNothingDone, kUsage},
      {{"/s", "/h"}, kExitNothingDone, kUsage},  // usage ignores silent
      {{"/h", "/d"}, kExitNothingDone, kUsage},  // nothing after /h is examined
      {{"/d", "/h"}, kExitNothingDone, kUsage},  // /h is the path, then examined itself
      {{"/d"}, kExitFailure, kUsage + kParseError},
      {{"-d"}, kExitFailure, kUsage + kParseError},
      {{"/s", "/d"}, kExitFailure, kUsage + kParseError},
      {{"/f", "x", "-d"}, kExitFailure, kUsage + kParseError},
  };
  struct Program {
    const char* name;
    const char* package;
  };
  // The same table is checked against all three programs. Each program runs on a machine built
  // with its own package name.
  for (const Program& program : {Program{"fcfw-emulex", "emulex"}, Program{"fcfw-qlogic", "qlogic"},
                                 Program{"fcfw-brocade", "brocade"}}) {
    // One machine per program, reused for every case. kWritable keeps unwritable-log warnings out
    // of run.out, so the expected output stays the bare usage.
    SimMachine machine(program.package);
    for (const Case& c : cases) {
      const SimRun run = machine.Run(c.args, LogPlace::kWritable, program.name);
      // Failure label made of the program name and the printed argument list, so a failing case
      // names both.
      const std::string name = program.name + (" " + ::testing::PrintToString(c.args));
      EXPECT_EQ(run.status, c.status) << name;
      EXPECT_EQ(run.out, c.out) << name;
      EXPECT_EQ(run.err, "") << name;
    }
  }
}

// Even usage and parse-error runs create the log, yet write nothing into it.
TEST_F(CliTest, EveryStartCreatesTheLogButLogsNothingBeforeTheRun) {
  struct Program {
    const char* name;
    const char* package;
  };
  for (const Program& program : {Program{"fcfw-emulex", "emulex"}, Program{"fcfw-qlogic", "qlogic"},
                                 Program{"fcfw-brocade", "brocade"}}) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/h"}, {"/s", "-h"}, {"/d"}}) {
      const std::string name = program.name + (" " + ::testing::PrintToString(args));
      // A fresh machine for each case, so the ASSERT_FALSE proves that this run created the log.
      SimMachine machine(program.package);
      ASSERT_FALSE(machine.LogExists()) << name;
      const SimRun run = machine.Run(args, LogPlace::kWritable, program.name);
      EXPECT_TRUE(machine.LogExists()) << name;
      EXPECT_EQ(run.log, "") << name;
    }
  }
}

// An empty list, case variants such as /S, long forms such as --silent, and bare words or a lone
// "-" are all skipped. Each run then goes on as if it had no arguments and ends with the
// no-operation notice.
TEST_F(CliTest, ArgumentsThatAreNotOptionsAreIgnored) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"/S"}, {"--silent"}, {"/x", "s", "-"}}) {
    const SimRun run = machine_.Run(args);
    EXPECT_EQ(run.status, kExitNothingDone) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, kExpectedEmulexRunHead + "NOTICE : No operation was done.\n");
  }
}

// Options act only after the whole line is parsed. A second -d replaces the first path, so only
// b.xml appears. A /h anywhere ends the run with the usage, even after a valid /d, and then no
// document is written.
TEST_F(CliTest, OptionsTakeEffectInTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string log;
    std::vector<std::string> documents;  // written into the package directory
  } const cases[] = {
      {"-s silences the console",
       {"-s"},
       kExitNothingDone,
       "",
       kExpectedEmulexRunHead + kExpectedNoOperation,
       {}},
      {"a later -d path replaces the earlier",
       {"/d", "a.xml", "-d", "b.xml", "-s"},
       kExitNothingDone,
       "",
       kExpectedEmulexRunHead + "Generating self-discovery XML...done.\n",
       {"b.xml"}},
      {"/h after /d shows the usage and writes nothing",
       {"/d", "doc.xml", "/h"},
       kExitNothingDone,
       kUsage,
       "",
       {}},
  };
  // A fresh machine for each case keeps documents written by an earlier case from counting here.
  for (const Case& c : cases) {
    SimMachine machine;
    const SimRun run = machine.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.log, c.log) << c.name;
    // Checks absence as well as presence. In the second case b.xml must exist while a.xml must
    // not.
    for (const char* document : {"a.xml", "b.xml", "doc.xml"}) {
      const bool expected =
          std::find(c.documents.begin(), c.documents.end(), document) != c.documents.end();
      EXPECT_EQ(machine.PackageFileExists(document), expected) << c.name << ": " << document;
    }
  }
}

// Both runs share machine_, so the log keeps the text of each run. That is why quiet.log holds
// one_run twice. /s empties the console but not the log.
TEST_F(CliTest, LogAccumulatesRunsAndSilentKeepsTheConsoleQuiet) {
  const SimRun loud = machine_.Run({});
  const SimRun quiet = machine_.Run({"/s"});
  const std::string one_run = kExpectedEmulexRunHead + "NOTICE : No operation was done.\n";
  EXPECT_EQ(loud.out, one_run);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.status, kExitNothingDone);
  EXPECT_EQ(quiet.log, one_run + one_run);
}

// Every failed log write prints kExpectedLogUnwritable on the console, even under /s. The loud run
// shows one warning after each of the seven pieces of text.
TEST_F(CliTest, UnwritableLogWarnsOncePerInsertion) {
  // Seven insertions: separator, loading, done, discovery, preparing, done, notice.
  std::string seven;
  for (int i = 0; i < 7; ++i) seven += kExpectedLogUnwritable;
  // A read-only log and a log that cannot be created give the same result. quiet.log stays empty
  // because nothing reached it.
  for (LogPlace place : {LogPlace::kReadOnly, LogPlace::kCannotBeMade}) {
    const SimRun quiet = machine_.Run({"/s"}, place);
    EXPECT_EQ(quiet.out, seven);
    EXPECT_EQ(quiet.status, kExitNothingDone);
    EXPECT_EQ(quiet.log, "");
  }
  const SimRun loud = machine_.Run({}, LogPlace::kReadOnly);
  EXPECT_EQ(loud.out, kExpectedRunSeparator + kExpectedLogUnwritable + "Loading references..." +
                          kExpectedLogUnwritable + "done.\n" + kExpectedLogUnwritable +
                          "Performing discovery...\n" + kExpectedLogUnwritable +
                          "Preparing the Emulex Kit..." + kExpectedLogUnwritable + "done\n" +
                          kExpectedLogUnwritable + "NOTICE : No operation was done.\n" +
                          kExpectedLogUnwritable);
}

// A missing, malformed or empty reference.xml makes "Loading references..." end in FAILED!. The
// run then exits with kExitFailure before discovery, and no doc.xml is written.
TEST_F(CliTest, CatalogueThatCannotBeLoadedFails) {
  struct Case {
    const char* name;
    bool present;
    std::string content;
  } const cases[] = {
      {"missing", false, ""},
      {"not well-formed", true, "<vantor_fchba_reference><devices></vantor_fchba_reference>"},
      {"empty file", true, ""},
  };
  for (const Case& c : cases) {
    SimMachine machine;
    if (c.present) {
      machine.WritePackageFile("reference.xml", c.content);
    } else {
      machine.RemovePackageFile("reference.xml");
    }
    // With /f, "doc.xml" is an ordinary argument and is ignored. With /d it is the path. Both runs
    // stop at the catalogue.
    for (const char* mode : {"/f", "/d"}) {
      const SimRun run = machine.Run({mode, "doc.xml"});
      EXPECT_EQ(run.status, kExitFailure) << c.name;
      EXPECT_EQ(run.out, kExpectedRunSeparator + "Loading references...FAILED!\n") << c.name;
      EXPECT_FALSE(machine.PackageFileExists("doc.xml")) << c.name;
    }
  }
}

// A well-formed file whose root element is not the expected one loads as an empty catalogue
// instead of failing. The device listed inside it is ignored, and the document equals
// kExpectedEmptyDocument.
TEST_F(CliTest, CatalogueWithAnotherRootLoadsEmpty) {
  machine_.WritePackageFile("reference.xml",
                            "<other><devices><device><device_id value=\"x\"/></device>"
                            "</devices></other>");
  const SimRun run = machine_.Run({"/d", "doc.xml"});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(machine_.PackageFile("doc.xml"), kExpectedEmptyDocument);
}

// The document must equal kExpectedEmptyDocument exactly. So the 10000-byte file already there is
// replaced whole, and none of its '#' bytes remain.
TEST_F(CliTest, DiscoveryDocumentIsWrittenAndReplaced) {
  machine_.WritePackageFile("doc.xml", std::string(10000, '#'));
  const SimRun run = machine_.Run({"/d", "doc.xml", "/s"});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.log, kExpectedEmulexRunHead + "Generating self-discovery XML...done.\n");
  EXPECT_EQ(machine_.PackageFile("doc.xml"), kExpectedEmptyDocument);
}

// An absolute path after /d is written where it points, not under the package directory.
TEST_F(CliTest, AnAbsoluteDocumentPathIsTakenAsItIs) {
  const std::string elsewhere = machine_.WorkFile("elsewhere");
  std::filesystem::create_directories(elsewhere);
  const SimRun run = machine_.Run({"/d", elsewhere + "/doc.xml", "/s"});
  EXPECT_EQ(run.status, kExitNothingDone);
  EXPECT_EQ(run.log, kExpectedEmulexRunHead + "Generating self-discovery XML...done.\n");
  EXPECT_EQ(ReadFile(elsewhere + "/doc.xml"), kExpectedEmptyDocument);
  // substr(1) drops the leading '/'. This checks that the path was not also joined onto the
  // package directory.
  EXPECT_FALSE(machine_.PackageFileExists(elsewhere.substr(1) + "/doc.xml"));
}

// Each of these paths makes the document write fail, including the empty one. The run reports
// FAILED! and exits with kExitFailure.
TEST_F(CliTest, DiscoveryDocumentThatCannotBeWrittenFails) {
  for (const std::string& path : {std::string("missing-dir/doc.xml"), std::string(""),
                                  std::string("elxflashStandalone-linux-12.8.614.23")}) {
    const SimRun run = machine_.Run({"-d", path});
    EXPECT_EQ(run.status, kExitFailure) << path;
    EXPECT_EQ(run.out, kExpectedEmulexRunHead + "Generating self-discovery XML...FAILED!\n")
        << path;
  }
  // The failed write under missing-dir does not create that directory.
  EXPECT_FALSE(machine_.PackageFileExists("missing-dir"));
}

}  // namespace
}  // namespace fcfw::testing
