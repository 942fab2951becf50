// The HBA access layer on simulated servers: stand-in vendor libraries of ours and the real
// FCoE vendor library, listed in the machine's /etc/hba.conf, with the PCI functions in its
// /sys. The layer runs in the test driver fcfw-hba-dump.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sim_machine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

constexpr const char* kDriver = "fcfw-hba-dump";
constexpr const char* kHbaServer = "hba-server";

// The QLogic and Brocade server: its /sys, /etc/hba.conf, and the stand-in libraries at the
// places that file and the vendors' fixed paths name.
void LayOutHbaServer(SimMachine& machine) { machine.UseHbaMachine(kHbaServer); }

TEST(HbaLayerTest, RecordsOfAdaptersAcrossTwoLibrariesAndBothExtensionRoutes) {
  REQUIRE_SIMULATED_MACHINE();
  SimMachine machine;
  LayOutHbaServer(machine);
  const SimRun run = machine.Run({}, LogPlace::kWritable, kDriver);
  ASSERT_EQ(run.status, 0) << run.err;
  // The Brocade adapter whose attributes fail is reported, and still gets its record.
  EXPECT_EQ(run.out, Golden("hba/hba-server-records.txt"));
  EXPECT_EQ(run.err, "");

  // The QLogic library, listed under its hyphenated name, is the management library: its
  // extension is read through the handles its own open returned, whole, without loading it
  // again.
  const std::string qlogic = machine.MachineFile("hba/libqlsdm-x86_64.so.trace");
  EXPECT_TRUE(HasLine(qlogic, "QRVFC_GetAdapterAttributes2 0x20001 -> 0"));
  EXPECT_TRUE(HasLine(qlogic, "QRVFC_GetAdapterAttributes2 0x30002 -> 0"));
  EXPECT_FALSE(HasLine(qlogic, "QRVFC_LoadLibrary -> 0"));
  // The Brocade adapters' names name no vendor: the management library is loaded from its
  // fixed path and enumerated once for both, with the HBA libraries unloaded and loaded again
  // once around it.
  const std::string management = machine.MachineFile("hba/bfahbaapi.so.trace");
  EXPECT_EQ(CountLines(management, "QRVFC_LoadLibrary -> 0"), 1);
  EXPECT_EQ(CountLines(management, "QRVFC_FreeLibrary -> 0"), 1);
  EXPECT_EQ(CountLines(management, "QRVFC_GetNumberOfAdapters -> 2"), 1);
  const std::string brocade = machine.MachineFile("hba/libbfahba.so.trace");
  EXPECT_EQ(CountLines(brocade, "RegisterLibrary -> 0"), 2);
  // Releasing the adapters at the end unloads the libraries.
  EXPECT_EQ(CountLines(brocade, "FreeLibrary -> 0"), 2);
}

TEST(HbaLayerTest, MachinesWhereNoLibraryComesUpGiveNoRecords) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* label;
    const char* config;   // /etc/hba.conf, or null for none
    const char* variant;  // of the stand-in at /usr/lib/libvendor.so
    const char* script;
  };
  const Row rows[] = {
      {"no hba.conf", nullptr, "", ""},
      {"library missing", "vendor /usr/lib/libabsent.so\n", "", ""},
      {"no registration entry", "vendor /usr/lib/libvendor.so\n", "no-HBA_RegisterLibrary",
       "adapter a\n"},
      {"registration fails", "vendor /usr/lib/libvendor.so\n", "",
       "register_status 1\nadapter a\n"},
      {"version 0", "vendor /usr/lib/libvendor.so\n", "", "version 0\nadapter a\n"},
      {"start-up fails", "vendor /usr/lib/libvendor.so\n", "", "load_status 1\nadapter a\n"},
      {"no adapters", "vendor /usr/lib/libvendor.so\n", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SimMachine machine;
    machine.UseOwnEtc();
    if (row.config != nullptr) machine.WriteRootFile("etc/hba.conf", row.config);
    machine.InstallStandInHbaLibrary("usr/lib/libvendor.so", row.variant);
    machine.WriteMachineFile("hba/libvendor.so.conf", row.script);
    const SimRun run = machine.Run({}, LogPlace::kWritable, kDriver);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
  }
}

TEST(HbaLayerTest, ManagementLibraryWithoutAnEntryPointLeavesTheExtrasAndReloadsTheLibraries) {
  REQUIRE_SIMULATED_MACHINE();
  SimMachine machine;
  LayOutHbaServer(machine);
  machine.InstallStandInHbaLibrary("usr/lib/bfahbaapi.so", "no-QRVFC_CloseAdapter");
  // Both Brocade adapters read well this time.
  std::string script = machine.MachineFile("hba/libbfahba.so.conf");
  script.replace(script.find("  attributes_status 1\n"), 22, "  model Brocade-1860-2p\n");
  machine.WriteMachineFile("hba/libbfahba.so.conf", script);
  const SimRun run = machine.Run({}, LogPlace::kWritable, kDriver);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CountLines(run.out, "  pciIdText=N/A"), 2);
  EXPECT_EQ(CountLines(run.out, "  subsystemIdText=00000000"), 2);
  // The second adapter was read after the first one's reload.
  EXPECT_EQ(CountLines(run.out, "  model=Brocade-1860-2p"), 2);
  EXPECT_EQ(machine.MachineFile("hba/bfahbaapi.so.trace"), "");
}

TEST(HbaLayerTest, EmulexManagementLibraryIsFoundAtItsSecondFixedPath) {
  REQUIRE_SIMULATED_MACHINE();
  SimMachine machine;
  machine.BuildSysfs(SimMachine::MachineDescription(kHbaServer, "sysfs"));
  machine.WriteRootFile("etc/hba.conf", "emulex\t/usr/lib/libelxhba.so\n");
  machine.InstallStandInHbaLibrary("usr/lib/libelxhba.so");
  machine.InstallStandInHbaLibrary("usr/lib64/libemsdm.so");
  machine.WriteMachineFile("hba/libelxhba.so.conf",
                           "adapter Emulex-LPe12002-0\n  node_wwn 20:00:00:00:c9:5a:0b:3e\n"
                           "  model LPe12002\n");
  // The management library knows the adapter under its own name; the node WWN pairs them.
  machine.WriteMachineFile("hba/libemsdm.so.conf",
                           "adapter lpfc0\n  node_wwn 20:00:00:00:c9:5a:0b:3e\n"
                           "  subsystem_ids 0x015d1077\n  pci_bus 0x05\n  pci_function 1\n");
  const SimRun run = machine.Run({}, LogPlace::kWritable, kDriver);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasLine(run.out, "  pciIdText=10772532")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "  subsystemIdText=1077015d"));
  EXPECT_TRUE(HasLine(run.out, "  model=LPe12002"));
}

// The real FCoE vendor library: one adapter per fc_host of /sys/class/fc_host, in that
// folder's order, with names and texts from the machine's sysfs and pci.ids.
class RealVendorLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SIMULATED_MACHINE();
    REQUIRE_FCOE_VENDOR_LIBRARY();
    // The FCoE library in hba.conf, and a stand-in management library that knows the two
    // functions' PCI locations by node WWN.
    machine_.UseHbaMachine("fcoe-server");
  }

  // The fc_host names in the order the machine lists them.
  std::vector<std::string> HostOrder() {
    const SimRun run = machine_.Run({"-f", "/sys/class/fc_host"}, LogPlace::kWritable, "/bin/ls");
    std::vector<std::string> hosts;
    std::istringstream stream(run.out);
    for (std::string name; std::getline(stream, name);) {
      if (name != "." && name != "..") hosts.push_back(name);
    }
    return hosts;
  }

  VendorLibraryLeaksAllowed leaks_allowed_;
  SimMachine machine_;
};

TEST_F(RealVendorLibraryTest, ReportsEachFcoeHostWithEveryAttribute) {
  const std::vector<std::string> hosts = HostOrder();
  ASSERT_EQ(hosts.size(), 2u);
  std::string expected = "loaded 1 adapters 2\n";
  for (std::size_t index = 0; index < hosts.size(); ++index) {
    expected += std::regex_replace(Golden("hba/fcoe-server-" + hosts[index] + ".txt"),
                                   std::regex("\\{INDEX\\}"), std::to_string(index));
  }
  // Each adapter takes the second extension route (its name names no vendor, so the Brocade
  // management library at its fixed path is asked), and the FCoE library is unloaded and loaded
  // again before the next adapter is read: the later adapter's attributes show that the
  // adapter list stayed valid.
  const SimRun run = machine_.Run({"adapters"}, LogPlace::kWritable, kDriver);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

TEST_F(RealVendorLibraryTest, RecordsCarryTheAdaptersWwnsAndVersions) {
  const SimRun run = machine_.Run({}, LogPlace::kWritable, kDriver);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasLine(run.out, "  nodeWwnText=10:00:A0:36:9F:1C:2E:41")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "  firstPortWwnText=20:00:A0:36:9F:1C:2E:41"));
  EXPECT_TRUE(HasLine(run.out, "  driverVersion=5.1.0-k"));
  EXPECT_TRUE(HasLine(run.out, "  nodeWwnText=20:00:00:10:18:D4:5E:A1"));
  EXPECT_TRUE(HasLine(run.out, "  model=NetXtreme"));
  EXPECT_TRUE(HasLine(run.out, "  pciIdText=808610fb"));
  EXPECT_TRUE(HasLine(run.out, "  subsystemIdText=8086000c"));
  EXPECT_TRUE(HasLine(run.out, "  pciIdText=14e4168e"));
  EXPECT_TRUE(HasLine(run.out, "  subsystemIdText=14e41006"));
}

}  // namespace
}  // namespace fcfw::testing
