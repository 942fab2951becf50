#include "hba/adapter_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/hba/fake_vendor_library.h"
#include "tests/support/temp_dir.h"

namespace fcfw::hba {
namespace {

using testing::FakeAdapter;
using testing::FakeLibrary;
using testing::FakeWorld;
using testing::kBrocadeManagement;
using testing::kQLogicManagement;

// Brocade's HBA API library: the adapters' own library, not their management library.
constexpr const char* kBrocadeHbaLibrary = "/usr/lib/libbfahba.so";

// A sysfs tree with one PCI function per call.
class SysfsTree {
 public:
  void AddFunction(const std::string& path, unsigned vendor, unsigned device,
                   unsigned subsystem_vendor, unsigned subsystem_device) {
    const std::string directory = root_.File("devices/" + path);
    std::filesystem::create_directories(directory);
    WriteId(directory + "/vendor", vendor);
    WriteId(directory + "/device", device);
    WriteId(directory + "/subsystem_vendor", subsystem_vendor);
    WriteId(directory + "/subsystem_device", subsystem_device);
    // The kernel's list of functions: a link named by the function's address.
    const std::filesystem::path relative("devices/" + path);
    std::filesystem::create_directories(root_.File("bus/pci/devices"));
    std::filesystem::create_directory_symlink(
        "../../.." / relative, root_.File("bus/pci/devices/") + relative.filename().string());
  }
  const std::string& root() const { return root_.path(); }

 private:
  static void WriteId(const std::string& path, unsigned id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x\n", id);
    fcfw::testing::WriteFile(path, text);
  }
  fcfw::testing::TempDir root_;
};

FakeAdapter& AddAdapter(FakeLibrary& library, const std::string& name, HBA_UINT8 tail,
                        HBA_UINT8 bus, HBA_UINT8 function) {
  FakeAdapter& adapter = library.addAdapter(name, tail, tail);
  std::snprintf(adapter.attributes.Model, sizeof adapter.attributes.Model, "QLE2562");
  std::snprintf(adapter.attributes.DriverVersion, sizeof adapter.attributes.DriverVersion,
                "10.02.00.106-k");
  std::snprintf(adapter.attributes.FirmwareVersion, sizeof adapter.attributes.FirmwareVersion,
                "8.07.00");
  std::snprintf(adapter.attributes.OptionROMVersion, sizeof adapter.attributes.OptionROMVersion,
                "3.43");
  adapter.attributes.NumberOfPorts = 1;
  adapter.ports.resize(1);
  adapter.ports[0].attributes.PortWWN = {{0x21, 0x00, 0x00, 0x1b, 0x32, 0x00, 0x00, tail}};
  adapter.subsystemIds = 0x015d1077;
  adapter.pciBus = bus;
  adapter.pciFunction = function;
  return adapter;
}

TEST(AdapterRecordTest, NewRecordIsAllZero) {
  const AdapterRecord record;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(AdapterRecordTest, NoAdaptersLeaveTheListEmpty) {
  FakeWorld world;
  world.installDispatcher();
  SysfsTree sysfs;
  AdapterRecordList list(sysfs.root());
  EXPECT_EQ(list.collectAdapterRecords(), 1);
  EXPECT_TRUE(list.empty());
}

TEST(AdapterRecordTest, OneRecordPerAdapterInOrderAlsoForAFailedLoad) {
  FakeWorld world;
  FakeLibrary& library = world.library(kQLogicManagement);
  AddAdapter(library, "qlogic-0", 1, 0x05, 0);
  FakeAdapter& failing = AddAdapter(library, "qlogic-1", 2, 0x05, 1);
  failing.attributesStatus = HBA_STATUS_ERROR;
  AddAdapter(library, "qlogic-2", 3, 0x07, 0).subsystemIds = 0x7a8b5e6f;
  world.writeConfig(std::string("ql ") + kQLogicManagement + "\n");
  world.installDispatcher();
  SysfsTree sysfs;
  sysfs.AddFunction("pci0000:00/0000:00:02.0/0000:05:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
  sysfs.AddFunction("pci0000:00/0000:00:02.0/0000:05:00.1", 0x1077, 0x2532, 0x1077, 0x015d);
  sysfs.AddFunction("pci0000:00/0000:00:03.0/0000:07:00.0", 0x1A2B, 0x3C4D, 0x7a8b, 0x5e6f);

  AdapterRecordList list(sysfs.root());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(list.collectAdapterRecords(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "MRA get returned failed status!\n");
  ASSERT_EQ(list.size(), 3u);

  const AdapterRecord& first = list.at(0);
  EXPECT_STREQ(first.nodeWwnText, "20:00:00:00:C9:5A:0B:01");
  EXPECT_STREQ(first.firstPortWwnText, "21:00:00:1B:32:00:00:01");
  EXPECT_STREQ(first.pciIdText, "10772532");
  EXPECT_STREQ(first.subsystemIdText, "1077015d");
  EXPECT_STREQ(first.driverVersion, "10.02.00.106-k");
  EXPECT_STREQ(first.firmwareVersion, "8.07.00");
  EXPECT_STREQ(first.optionRomVersion, "3.43");
  EXPECT_STREQ(first.model, "QLE2562");
  EXPECT_STREQ(first.spare, "");

  // The failed adapter keeps "Undefined" texts and no port, yet its PCI extras were read.
  const AdapterRecord& second = list.at(1);
  EXPECT_STREQ(second.nodeWwnText, "00:00:00:00:00:00:00:00");
  EXPECT_STREQ(second.firstPortWwnText, "");
  EXPECT_STREQ(second.model, "Undefined");
  EXPECT_STREQ(second.firmwareVersion, "Undefined");

  // Subsystem vendor in the low half, device in the high half; ids found in either file.
  const AdapterRecord& third = list.at(2);
  EXPECT_STREQ(third.subsystemIdText, "5e6f7a8b");
  EXPECT_STREQ(third.pciIdText, "1a2b3c4d");
  // The adapters were released: every library is unloaded.
  EXPECT_EQ(world.openLibraries(), 0);
}

// Adapters whose own library is not their vendor's management library: that library is
// enumerated once for all of them, with the HBA libraries unloaded and loaded again once.
TEST(AdapterRecordTest, ManagementLibraryIsReadOnceForEveryAdapterThatNeedsIt) {
  FakeWorld world;
  FakeLibrary& hba = world.library(kBrocadeHbaLibrary);
  for (HBA_UINT8 tail : {1, 2, 3}) {
    AddAdapter(hba, "bfa-" + std::to_string(tail), tail, 0x05, 0);
  }
  // The management library knows the adapters in another order, one of them not at all, and
  // has an entry that cannot be opened.
  FakeLibrary& management = world.library(kBrocadeManagement);
  management.extensionOnly = true;
  AddAdapter(management, "bfa-mgmt-3", 3, 0x07, 0).subsystemIds = 0x7a8b5e6f;
  management.addAdapter("bfa-mgmt-x", 0, 9);
  AddAdapter(management, "bfa-mgmt-1", 1, 0x05, 0);
  world.writeConfig(std::string("bfa ") + kBrocadeHbaLibrary + "\n");
  world.installDispatcher();
  SysfsTree sysfs;
  sysfs.AddFunction("pci0000:00/0000:00:02.0/0000:05:00.0", 0x1657, 0x0013, 0x1077, 0x015d);
  sysfs.AddFunction("pci0000:00/0000:00:03.0/0000:07:00.0", 0x1657, 0x0014, 0x7a8b, 0x5e6f);

  AdapterRecordList list(sysfs.root());
  EXPECT_EQ(list.collectAdapterRecords(), 1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list.at(0).pciIdText, "16570013");
  EXPECT_STREQ(list.at(1).pciIdText, "N/A");
  EXPECT_STREQ(list.at(2).pciIdText, "16570014");
  EXPECT_STREQ(list.at(2).subsystemIdText, "5e6f7a8b");
  // The adapter no entry matches gets the failure of the entry that could not be read.
  ASSERT_EQ(list.unidentified().size(), 1u);
  EXPECT_EQ(list.unidentified()[0].name, "bfa-2");
  EXPECT_EQ(list.unidentified()[0].reason, "fail to open adapter");

  const auto count = [](const FakeLibrary& library, const std::string& call) {
    return std::count(library.calls.begin(), library.calls.end(), call);
  };
  EXPECT_EQ(count(management, "QRVFC_LoadLibrary"), 1);
  EXPECT_EQ(count(management, "QRVFC_GetNumberOfAdapters"), 1);
  EXPECT_EQ(count(management, "QRVFC_FreeLibrary"), 1);
  EXPECT_EQ(count(management, "QRVFC_OpenAdapter bfa-mgmt-1"), 1);
  // Loaded by the enumerator and again after the management library; unloaded in between and
  // when the adapters are released.
  EXPECT_EQ(count(hba, "LoadLibrary"), 2);
  EXPECT_EQ(count(hba, "FreeLibrary"), 2);
  EXPECT_EQ(world.openLibraries(), 0);
}

}  // namespace
}  // namespace fcfw::hba
