/*
 * Tests the shared run flow of CBaseCmp through a subclass whose discovery and flash results are
 * set by each test. The flow covered is looking up catalogue entries by device id, parsing
 * command-line options, and running the component. A run loads the references, discovers devices,
 * and then flashes, prints a notice or writes a discovery document, returning one of the exit
 * codes. Each fixture test works in its own temporary directory, and PathsIn roots the component's
 * paths there: the catalogue is reference.xml and the log is qrv/Component.log. Standard output is
 * captured so tests can check that the console mirrors the log only when the run is not silent.
 */
#include "framework/base_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/support/component_paths.h"
#include "tests/support/temp_dir.h"

namespace fcfw {
namespace {

using fcfw::testing::ReadFile;
using fcfw::testing::TempDir;
using fcfw::testing::WriteFile;

// One id appears twice and another appears in lowercase, so lookups can show that case is ignored
// and that the first of two equal entries wins.
const char* const kCatalogue =
    "<vantor_fchba_reference><devices>"
    "<device><type value=\"FC\"/><device_id value=\"10DF.F100.10DF.F100\"/></device>"
    "<device><type value=\"FC\"/><device_id value=\"10df.e200.10df.e282\"/></device>"
    "<device><type value=\"FC\"/><device_id value=\"10DF.F100.10DF.F100\"/></device>"
    "</devices></vantor_fchba_reference>";

// A component whose discovery and flash are scripted by the test.
class ScriptedComponent : public CBaseCmp {
 public:
  explicit ScriptedComponent(const ComponentPaths& paths) : CBaseCmp(paths) {}

  // Each inner list of devices becomes one DeviceEntry with a fixed id and one FirmwareItem per
  // action, appended to discovery_data_. For example, {{"rewrite"}, {"upgrade"}} adds two entries
  // of one item each. discover_result is returned whatever was added.
  bool Discover() override {
    ++discover_calls;
    for (const std::vector<const wchar_t*>& actions : devices) {
      DeviceEntry device;
      device.device_id = L"10DF.F100.10DF.F100";
      for (const wchar_t* action : actions) {
        FirmwareItem item;
        item.action = action;
        device.firmware_items.push_back(item);
      }
      discovery_data_.devices.push_back(device);
    }
    return discover_result;
  }
  // Counts the call and returns the scripted value, so tests can check that Run passes the flash
  // result through unchanged.
  int Flash() override {
    ++flash_calls;
    return flash_result;
  }

  bool discover_result = true;
  // One inner list per device to discover, holding the action of each of its firmware items.
  std::vector<std::vector<const wchar_t*>> devices;
  int flash_result = kExitUpdated;
  int discover_calls = 0;
  int flash_calls = 0;
};

class ComponentTest : public ::testing::Test {
 protected:
  // The paths point into this fixture's temporary directory, so files written with dir_.File are
  // the ones the component reads.
  ComponentPaths Paths() const { return fcfw::testing::PathsIn(dir_); }
  std::string LogText() const { return ReadFile(dir_.File("qrv/Component.log")); }

  TempDir dir_;
};

TEST_F(ComponentTest, FindReferenceIgnoresCaseAndReturnsTheFirstMatch) {
  WriteFile(dir_.File("reference.xml"), kCatalogue);
  ScriptedComponent component(Paths());
  ::testing::internal::CaptureStdout();
  // FindReference searches the catalogue that Run loads, so Run must come first; its console
  // output is thrown away.
  component.Run();
  ::testing::internal::GetCapturedStdout();
  struct Case {
    const wchar_t* id;
    int index;
  } const cases[] = {
      {L"10DF.F100.10DF.F100", 0}, {L"10df.f100.10df.f100", 0},   {L"10DF.E200.10DF.E282", 1},
      {L"10DF.F100.10DF.F10", -1}, {L" 10DF.F100.10DF.F100", -1}, {L"", -1},
  };
  // Both spellings of the first id give 0, not the later duplicate at 2. A shortened id, a leading
  // space or an empty string give -1, so only a whole, untrimmed match counts.
  for (const Case& c : cases) EXPECT_EQ(component.FindReference(c.id), c.index);
}

// Run never loaded a catalogue here, so no id can be found.
TEST_F(ComponentTest, FindReferenceOnAnEmptyCatalogue) {
  ScriptedComponent component(Paths());
  EXPECT_EQ(component.FindReference(L"10DF.F100.10DF.F100"), -1);
}

// Pins each exit code to its number, so renumbering one fails this test.
TEST(ExitCodesTest, ValuesTheUpdateManagerReads) {
  struct Case {
    int code;
    int value;
  } const cases[] = {{kExitUpdated, 1}, {kExitNothingDone, 3}, {kExitFailure, 7}};
  for (const Case& c : cases) EXPECT_EQ(c.code, c.value);
}

struct OptionsCase {
  std::vector<const char*> args;  // after the program name
  int result;
  bool silent;
  bool force;
  bool discovery;
  std::string path;
};

TEST_F(ComponentTest, ParseOptions) {
  // Slash and dash prefixes both work, and /e and /g set force just as /f does. The argument after
  // /d becomes the path but is still examined itself, so {"/d", "/s"} is also silent. A later /d
  // replaces the path. A help option stops parsing, so options after /h are not applied. A /d with
  // nothing after it makes the command line unusable. Uppercase, doubled and bare options are
  // ignored.
  const OptionsCase cases[] = {
      {{}, kOptionsAccepted, false, false, false, ""},
      {{"/s"}, kOptionsAccepted, true, false, false, ""},
      {{"-s"}, kOptionsAccepted, true, false, false, ""},
      {{"/f"}, kOptionsAccepted, false, true, false, ""},
      {{"-f"}, kOptionsAccepted, false, true, false, ""},
      {{"/e"}, kOptionsAccepted, false, true, false, ""},
      {{"-e"}, kOptionsAccepted, false, true, false, ""},
      {{"/g"}, kOptionsAccepted, false, true, false, ""},
      {{"-g"}, kOptionsAccepted, false, true, false, ""},
      {{"/d", "doc.xml", "/s"}, kOptionsAccepted, true, false, true, "doc.xml"},
      {{"-d", "a.xml", "/d", "b.xml"}, kOptionsAccepted, false, false, true, "b.xml"},
      {{"/d", "/s"}, kOptionsAccepted, true, false, true, "/s"},
      {{"/d", "/h"}, kUsageShown, false, false, true, "/h"},
      {{"/s", "/h", "/f", "/d"}, kUsageShown, true, false, false, ""},
      {{"-h"}, kUsageShown, false, false, false, ""},
      {{"/f", "/d"}, kCommandLineUnusable, false, true, true, ""},
      {{"/S", "--silent", "/F", "s", "/ss", ""}, kOptionsAccepted, false, false, false, ""},
  };
  for (const OptionsCase& c : cases) {
    // A fresh component per case, so no option carries over from the previous case.
    ScriptedComponent component(Paths());
    // The program name is examined like any argument (see the next test), so it must not look like
    // an option.
    std::vector<const char*> argv = {"fcfw-emulex"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStdout();
    const int result = component.ParseOptions(static_cast<int>(argv.size()), argv.data());
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string name = ::testing::PrintToString(c.args);
    EXPECT_EQ(result, c.result) << name;
    EXPECT_EQ(component.Silent(), c.silent) << name;
    // Silence also reaches the log object, not just the component.
    EXPECT_EQ(component.Log().Silent(), c.silent) << name;
    EXPECT_EQ(component.Force(), c.force) << name;
    EXPECT_EQ(component.DiscoveryMode(), c.discovery) << name;
    EXPECT_EQ(component.DiscoveryPath(), c.path) << name;
    // Usage or error text reaches stdout exactly when the options were not accepted.
    EXPECT_EQ(console.empty(), c.result == kOptionsAccepted) << name;
  }
}

TEST_F(ComponentTest, ProgramNameIsExaminedLikeAnyArgument) {
  ScriptedComponent component(Paths());
  // The single argument doubles as the program name and still sets force.
  const char* argv[] = {"/f"};
  EXPECT_EQ(component.ParseOptions(1, argv), kOptionsAccepted);
  EXPECT_TRUE(component.Force());
}

// Start of the log for every run that loads the catalogue and reaches discovery.
const char* const kRunHead =
    "---------------------------------------------------\n"
    "Loading references...done.\n"
    "Performing discovery...\n";

struct RunCase {
  const char* name;
  bool force;
  std::vector<std::vector<const wchar_t*>> devices;
  int flash_result;
  int status;
  std::string log_tail;  // after kRunHead
};

TEST_F(ComponentTest, RunFlowDecidesBetweenNoticeAndFlash) {
  // Without force, only an upgrade item leads to a flash; rewrite or downgrade alone, or no
  // devices, give the notice and kExitNothingDone. With force, any device is flashed, but no
  // devices gives an error while still returning kExitNothingDone. The flash result, even 0 or
  // negative, is returned and printed in brackets.
  const RunCase cases[] = {
      {"upgrade flashes",
       false,
       {{L"rewrite"}, {L"upgrade"}},
       kExitUpdated,
       kExitUpdated,
       "Performing flash -- DO NOT INTERRUPT!\nFlash complete [1]\n"},
      {"rewrite only does nothing",
       false,
       {{L"rewrite"}},
       kExitUpdated,
       kExitNothingDone,
       "NOTICE : No operation was done.\n"},
      {"downgrade does nothing",
       false,
       {{L"downgrade", L"rewrite"}},
       kExitUpdated,
       kExitNothingDone,
       "NOTICE : No operation was done.\n"},
      {"nothing found does nothing",
       false,
       {},
       kExitUpdated,
       kExitNothingDone,
       "NOTICE : No operation was done.\n"},
      {"forced rewrite flashes",
       true,
       {{L"rewrite"}},
       0,
       0,
       "Performing flash -- DO NOT INTERRUPT!\nFlash complete [0]\n"},
      {"forced with no devices",
       true,
       {},
       kExitUpdated,
       kExitNothingDone,
       "ERROR! : No supported hardware was found.\n"},
      {"flash result passes through",
       true,
       {{L"downgrade"}},
       142,
       142,
       "Performing flash -- DO NOT INTERRUPT!\nFlash complete [142]\n"},
      {"negative flash result",
       false,
       {{L"upgrade"}},
       -5,
       -5,
       "Performing flash -- DO NOT INTERRUPT!\nFlash complete [-5]\n"},
  };
  for (const RunCase& c : cases) {
    // Each case gets its own directory, so its log holds only this run.
    TempDir dir;
    const ComponentPaths paths = fcfw::testing::PathsIn(dir);
    WriteFile(paths.reference_catalogue, kCatalogue);
    ScriptedComponent component(paths);
    component.devices = c.devices;
    component.flash_result = c.flash_result;
    // The forced cases omit /s, so their console output is not silenced and must equal the log.
    const char* argv[] = {"fcfw", c.force ? "/f" : "/s"};
    component.ParseOptions(2, argv);
    ::testing::internal::CaptureStdout();
    const int status = component.Run();
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(ReadFile(paths.log_file), kRunHead + c.log_tail) << c.name;
    EXPECT_EQ(console, c.force ? kRunHead + c.log_tail : "") << c.name;
    // Flash must have been called exactly when the log announces it.
    const bool flashes = c.log_tail.find("Performing flash") != std::string::npos;
    EXPECT_EQ(component.flash_calls, flashes ? 1 : 0) << c.name;
  }
}

TEST_F(ComponentTest, MissingOrBrokenCatalogueFailsBeforeDiscovery) {
  // A null pointer means no catalogue file at all; the second value is truncated XML. The null
  // case must come first, because the file written by the second case stays in dir_.
  for (const char* content : {static_cast<const char*>(nullptr), "<vantor_fchba_reference>"}) {
    if (content != nullptr) WriteFile(dir_.File("reference.xml"), content);
    ScriptedComponent component(Paths());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(component.Run(), kExitFailure);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(component.discover_calls, 0);
  }
  // Both runs append to the same log, and each stops right after the failed load, before any
  // discovery line.
  EXPECT_EQ(LogText(),
            "---------------------------------------------------\nLoading references...FAILED!\n"
            "---------------------------------------------------\nLoading references...FAILED!\n");
}

TEST_F(ComponentTest, FailedDiscoveryEndsWithoutAMessage) {
  WriteFile(dir_.File("reference.xml"), kCatalogue);
  ScriptedComponent component(Paths());
  component.discover_result = false;
  ::testing::internal::CaptureStdout();
  // A failed discovery ends with kExitFailure and adds nothing to the log after the head.
  EXPECT_EQ(component.Run(), kExitFailure);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(LogText(), kRunHead);
}

TEST_F(ComponentTest, DiscoveryModeWritesTheDocumentOrFails) {
  WriteFile(dir_.File("reference.xml"), kCatalogue);
  struct Case {
    std::string path;
    int status;
    const char* outcome;
  } const cases[] = {
      {dir_.File("doc.xml"), kExitNothingDone, "done.\n"},
      {dir_.File("missing/doc.xml"), kExitFailure, "FAILED!\n"},
  };
  for (const Case& c : cases) {
    // The log is removed before each case, so LogText shows only that run.
    std::remove(dir_.File("qrv/Component.log").c_str());
    ScriptedComponent component(Paths());
    component.devices = {{L"upgrade"}};
    // The /s after the path keeps the run silent, so stdout need not be captured.
    const char* argv[] = {"fcfw", "/d", c.path.c_str(), "/s"};
    component.ParseOptions(4, argv);
    EXPECT_EQ(component.Run(), c.status) << c.path;
    EXPECT_EQ(component.flash_calls, 0);
    EXPECT_EQ(LogText(), kRunHead + std::string("Generating self-discovery XML...") + c.outcome);
  }
  // Only the first case wrote the document, and it names the discovered device.
  EXPECT_NE(ReadFile(dir_.File("doc.xml")).find("10DF.F100.10DF.F100"), std::string::npos);
}

// The base class defaults: NormalizeVersion returns its input unchanged, Prepare reports the tools
// ready, and Flash returns 0.
TEST_F(ComponentTest, BaseHooks) {
  WriteFile(dir_.File("reference.xml"), kCatalogue);
  CBaseCmp component(Paths());
  EXPECT_EQ(component.NormalizeVersion(L"1.2 beta"), L"1.2 beta");
  EXPECT_EQ(component.Prepare(), kToolsReady);
  EXPECT_EQ(component.Flash(), 0);
}

}  // namespace
}  // namespace fcfw
