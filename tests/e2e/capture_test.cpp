// fcfw-capture on the simulated machines: a capture replayed with sim/lay-out-machine gives every
// program the discovery it gives on the machine captured; the capture changes nothing on the
// machine; a library that crashes or hangs costs only its own part of the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sim_machine.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCapture = "fcfw-capture";
constexpr const char* kVendors[] = {"emulex", "qlogic", "brocade"};
constexpr const char* kDocument = "discovery.xml";

// The capture's exit statuses, as its usage text promises them.
constexpr int kCaptured = 0;
constexpr int kCapturedWithProblems = 1;
constexpr int kNotCaptured = 2;

bool HasHbaConfig(const std::string& machine) {
  const fs::path folder = machine.find('/') == std::string::npos
                              ? fs::path(FCFW_SOURCE_DIR) / "sim" / "machines" / machine
                              : fs::path(machine);
  return fs::exists(folder / "hba.conf");
}

// A machine laid out from a sample's name or a capture's folder. A machine without an
// /etc/hba.conf gets an /etc of its own, so that the host's never counts.
void LayOut(SimMachine& machine, const std::string& name_or_folder) {
  if (!HasHbaConfig(name_or_folder)) machine.UseOwnEtc();
  machine.UseHbaMachine(name_or_folder);
}

// What a vendor's program discovers on a machine.
struct Discovery {
  int status = -1;
  std::string out;
  std::string document;
};

// Puts the vendor's sample package in the machine's package folder.
void UsePackage(SimMachine& machine, const std::string& vendor) {
  fs::remove_all(machine.PackagePath());
  fs::copy(fs::path(FCFW_SIM_BUILD_DIR) / "packages" / vendor, machine.PackagePath(),
           fs::copy_options::recursive);
}

// What each vendor's program discovers on the machine, and the HBA layer's records.
struct Discoveries {
  std::vector<Discovery> programs;  // in the order of kVendors
  std::string records;
};

Discoveries DiscoverOn(SimMachine& machine) {
  Discoveries found;
  for (const char* vendor : kVendors) {
    UsePackage(machine, vendor);
    const SimRun run =
        machine.Run({"/d", kDocument}, LogPlace::kWritable, std::string("fcfw-") + vendor);
    found.programs.push_back({run.status, run.out, machine.PackageFile(kDocument)});
  }
  found.records = machine.Run({}, LogPlace::kWritable, "fcfw-hba-dump").out;
  return found;
}

Discoveries Replay(const std::string& capture) {
  SimMachine machine;
  LayOut(machine, capture);
  return DiscoverOn(machine);
}

// Every file below folder with what it holds, by its path relative to folder; the stand-in
// libraries' traces (what the machine's own libraries write) left out.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".trace") continue;
    files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
  }
  return files;
}

// A machine to capture, in a package folder holding the Emulex kit and the QLogic tool, so that
// one capture runs both queries.
class CaptureMachine {
 public:
  explicit CaptureMachine(const std::string& name) : machine_("emulex") {
    machine_.WritePackageFile("zkqlafwupdate", ReadFile(std::string(FCFW_SIM_BUILD_DIR) +
                                                        "/packages/qlogic/zkqlafwupdate"));
    LayOut(machine_, name);
  }
  SimRun capture(const std::vector<std::string>& options, const std::string& folder) {
    std::vector<std::string> args = options;
    args.push_back(folder);
    return machine_.Run(args, LogPlace::kWritable, kCapture);
  }
  SimMachine& machine() { return machine_; }

 private:
  SimMachine machine_;
};

// The serial numbers and WWNs of a plain capture: the values of the scripts' keys, and what looks
// like a WWN in the tools' output.
struct Secrets {
  std::set<std::string> serials;
  std::set<std::string> wwns;  // 16 lower-case hexadecimal digits
};

Secrets SecretsOf(const std::string& folder) {
  Secrets secrets;
  const std::regex key(
      R"(^\s*(serial_number|node_wwn|port_wwn|fabric_name|extended_node_wwn) (.*)$)");
  const std::regex wwn(R"([0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){7})");
  for (const auto& [file, text] : Files(folder)) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, key) && match[1] == "serial_number") {
        secrets.serials.insert(match[2]);
        continue;
      }
      for (std::sregex_iterator found(line.begin(), line.end(), wwn), end; found != end; ++found) {
        std::string digits;
        for (char c : found->str()) {
          if (c != ':' && c != '-') digits += static_cast<char>(std::tolower(c));
        }
        if (digits != std::string(16, '0')) secrets.wwns.insert(digits);
      }
    }
  }
  return secrets;
}

// The ways a WWN is written: joined by ":" or "-" or together, in either case.
std::vector<std::string> Spellings(const std::string& digits) {
  std::vector<std::string> spellings;
  for (const char* separator : {":", "-", ""}) {
    std::string text;
    for (std::size_t pair = 0; pair < 8; ++pair) {
      text += digits.substr(pair * 2, 2) + (pair < 7 ? separator : "");
    }
    spellings.push_back(text);
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    spellings.push_back(upper);
  }
  return spellings;
}

class CaptureRoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptureRoundTripTest, AReplayedCaptureGivesEveryProgramTheSameDiscovery) {
  REQUIRE_SIMULATED_MACHINE();
  const std::string name = GetParam();
  if (name == "fcoe-server") REQUIRE_FCOE_VENDOR_LIBRARY();
  // (Only the real FCoE library's own start-up allocations; the sample machines' others are ours.)
  std::optional<VendorLibraryLeaksAllowed> leaks_allowed;
  if (name == "fcoe-server") leaks_allowed.emplace();
  TempDir captures;
  const std::string plain = captures.File("plain");
  const std::string anonymized = captures.File("anonymized");
  Discoveries original;
  {
    CaptureMachine machine(name);
    const auto machine_before = Files(machine.machine().WorkFile("machine"));
    const auto package_before = Files(machine.machine().PackagePath());
    const SimRun run = machine.capture({}, plain);
    ASSERT_EQ(run.status, kCaptured) << run.err;
    EXPECT_EQ(run.out, "");
    // Nothing changed on the machine: no log, no flash, the package as it was.
    EXPECT_FALSE(machine.machine().LogExists());
    // (The harness makes the folder where the machine is seen; no file comes into /var.)
    EXPECT_TRUE(Files(machine.machine().WorkFile("var")).empty());
    EXPECT_EQ(Files(machine.machine().WorkFile("machine")), machine_before);
    EXPECT_EQ(Files(machine.machine().PackagePath()), package_before);
    const SimRun hidden = machine.capture({"--anonymize"}, anonymized);
    ASSERT_EQ(hidden.status, kCaptured) << hidden.err;
    // On the same machine: the order in which a library lists its adapters may follow how the
    // machine was laid out.
    original = DiscoverOn(machine.machine());
  }
  ASSERT_TRUE(FileExists(plain + "/README.md"));
  const Discoveries replayed = Replay(plain);
  const Discoveries replayed_anonymized = Replay(anonymized);
  for (std::size_t vendor = 0; vendor < std::size(kVendors); ++vendor) {
    const Discovery& expected = original.programs[vendor];
    for (const Discovery* replay :
         {&replayed.programs[vendor], &replayed_anonymized.programs[vendor]}) {
      EXPECT_EQ(replay->status, expected.status) << kVendors[vendor];
      EXPECT_EQ(replay->out, expected.out) << kVendors[vendor];
      EXPECT_EQ(replay->document, expected.document) << kVendors[vendor];
    }
  }
  EXPECT_EQ(replayed.records, original.records);

  const Secrets secrets = SecretsOf(plain);
  for (const auto& [file, text] : Files(anonymized)) {
    for (const std::string& serial : secrets.serials) {
      EXPECT_EQ(text.find(serial), std::string::npos) << serial << " in " << file;
    }
    for (const std::string& wwn : secrets.wwns) {
      for (const std::string& spelling : Spellings(wwn)) {
        EXPECT_EQ(text.find(spelling), std::string::npos) << spelling << " in " << file;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SampleMachines, CaptureRoundTripTest,
                         ::testing::Values("emulex-server", "qlogic-server", "brocade-server",
                                           "hba-server", "fcoe-server"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST(CaptureTest, AFolderThatExistsIsReplacedOnlyWithForce) {
  REQUIRE_SIMULATED_MACHINE();
  TempDir captures;
  const std::string folder = captures.File("capture");
  CaptureMachine machine("qlogic-server");
  ASSERT_EQ(machine.capture({}, folder).status, kCaptured);
  ASSERT_TRUE(WriteFile(folder + "/kept", "mine\n"));

  const SimRun refused = machine.capture({}, folder);
  EXPECT_EQ(refused.status, kNotCaptured);
  EXPECT_NE(refused.err.find("already exists; give --force to replace it"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(folder + "/kept"), "mine\n");

  const SimRun replaced = machine.capture({"--force"}, folder);
  EXPECT_EQ(replaced.status, kCaptured) << replaced.err;
  EXPECT_FALSE(FileExists(folder + "/kept"));
  EXPECT_TRUE(FileExists(folder + "/hba/libqlsdm-x86_64.so.conf"));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(captures.path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(WriteFile(captures.File("a-file"), "a file\n"));
  EXPECT_EQ(machine.capture({"--force"}, captures.File("a-file")).status, kNotCaptured);
  EXPECT_EQ(ReadFile(captures.File("a-file")), "a file\n");
}

TEST(CaptureTest, WhatTheServerLacksIsNotedAndReplayedAsItIs) {
  REQUIRE_SIMULATED_MACHINE();
  TempDir captures;
  const std::string folder = captures.File("capture");
  Discoveries original;
  {
    CaptureMachine machine("brocade-server");
    // The Brocade adapters' management library is not installed.
    fs::remove(machine.machine().WorkFile("root/usr/lib/bfahbaapi.so"));
    const SimRun run = machine.capture({}, folder);
    EXPECT_EQ(run.status, kCaptured) << run.err;
    original = DiscoverOn(machine.machine());
  }
  EXPECT_NE(ReadFile(folder + "/README.md")
                .find("## Notes\n\n- no Brocade management library at its fixed paths\n"),
            std::string::npos)
      << ReadFile(folder + "/README.md");
  const Discoveries replayed = Replay(folder);
  for (std::size_t vendor = 0; vendor < std::size(kVendors); ++vendor) {
    EXPECT_EQ(replayed.programs[vendor].out, original.programs[vendor].out) << kVendors[vendor];
    EXPECT_EQ(replayed.programs[vendor].document, original.programs[vendor].document);
  }
  EXPECT_EQ(replayed.records, original.records);
}

TEST(CaptureTest, UsageErrorsWriteNothing) {
  REQUIRE_SIMULATED_MACHINE();
  TempDir captures;
  CaptureMachine machine("qlogic-server");
  struct Row {
    std::vector<std::string> args;
  } rows[] = {{{}}, {{"--bogus", captures.File("a")}}, {{captures.File("a"), captures.File("b")}}};
  for (const Row& row : rows) {
    const SimRun run = machine.machine().Run(row.args, LogPlace::kWritable, kCapture);
    EXPECT_EQ(run.status, kNotCaptured);
    EXPECT_NE(run.err.find("Usage: fcfw-capture"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(captures.path()));
  const SimRun help = machine.machine().Run({"--help"}, LogPlace::kWritable, kCapture);
  EXPECT_EQ(help.status, kCaptured);
  EXPECT_NE(help.out.find("Usage: fcfw-capture"), std::string::npos);
}

TEST(CaptureTest, ALibraryThatCrashesOrHangsCostsOnlyItsOwnPart) {
  REQUIRE_SIMULATED_MACHINE();
  const ScopedVariable time_limit("FCFW_QUERY_TIME_LIMIT", "2");
  SimMachine machine("qlogic");
  machine.UseHbaMachine("qlogic-server");
  const std::string misbehaving = std::string(FCFW_BIN_DIR) + "/libfcfw-test-misbehaving-hba.so";
  machine.CopyToRoot(misbehaving, "usr/lib/libcrash-hba.so");
  machine.CopyToRoot(misbehaving, "usr/lib/libhang-hba.so");
  machine.WriteRootFile("etc/hba.conf",
                        "crashing\t/usr/lib/libcrash-hba.so\n"
                        "hanging\t/usr/lib/libhang-hba.so\n"
                        "qlogic\t/usr/lib64/libqlsdm-x86_64.so\n");
  TempDir captures;
  const std::string folder = captures.File("capture");
  const SimRun run = machine.Run({folder}, LogPlace::kWritable, kCapture);
  EXPECT_EQ(run.status, kCapturedWithProblems) << run.err;

  // The library after them is captured whole.
  EXPECT_NE(ReadFile(folder + "/hba/libqlsdm-x86_64.so.conf").find("adapter qlogic-qle2562-0"),
            std::string::npos);
  const std::string libraries = ReadFile(folder + "/libraries");
  EXPECT_TRUE(HasLine(libraries, "usr/lib64/libqlsdm-x86_64.so")) << libraries;
  EXPECT_TRUE(HasLine(libraries,
                      "# /usr/lib/libcrash-hba.so: could not be read: it ended by signal 6 "
                      "while counting the adapters"))
      << libraries;
  EXPECT_TRUE(HasLine(libraries,
                      "# /usr/lib/libhang-hba.so: could not be read: it did not finish within "
                      "2 s while counting the adapters"))
      << libraries;
  const std::string readme = ReadFile(folder + "/README.md");
  EXPECT_NE(readme.find("- /usr/lib/libcrash-hba.so ended by signal 6 while counting the adapters"),
            std::string::npos)
      << readme;
  EXPECT_NE(readme.find("- /usr/lib/libhang-hba.so did not finish within 2 s"), std::string::npos)
      << readme;
  EXPECT_NE(run.err.find("/usr/lib/libcrash-hba.so ended by signal 6"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace fcfw::testing
