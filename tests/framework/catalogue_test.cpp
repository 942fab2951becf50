/*
 * Tests that ReferenceCatalogue reads a reference document into device entries and two
 * command-line paths. It accepts only the one root name and a devices list directly under it.
 * Device fields come from value attributes, while the paths come only from a CDATA section that is
 * the element's first child. The cases cover where elements may sit, how the bios flag is kept,
 * case-insensitive lookup by id, byte-for-byte values with no entity expansion or outside fetch,
 * and loading from a file that is missing or broken.
 */
#include "framework/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace fcfw {
namespace {

// Wraps body in the XML declaration and the root element the catalogue accepts, so each case
// writes only what sits inside the root; an empty body gives an empty root.
std::string Catalogue(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<vantor_fchba_reference>" + body + "</vantor_fchba_reference>\n";
}

// One device with every child element the loader reads, each holding its text in a value
// attribute; ReadsEveryFieldOfADevice checks each field against these strings.
const char* const kFullDevice =
    "<device><type value=\"FC HBA\"/><device_id value=\"10DF.F100.10DF.F100\"/>"
    "<model value=\"LPe12002\"/><firmware value=\"2.02A0\"/><bios value=\"5.12A1\"/>"
    "<boot value=\"5.12A1\"/><duration value=\"120\"/></device>";

TEST(CatalogueTest, ReadsEveryFieldOfADevice) {
  ReferenceCatalogue catalogue;
  ASSERT_TRUE(
      catalogue.LoadFromText(Catalogue(std::string("<devices>") + kFullDevice + "</devices>")));
  ASSERT_EQ(catalogue.entries.size(), 1u);
  const ReferenceEntry& entry = catalogue.entries[0];
  EXPECT_EQ(entry.type, L"FC HBA");
  EXPECT_EQ(entry.device_id, L"10DF.F100.10DF.F100");
  EXPECT_EQ(entry.model, L"LPe12002");
  EXPECT_EQ(entry.firmware, L"2.02A0");
  EXPECT_EQ(entry.bios, L"5.12A1");
  EXPECT_EQ(entry.boot, L"5.12A1");
  EXPECT_EQ(entry.duration, L"120");
  // The flag is set even though no element names it; the BiosFlag cases show that only an empty or
  // missing bios value clears it.
  EXPECT_EQ(entry.bios_flag, kBiosFlagPresent);
}

// Every case loads successfully and only the entry count and the two paths differ, so misplaced
// elements are skipped silently rather than making the load fail.
TEST(CatalogueTest, DocumentShapes) {
  struct Case {
    const char* name;
    std::string xml;
    std::size_t entries;
    std::wstring discovery_app_path;
    std::wstring installer_app_path;
  } const cases[] = {
      {"devices as the only child, no whitespace",
       Catalogue(std::string("<devices>") + kFullDevice + "</devices>"), 1, L"", L""},
      {"paths in CDATA sections",
       Catalogue("<discovery_app_path><![CDATA[run /d x]]></discovery_app_path>"
                 "<installer_app_path><![CDATA[run /s]]></installer_app_path>"),
       0, L"run /d x", L"run /s"},
      {"a path written as plain text is not read",
       Catalogue("<discovery_app_path>run /d x</discovery_app_path>"), 0, L"", L""},
      {"a device outside devices is ignored",
       Catalogue(std::string(kFullDevice) + "<other>" + kFullDevice + "</other>"), 0, L"", L""},
      {"another root name loads as empty",
       "<other_root><devices>" + std::string(kFullDevice) + "</devices></other_root>", 0, L"", L""},
      {"empty root", Catalogue(""), 0, L"", L""},
      {"comments and unknown elements are skipped",
       Catalogue(std::string("<!-- c --><x/><devices><!-- d -->") + kFullDevice +
                 "<other/></devices>"),
       1, L"", L""},
      {"a device without attributes is still an entry",
       Catalogue("<devices><device><device_id/><model/></device></devices>"), 1, L"", L""},
  };
  // A fresh catalogue for each case, so entries and paths from one case cannot carry into the
  // next.
  for (const Case& c : cases) {
    ReferenceCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFromText(c.xml)) << c.name;
    EXPECT_EQ(catalogue.entries.size(), c.entries) << c.name;
    EXPECT_EQ(catalogue.discovery_app_path, c.discovery_app_path) << c.name;
    EXPECT_EQ(catalogue.installer_app_path, c.installer_app_path) << c.name;
  }
}

// The marks follow the first child of a path element: text first sets the mark and leaves the path
// unread, CDATA first clears it whatever follows, and an empty element sets nothing. When an
// element repeats, the later one decides the mark.
TEST(CatalogueTest, CommandLineWrittenAsPlainTextIsMarked) {
  struct Case {
    const char* name;
    std::string body;
    bool discovery_plain_text;
    bool installer_plain_text;
  } const cases[] = {
      {"in CDATA sections",
       "<discovery_app_path><![CDATA[run /d x]]></discovery_app_path>"
       "<installer_app_path><![CDATA[run /s]]></installer_app_path>",
       false, false},
      {"plain text", "<discovery_app_path>run /d x</discovery_app_path>", true, false},
      {"text after a CDATA section that comes first is not marked",
       "<installer_app_path><![CDATA[]]>run /s</installer_app_path>", false, false},
      {"a CDATA section after text is not read either",
       "<installer_app_path> <![CDATA[run /s]]></installer_app_path>", false, true},
      {"empty elements", "<discovery_app_path/><installer_app_path></installer_app_path>", false,
       false},
      {"the last element read decides",
       "<discovery_app_path>run</discovery_app_path>"
       "<discovery_app_path><![CDATA[run /d x]]></discovery_app_path>",
       false, false},
  };
  for (const Case& c : cases) {
    ReferenceCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFromText(Catalogue(c.body))) << c.name;
    EXPECT_EQ(catalogue.discovery_app_path_plain_text, c.discovery_plain_text) << c.name;
    EXPECT_EQ(catalogue.installer_app_path_plain_text, c.installer_plain_text) << c.name;
  }
}

// Find returns the index of the first entry whose device_id matches ignoring case, or -1. Entries
// 0 and 2 differ only in case, so both spellings give 0 and entry 2 is never returned. An unknown
// or empty id gives -1.
TEST(CatalogueTest, FindTakesTheFirstEntryOfAnIdIgnoringCase) {
  ReferenceCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFromText(
      Catalogue("<devices><device><device_id value=\"10df.f100\"/></device>"
                "<device><device_id value=\"1077.2532\"/></device>"
                "<device><device_id value=\"10DF.F100\"/></device></devices>")));
  const struct {
    std::wstring id;
    int index;
  } cases[] = {
      {L"10DF.F100", 0}, {L"10df.f100", 0}, {L"1077.2532", 1}, {L"1077.2533", -1}, {L"", -1}};
  for (const auto& c : cases) EXPECT_EQ(catalogue.Find(c.id), c.index);
}

// An entry starts with kBiosFlagPresent. A bios element with an empty value or no value attribute
// clears it, while a device with no bios element keeps it, with an empty bios string.
TEST(CatalogueTest, BiosFlag) {
  struct Case {
    const char* device;
    std::uint32_t flag;
    std::wstring bios;
  } const cases[] = {
      {"<device><bios value=\"5.12A1\"/></device>", kBiosFlagPresent, L"5.12A1"},
      {"<device><bios value=\"\"/></device>", 0, L""},
      {"<device><bios/></device>", 0, L""},
      {"<device><model value=\"m\"/></device>", kBiosFlagPresent, L""},
      // Once cleared the flag stays cleared; the later value wins.
      {"<device><bios value=\"\"/><bios value=\"5.1\"/></device>", 0, L"5.1"},
  };
  for (const Case& c : cases) {
    ReferenceCatalogue catalogue;
    ASSERT_TRUE(
        catalogue.LoadFromText(Catalogue(std::string("<devices>") + c.device + "</devices>")));
    ASSERT_EQ(catalogue.entries.size(), 1u) << c.device;
    EXPECT_EQ(catalogue.entries[0].bios_flag, c.flag) << c.device;
    EXPECT_EQ(catalogue.entries[0].bios, c.bios) << c.device;
  }
}

// The predefined &amp; entity is resolved, but every other byte becomes one wide character of the
// same value, so the two bytes after caf give two characters and are not decoded as UTF-8.
TEST(CatalogueTest, ValuesAreTakenByteForByte) {
  ReferenceCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFromText(
      Catalogue("<devices><device><model value=\"A&amp;B caf\xc3\xa9\"/></device></devices>")));
  EXPECT_EQ(catalogue.entries[0].model, std::wstring(L"A&B caf\u00c3\u00a9"));
}

// Each document carries a DOCTYPE. Internal entities expand to nothing, an entity that names a
// file adds nothing to either element, an attribute default from an outside DTD is not applied,
// and a DTD named on the network does not stop the load. Character references and predefined
// entities still resolve, so the last case gives A&B.
TEST(CatalogueTest, EntitiesAreNotExpandedAndNothingIsFetched) {
  fcfw::testing::TempDir dir;
  fcfw::testing::WriteFile(dir.File("outside.dtd"),
                           "<!ENTITY outside \"from the DTD\">\n"
                           "<!ATTLIST model value CDATA \"from the DTD\">\n");
  fcfw::testing::WriteFile(dir.File("secret"), "from a file");
  struct Case {
    const char* name;
    std::string doctype;
    std::string model;  // the model element
    std::wstring value;
  } const cases[] = {
      {"internal entity in a value", "[<!ENTITY inner \"expanded\">]",
       "<model value=\"a&inner;b\"/>", L"ab"},
      {"nested internal entities", "[<!ENTITY one \"1\"><!ENTITY two \"&one;&one;\">]",
       "<model value=\"&two;\"/>", L""},
      {"external entity in content", "[<!ENTITY secret SYSTEM \"" + dir.File("secret") + "\">]",
       "<model value=\"x\">&secret;</model><discovery_app_path>&secret;</discovery_app_path>",
       L"x"},
      {"external DTD is not loaded", "SYSTEM \"" + dir.File("outside.dtd") + "\"", "<model/>", L""},
      {"nothing is fetched from the network", "SYSTEM \"http://192.0.2.1/never.dtd\"",
       "<model value=\"x\"/>", L"x"},
      {"character references are plain text", "", "<model value=\"&#65;&amp;&#x42;\"/>", L"A&B"},
  };
  for (const Case& c : cases) {
    // An empty doctype field means no DOCTYPE line at all, so the character-reference case is
    // parsed without one.
    const std::string doctype =
        c.doctype.empty() ? "" : "<!DOCTYPE vantor_fchba_reference " + c.doctype + ">\n";
    ReferenceCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFromText("<?xml version=\"1.0\"?>\n" + doctype +
                                       "<vantor_fchba_reference><devices><device>" + c.model +
                                       "</device></devices></vantor_fchba_reference>"))
        << c.name;
    ASSERT_EQ(catalogue.entries.size(), 1u) << c.name;
    EXPECT_EQ(catalogue.entries[0].model, c.value) << c.name;
    // The external-entity case also places &secret; in discovery_app_path, and the path staying
    // empty in every case shows that the file's text never arrives.
    EXPECT_EQ(catalogue.discovery_app_path, L"") << c.name;
  }
}

// The constructor only records the path, and LoadReferences does the reading. It returns false for
// a file that does not exist and for one whose root is never closed, and true with the entries
// filled for a whole document.
TEST(CatalogueTest, LoadReferencesFromFile) {
  fcfw::testing::TempDir dir;
  ReferenceCatalogue missing(dir.File("reference.xml"));
  EXPECT_FALSE(missing.LoadReferences());

  fcfw::testing::WriteFile(dir.File("broken.xml"), "<vantor_fchba_reference><devices>");
  ReferenceCatalogue broken(dir.File("broken.xml"));
  EXPECT_FALSE(broken.LoadReferences());

  fcfw::testing::WriteFile(dir.File("good.xml"),
                           Catalogue(std::string("<devices>") + kFullDevice + "</devices>"));
  ReferenceCatalogue good(dir.File("good.xml"));
  EXPECT_TRUE(good.LoadReferences());
  EXPECT_EQ(good.entries.size(), 1u);
}

}  // namespace
}  // namespace fcfw
