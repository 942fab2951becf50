/*
 * Tests the base discovery that CBaseCmp runs before handing adapters to a subclass's
 * CollectDevices. It covers how adapter device ids are built from PCI and subsystem id text, and
 * how the warnings and exit codes come out for no adapters, adapters that cannot be identified,
 * and more libraries or ports than fit. Adapters come from a fake vendor HBA library, and the PCI
 * ids come from a fake sysfs tree under the temporary directory that PathsIn gives the component.
 * Subclasses override CollectDevices either to record the ids they are handed or to add device
 * entries themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/adapter_device_id.h"
#include "framework/base_component.h"
#include "framework/exit_codes.h"
#include "framework/messages.h"
#include "tests/hba/fake_vendor_library.h"
#include "tests/support/component_paths.h"
#include "tests/support/temp_dir.h"

namespace fcfw {
namespace {

using hba::testing::FakeAdapter;
using hba::testing::FakeWorld;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(AdapterDeviceIdTest, JoinsTheKnownIdTextsInGroupsOfFour) {
  struct Row {
    const char* pci;
    const char* subsystem;
    const wchar_t* id;
  };
  // Each text is cut into groups of four characters joined by dots, and a short remainder forms
  // its own group, as in abcd.e. An N/A in either case drops that half, an empty text adds
  // nothing, and two N/A give an empty id.
  const Row rows[] = {
      {"10dff100", "10dffe00", L"10df.f100.10df.fe00"},
      {"N/A", "10dffe00", L"10df.fe00"},
      {"n/a", "10dffe00", L"10df.fe00"},
      {"10dff100", "N/A", L"10df.f100"},
      {"N/A", "N/A", L""},
      {"abcd", "", L"abcd"},
      {"abcde", "", L"abcd.e"},
      {"1077", "2532", L"1077.2532"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pci) + " " + row.subsystem);
    EXPECT_EQ(AdapterDeviceIdOf(row.pci, row.subsystem), row.id);
  }
}

// A component that records what the base discovery hands to it.
class CollectingComponent : public CBaseCmp {
 public:
  explicit CollectingComponent(const ComponentPaths& paths) : CBaseCmp(paths) {}
  void CollectDevices() override {
    ++collect_calls;
    // Records the id of every adapter record, in index order.
    for (std::size_t i = 0; i < AdapterRecords().size(); ++i) ids.push_back(AdapterDeviceId(i));
  }
  int collect_calls = 0;
  std::vector<std::wstring> ids;
};

class BaseDiscoveryTest : public ::testing::Test {
 protected:
  // The library config names one vendor library, and the fake dispatcher is installed before any
  // test runs. The sys directory is created empty, so tests that add no PCI function still have a
  // tree to read.
  void SetUp() override {
    world_.writeConfig("vendor /usr/lib/libvendorhba.so\n");
    world_.installDispatcher();
    std::filesystem::create_directories(dir_.File("sys"));
  }

  void WriteCatalogue(const std::string& devices) {
    WriteFile(dir_.File("reference.xml"), "<vantor_fchba_reference><devices>" + devices +
                                              "</devices></vantor_fchba_reference>");
  }

  // A PCI function with its id files, listed under bus/pci/devices as the kernel lists it.
  void AddPciFunction(const std::string& address, const char* ids[4]) {
    const std::string directory = dir_.File("sys/devices/pci0000:00/" + address);
    std::filesystem::create_directories(directory);
    // The four files are written in the same order as ids, each text ending with a newline.
    const char* files[] = {"vendor", "device", "subsystem_vendor", "subsystem_device"};
    for (int i = 0; i < 4; ++i) WriteFile(directory + "/" + files[i], std::string(ids[i]) + "\n");
    std::filesystem::create_directories(dir_.File("sys/bus/pci/devices"));
    // The relative target climbs three levels from sys/bus/pci/devices back to sys, the way the
    // kernel's links point into sys/devices.
    std::filesystem::create_directory_symlink("../../../devices/pci0000:00/" + address,
                                              dir_.File("sys/bus/pci/devices/" + address));
  }

  // An adapter at PCI location 0000:00:xx.0 (no management library tells another).
  void AddAdapter(const std::string& name) {
    FakeAdapter& adapter = world_.library("/usr/lib/libvendorhba.so").addAdapter(name, 1, 1);
    adapter.attributes.VendorSpecificID = 0xfe0010df;  // subsystem device fe00, vendor 10df
  }

  std::string Log() const { return ReadFile(dir_.File("qrv/Component.log")); }

  FakeWorld world_;
  TempDir dir_;
};

TEST_F(BaseDiscoveryTest, NoAdapterWarnsAndFails) {
  // With no adapter in the fake library, Run fails and shows the no-adapters message before
  // CollectDevices is ever called.
  WriteCatalogue("<device><type value=\"FC\"/></device>");
  CollectingComponent component(testing::PathsIn(dir_));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(component.Run(), kExitFailure);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(messages::kNoSupportedAdapters), std::string::npos) << out;
  EXPECT_EQ(component.collect_calls, 0);
}

TEST_F(BaseDiscoveryTest, AdaptersGoToCollectDevicesWithTheFirstEntrysType) {
  const char* ids[4] = {"0x10df", "0xf100", "0x10df", "0xfe00"};
  AddPciFunction("0000:00:00.0", ids);
  AddAdapter("adapter-0");
  AddAdapter("adapter-1");
  WriteCatalogue(
      "<device><type value=\"Fibre Channel\"/><device_id value=\"x\"/></device>"
      "<device><type value=\"other\"/></device>");
  CollectingComponent component(testing::PathsIn(dir_));
  // The type stays empty until discovery reads it from the catalogue.
  EXPECT_TRUE(component.Discovery().type.empty());
  ::testing::internal::CaptureStdout();
  component.Run();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(component.collect_calls, 1);
  // The type comes from the first catalogue entry; the second entry's type is not used.
  EXPECT_EQ(component.Discovery().type, L"Fibre Channel");
  ASSERT_EQ(component.ids.size(), 2u);
  // The first adapter sits at the added PCI function, so its id joins the PCI ids with the
  // subsystem ids from VendorSpecificID.
  EXPECT_EQ(component.ids[0], L"10df.f100.10df.fe00");
  EXPECT_EQ(Log().find(messages::kNoSupportedAdapters), std::string::npos);
}

TEST_F(BaseDiscoveryTest, EmptyCatalogueStillSucceedsWithAnEmptyType) {
  AddAdapter("adapter-0");
  // An empty device list: no type is found, yet discovery still hands the adapter over.
  WriteCatalogue("");
  CollectingComponent component(testing::PathsIn(dir_));
  ::testing::internal::CaptureStdout();
  const int status = component.Run();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kExitNothingDone);  // no devices: nothing to do
  EXPECT_EQ(component.collect_calls, 1);
  EXPECT_TRUE(component.Discovery().type.empty());
  // No PCI function in the tree: only the subsystem groups remain.
  ASSERT_EQ(component.ids.size(), 1u);
  EXPECT_EQ(component.ids[0], L"10df.fe00");
}

// A component serving the adapters whose names name no vendor, as the Brocade one does.
class BrocadeLikeComponent : public CollectingComponent {
 public:
  explicit BrocadeLikeComponent(const ComponentPaths& paths) : CollectingComponent(paths) {
    // This vendor setting is what makes adapter-0 fail to be identified in the tests below.
    adapter_vendor_ = "Brocade";
  }
};

TEST_F(BaseDiscoveryTest, AdaptersThatCouldNotBeIdentifiedAreNamedAndFailTheRun) {
  AddAdapter("adapter-0");
  world_.library("/usr/lib/libvendorhba.so").addAdapter("qlogic-1", 2, 2);  // not its vendor
  WriteCatalogue("<device><type value=\"FC\"/><device_id value=\"10df.fe00\"/></device>");
  // An empty mode parses only the program name; /d also parses the path that follows it.
  for (const char* mode : {"", "/d"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    // Each mode gets its own directory holding a copy of the catalogue, so the two logs stay
    // apart.
    WriteFile(dir.File("reference.xml"), ReadFile(dir_.File("reference.xml")));
    std::filesystem::create_directories(dir.File("sys"));
    BrocadeLikeComponent component(testing::PathsIn(dir));
    const char* argv[] = {"program", mode, "discovery.xml"};
    component.ParseOptions(*mode == '\0' ? 1 : 3, argv);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(component.Run(), kExitFailure);
    ::testing::internal::GetCapturedStdout();
    const std::string log = ReadFile(dir.File("qrv/Component.log"));
    // The warning names the adapter and the library that could not be loaded.
    EXPECT_NE(log.find("WARNING! : Adapter adapter-0 could not be identified: unable to load "
                       "bfahbaapi.\n"),
              std::string::npos)
        << log;
    // The adapter from the other library is never mentioned.
    EXPECT_EQ(log.find("qlogic-1"), std::string::npos);
    // With no device identified, the run ends with this message instead of the no-operation
    // notice.
    EXPECT_NE(log.find(messages::kUnidentifiedAdaptersOnly), std::string::npos);
    EXPECT_EQ(log.find(messages::kNoOperation), std::string::npos);
  }
}

TEST_F(BaseDiscoveryTest, AnIdentifiedDeviceKeepsTheRunGoingBesideAnUnidentifiedAdapter) {
  // The catalogue knows the adapter by its subsystem ids alone: the device list is not empty.
  AddAdapter("adapter-0");
  WriteCatalogue("<device><type value=\"FC\"/><device_id value=\"10df.fe00\"/></device>");
  class Devices : public BrocadeLikeComponent {
   public:
    using BrocadeLikeComponent::BrocadeLikeComponent;
    // One empty entry is enough to make the device list non-empty.
    void CollectDevices() override { discovery_data_.devices.push_back(DeviceEntry{}); }
  } component(testing::PathsIn(dir_));
  ::testing::internal::CaptureStdout();
  // The run ends with kExitNothingDone rather than kExitFailure, although the warning is still
  // logged.
  EXPECT_EQ(component.Run(), kExitNothingDone);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(Log().find("could not be identified"), std::string::npos);
}

TEST_F(BaseDiscoveryTest, WhatTheTablesHadNoRoomForIsNamed) {
  std::string config;
  // Thirty-two libraries fill the table, so the two entries added after them are the ones left
  // out.
  for (int i = 0; i < 32; ++i)
    config += "lib" + std::to_string(i) + " /usr/lib/libvendorhba.so." + std::to_string(i) + "\n";
  config += "late /usr/lib/late.so\nlater /usr/lib/later.so\n";
  world_.writeConfig(config);
  // The adapter comes from the first listed library and reports more ports than are read.
  FakeAdapter& adapter = world_.library("/usr/lib/libvendorhba.so.0").addAdapter("a", 1, 1);
  adapter.attributes.NumberOfPorts = 300;
  WriteCatalogue("");
  BrocadeLikeComponent component(testing::PathsIn(dir_));
  ::testing::internal::CaptureStdout();
  component.Run();
  ::testing::internal::GetCapturedStdout();
  const std::string log = Log();
  // The left-out library paths are listed in config order, separated by commas.
  EXPECT_NE(log.find("WARNING! : Libraries past the first 32 in /etc/hba.conf were left out: "
                     "/usr/lib/late.so, /usr/lib/later.so.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("WARNING! : Adapter a reports 300 ports; only the first 256 were read.\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace fcfw
