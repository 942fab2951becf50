// What fcfw-qlogic and fcfw-brocade have in common: machines where the HBA access layer finds no
// adapter, and a server whose adapters come from the real FCoE vendor library.
#include <gtest/gtest.h>

#include <string>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

// Pairs a program with its package folder; kComponents lists the two programs that go through the
// HBA access layer.
struct Component {
  const char* program;
  const char* package;
};
const Component kComponents[] = {{"fcfw-qlogic", "qlogic"}, {"fcfw-brocade", "brocade"}};

TEST(HbaComponentsTest, NoAdapterFoundIsAFailure) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* label;
    const char* config;  // /etc/hba.conf, or null for none
    const char* script;  // of the stand-in at /usr/lib/libvendor.so
  };
  // In the last row the script declares an adapter but sets load_status 1, so declaring an adapter
  // is not enough when the library fails to start.
  const Row rows[] = {
      {"no hba.conf", nullptr, ""},
      {"no loadable library", "vendor /usr/lib/libabsent.so\n", ""},
      {"a library without adapters", "vendor /usr/lib/libvendor.so\n", ""},
      {"a library that fails to start", "vendor /usr/lib/libvendor.so\n",
       "load_status 1\nadapter a\n"},
  };
  for (const Component& component : kComponents) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(component.program) + ": " + row.label);
      SimMachine machine(component.package);
      // The machine gets its own /etc, so hba.conf exists only when a row writes one.
      machine.UseOwnEtc();
      if (row.config != nullptr) machine.WriteRootFile("etc/hba.conf", row.config);
      // Installed for every row, so the first two rows differ from the rest only in what hba.conf
      // names.
      machine.InstallStandInHbaLibrary("usr/lib/libvendor.so");
      machine.WriteMachineFile("hba/libvendor.so.conf", row.script);
      // Each machine runs twice, as an update and then as a discovery, without being rebuilt, so
      // the log grows across both runs.
      for (const char* mode : {"", "/d"}) {
        std::vector<std::string> args;
        // An empty mode means no arguments; "/d" becomes {"/d", "discovery.xml"}.
        if (*mode != '\0') args = {mode, "discovery.xml"};
        const SimRun run = machine.Run(args, LogPlace::kWritable, component.program);
        EXPECT_EQ(run.status, kExitFailure);
        // The log keeps the earlier run's lines; this run added its own.
        const std::string added = kExpectedHbaRunHead + kExpectedNoAdapters;
        ASSERT_GE(run.log.size(), added.size());
        EXPECT_EQ(run.log.substr(run.log.size() - added.size()), added);
        // Standard output must equal exactly the lines this run added to the log.
        EXPECT_EQ(run.out, added);
        // Also checked after the update run, which asks for no document.
        EXPECT_FALSE(machine.PackageFileExists("discovery.xml"));
      }
    }
  }
}

TEST(HbaComponentsTest, RealFcoeVendorLibraryAdaptersAreDocumented) {
  REQUIRE_SIMULATED_MACHINE();
  REQUIRE_FCOE_VENDOR_LIBRARY();
  // Held for the whole test, so it covers every run in the loop below.
  const VendorLibraryLeaksAllowed leaks_allowed;
  // Each device_id joins PCI and subsystem ids in four parts, as 8086.10FB.8086.000C for pciIdText
  // 808610fb and subsystemIdText 8086000c. This catalogue replaces reference.xml, so only these
  // two devices can match.
  const std::string catalogue =
      "<vantor_fchba_reference><devices>"
      "<device><type value=\"FCoE CNA\"/><device_id value=\"8086.10FB.8086.000C\"/>"
      "<model value=\"Intel X520-2\"/><bios value=\"2.4.0.0\"/><boot value=\"2.4\"/></device>"
      "<device><type value=\"FCoE CNA\"/><device_id value=\"14E4.168E.14E4.1006\"/>"
      "<model value=\"Broadcom BCM957810\"/><bios value=\"7.14.0.0\"/><boot value=\"7.14\"/>"
      "</device></devices></vantor_fchba_reference>";
  for (const Component& component : kComponents) {
    SCOPED_TRACE(component.program);
    SimMachine machine(component.package);
    machine.UseHbaMachine("fcoe-server");
    machine.WritePackageFile("reference.xml", catalogue);
    const SimRun run = machine.Run({"/d", "discovery.xml"}, LogPlace::kWritable, component.program);
    EXPECT_EQ(run.status, kExitNothingDone) << run.out << run.err;
    const std::string document = machine.PackageFile("discovery.xml");
    // Each count must be exactly one, so each adapter is documented once, neither missing nor
    // repeated.
    EXPECT_EQ(CountOf(document, "<device_id value=\"8086.10"), 1) << document;
    EXPECT_EQ(CountOf(document, "<device_id value=\"14"), 1);
    EXPECT_EQ(CountOf(document, "<product_id value=\"Intel X520-2\"/>"), 1);
    EXPECT_EQ(CountOf(document, "<product_id value=\"Broadcom BCM957810\"/>"), 1);
    EXPECT_EQ(CountOf(document, "<type value=\"FCoE CNA\"/>"), 1);
    // The FCoE library reports no option ROM version and the tool no image: both upgrade.
    EXPECT_EQ(CountOf(document, "<active_version value=\"\"/>"), 2);
    // One upgrade action for each of the two adapters.
    EXPECT_EQ(CountOf(document, "<action value=\"upgrade\"/>"), 2);
  }
}

}  // namespace
}  // namespace fcfw::testing
