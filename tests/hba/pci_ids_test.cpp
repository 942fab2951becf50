/*
 * Tests of the PCI id helpers: kernel address parsing, the table indexing addresses by domain, bus
 * and function, id formatting and line counting, and PciIdFinder. PciIdFinder answers an adapter's
 * address and subsystem ids with the lower-case vendor and device pair, or "N/A". The finder tests
 * build a fake sysfs tree in a TempDir. WriteFunction lays out a function's four id files,
 * ListFunction adds the bus/pci/devices link the finder lists, and AddFunctionTo does both. A
 * finder lists the tree once, at its first question. Several tests therefore ask the same
 * questions of a fresh finder and of one shared finder, and expect the same answers.
 */
#include "hba/pci_ids.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/command.h"
#include "tests/support/temp_dir.h"

namespace fcfw::hba {
namespace {

using fcfw::testing::FileExists;
using fcfw::testing::TempDir;
using fcfw::testing::WriteFile;

// ---------------------------------------------------------------------------------------------
// Small pure helpers.

TEST(ParsePciAddressTest, KernelNamesOfFunctionsOnly) {
  struct Row {
    const char* name;
    std::optional<PciAddress> expected;
  };
  // Accepted names have four or five hex digits of domain, two each of bus and device, and one
  // function digit 0 to 7, in either case. A wrong width, a wrong separator, a prefix or a suffix
  // gives nullopt.
  const Row rows[] = {
      {"0000:05:00.1", PciAddress{0, 0x05, 0x00, 1}},
      {"0000:00:00.0", PciAddress{0, 0x00, 0x00, 0}},
      {"0001:ab:1f.7", PciAddress{1, 0xab, 0x1f, 7}},
      {"00ff:1f:02.2", PciAddress{0xff, 0x1f, 0x02, 2}},
      {"0000:0A:1F.1", PciAddress{0, 0x0a, 0x1f, 1}},
      // A domain behind a volume management device has five digits.
      {"10000:05:00.1", PciAddress{0x10000, 0x05, 0x00, 1}},
      {"0000:05:00.8", std::nullopt},
      {"0000:05:00.10", std::nullopt},
      {"0000:5:00.1", std::nullopt},
      {"000:05:00.1", std::nullopt},
      {"0000:05:0.1", std::nullopt},
      {"0000:05:0g.1", std::nullopt},
      {"0000:05:00-1", std::nullopt},
      {"0000:05:00.", std::nullopt},
      {"0000:05:", std::nullopt},
      {"pci0000:00", std::nullopt},
      {"x0000:05:00.1", std::nullopt},
      {"0000:05:00.1y", std::nullopt},
      {"", std::nullopt},
  };
  // ASSERT_EQ ends the test on a presence mismatch, so the field checks below never read an empty
  // optional.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<PciAddress> address = ParsePciAddress(row.name);
    ASSERT_EQ(address.has_value(), row.expected.has_value());
    if (!address) continue;
    EXPECT_EQ(address->domain, row.expected->domain);
    EXPECT_EQ(address->bus, row.expected->bus);
    EXPECT_EQ(address->device, row.expected->device);
    EXPECT_EQ(address->function, row.expected->function);
  }
}

// The table answers by domain, bus and function: any device number, in device order.
TEST(PciFunctionTableTest, FunctionsAreFoundAtTheirOwnAddressOnly) {
  // Of nine names, the non-address and function 10 fail to parse, leaving seven. at() ignores the
  // device number and returns names in device order, so 05:01.1 follows 05:00.1 although it was
  // listed first.
  const PciFunctionTable table({"0000:05:01.1", "0000:05:00.1", "0000:05:00.0", "0000:00:02.1",
                                "0001:05:00.1", "10000:05:00.1", "0000:06:00.1", "not-an-address",
                                "0000:05:00.10"});
  EXPECT_EQ(table.size(), 7u);
  struct Row {
    const char* label;
    std::uint32_t domain;
    std::uint8_t bus;
    std::uint8_t function;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"both devices of bus 05, function 1, lowest first",
       0,
       0x05,
       1,
       {"0000:05:00.1", "0000:05:01.1"}},
      {"function 0", 0, 0x05, 0, {"0000:05:00.0"}},
      {"another bus", 0, 0x06, 1, {"0000:06:00.1"}},
      {"domain 1", 1, 0x05, 1, {"0001:05:00.1"}},
      {"the five-digit domain", 0x10000, 0x05, 1, {"10000:05:00.1"}},
      {"a bridge's address is its own", 0, 0x00, 1, {"0000:00:02.1"}},
      {"no function there", 0, 0x05, 2, {}},
      {"no such bus", 0, 0x07, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(table.at(row.domain, row.bus, row.function), row.expected);
  }
}

// Each id prints as four lower-case hex digits, vendor first, e.g. (0x1, 0x2) gives 00010002.
TEST(FormatIdPairTest, TwoZeroPaddedLowerCaseHexIds) {
  EXPECT_EQ(FormatIdPair(0x5e6f, 0x7a8b), "5e6f7a8b");
  EXPECT_EQ(FormatIdPair(0x10DF, 0xE300), "10dfe300");
  EXPECT_EQ(FormatIdPair(0x1, 0x2), "00010002");
  EXPECT_EQ(FormatIdPair(0, 0), "00000000");
}

// Each row is checked against the expected count and against the shell pipeline the function
// stands for, over the two files written out, so the table cannot drift from what it does.
TEST(CountLinesWithIdTest, AgreesWithCatGrepAndWc) {
  struct Row {
    const char* label;
    std::string subsystem_vendor_file;
    std::string subsystem_device_file;
    int expected;
  };
  const Row rows[] = {
      {"one id in each file", "0x5e6f\n", "0x7a8b\n", 2},
      {"the ids in each other's files", "0x7a8b\n", "0x5e6f\n", 2},
      {"the same id twice", "0x5e6f\n", "0x5e6f\n", 2},
      {"upper case", "0x5E6F\n", "0X7A8B\n", 2},
      {"without 0x", "5e6f\n", "7a8b\n", 2},
      {"only the vendor id", "0x5e6f\n", "0xffff\n", 1},
      {"neither", "0x1234\n", "0xffff\n", 0},
      {"an id inside a longer number", "0x15e6f0\n", "0x7a8b\n", 2},
      {"both ids in one file", "0x5e6f\n0x7a8b\n", "", 2},
      {"both ids on one line count once", "0x5e6f 0x7a8b\n", "0xffff\n", 1},
      {"a first file without its line feed joins the second's line", "0x5e6f", "0x7a8b\n", 1},
      {"a last line without a line feed counts", "0x5e6f\n", "0x7a8b", 2},
      {"three lines", "0x5e6f\n0x5e6f\n", "0x7a8b\n", 3},
      {"empty files", "", "", 0},
      {"a NUL byte makes it binary", std::string("0x5e6f\n\0\n", 9), "0x7a8b\n", 0},
      {"a carriage return stays on the line", "0x5e6f\r\n", "0x7a8b\r\n", 2},
  };
  // CountLinesWithId gets both files' text joined, as cat would print them. A first file without a
  // final line feed therefore merges its last line with the second file's first line.
  TempDir temp;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(
        CountLinesWithId(row.subsystem_vendor_file + row.subsystem_device_file, 0x5e6f, 0x7a8b),
        row.expected);
    ASSERT_TRUE(WriteFile(temp.File("subsystem_vendor"), row.subsystem_vendor_file));
    ASSERT_TRUE(WriteFile(temp.File("subsystem_device"), row.subsystem_device_file));
    // Quoting keeps the temporary path a single shell word whatever characters it holds.
    const std::string quoted = SingleQuote(temp.path());
    // Lines holding either id in any case, anywhere in the line, are counted by wc -l, and atoi
    // reads the number it prints.
    const std::string output =
        RunCommand("cat " + quoted + "/subsystem_vendor " + quoted +
                   "/subsystem_device | grep -i -E '5e6f|7a8b' 2>/dev/null | wc -l");
    EXPECT_EQ(std::atoi(output.c_str()), row.expected) << "the commands count differently";
  }
}

// The text must open with two lines, each one hex number with an optional 0x in either case. Later
// lines are ignored, and the pair comes back formatted as by FormatIdPair.
TEST(IdsFromVendorDeviceTextTest, TwoHexLinesGiveTheLowerCasePair) {
  struct Row {
    const char* text;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"0x1a2b\n0x3c4d\n", "1a2b3c4d"}, {"1A2B\n3C4D\n", "1a2b3c4d"},
      {"0X1A2B\n0X3C4D\n", "1a2b3c4d"}, {"0x1a2b\n0x3c4d", "1a2b3c4d"},
      {"0x1\n0x2\n", "00010002"},       {"0x10df\n0xe300\n0xffff\n", "10dfe300"},
      {"0x1a2b\n", std::nullopt},       {"", std::nullopt},
      {"\n0x3c4d\n", std::nullopt},     {"0x1a2b\nzz\n", std::nullopt},
      {"0x1a2b\n\n", std::nullopt},     {"0x1a2b0x3c4d\n", std::nullopt},
      {"ERROR", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "text \"" << row.text << "\"");
    EXPECT_EQ(IdsFromVendorDeviceText(row.text), row.expected);
  }
}

// Id file content in the 0x%04x form with a line feed, e.g. 0x10df\n.
std::string IdFileText(std::uint16_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x\n", id);
  return text;
}

// The four ids WriteFunction writes, one file each.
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

// The function's entry in the sysfs tree at root, as the kernel lists it: a link named by the
// address (the last step of relative, below root/devices) to its directory.
void ListFunction(const std::string& root, const std::string& relative) {
  // The flat list of functions that ListFunction adds to lives at root/bus/pci/devices.
  const std::filesystem::path folder = std::filesystem::path(root) / "bus/pci/devices";
  std::filesystem::create_directories(folder);
  const std::filesystem::path directory(relative);
  // Three steps up from bus/pci/devices reach root, so the relative target resolves inside the
  // temporary tree. The link is named by the last component of relative, the function's address.
  std::filesystem::create_directory_symlink("../../.." / directory, folder / directory.filename());
}

// A function written and listed: relative is its directory below root, "devices/...".
void AddFunctionTo(const std::string& root, const std::string& relative, const FunctionIds& ids) {
  WriteFunction(root + "/" + relative, ids);
  ListFunction(root, relative);
}

// ---------------------------------------------------------------------------------------------
// PciIdFinder over small trees.

class PciIdFinderTest : public ::testing::Test {
 protected:
  std::string Dir(const std::string& relative) const { return root_.path() + "/" + relative; }
  void AddFunction(const std::string& relative, const FunctionIds& ids) {
    AddFunctionTo(root_.path(), relative, ids);
  }
  // The answer of a finder created for this one question.
  std::string FreshFind(std::uint8_t domain, std::uint8_t bus, std::uint8_t function,
                        std::uint32_t subsystem_vendor, std::uint32_t subsystem_device) const {
    return PciIdFinder(root_.path())
        .findPciIds(domain, bus, function, subsystem_vendor, subsystem_device);
  }

  // Each test gets its own temporary tree as the finder's root.
  TempDir root_;
};

// One question to a finder: the address, the two subsystem ids and the expected answer, either the
// id pair or "N/A".
struct Query {
  const char* label;
  std::uint8_t domain;
  std::uint8_t bus;
  std::uint8_t function;
  std::uint32_t subsystem_vendor;
  std::uint32_t subsystem_device;
  const char* expected;
};

// Bridge directories under the root complex pci0000:00. The functions' directories are nested
// inside them.
constexpr const char* kBridge2 = "devices/pci0000:00/0000:00:02.0";
constexpr const char* kBridge3 = "devices/pci0000:00/0000:00:03.0";
constexpr const char* kBridge4 = "devices/pci0000:00/0000:00:04.0";

// Two dual-function cards, a third card reusing the first card's subsystem ids, and a root-bus
// device. The address picks the function, and both subsystem ids must match it, else the answer is
// N/A.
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
  // One finder kept across every query, as a discovery over several adapters would use it, must
  // answer like a fresh one.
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
  // Each subsystem id may be found in either file, so the swapped files still match.
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x5e6f, 0x7a8b), "10dfe300");
}

// The subsystem files are rewritten in upper case, and the lower-case query still matches.
TEST_F(PciIdFinderTest, SubsystemFilesAreMatchedIgnoringCase) {
  const std::string function = std::string(kBridge2) + "/0000:05:00.0";
  AddFunction(function, {0x10df, 0xe300, 0, 0});
  ASSERT_TRUE(WriteFile(Dir(function + "/subsystem_vendor"), "0x10DF\n"));
  ASSERT_TRUE(WriteFile(Dir(function + "/subsystem_device"), "0xE30E\n"));
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe30e), "10dfe300");
}

// The answer comes from the vendor and device files, padded and lower-cased. An unparsable or
// empty file gives N/A.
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
    // A new tree per row, so no row sees another row's files.
    TempDir root;
    const std::string function = root.path() + "/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
    AddFunctionTo(root.path(), "devices/pci0000:00/0000:00:02.0/0000:05:00.0",
                  {0, 0, 0x5e6f, 0x7a8b});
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
    const std::string relative = "devices/pci0000:00/0000:00:02.0/0000:05:00.0";
    const std::string function = root.path() + "/" + relative;
    AddFunctionTo(root.path(), relative, {0x10df, 0xe300, 0x5e6f, 0x7a8b});
    // The packed file carries the removed file's id as a second line, so only the missing file can
    // explain the N/A.
    ASSERT_TRUE(WriteFile(function + "/" + row.packed_file, row.packed_text));
    ASSERT_TRUE(std::filesystem::remove(function + "/" + row.missing));
    EXPECT_EQ(PciIdFinder(root.path()).findPciIds(0, 0x05, 0, 0x5e6f, 0x7a8b), "N/A");

    // A complete function at the same bus and function number, on another device, is still
    // found after it.
    AddFunctionTo(root.path(), "devices/pci0000:00/0000:00:02.0/0000:05:01.0",
                  {0x10df, 0xe301, 0x5e6f, 0x7a8b});
    // A fresh finder is used, because a finder that has already been asked lists nothing added
    // after its first question.
    EXPECT_EQ(PciIdFinder(root.path()).findPciIds(0, 0x05, 0, 0x5e6f, 0x7a8b), "10dfe301");
  }
}

// N/A for an empty tree, a root that does not exist, a function present only as a directory, and
// one whose subsystem_vendor file is gone. The 10dfe200 check in between shows the function
// answers once listed.
TEST_F(PciIdFinderTest, NothingToFindGivesNotAvailable) {
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe20e), "N/A") << "empty tree";
  EXPECT_EQ(PciIdFinder(Dir("no-such-dir")).findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "N/A")
      << "missing tree";
  // A function in the tree that the kernel's list does not name.
  const std::string function = Dir(std::string(kBridge2) + "/0000:05:00.0");
  WriteFunction(function, {0x10df, 0xe200, 0x10df, 0xe20e});
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe20e), "N/A") << "function not listed";
  // Attribute files but no subsystem_vendor file.
  ListFunction(root_.path(), std::string(kBridge2) + "/0000:05:00.0");
  ASSERT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe20e), "10dfe200");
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
      // Its path holds the bridge's address 0000:00:02.1, but the function is not there.
      {"a function below the bridge is not taken for the bridge", 0, 0x00, 1, 0x10df, 0xe30e,
       "N/A"},
  };
  // The bridge 0000:00:02.1 is itself a listed function with its own ids, answering only at bus
  // 00, function 1.
  PciIdFinder shared(root_.path());
  for (const Query& q : queries) {
    SCOPED_TRACE(q.label);
    EXPECT_EQ(
        shared.findPciIds(q.domain, q.bus, q.function, q.subsystem_vendor, q.subsystem_device),
        q.expected);
  }
}

// The address 10000:05:00.1 ends with the text 0000:05:00.1, yet a query for domain 0 must not
// find it.
TEST_F(PciIdFinderTest, FunctionOfAFiveDigitDomainIsNotTakenForDomainZero) {
  AddFunction("devices/pci10000:00/10000:00:02.0/10000:05:00.1", {0x10df, 0xe300, 0x10df, 0xe30e});
  EXPECT_EQ(FreshFind(0, 0x05, 1, 0x10df, 0xe30e), "N/A");
}

TEST_F(PciIdFinderTest, OddEntriesInPlaceOfIdFilesAreNotRead) {
  const std::string relative = std::string(kBridge2) + "/0000:05:00.0";
  AddFunction(relative, {0x10df, 0xe300, 0x10df, 0xe30e});
  const std::string function = Dir(relative);
  // A folder where the vendor file should be: the ids cannot be read.
  ASSERT_TRUE(std::filesystem::remove(function + "/vendor"));
  std::filesystem::create_directory(function + "/vendor");
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe30e), "N/A");
  // A FIFO with no writer holds nothing, and is not waited on.
  std::filesystem::remove(function + "/vendor");
  ASSERT_TRUE(WriteFile(function + "/vendor", "0x10df\n"));
  ASSERT_TRUE(std::filesystem::remove(function + "/subsystem_device"));
  // The subsystem_device entry becomes a FIFO with no writer, so reading it yields no id and the
  // answer is N/A.
  ASSERT_EQ(::mkfifo((function + "/subsystem_device").c_str(), 0644), 0);
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe30e), "N/A");
  // Both subsystem ids in the vendor's file make up for it.
  ASSERT_TRUE(WriteFile(function + "/subsystem_vendor", "0x10df\n0xe30e\n"));
  EXPECT_EQ(FreshFind(0, 0x05, 0, 0x10df, 0xe30e), "10dfe300");
}

// The root path holds a quote, $() and backticks. The finder must still answer, and no pwned or
// pwned2 file may appear in the tree or the working directory, as it would if the path were run
// through a shell.
TEST_F(PciIdFinderTest, DirectoryWithShellSyntaxInTheRootIsFound) {
  const std::string root = Dir("sys it's $(touch pwned) `touch pwned2`");
  AddFunctionTo(root, std::string(kBridge2) + "/0000:05:00.0", {0x10df, 0xe300, 0x10df, 0xe30e});
  EXPECT_EQ(PciIdFinder(root).findPciIds(0, 0x05, 0, 0x10df, 0xe30e), "10dfe300");
  EXPECT_FALSE(FileExists(Dir("pwned")));
  EXPECT_FALSE(FileExists(Dir("pwned2")));
  EXPECT_FALSE(FileExists("pwned"));
  EXPECT_FALSE(FileExists("pwned2"));
}

// Six levels of 63-character names (13 address characters plus 50 'x') push the function's path
// past 300 characters, and its files must still be read.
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

// The first question fixes the finder's listing. A later function is seen only by a fresh finder,
// and earlier functions keep answering.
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

// Construction reads nothing: a function added between construction and the first question is
// still found.
TEST_F(PciIdFinderTest, TreeIsListedAtTheFirstQuestionNotAtConstruction) {
  PciIdFinder finder(root_.path());
  AddFunction(std::string(kBridge2) + "/0000:05:00.0", {0x10df, 0xe200, 0x10df, 0xe20e});
  EXPECT_EQ(finder.findPciIds(0, 0x05, 0, 0x10df, 0xe20e), "10dfe200");
}

}  // namespace
}  // namespace fcfw::hba
