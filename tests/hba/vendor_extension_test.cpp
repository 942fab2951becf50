/*
 * Tests the vendor extension that fills PciExtras for the adapter whose node WWN matches, using a
 * scripted fake vendor library installed behind the dispatcher. VendorForAdapter picks a vendor
 * from the adapter name. bindExtension decides whether the adapter's own library (route 1) carries
 * the extended-attributes entry point, which readExtensionByHandle then calls. readExtensionDirect
 * (route 2) loads the vendor's management library from fixed paths and scans its adapters. Every
 * read starts from marked extras, so a test can tell stored values from untouched ones.
 */
#include "hba/vendor_extension.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hba/hba_calls.h"
#include "hba/vendor_extension_texts.h"
#include "tests/hba/fake_vendor_library.h"

namespace fcfw::hba {
namespace {

using testing::FakeAdapter;
using testing::FakeLibrary;
using testing::FakeWorld;
using testing::kBrocadeManagementCim;
using testing::kQLogicManagement;
using testing::kQLogicManagement64;

// A library at a path no vendor's management library has.
constexpr const char* kOtherHbaLibrary = "/usr/lib/libotherhba.so";

// The node WWN every read looks for; the fake adapters report it unless a test changes one of its
// bytes.
const HBA_WWN kWwn = {{0x20, 0x00, 0x00, 0x00, 0xC9, 0x5A, 0x0B, 0x03}};

// Distinctive values, so a read that stores them differs from the marks set by UntouchedExtras.
void SetExtras(FakeAdapter& adapter) {
  adapter.subsystemIds = 0x7a8b5e6f;
  adapter.pciBus = 0x05;
  adapter.pciFunction = 1;
  adapter.pciDomain = 2;
}

void ExpectExtrasStored(const PciExtras& extras) {
  EXPECT_EQ(extras.subsystemIds, 0x7a8b5e6fu);
  EXPECT_EQ(extras.pciBus, 0x05);
  EXPECT_EQ(extras.pciFunction, 1);
  EXPECT_EQ(extras.pciDomain, 2);
}

// Expects subsystemIds 0x1234 and the other fields at PciExtras's defaults, which this check
// requires to be zero.
void ExpectExtrasUntouched(const PciExtras& extras) {
  EXPECT_EQ(extras.subsystemIds, 0x1234u);
  EXPECT_EQ(extras.pciBus, 0);
  EXPECT_EQ(extras.pciFunction, 0);
  EXPECT_EQ(extras.pciDomain, 0);
}

PciExtras UntouchedExtras() {
  PciExtras extras;
  extras.subsystemIds = 0x1234;
  return extras;
}

// The name is searched case-sensitively for "qlogic" first, then "Emulex"; any other name, the
// empty one included, falls to Brocade.
TEST(VendorExtensionTest, VendorIsChosenByTheAdapterName) {
  struct Row {
    const char* name;
    const char* vendor;
  };
  const Row rows[] = {
      {"qlogic-qle2562-0", "QLogic"},
      {"QLogic QLE2562", "Brocade"},  // the match is case-sensitive
      {"Emulex-LPe12002", "Emulex"},
      {"emulex-lpe", "Brocade"},
      {"Emulex and qlogic", "QLogic"},  // qlogic is tested first
      {"bfa-0", "Brocade"},
      {"", "Brocade"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(VendorForAdapter(row.name).vendor, row.vendor);
  }
}

// When the path is not the management library of the vendor picked from the name, bindExtension
// returns 0 and leaves status and message alone. Otherwise it returns 1, with status 0 when bound,
// or 1 and a reason when the handle is null or lacks the symbol.
TEST(VendorExtensionTest, BindingDependsOnTheLibraryPathAndItsEntryPoint) {
  FakeWorld world;
  world.library(kQLogicManagement);
  // This library loads but lacks the extended-attributes entry point, so binding its handle fails
  // at the symbol lookup.
  world.library(kOtherHbaLibrary).missingSymbols = {extension_texts::kGetAdapterAttributes2};
  HbaDispatcher& dispatcher = world.installDispatcher();
  void* management = dispatcher.loader().open(kQLogicManagement);
  // Used under the Emulex path in the last row: the path decides the route, the handle decides the
  // lookup.
  void* without_entry = dispatcher.loader().open(kOtherHbaLibrary);
  struct Row {
    const char* label;
    const char* adapter;
    const char* path;
    void* library;
    int result;
    int status;
    const char* message;
  };
  const Row rows[] = {
      {"route 2: another library", "qlogic-0", kOtherHbaLibrary, management, 0, -5, "untouched"},
      {"route 2: capital QLogic is Brocade", "QLogic-0", kQLogicManagement, management, 0, -5,
       "untouched"},
      {"no handle", "qlogic-0", kQLogicManagement, nullptr, 1, 1,
       "libHandle is NULL; cannot dlsym"},
      {"bound", "qlogic-0", kQLogicManagement, management, 1, 0,
       "dlsym for QRVFC_GetAdapterAttributes2 success!"},
      {"no entry point", "Emulex-0", "/opt/libemsdm.so", without_entry, 1, 1,
       "unable to dlsym for QRVFC_GetAdapterAttributes2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Preset outputs show which of them the call leaves alone.
    char message[kMessageSize] = "untouched";
    int status = -5;
    EXPECT_EQ(bindExtension(row.adapter, row.path, row.library, message, &status), row.result);
    EXPECT_EQ(status, row.status);
    EXPECT_STREQ(message, row.message);
  }
  dispatcher.loader().close(management);
  dispatcher.loader().close(without_entry);
}

// Route 1 end to end through the adapter's own library, opened through the dispatcher.
class ByHandleTest : public ::testing::Test {
 protected:
  // Binding must succeed here, with the handle and path the dispatcher reports for adapter 0,
  // before any read by handle.
  void SetUp() override {
    FakeLibrary& library = world_.library(kQLogicManagement);
    adapter_ = &library.addAdapter("qlogic-0", 0x10007, 3);
    SetExtras(*adapter_);
    world_.writeConfig(std::string("ql ") + kQLogicManagement + "\n");
    HbaDispatcher& dispatcher = world_.installDispatcher();
    // Loading and counting adapters must come first, or adapterLibrary has no adapter 0 to report.
    HBA_LoadLibrary();
    HBA_GetNumberOfAdapters();
    char path[kLibraryPathSize];
    void* handle = dispatcher.adapterLibrary(0, path);
    char message[kMessageSize];
    int status = -1;
    ASSERT_EQ(bindExtension("qlogic-0", path, handle, message, &status), 1);
    ASSERT_EQ(status, 0);
  }

  FakeWorld world_;
  FakeAdapter* adapter_ = nullptr;
};

TEST_F(ByHandleTest, MatchingWwnStoresTheExtras) {
  PciExtras extras = UntouchedExtras();
  char message[kMessageSize] = "";
  // Only the low 16 bits of the handle argument are used: 0x30007 is reported as 0x7, and plain 7
  // below acts the same.
  EXPECT_EQ(readExtensionByHandle(kWwn, extras, message, (3u << 16) | 0x0007u), 0);
  ExpectExtrasStored(extras);
  EXPECT_STREQ(message, "read adapter attribs Success! handle used is 0x7");
}

TEST_F(ByHandleTest, OtherWwnStoresNothingAndStillSucceeds) {
  // A single changed WWN byte makes a mismatch; the read still returns 0 but stores and writes
  // nothing.
  adapter_->extendedNodeWwn.wwn[0] = 0x10;
  PciExtras extras = UntouchedExtras();
  char message[kMessageSize] = "untouched";
  EXPECT_EQ(readExtensionByHandle(kWwn, extras, message, 7), 0);
  ExpectExtrasUntouched(extras);
  EXPECT_STREQ(message, "untouched");
}

TEST_F(ByHandleTest, FailedCallReportsHandleAndResult) {
  // A nonzero status from the attributes call gives -3 and a message with handle and status in
  // hex.
  adapter_->extendedStatus = 0x1f;
  PciExtras extras = UntouchedExtras();
  char message[kMessageSize] = "";
  EXPECT_EQ(readExtensionByHandle(kWwn, extras, message, 7), -3);
  ExpectExtrasUntouched(extras);
  EXPECT_STREQ(message, "fail to read adapter attribs: handle used is 0x7: retStatus is 0x1f");
}

// Route 2: the management library loaded from its fixed paths.
class DirectTest : public ::testing::Test {
 protected:
  void SetUp() override { world_.installDispatcher(); }

  // strncpy copies at most one less than the zeroed buffer's size, so the name always ends in a
  // terminator.
  int Read(const char* adapter_name, PciExtras& extras, std::string& message) {
    char name[kAdapterNameBufferSize] = {};
    std::strncpy(name, adapter_name, sizeof name - 1);
    char text[kMessageSize] = "";
    const int result = readExtensionDirect(kWwn, name, extras, text);
    message = text;
    return result;
  }

  FakeWorld world_;
};

TEST_F(DirectTest, FindsTheAdapterByWwnAmongSeveral) {
  FakeLibrary& library = world_.library(kQLogicManagement);
  library.addAdapter("qlogic-a", 1, 1);
  library.addAdapter("qlogic-b", 2, 2);
  SetExtras(library.addAdapter("qlogic-c", 3, 3));
  PciExtras extras = UntouchedExtras();
  std::string message;
  EXPECT_EQ(Read("qlogic-c", extras, message), 0);
  ExpectExtrasStored(extras);
  EXPECT_EQ(message, "pass");
  // Each non-matching adapter is opened and closed in turn. The matching one (handle 0x3) is
  // closed too, and the library is freed before the read returns.
  for (const char* call :
       {"QRVFC_OpenAdapter qlogic-a", "QRVFC_CloseAdapter 0x1", "QRVFC_OpenAdapter qlogic-b",
        "QRVFC_CloseAdapter 0x2", "QRVFC_CloseAdapter 0x3", "QRVFC_FreeLibrary"}) {
    EXPECT_TRUE(library.called(call)) << call;
  }
  EXPECT_EQ(world_.openLibraries(), 0);
}

TEST_F(DirectTest, AnEntryThatCannotBeReadDoesNotEndTheScan) {
  FakeLibrary& library = world_.library(kQLogicManagement);
  // A failed name lookup, a failed open (handle 0) or a failed attribute read skips only its own
  // adapter.
  library.addAdapter("qlogic-a", 1, 1).qrvfcNameStatus = 1;
  library.addAdapter("qlogic-b", 0, 2);                        // cannot be opened
  library.addAdapter("qlogic-c", 3, 4).extendedStatus = 0x22;  // its attributes fail
  SetExtras(library.addAdapter("qlogic-d", 4, 3));
  PciExtras extras = UntouchedExtras();
  std::string message;
  EXPECT_EQ(Read("qlogic-d", extras, message), 0);
  ExpectExtrasStored(extras);
  EXPECT_EQ(message, "pass");
  EXPECT_TRUE(library.called("QRVFC_CloseAdapter 0x3"));
  // Without the adapter among them, the first failure is the answer.
  library.adapters.pop_back();
  extras = UntouchedExtras();
  // The earliest failure, qlogic-a's name lookup, gives -5 rather than -4 or -3.
  EXPECT_EQ(Read("qlogic-d", extras, message), -5);
  EXPECT_EQ(message, "fail to get adapter number");
  ExpectExtrasUntouched(extras);
  EXPECT_EQ(world_.openLibraries(), 0);
}

TEST_F(DirectTest, LaterFixedPathsAreTriedInOrder) {
  // Only the later QLogic path holds a library and is found. A name without a vendor prefix then
  // goes to the Brocade path.
  SetExtras(world_.library(kQLogicManagement64).addAdapter("qlogic-a", 1, 3));
  PciExtras extras = UntouchedExtras();
  std::string message;
  EXPECT_EQ(Read("qlogic-a", extras, message), 0);
  ExpectExtrasStored(extras);

  SetExtras(world_.library(kBrocadeManagementCim).addAdapter("bfa", 1, 3));
  extras = UntouchedExtras();
  EXPECT_EQ(Read("any other name", extras, message), 0);
  ExpectExtrasStored(extras);
}

TEST_F(DirectTest, MissingLibraryNamesTheVendor) {
  struct Row {
    const char* adapter;
    const char* message;
  };
  const Row rows[] = {
      {"qlogic-0", "unable to load qlsdm"},
      {"Emulex-0", "unable to load emsdm"},
      {"bfa-0", "unable to load bfahbaapi"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.adapter);
    PciExtras extras = UntouchedExtras();
    std::string message;
    // With no library at any of the vendor's paths, the read returns -1 and names that vendor's
    // library.
    EXPECT_EQ(Read(row.adapter, extras, message), -1);
    EXPECT_EQ(message, row.message);
    ExpectExtrasUntouched(extras);
  }
}

// Each row breaks one step in a fresh world. Missing symbols (-2) and a failed start (-7) end the
// read before QRVFC_FreeLibrary. Adapter failures (-5, -4, -3) and a WWN mismatch (-6) come later,
// so the library is freed.
TEST(DirectFailureTest, FailuresGiveTheirStatusAndMessageAndCloseTheLibrary) {
  struct Row {
    const char* label;
    void (*script)(FakeLibrary&);
    int result;
    const char* message;
    bool freed;  // whether QRVFC_FreeLibrary ran
  };
  const Row rows[] = {
      {"no LoadLibrary", [](FakeLibrary& l) { l.missingSymbols = {extension_texts::kLoadLibrary}; },
       -2, "unable to dlsym for QRVFC_LoadLibrary", false},
      {"no CloseAdapter",
       [](FakeLibrary& l) { l.missingSymbols = {extension_texts::kCloseAdapter}; }, -2,
       "unable to dlsym for QRVFC_CloseAdapter", false},
      {"no FreeLibrary", [](FakeLibrary& l) { l.missingSymbols = {extension_texts::kFreeLibrary}; },
       -2, "unable to dlsym for QRVFC_FreeLibrary", false},
      {"start fails", [](FakeLibrary& l) { l.qrvfcLoadStatus = 1; }, -7, "fail to load library",
       false},
      {"name fails", [](FakeLibrary& l) { l.adapters[0].qrvfcNameStatus = 1; }, -5,
       "fail to get adapter number", true},
      {"open fails", [](FakeLibrary& l) { l.adapters[0].handle = 0; }, -4, "fail to open adapter",
       true},
      {"attributes fail", [](FakeLibrary& l) { l.adapters[0].extendedStatus = 0x22; }, -3,
       "fail to read adapter attribs, adapterHandle 0x10009, retStatus 0x22", true},
      {"no match", [](FakeLibrary& l) { l.adapters[0].extendedNodeWwn.wwn[7] = 0x77; }, -6,
       "could not find WWNN match", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FakeWorld world;
    world.installDispatcher();
    FakeLibrary& library = world.library(kQLogicManagement);
    SetExtras(library.addAdapter("qlogic-0", 0x10009, 3));
    row.script(library);
    PciExtras extras = UntouchedExtras();
    char name[kAdapterNameBufferSize] = "qlogic-0";
    char message[kMessageSize] = "";
    EXPECT_EQ(readExtensionDirect(kWwn, name, extras, message), row.result);
    EXPECT_STREQ(message, row.message);
    ExpectExtrasUntouched(extras);
    EXPECT_EQ(library.called("QRVFC_FreeLibrary"), row.freed);
    EXPECT_EQ(world.openLibraries(), 0);
    // The attribute read fails with the adapter open, so this row also checks that the adapter was
    // closed.
    if (row.result == -3) {
      EXPECT_TRUE(library.called("QRVFC_CloseAdapter 0x10009"));
    }
  }
}

}  // namespace
}  // namespace fcfw::hba
