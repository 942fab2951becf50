/*
 * Tests that RenderDiscoveryDocument turns DiscoveryData into fixed-layout XML with two-space
 * indentation and escaped attribute values, and that SaveDiscoveryDocument writes that text to a
 * path. The rendering tests check element order, escaping, and how characters above ASCII or not
 * allowed in XML are spelled as character references. The saving tests check that an existing file
 * is replaced whole and that a refused or failed save keeps the old file and leaves no extra file
 * in the folder. They also check that a symbolic link is replaced rather than followed and that
 * the new file's mode follows the umask.
 */
#include "framework/discovery_document.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xml_check.h"
#include "text/text.h"

namespace fcfw {
namespace {

using fcfw::testing::ReadFile;

// Builds a firmware item that differs only in type and action; the other six fields are fixed so
// the expected text below can spell them out: empty id, version, active version, duration, empty
// message, and shared no.
FirmwareItem Item(const wchar_t* type, const wchar_t* action) {
  return FirmwareItem{type, L"", L"2.02A0", L"2.01A12", action, L"120", L"", L"no"};
}

TEST(DiscoveryDocumentTest, NoDevicesGivesSelfClosingDevices) {
  // Default data renders to the shared expected empty document, which the saving tests below also
  // compare against.
  EXPECT_EQ(RenderDiscoveryDocument(DiscoveryData()), testing::kExpectedEmptyDocument);
}

// Every header and device field is written even when empty, and fw_item elements follow the device
// fields in vector order.
TEST(DiscoveryDocumentTest, DevicesAndItemsInListOrder) {
  DiscoveryData data;
  data.type = L"FC";
  data.devices.push_back(
      DeviceEntry{L"10DF.F100.10DF.F100",
                  L"LPe12002",
                  L"",
                  L"",
                  {Item(L"Firmware", L"upgrade"), Item(L"Boot BIOS ROM", L"rewrite")}});
  // A device with no items gets no fw_item element, only its four fields.
  data.devices.push_back(DeviceEntry{L"10DF.E200.10DF.E282", L"LPe16002", L"", L"", {}});
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<zk_rom_discovery version=\"2.0.0.0\">\n"
      "  <type value=\"FC\"/>\n"
      "  <alt_name value=\"\"/>\n"
      "  <version value=\"\"/>\n"
      "  <takes_effect value=\"\"/>\n"
      "  <devices>\n"
      "    <device>\n"
      "      <device_id value=\"10DF.F100.10DF.F100\"/>\n"
      "      <product_id value=\"LPe12002\"/>\n"
      "      <busnumber value=\"\"/>\n"
      "      <funcnumber value=\"\"/>\n"
      "      <fw_item>\n"
      "        <type value=\"Firmware\"/>\n"
      "        <firmware_id value=\"\"/>\n"
      "        <version value=\"2.02A0\"/>\n"
      "        <active_version value=\"2.01A12\"/>\n"
      "        <action value=\"upgrade\"/>\n"
      "        <duration value=\"120\"/>\n"
      "        <message value=\"\"/>\n"
      "        <shared value=\"no\"/>\n"
      "      </fw_item>\n"
      "      <fw_item>\n"
      "        <type value=\"Boot BIOS ROM\"/>\n"
      "        <firmware_id value=\"\"/>\n"
      "        <version value=\"2.02A0\"/>\n"
      "        <active_version value=\"2.01A12\"/>\n"
      "        <action value=\"rewrite\"/>\n"
      "        <duration value=\"120\"/>\n"
      "        <message value=\"\"/>\n"
      "        <shared value=\"no\"/>\n"
      "      </fw_item>\n"
      "    </device>\n"
      "    <device>\n"
      "      <device_id value=\"10DF.E200.10DF.E282\"/>\n"
      "      <product_id value=\"LPe16002\"/>\n"
      "      <busnumber value=\"\"/>\n"
      "      <funcnumber value=\"\"/>\n"
      "    </device>\n"
      "  </devices>\n"
      "</zk_rom_discovery>\n";
  EXPECT_EQ(RenderDiscoveryDocument(data), expected);
}

// Ampersand, double quote, less-than and greater-than are all escaped inside an attribute value.
TEST(DiscoveryDocumentTest, AttributeValuesAreEscaped) {
  DiscoveryData data;
  data.type = L"A&B \"quoted\" <x>";
  const std::string document = RenderDiscoveryDocument(data);
  EXPECT_NE(document.find("<type value=\"A&amp;B &quot;quoted&quot; &lt;x&gt;\"/>"),
            std::string::npos)
      << document;
}

// The value may hold UTF-8 bytes widened one per character or a single high byte from a tool. A
// valid UTF-8 sequence is written as one reference to its code point, and any byte outside one,
// such as a cut or overlong sequence, is written as a reference to its own value.
TEST(DiscoveryDocumentTest, TextOutsideAsciiIsKeptWhole) {
  struct Case {
    const char* name;
    std::wstring value;
    const char* attribute;
  } const cases[] = {
      {"catalogue text in UTF-8, widened byte by byte", WidenBytes("caf\xc3\xa9 ok"),
       "caf&#xE9; ok"},
      {"a byte above 0x7F from a tool", Widen("2.01\xe9 x"), "2.01&#xE9; x"},
      {"such a byte at the end", Widen("x\xe9"), "x&#xE9;"},
      {"a sequence cut short", WidenBytes("\xe2\x82z"), "&#xE2;&#x82;z"},
      {"an overlong form", WidenBytes("\xc0\xafz"), "&#xC0;&#xAF;z"},
      {"four-byte UTF-8", WidenBytes("\xf0\x9f\x98\x80!"), "&#x1F600;!"},
  };
  for (const Case& c : cases) {
    DiscoveryData data;
    data.alt_name = c.value;
    ::testing::internal::CaptureStderr();
    const std::string document = RenderDiscoveryDocument(data);
    // Rendering must print nothing to stderr, even for malformed sequences.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_NE(document.find(std::string("<alt_name value=\"") + c.attribute + "\"/>"),
              std::string::npos)
        << c.name << "\n"
        << document;
  }
}

// The old file is longer than the new document, so equal content shows the file was replaced
// whole, with no leftover bytes from the old one.
TEST(DiscoveryDocumentTest, SaveWritesAndReplacesTheFile) {
  fcfw::testing::TempDir dir;
  const std::string path = dir.File("doc.xml");
  fcfw::testing::WriteFile(path, std::string(5000, 'x'));
  ASSERT_TRUE(SaveDiscoveryDocument(DiscoveryData(), path));
  EXPECT_EQ(ReadFile(path), testing::kExpectedEmptyDocument);
}

// An empty path, a path in a folder that does not exist, and a path naming a directory all fail.
// The last check shows that the save does not create the missing folder.
TEST(DiscoveryDocumentTest, SaveFailsWhenTheFileIsNotWritten) {
  fcfw::testing::TempDir dir;
  ::mkdir(dir.File("a-directory").c_str(), 0755);
  const std::string paths[] = {"", dir.File("missing/doc.xml"), dir.File("a-directory")};
  for (const std::string& path : paths) {
    EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), path)) << path;
  }
  EXPECT_FALSE(fcfw::testing::FileExists(dir.File("missing")));
}

TEST(DiscoveryDocumentTest, SaveRefusesATargetThatIsADevice) {
  // /dev/full would accept the open and fail every write; as a device it is refused before.
  EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), "/dev/full"));
}

// While it lives, no file of this process can grow past a few bytes: a write past that fails
// (SIGXFSZ ignored, so that the write returns the error instead of ending the process).
class FileSizeLimit {
 public:
  // Saves the current limit and SIGXFSZ action before changing either, so the destructor can
  // restore both. Only the soft limit is lowered, to 16 bytes, fewer than the XML declaration
  // alone.
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_limit_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_action_);
    struct rlimit small = saved_limit_;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Restores the saved limit and signal action, so tests after this scope write files normally.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_limit_);
    sigaction(SIGXFSZ, &saved_action_, nullptr);
  }
  // Copying is deleted so that only one object restores the saved state.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_limit_ {};
  struct sigaction saved_action_ {};
};

// The save runs inside a scope so the limit is lifted before the checks read the folder. The
// listing must hold only the target, so any temporary file the save used has been removed after
// the failure.
TEST(DiscoveryDocumentTest, AWriteErrorKeepsTheOldFileAndLeavesNoTemporaryFile) {
  fcfw::testing::TempDir dir;
  const std::string path = dir.File("doc.xml");
  const std::string old_document = "<old/>\n";
  fcfw::testing::WriteFile(path, old_document);
  bool saved = true;
  {
    const FileSizeLimit limit;
    saved = SaveDiscoveryDocument(DiscoveryData(), path);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(path), old_document);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"doc.xml"});
  // Without the limit the same save goes through.
  EXPECT_TRUE(SaveDiscoveryDocument(DiscoveryData(), path));
  EXPECT_EQ(ReadFile(path), testing::kExpectedEmptyDocument);
}

// Characters XML 1.0 forbids, such as control characters other than tab, line feed and carriage
// return, NUL, and the UTF-8 bytes of U+FFFE or U+FFFF, become a reference to U+FFFD, and the
// result must still parse. Tab, line feed and carriage return are written as decimal references so
// a parser keeps them in the attribute. DEL is written as itself.
TEST(DiscoveryDocumentTest, CharactersXmlCannotHoldBecomeTheReplacementCharacter) {
  struct Row {
    const char* label;
    std::wstring value;
    std::string written;  // the attribute as the document holds it
  };
  // The document names no encoding, so the writer spells every character above ASCII as a
  // character reference.
  const Row rows[] = {
      {"control byte from a tool", L"8.07\x01", "8.07&#xFFFD;"},
      {"NUL", std::wstring(L"a\0b", 3), "a&#xFFFD;b"},
      {"escape", L"\x1b[0m", "&#xFFFD;[0m"},
      {"tab, line feed and carriage return stay", L"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {"U+FFFE in UTF-8", L"\xEF\xBF\xBE", "&#xFFFD;"},
      {"U+FFFF in UTF-8", L"x\xEF\xBF\xBFy", "x&#xFFFD;y"},
      {"U+FFFD itself stays", L"\xEF\xBF\xBD", "&#xFFFD;"},
      {"a lone surrogate's bytes stand for their own characters", L"\xED\xA0\x80",
       "&#xED;&#xA0;&#x80;"},
      {"DEL stays", L"a\x7F", "a\x7F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DiscoveryData data;
    data.type = row.value;
    const std::string document = RenderDiscoveryDocument(data);
    EXPECT_TRUE(fcfw::testing::IsWellFormedXml(document)) << document;
    EXPECT_NE(document.find("<type value=\"" + row.written + "\"/>"), std::string::npos)
        << document;
  }
}

// Lists the temporary folder's names in sorted order, so checks can demand exactly the expected
// files and no leftover temporary file.
class DocumentFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  fcfw::testing::TempDir dir_;
};

// The new file must carry mode 0666 minus the umask bits; for example, umask 022 gives 0644.
TEST_F(DocumentFileTest, ReplacesAnOldDocumentAndLeavesNoTemporaryFile) {
  const std::string path = dir_.File("discovery.xml");
  fcfw::testing::WriteFile(path, "old");
  ASSERT_TRUE(SaveDiscoveryDocument(DiscoveryData(), path));
  EXPECT_EQ(ReadFile(path), testing::kExpectedEmptyDocument);
  EXPECT_EQ(Entries(), std::vector<std::string>{"discovery.xml"});
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// After the save, lstat finds a regular file at the link's name and the target still holds its
// text, so the link itself was replaced.
TEST_F(DocumentFileTest, ReplacesASymbolicLinkInsteadOfFollowingIt) {
  const std::string target = dir_.File("elsewhere.txt");
  fcfw::testing::WriteFile(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), dir_.File("discovery.xml").c_str()), 0);
  ASSERT_TRUE(SaveDiscoveryDocument(DiscoveryData(), dir_.File("discovery.xml")));
  EXPECT_EQ(ReadFile(target), "keep me");
  struct stat status;
  ASSERT_EQ(lstat(dir_.File("discovery.xml").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(ReadFile(dir_.File("discovery.xml")), testing::kExpectedEmptyDocument);
}

// Four failing targets in a row, including a directory with and without a trailing slash.
// Afterwards only the old document and the folder remain.
TEST_F(DocumentFileTest, FailuresLeaveTheOldDocumentAndNoTemporaryFile) {
  const std::string path = dir_.File("discovery.xml");
  fcfw::testing::WriteFile(path, "old");
  std::filesystem::create_directories(dir_.File("folder"));
  EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), dir_.File("missing/discovery.xml")));
  EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), dir_.File("folder")));  // not a file
  EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), dir_.File("folder/")));
  EXPECT_FALSE(SaveDiscoveryDocument(DiscoveryData(), ""));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"discovery.xml", "folder"}));
}

}  // namespace
}  // namespace fcfw
