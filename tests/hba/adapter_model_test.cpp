/*
 * Tests how FcHbaMRA lists adapters from a fake vendor HBA library and how each FcHbaAdapter loads
 * its attributes, ports, statistics and extended PCI data. Each test fills a FakeWorld with fake
 * adapters, writes the configuration line naming their library, and installs the dispatcher before
 * it constructs the enumerator. Adapters come from getFirstAdapter and getNextAdapter, which also
 * set a status out-parameter. The tests then check which texts are cleaned, the status after
 * partial failures, which calls reached the fake library and how often libraries were freed. For
 * the two identification routes they also check the reason an adapter could not be matched in a
 * management library.
 */
#include "hba/fc_hba_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "hba/attribute_text.h"
#include "hba/hba_calls.h"
#include "tests/hba/fake_vendor_library.h"

namespace fcfw::hba {
namespace {

using testing::FakeAdapter;
using testing::FakeLibrary;
using testing::FakePort;
using testing::FakeWorld;
using testing::kBrocadeManagement;
using testing::kQLogicManagement;

constexpr const char* kHbaLibrary = "/usr/lib/libvendorhba.so";

// Fills a fixed-size char field the way the HBA structures hold text: all N bytes are zeroed
// first, then at most N bytes are copied. A text of N bytes or more therefore fills the field with
// no terminating NUL, and a shorter one is NUL-terminated; for a 4-byte field, "ab" gives a, b, 0,
// 0.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Ports built here differ only in the last byte of their WWN, so PortWithWwn(2) shows as
// "10:00:00:00:C9:5A:0B:02" in the first test. PortType 5, PortState 2 and PortSpeed 0x10 are the
// raw values that typeText, stateText and speedText turn into "Fabric", "Online" and "8 GB".
FakePort PortWithWwn(HBA_UINT8 tail) {
  FakePort port;
  const HBA_WWN wwn = {{0x10, 0x00, 0x00, 0x00, 0xC9, 0x5A, 0x0B, tail}};
  port.attributes.PortWWN = wwn;
  port.attributes.PortType = 5;
  port.attributes.PortState = 2;
  port.attributes.PortSpeed = 0x10;
  SetText(port.attributes.OSDeviceName, "/sys/class/fc_host/host3");
  return port;
}

// One adapter of an HBA library that is not a management library; route 2 then looks for its
// management library, which each test may or may not provide.
class AdapterModelTest : public ::testing::Test {
 protected:
  // library_ refers into world_, and members are built in declaration order, so world_ must stay
  // declared above library_ or the reference would be bound before the world exists.
  AdapterModelTest() : library_(world_.library(kHbaLibrary)) {}

  // The handle is 0x10000 plus one more than the adapters already present, and the last argument
  // is the count before adding. The first adapter therefore gets handle 0x10001 and 0, so its node
  // WWN text ends in 00, while the second gets 0x10002 and 1. The padded, doubled-space and
  // junk-ended texts below exercise cleaning that only some fields receive.
  FakeAdapter& AddAdapter(const std::string& name) {
    FakeAdapter& adapter = library_.addAdapter(name, 0x10000u + library_.adapters.size() + 1,
                                               static_cast<HBA_UINT8>(library_.adapters.size()));
    HBA_ADAPTERATTRIBUTES& attributes = adapter.attributes;
    // Trailing spaces, a 0x7F byte and a 0x80 byte, all stripped by the cleaning.
    SetText(attributes.Manufacturer, "QLogic Corporation  \x7f\x80");
    SetText(attributes.SerialNumber, "RFC0925K12345   ");
    SetText(attributes.Model, "QLE2562  ");
    SetText(attributes.ModelDescription, "8Gb  FC Dual-port HBA~");
    SetText(attributes.NodeSymbolicName, "QLE2562 FW:v8.07.00  ");
    SetText(attributes.HardwareVersion, "\t");
    SetText(attributes.DriverVersion, "10.02.00.106-k ");
    SetText(attributes.OptionROMVersion, "3.43 }");
    SetText(attributes.FirmwareVersion, "8.07.00 (d0d5)\n");
    SetText(attributes.DriverName, "qla2xxx");
    // This is the subsystemIds() value an adapter keeps when no management library entry matches
    // it.
    attributes.VendorSpecificID = 0x015d1077;
    attributes.NumberOfPorts = 2;
    adapter.ports = {PortWithWwn(1), PortWithWwn(2)};
    return adapter;
  }

  // The configuration line is a tag, a tab and the library path. Tests call this after adding and
  // scripting adapters, so the fake library is complete before any enumerator is built.
  void Start() {
    world_.writeConfig(std::string("vendor\t") + kHbaLibrary + "\n");
    world_.installDispatcher();
  }

  FakeWorld world_;
  FakeLibrary& library_;
};

// Only some fields are cleaned. Manufacturer, serial number, model description and firmware
// version lose their trailing junk and doubled spaces, while model, symbolic name, driver version
// and option ROM version come back exactly as written.
TEST_F(AdapterModelTest, LoadsAttributesCleaningTheirTexts) {
  AddAdapter("adapter-0");
  Start();
  FcHbaMRA enumerator;
  EXPECT_TRUE(enumerator.loaded());
  ASSERT_EQ(enumerator.adapterCount(), 1u);
  std::int32_t status = -1;
  std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(status, kAdapterLoaded);
  EXPECT_EQ(adapter->name(), "adapter-0");
  EXPECT_EQ(adapter->manufacturer(), "QLogic Corporation");
  EXPECT_EQ(adapter->serialNumber(), "RFC0925K12345");
  EXPECT_EQ(adapter->model(), "QLE2562  ");  // not cleaned
  EXPECT_EQ(adapter->modelDescription(), "8Gb FC Dual-port HBA");
  EXPECT_EQ(adapter->nodeSymbolicName(), "QLE2562 FW:v8.07.00  ");
  EXPECT_EQ(adapter->hardwareVersion(), "\t");  // the first character always stays
  EXPECT_EQ(adapter->driverVersion(), "10.02.00.106-k ");
  EXPECT_EQ(adapter->optionRomVersion(), "3.43 }");
  EXPECT_EQ(adapter->firmwareVersion(), "8.07.00 (d0d5)");
  EXPECT_EQ(adapter->driverName(), "qla2xxx");
  EXPECT_EQ(adapter->numberOfPorts(), 2u);
  EXPECT_EQ(adapter->nodeWwnText(), "20:00:00:00:C9:5A:0B:00");
  // No management library: the standard vendor-specific id stays, the PCI bytes stay 0.
  EXPECT_EQ(adapter->subsystemIds(), 0x015d1077u);
  EXPECT_EQ(adapter->pciBus(), 0);
  ASSERT_EQ(adapter->ports().size(), 2u);
  const FcHbaPort& second = adapter->ports()[1];
  EXPECT_EQ(second.portIndex(), 1u);
  EXPECT_EQ(second.portWwnText(), "10:00:00:00:C9:5A:0B:02");
  EXPECT_EQ(typeText(second.portType()), "Fabric");
  EXPECT_EQ(stateText(second.portState()), "Online");
  EXPECT_EQ(speedText(second.portSpeed()), "8 GB");
  EXPECT_EQ(second.osDeviceName(), "/sys/class/fc_host/host3");
  EXPECT_TRUE(library_.called("CloseAdapter 0x10001"));  // the library's whole handle
  // With a single adapter in the library, asking for the one after it yields null.
  EXPECT_EQ(enumerator.getNextAdapter(*adapter, status), nullptr);
}

// Each row breaks one loading step, yet every row still yields an adapter with status
// kAdapterPartlyLoaded. The name and model show how far loading got, and the model stays
// "Undefined" when the attributes were never read. ports counts the ports read despite the
// failure, and closed says whether the adapter was opened and therefore closed.
TEST(AdapterModelFailureTest, FailuresGiveStatusOneAndKeepWhatCouldBeRead) {
  struct Row {
    const char* label;
    void (*script)(FakeAdapter&);
    const char* name;
    const char* model;
    std::size_t ports;
    bool closed;
  };
  const Row rows[] = {
      // The library's failure leaves an empty name in the list, which opens nothing.
      {"name unreadable", [](FakeAdapter& a) { a.nameStatus = HBA_STATUS_ERROR; }, "", "Undefined",
       0, false},
      {"open fails", [](FakeAdapter& a) { a.handle = 0; }, "adapter-0", "Undefined", 0, false},
      {"attributes fail", [](FakeAdapter& a) { a.attributesStatus = HBA_STATUS_ERROR; },
       "adapter-0", "Undefined", 0, true},
      {"second port unreadable",
       [](FakeAdapter& a) { a.ports[1].attributesStatus = HBA_STATUS_ERROR; }, "adapter-0",
       "QLE2562  ", 1, true},
      {"statistics unreadable",
       [](FakeAdapter& a) { a.ports[0].statisticsStatus = HBA_STATUS_ERROR; }, "adapter-0",
       "QLE2562  ", 2, true},
  };
  // Each row builds its own world, so neither recorded calls nor scripted failures carry over
  // between rows.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FakeWorld world;
    FakeLibrary& library = world.library(kHbaLibrary);
    FakeAdapter& fake = library.addAdapter("adapter-0", 0x4, 1);
    fake.attributes.NumberOfPorts = 2;
    SetText(fake.attributes.Model, "QLE2562  ");
    fake.ports = {PortWithWwn(1), PortWithWwn(2)};
    // With 9 set here, a statistic(1) of 0 in the row whose port 0 statistics fail shows that the
    // fake's counter never reached the port.
    fake.ports[0].statistics.TxFrames = 9;
    row.script(fake);
    world.writeConfig(std::string("vendor\t") + kHbaLibrary + "\n");
    world.installDispatcher();
    FcHbaMRA enumerator;
    std::int32_t status = -1;
    std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(status, kAdapterPartlyLoaded);
    EXPECT_EQ(adapter->name(), row.name);
    EXPECT_EQ(adapter->model(), row.model);
    EXPECT_EQ(adapter->ports().size(), row.ports);
    if (row.ports > 0) {
      EXPECT_EQ(adapter->ports()[0].portIndex(), 0u);
    }
    if (row.ports == 2) {
      EXPECT_EQ(adapter->ports()[0].statistic(1), 0);
    }
    // Rows that fail before the open, or where the open returns handle 0, must not close anything.
    EXPECT_EQ(library.called("CloseAdapter 0x4"), row.closed);
  }
}

// A port count of 0xFFFFFFFF must not drive the read loop. Reading stops after kMaxPortsRead port
// attribute calls, portCountCut() reports the cut, and numberOfPorts() still gives the raw count.
// The fake has only two ports, so the reads past them fail and leave the adapter partly loaded.
TEST_F(AdapterModelTest, APortCountWithoutBoundIsCut) {
  FakeAdapter& fake = AddAdapter("adapter-0");
  fake.attributes.NumberOfPorts = 0xFFFFFFFFu;
  Start();
  FcHbaMRA enumerator;
  std::int32_t status = -1;
  std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(status, kAdapterPartlyLoaded);  // the ports the library does not have fail
  EXPECT_EQ(adapter->ports().size(), 2u);
  EXPECT_TRUE(adapter->portCountCut());
  EXPECT_EQ(adapter->numberOfPorts(), 0xFFFFFFFFu);
  int asked = 0;
  // rfind with position 0 matches only at the start, so this counts calls whose text begins with
  // the prefix.
  for (const std::string& call : library_.calls)
    asked += call.rfind("GetAdapterPortAttributes", 0) == 0;
  EXPECT_EQ(asked, static_cast<int>(kMaxPortsRead));
}

// Route 1 applies when the adapter's own library is the management library. Route 2 applies when
// it is not: the management library at its fixed path is loaded and an entry is matched by node
// WWN. Each row arranges one way to fail together with the reason identificationFailure must give;
// an empty reason means identified() is true.
TEST(AdapterIdentificationTest, WhyAnAdapterCouldNotBeIdentified) {
  struct Row {
    const char* label;
    const char* hba_library;  // the adapter's own
    const char* management;   // a management library at its fixed path, or null
    void (*script)(FakeAdapter& own, FakeAdapter* managed);
    const char* reason;  // empty when identified
  };
  const Row rows[] = {
      {"route 2 finds it", kHbaLibrary, kBrocadeManagement, [](FakeAdapter&, FakeAdapter*) {}, ""},
      {"route 2 without the management library", kHbaLibrary, nullptr,
       [](FakeAdapter&, FakeAdapter*) {}, "unable to load bfahbaapi"},
      {"route 2: the entry cannot be opened", kHbaLibrary, kBrocadeManagement,
       [](FakeAdapter&, FakeAdapter* managed) { managed->handle = 0; }, "fail to open adapter"},
      {"route 2: another WWN", kHbaLibrary, kBrocadeManagement,
       [](FakeAdapter&, FakeAdapter* managed) { managed->extendedNodeWwn.wwn[0] = 0x99; },
       "could not find WWNN match"},
      {"route 1 finds it", kBrocadeManagement, nullptr, [](FakeAdapter&, FakeAdapter*) {}, ""},
      {"route 1: the extension call fails", kBrocadeManagement, nullptr,
       [](FakeAdapter& own, FakeAdapter*) { own.extendedStatus = 5; },
       "fail to read adapter attribs: handle used is 0x10001: retStatus is 0x5"},
      {"route 1: another WWN", kBrocadeManagement, nullptr,
       [](FakeAdapter& own, FakeAdapter*) { own.extendedNodeWwn.wwn[0] = 0x99; },
       "could not find WWNN match"},
      {"route 1: the open fails", kBrocadeManagement, nullptr,
       [](FakeAdapter& own, FakeAdapter*) { own.handle = 0; }, "fail to open adapter"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FakeWorld world;
    // The own adapter always uses handle 0x10001, which the route 1 extension failure text
    // reports. The managed entry uses 0x21, and both pass 1 as their last argument, so their node
    // WWNs match until a script changes one.
    FakeAdapter& own = world.library(row.hba_library).addAdapter("bfa-0", 0x10001, 1);
    FakeAdapter* managed = nullptr;
    if (row.management != nullptr) {
      managed = &world.library(row.management).addAdapter("bfa-x", 0x21, 1);
    }
    // The script runs after both adapters exist and before the dispatcher is installed, so it
    // alters what the enumerator will see.
    row.script(own, managed);
    world.writeConfig(std::string("vendor\t") + row.hba_library + "\n");
    world.installDispatcher();
    FcHbaMRA enumerator;
    std::int32_t status = -1;
    std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->vendor(), "Brocade");
    // identified() must be true exactly when the row's expected reason is empty.
    EXPECT_EQ(adapter->identified(), *row.reason == '\0');
    EXPECT_EQ(adapter->identificationFailure(), row.reason);
  }
}

// An adapter built directly with index 5, beyond the single listed adapter, loads nothing. It is
// partly loaded, every text stays "Undefined", its WWN is all zero and it has no ports.
TEST_F(AdapterModelTest, AdapterOutsideTheListKeepsEveryTextUndefined) {
  AddAdapter("adapter-0");
  Start();
  FcHbaMRA enumerator;
  FcHbaAdapter adapter;
  adapter.setAdapterIndex(5);
  EXPECT_EQ(adapter.loadAttributes(), kAdapterPartlyLoaded);
  EXPECT_EQ(adapter.name(), "Undefined");
  EXPECT_EQ(adapter.manufacturer(), "Undefined");
  EXPECT_EQ(adapter.nodeWwnText(), "00:00:00:00:00:00:00:00");
  EXPECT_TRUE(adapter.ports().empty());
}

// A counter of -1 reads as 0, while other values, -2 included, pass through unchanged. Index 0 is
// SecondsSinceLastReset, 1 TxFrames, 5 LIPCount and 14 InvalidCRCCount.
TEST_F(AdapterModelTest, UnsupportedCountersKeepTheirValue) {
  FakeAdapter& fake = AddAdapter("adapter-0");
  HBA_PORTSTATISTICS& statistics = fake.ports[0].statistics;
  statistics.SecondsSinceLastReset = 100;
  statistics.TxFrames = -1;
  statistics.InvalidCRCCount = 7;
  statistics.LIPCount = -2;
  Start();
  FcHbaMRA enumerator;
  std::int32_t status = -1;
  std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
  const FcHbaPort& port = adapter->ports()[0];
  EXPECT_EQ(port.statistic(0), 100);
  EXPECT_EQ(port.statistic(1), 0);
  EXPECT_EQ(port.statistic(5), -2);
  EXPECT_EQ(port.statistic(14), 7);
}

// With no configuration file the enumerator loads nothing, counts no adapters, and getFirstAdapter
// returns null with status 0.
TEST_F(AdapterModelTest, EnumeratorWithoutLibrariesGivesNothing) {
  world_.installDispatcher();  // no configuration file
  FcHbaMRA enumerator;
  EXPECT_FALSE(enumerator.loaded());
  EXPECT_EQ(enumerator.adapterCount(), 0u);
  std::int32_t status = -1;
  EXPECT_EQ(enumerator.getFirstAdapter(status), nullptr);
  EXPECT_EQ(status, 0);
}

// Both adapters take route 2. Only the second, whose node WWN ends in 01 like the managed entry's
// last argument 1, matches and takes that entry's subsystem ids and PCI location; the first keeps
// its VendorSpecificID.
TEST_F(AdapterModelTest, RouteTwoReloadsTheLibrariesAndLaterAdaptersStillLoad) {
  AddAdapter("adapter-0");
  AddAdapter("adapter-1");
  FakeLibrary& management = world_.library(kBrocadeManagement);
  FakeAdapter& managed = management.addAdapter("bfa-x", 0x21, 1);
  managed.subsystemIds = 0x11223344;
  managed.pciBus = 0x81;
  managed.pciFunction = 3;
  managed.pciDomain = 1;
  Start();
  FcHbaMRA enumerator;
  std::int32_t status = -1;
  std::unique_ptr<FcHbaAdapter> first = enumerator.getFirstAdapter(status);
  std::unique_ptr<FcHbaAdapter> second = enumerator.getNextAdapter(*first, status);
  ASSERT_TRUE(second);
  EXPECT_EQ(status, kAdapterLoaded);
  EXPECT_EQ(second->name(), "adapter-1");
  EXPECT_EQ(second->subsystemIds(), 0x11223344u);
  EXPECT_EQ(second->pciBus(), 0x81);
  EXPECT_EQ(second->pciFunction(), 3);
  EXPECT_EQ(second->pciDomain(), 1);
  EXPECT_EQ(first->subsystemIds(), 0x015d1077u);  // its WWN is not in the management library
  // Each route 2 unloads the HBA library and loads it again.
  int frees = 0;
  for (const std::string& call : library_.calls) frees += call == "FreeLibrary";
  EXPECT_EQ(frees, 2);
  // Releasing an adapter unloads every library.
  first.reset();
  EXPECT_EQ(world_.openLibraries(), 0);
}

// The configured library is itself a management library, so the extension call receives the handle
// its own open returned, 0x30002, and the library is never freed for a reload.
TEST(AdapterModelRouteOneTest, ManagementLibraryAsHbaLibraryAnswersThroughTheOpenHandle) {
  FakeWorld world;
  FakeLibrary& library = world.library(kQLogicManagement);
  FakeAdapter& fake = library.addAdapter("qlogic-qle2562-0", 0x30002, 1);
  fake.subsystemIds = 0x015d1077;
  fake.pciBus = 0x05;
  fake.pciFunction = 1;
  world.writeConfig(std::string("ql ") + kQLogicManagement + "\n");
  world.installDispatcher();
  FcHbaMRA enumerator;
  std::int32_t status = -1;
  std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->pciBus(), 0x05);
  EXPECT_EQ(adapter->pciFunction(), 1);
  // The extension gets the whole handle the library's own open returned.
  EXPECT_TRUE(library.called("QRVFC_GetAdapterAttributes2 0x30002"));
  EXPECT_FALSE(library.called("FreeLibrary"));
  EXPECT_TRUE(adapter->identified());

  // A failed extension call still closes the handle it opened.
  library.calls.clear();
  fake.extendedStatus = 5;
  // Called again directly so that only the extension read runs; the last recorded call must be the
  // close.
  adapter->readExtendedAttributes();
  EXPECT_TRUE(library.called("QRVFC_GetAdapterAttributes2 0x30002"));
  EXPECT_EQ(library.calls.back(), "CloseAdapter 0x30002");
}

}  // namespace
}  // namespace fcfw::hba
