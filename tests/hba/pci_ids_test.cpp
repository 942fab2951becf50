#include "hba/pci_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/command.h"
#include "tests/support/temp_dir.h"

namespace fcfw::hba {
namespace {

using fcfw::testing::FileExists;
using fcfw::testing::TempDir;
using fcfw::testing::WriteFile;

// ---------------------------------------------------------------------------------------------
// Small pure helpers.

TEST(PciAddressPatternTest, FixedWidthLowerCaseHexAroundAnyDeviceNumber) {
  struct Row {
    std::uint8_t domain;
    std::uint8_t bus;
    std::uint8_t function;
    const char* expected;
  };
  const Row rows[] = {
      {0, 0x05, 1, "0000:05:\\(\\w\\)*\\.1"},
      {0, 0x00, 0, "0000:00:\\(\\w\\)*\\.0"},
      {1, 0xAB, 7, "0001:ab:\\(\\w\\)*\\.7"},
      {0xFF, 0x1F, 2, "00ff:1f:\\(\\w\\)*\\.2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(PciAddressPattern(row.domain, row.bus, row.function), row.expected);
  }
}

TEST(FormatIdPairTest, TwoZeroPaddedLowerCaseHexIds) {
  EXPECT_EQ(FormatIdPair(0x5e6f, 0x7a8b), "5e6f7a8b");
  EXPECT_EQ(FormatIdPair(0x10DF, 0xE300), "10dfe300");
  EXPECT_EQ(FormatIdPair(0x1, 0x2), "00010002");
  EXPECT_EQ(FormatIdPair(0, 0), "00000000");
}

// Each line is checked both against the expected answer and against grep itself run with the
// pattern the function stands for, so the table cannot drift from what grep does.
TEST(MatchesPciAddressTest, AgreesWithGrepIgnoringCase) {
  struct Row {
    const char* label;
    std::string line;
    std::uint8_t domain;
    std::uint8_t bus;
    std::uint8_t function;
    bool expected;
  };
  const std::string port = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.1/subsystem_vendor";
  const Row rows[] = {
      {"exact sysfs path", port, 0, 0x05, 1, true},
      {"different function", port, 0, 0x05, 0, false},
      {"different bus", port, 0, 0x06, 1, false},
      {"different domain", port, 1, 0x05, 1, false},
      {"upper-case hex in the path",
       "/sys/devices/pci0000:00/0000:00:03.0/0000:0A:00.1/subsystem_vendor", 0, 0x0a, 1, true},
      {"upper-case hex in the device number", "/x/0000:0a:1F.1/subsystem_vendor", 0, 0x0a, 1, true},
      {"function 1 is a prefix of .10", "/x/0000:05:00.10/subsystem_vendor", 0, 0x05, 1, true},
      {"function 0 is not found in .10", "/x/0000:05:00.10/subsystem_vendor", 0, 0x05, 0, false},
      {"device number with letters", "/x/0000:05:ab.1/subsystem_vendor", 0, 0x05, 1, true},
      {"device number with underscores", "/x/0000:05:a_b_9.1/subsystem_vendor", 0, 0x05, 1, true},
      {"empty device number", "/x/0000:05:.1/subsystem_vendor", 0, 0x05, 1, true},
      {"hyphen inside the device number", "/x/0000:05:0-0.1/subsystem_vendor", 0, 0x05, 1, false},
      {"matches through a bridge component",
       "/sys/devices/pci0000:00/0000:00:02.1/0000:05:00.0/subsystem_vendor", 0, 0x00, 1, true},
      {"the root bus name alone is no address", "/sys/devices/pci0000:00/subsystem_vendor", 0, 0x00,
       0, false},
      {"domain 1", "/sys/devices/pci0001:00/0001:00:02.0/0001:05:00.1/subsystem_vendor", 1, 0x05, 1,
       true},
      {"domain 1 searched as domain 0",
       "/sys/devices/pci0001:00/0001:00:02.0/0001:05:00.1/subsystem_vendor", 0, 0x05, 1, false},
      {"no dot after the device number", "/x/0000:05:00/1/subsystem_vendor", 0, 0x05, 1, false},
      {"dash instead of dot", "/x/0000:05:00-1", 0, 0x05, 1, false},
      {"line ends at the dot", "/x/0000:05:00.", 0, 0x05, 1, false},
      {"line ends after the bus", "0000:05:", 0, 0x05, 1, false},
      {"single-digit bus", "/x/0000:5:00.1", 0, 0x05, 1, false},
      {"address anywhere in the line", "x10000:05:00.1y", 0, 0x05, 1, true},
      {"a later occurrence matches after a failed one", "/0000:05:zz-/0000:05:00.1", 0, 0x05, 1,
       true},
      {"occurrences overlapping", "0000:05:0000:05:00.1", 0, 0x05, 1, true},
      {"empty line", "", 0, 0x05, 1, false},
  };
  TempDir temp;
  const std::string file = temp.File("line");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(MatchesPciAddress(row.line, row.domain, row.bus, row.function), row.expected);
    ASSERT_TRUE(WriteFile(file, row.line + "\n"));
    const std::string pattern = PciAddressPattern(row.domain, row.bus, row.function);
    const std::string grep_output =
        RunCommand("grep -i -e " + SingleQuote(pattern) + " " + SingleQuote(file));
    EXPECT_EQ(!grep_output.empty(), row.expected) << "grep disagrees with the table";
  }
}

TEST(DirectoryOfListedFileTest, CutsAtTheLastSlash) {
  struct Row {
    std::string line;
    std::string expected;
  };
  const Row rows[] = {
      {"/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.1/subsystem_vendor",
       "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.1"},
      {"/a dir/with 'quote'/subsystem_vendor", "/a dir/with 'quote'"},
      {"/subsystem_vendor", ""},
      {"/a/b/", "/a/b"},
      {"no-slash", "no-slash"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(DirectoryOfListedFile(row.line), row.expected);
  }
}

TEST(CountIsTwoTest, ReadsTheNumberOnTheFirstLine) {
  struct Row {
    const char* output;
    bool expected;
  };
  const Row rows[] = {
      {"2\n", true},    {"2", true},       {" 2\n", true},   {"       2\n", true}, {"2\n5\n", true},
      {"1\n", false},   {"0\n", false},    {"3\n", false},   {"12\n", false},      {"", false},
      {"\n2\n", false}, {"5\n2\n", false}, {"ERROR", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "output \"" << row.output << "\"");
    EXPECT_EQ(CountIsTwo(row.output), row.expected);
  }
}

TEST(IdsFromVendorDeviceOutputTest, TwoHexLinesGiveTheLowerCasePair) {
  struct Row {
    const char* output;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"0x1a2b\n0x3c4d\n", "1a2b3c4d"}, {"1A2B\n3C4D\n", "1a2b3c4d"},
      {"0X1A2B\n0X3C4D\n", "1a2b3c4d"}, {"0x1a2b\n0x3c4d", "1a2b3c4d"},
      {"0x1\n0x2\n", "00010002"},       {"0x10df\n0xe300\n0xffff\n", "10dfe300"},
      {"0x1a2b\n", std::nullopt},       {"", std::nullopt},
      {"\n0x3c4d\n", std::nullopt},     {"0x1a2b\nzz\n", std::nullopt},
      {"ERROR", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "output \"" << row.output << "\"");
    EXPECT_EQ(IdsFromVendorDeviceOutput(row.output), row.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The shell commands.

std::string IdFileText(std::uint16_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x\n", id);
  return text;
}

struct FunctionIds {
  std::uint16_t vendor;
  std::uint16_t device;
  std::uint16_t subsystem_vendor;
  std::uint16_t subsystem_device;
};

// A PCI function's directory (created with its parents) holding the four id files.
void WriteFunction(const std::string& directory, const FunctionIds& ids) {
  std::filesystem::create_directories(directory);
  ASSERT_TRUE(WriteFile(directory + "/vendor", IdFileText(ids.vendor)));
  ASSERT_TRUE(WriteFile(directory + "/device", IdFileText(ids.device)));
  ASSERT_TRUE(WriteFile(directory + "/subsystem_vendor", IdFileText(ids.subsystem_vendor)));
  ASSERT_TRUE(WriteFile(directory + "/subsystem_device", IdFileText(ids.subsystem_device)));
}

TEST(CountMatchingIdsCommandTest, CatsBothSubsystemFilesThroughGrepAndWc) {
  EXPECT_EQ(CountMatchingIdsCommand("/sys/devices/x", 0x5e6f, 0x7a8b),
            "cat '/sys/devices/x'/subsystem_vendor '/sys/devices/x'/subsystem_device"
            " | grep -i -E '5e6f|7a8b' | wc -l");
  EXPECT_EQ(CountMatchingIdsCommand("/d", 0x1, 0xAB),
            "cat '/d'/subsystem_vendor '/d'/subsystem_device | grep -i -E '0001|00ab' | wc -l");
}

TEST(PciCommandsTest, DirectoryWithShellSyntaxIsOneWord) {
  TempDir temp;
  const std::string directory = temp.File("it's $(touch pwned) `touch pwned2` ; touch pwned3");
  WriteFunction(directory, {0x10df, 0xe300, 0x5e6f, 0x7a8b});
  // Run from inside the temporary directory so that an injected touch would land there.
  const std::string cd = "cd " + SingleQuote(temp.path()) + " && ";

  EXPECT_EQ(std::atoi(RunCommand(cd + CountMatchingIdsCommand(directory, 0x5e6f, 0x7a8b)).c_str()),
            2);
  EXPECT_EQ(std::atoi(RunCommand(cd + CountMatchingIdsCommand(directory, 0x5e6f, 0xffff)).c_str()),
            1);
  EXPECT_EQ(RunCommand(cd + ReadVendorDeviceCommand(directory)), "0x10df\n0xe300\n");
  for (const char* name : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(FileExists(temp.File(name))) << name;
  }
}

TEST(PciCommandsTest, DirectoryLongerThan300CharactersWorks) {
  TempDir temp;
  std::string directory = temp.path();
  for (int level = 0; level < 8; ++level)
    directory += "/" + std::string(50, static_cast<char>('a' + level));
  ASSERT_GT(directory.size(), 300u);
  WriteFunction(directory, {0x10df, 0xe300, 0x5e6f, 0x7a8b});

  EXPECT_EQ(std::atoi(RunCommand(CountMatchingIdsCommand(directory, 0x5e6f, 0x7a8b)).c_str()), 2);
  EXPECT_EQ(RunCommand(ReadVendorDeviceCommand(directory)), "0x10df\n0xe300\n");
}

// ---------------------------------------------------------------------------------------------
// PciIdFinder over small trees.

class PciIdFinderTest : public ::testing::Test {
 protected:
  std::string Dir(const std::string& relative) const { return root_.path() + "/" + relative; }
  void AddFunction(const std::string& relative, const FunctionIds& ids) {
    WriteFunction(Dir(relative), ids);
  }
  // The answer of a finder created for this one question.
  std::string FreshFind(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                        std::uint32_t subsystem_vendor, std::uint32_t subsystem_device) const {
    return PciIdFinder(root_.path())
        .findPciIds(domain, bus, function, subsystem_vendor, subsystem_device);
  }

  TempDir root_;
};

struct Query {
  const char* label;
  std::uint8_t domain;
  std::uint8_t bus;
  std::uint8_t function;
  std::uint32_t subsystem_vendor;
  std::uint32_t subsystem_device;
  const char* expected;
};

constexpr const char* kBridge2 = "devices/pci0000:00/0000:00:02.0";
constexpr const char* kBridge3 = "devices/pci0000:00/0000:00:03.0";
constexpr const char* kBridge4 = "devices/pci0000:00/0000:00:04.0";

TEST_F(PciIdFinderTest, PicksTheFunctionAtTheAskedAddress) {
  const std::string b2 = kBridge2, b3 = kBridge3, b4 = kBridge4;
  AddFunction(b2 + "/0000:05:00.0", {0x10df, 0xe200, 0x10df, 0xe20e});
  AddFunction(b2 + "/0000:05:00.1", {0x10df, 0xe201, 0x10df, 0xe20e});
  AddFunction(b3 + "/0000:08:00.0", {0x1077, 0x2532, 0x1077, 0x015d});
  AddFunction(b3 + "/0000:08:00.1", {0x1077, 0x2533, 0x1077, 0x015d});
  AddFunction(b4 + "/0000:0a:00.0", {0x10df, 0xe260, 0x10df, 0xe20e});
  AddFunction("devices/pci0000:00/0000:00:1f.0", {0x8086, 0x1c02, 0x8086, 0x7270});

  const Query queries[] = {
      {"first function of the card on bus 05", 0, 0x05, 0, 0x10df, 0xe20e, "10dfe200"},
      {"second function of the card on bus 05", 0, 0x05, 1, 0x10df, 0xe20e, "10dfe201"},
      {"first function of the card on bus 08", 0, 0x08, 0, 0x1077, 0x015d, "10772532"},
      {"second function of the card on bus 08", 0, 0x08, 1, 0x1077, 0x015d, "10772533"},
      {"same subsystem ids on bus 0a", 0, 0x0a, 0, 0x10df, 0xe20e, "10dfe260"},
      {"a function on the root bus", 0, 0x00, 0, 0x8086, 0x7270, "80861c02"},
      {"ids of another card at this address", 0, 0x05, 1, 0x1077, 0x015d, "N/A"},
      {"only the subsystem vendor matches", 0, 0x05, 0, 0x10df, 0xffff, "N/A"},
      {"only the subsystem device matches", 0, 0x05, 0, 0xffff, 0xe20e, "N/A"},
      {"no such function", 0, 0x05, 2, 0x10df, 0xe20e, "N/A"},
      {"no such bus", 0, 0x06, 0, 0x10df, 0xe20e, "N/A"},
      {"no such domain", 1, 0x05, 0, 0x10df, 0xe20e, "N/A"},
  };
  PciIdFinder shared(root_.path());
  for (const Query& q : queries) {
    SCOPED_TRACE(q.label);
    EXPECT_EQ(FreshFind(q.domain, q.bus, q.function, q.subsystem_vendor, q.subsystem_device),
              q.expected);
    EXPECT_EQ(
        shared.findPciIds(q.domain, q.bus, q.function, q.subsystem_vendor, q.subsystem_device),
        q.expected)
        << "one finder for every adapter answers differently";
  }
}

TEST_F(PciIdFinderTest, SubsystemIdsMayStandInEitherFile) {
  // The vendor file holds the device id and the device file the vendor id.
  AddFunction(std::string(kBridge2) + "/0000:05:00.0", {0x10df, 0xe300, 0x7a8b, 0x5e6f});
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x5e6f, 0x7a8b), "10dfe300");
}

TEST_F(PciIdFinderTest, SubsystemFilesAreMatchedIgnoringCase) {
  const std::string function = std::string(kBridge2) + "/0000:05:00.0";
  AddFunction(function, {0x10df, 0xe300, 0, 0});
  ASSERT_TRUE(WriteFile(Dir(function + "/subsystem_vendor"), "0x10DF\n"));
  ASSERT_TRUE(WriteFile(Dir(function + "/subsystem_device"), "0xE30E\n"));
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe30e), "10dfe300");
}

TEST(PciIdFinderIdTextTest, VendorAndDeviceFilesGiveLowerCaseHex) {
  struct Row {
    const char* label;
    const char* vendor;
    const char* device;
    const char* expected;
  };
  const Row rows[] = {
      {"lower case with 0x", "0x10df\n", "0xe300\n", "10dfe300"},
      {"upper case with 0x", "0x10DF\n", "0xE300\n", "10dfe300"},
      {"without 0x", "10df\n", "e300\n", "10dfe300"},
      {"short ids are padded", "0x1\n", "0x2\n", "00010002"},
      {"vendor not a number", "junk\n", "0xe300\n", "N/A"},
      {"device file empty", "0x10df\n", "", "N/A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir root;
    const std::string function = root.path() + "/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
    WriteFunction(function, {0, 0, 0x5e6f, 0x7a8b});
    ASSERT_TRUE(WriteFile(function + "/vendor", row.vendor));
    ASSERT_TRUE(WriteFile(function + "/device", row.device));
    EXPECT_EQ(PciIdFinder(root.path()).findPciIds(0, 0x05, 0, 0x5e6f, 0x7a8b), row.expected);
  }
}

// Each row removes one required file from a function whose remaining files would otherwise
// give an answer: the vendor and device ids, or both subsystem ids, packed into one file.
TEST(PciIdFinderIncompleteTest, FunctionMissingAnIdFileIsSkipped) {
  struct Row {
    const char* missing;
    const char* packed_file;
    const char* packed_text;
  };
  const Row rows[] = {
      {"device", "vendor", "0x10df\n0xe300\n"},
      {"vendor", "device", "0x10df\n0xe300\n"},
      {"subsystem_device", "subsystem_vendor", "0x5e6f\n0x7a8b\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("missing ") + row.missing);
    TempDir root;
    const std::string function = root.path() + "/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
    WriteFunction(function, {0x10df, 0xe300, 0x5e6f, 0x7a8b});
    ASSERT_TRUE(WriteFile(function + "/" + row.packed_file, row.packed_text));
    ASSERT_TRUE(std::filesystem::remove(function + "/" + row.missing));
    EXPECT_EQ(PciIdFinder(root.path()).findPciIds(0, 0x05, 0, 0x5e6f, 0x7a8b), "N/A");

    // A complete function at the same address elsewhere in the tree is still found.
    WriteFunction(root.path() + "/devices/pci0000:00/0000:00:03.0/0000:05:00.0",
                  {0x10df, 0xe301, 0x5e6f, 0x7a8b});
    EXPECT_EQ(PciIdFinder(root.path()).findPciIds(0, 0x05, 0, 0x5e6f, 0x7a8b), "10dfe301");
  }
}

TEST_F(PciIdFinderTest, NothingToFindGivesNotAvailable) {
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe20e), "N/A") << "empty tree";
  EXPECT_EQ(PciIdFinder(Dir("no-such-dir")).findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "N/A")
      << "missing tree";
  // Attribute files but no subsystem_vendor file: nothing is listed.
  const std::string function = Dir(std::string(kBridge2) + "/0000:05:00.0");
  WriteFunction(function, {0x10df, 0xe200, 0x10df, 0xe20e});
  ASSERT_TRUE(std::filesystem::remove(function + "/subsystem_vendor"));
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe20e), "N/A") << "no subsystem_vendor file";
}

TEST_F(PciIdFinderTest, BridgeAboveTheFunctionIsNotTakenForIt) {
  // The bridge has attribute files of its own, and the function's directory lies inside it.
  const std::string bridge = "devices/pci0000:00/0000:00:02.1";
  AddFunction(bridge, {0x8086, 0x2f04, 0x8086, 0x0000});
  AddFunction(bridge + "/0000:05:00.0", {0x10df, 0xe300, 0x10df, 0xe30e});
  AddFunction(bridge + "/0000:05:00.1", {0x10df, 0xe301, 0x10df, 0xe30e});

  const Query queries[] = {
      {"function 0 below the bridge", 0, 0x05, 0, 0x10df, 0xe30e, "10dfe300"},
      {"function 1 below the bridge", 0, 0x05, 1, 0x10df, 0xe30e, "10dfe301"},
      {"the bridge itself", 0, 0x00, 1, 0x8086, 0x0000, "80862f04"},
      {"the bridge's ids at the function's address", 0, 0x05, 0, 0x8086, 0x0000, "N/A"},
      {"nothing at function 0 of the bridge's bus", 0, 0x00, 0, 0x8086, 0x0000, "N/A"},
  };
  PciIdFinder shared(root_.path());
  for (const Query& q : queries) {
    SCOPED_TRACE(q.label);
    EXPECT_EQ(
        shared.findPciIds(q.domain, q.bus, q.function, q.subsystem_vendor, q.subsystem_device),
        q.expected);
  }
}

TEST_F(PciIdFinderTest, DirectoryWithShellSyntaxInTheRootIsFound) {
  const std::string root = Dir("sys it's $(touch pwned) `touch pwned2`");
  WriteFunction(root + "/" + kBridge2 + "/0000:05:00.0", {0x10df, 0xe300, 0x10df, 0xe30e});
  EXPECT_EQ(PciIdFinder(root).findPciIds(0, 0x05, 0, 0x10df, 0xe30e), "10dfe300");
  EXPECT_FALSE(FileExists(Dir("pwned")));
  EXPECT_FALSE(FileExists(Dir("pwned2")));
  EXPECT_FALSE(FileExists("pwned"));
  EXPECT_FALSE(FileExists("pwned2"));
}

TEST_F(PciIdFinderTest, FunctionDirectoryLongerThan300CharactersIsFound) {
  std::string relative = "devices/pci0000:00";
  for (int level = 0; level < 6; ++level) {
    relative += "/0000:0" + std::to_string(level) + ":00.0" + std::string(50, 'x');
  }
  relative += "/0000:09:00.1";
  ASSERT_GT(Dir(relative).size(), 300u);
  AddFunction(relative, {0x10df, 0xe300, 0x10df, 0xe30e});
  EXPECT_EQ(FreshFind(0, 0x09, 1, 0x10df, 0xe30e), "10dfe300");
}

TEST_F(PciIdFinderTest, TreeIsListedOncePerFinder) {
  AddFunction(std::string(kBridge2) + "/0000:05:00.0", {0x10df, 0xe200, 0x10df, 0xe20e});
  PciIdFinder finder(root_.path());
  ASSERT_EQ(finder.findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "10dfe200");

  // A function appearing after the first question is outside this finder's listing.
  AddFunction(std::string(kBridge3) + "/0000:08:00.0", {0x1077, 0x2532, 0x1077, 0x015d});
  EXPECT_EQ(finder.findPciIds(0, 0x08, 0, 0x1077, 0x015d), "N/A");
  EXPECT_EQ(FreshFind(0, 0x08, 0, 0x1077, 0x015d), "10772532");
  // The functions listed before still answer.
  EXPECT_EQ(finder.findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "10dfe200");
}

TEST_F(PciIdFinderTest, TreeIsListedAtTheFirstQuestionNotAtConstruction) {
  PciIdFinder finder(root_.path());
  AddFunction(std::string(kBridge2) + "/0000:05:00.0", {0x10df, 0xe200, 0x10df, 0xe20e});
  EXPECT_EQ(finder.findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "10dfe200");
}

}  // namespace
}  // namespace fcfw::hba
