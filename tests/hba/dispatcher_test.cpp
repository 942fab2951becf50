/*
 * Exercises the HBA dispatcher through the process-wide HBA_* calls. Each test builds a FakeWorld
 * of fake libraries keyed by path, writes a configuration of "name path" lines, installs a
 * dispatcher over that world and calls HBA_LoadLibrary before anything else. The tests cover how
 * lines are read and numbered, how each library's start-up outcome is recorded, how adapters from
 * all libraries form one list capped at 64, and how handles carry a library index with the vendor
 * handle recovered whole. Only one FakeWorld may exist at a time, and its destruction puts the
 * earlier process dispatcher back.
 */
#include "hba/dispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hba/hba_calls.h"
#include "tests/hba/fake_vendor_library.h"

namespace fcfw::hba {
namespace {

using testing::FakeLibrary;
using testing::FakeWorld;

// The fake loader opens only paths that were given a library through world.library, so a path
// without one behaves like a file that cannot be opened.
constexpr const char* kFirst = "/usr/lib/libfirst.so";
constexpr const char* kSecond = "/usr/lib/libsecond.so";
constexpr const char* kThird = "/usr/lib/libthird.so";

// Returns "<error>" on any non-OK status so a failed lookup shows up as a mismatch. The 256-byte
// buffer holds a 255-character name plus its terminator.
std::string AdapterName(HBA_UINT32 index) {
  char name[256] = {};
  if (HBA_GetAdapterName(index, name) != HBA_STATUS_OK) return "<error>";
  return name;
}

// Neither the comment, the blank line nor the one-word line names a path, so no library line is
// found and kFirst, though it exists, is never opened.
TEST(DispatcherTest, ConfigurationWithoutLibraryLinesLoadsNothingAndSucceeds) {
  FakeWorld world;
  world.library(kFirst);
  world.writeConfig("# comment\n\nlonelyword\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
  EXPECT_EQ(world.openLibraries(), 0);
  EXPECT_EQ(dispatcher.library(0).status, kNeverLoaded);
  EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
}

// No writeConfig call, so the configuration file in the world's temporary directory does not
// exist.
TEST(DispatcherTest, MissingConfigurationFailsAndLoadsNothing) {
  FakeWorld world;
  world.installDispatcher();
  EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_ERROR);
  EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
}

// The first line separates name and path with a tab and the second with a space; both are
// accepted. The four adapters take indexes 0 and 1 from the first library and 2 and 3 from the
// second, so adapter(2).library is 1 and index 4, equal to the count, is illegal.
TEST(DispatcherTest, AdaptersOfAllLibrariesAreNumberedInLibraryOrder) {
  FakeWorld world;
  FakeLibrary& first = world.library(kFirst);
  first.addAdapter("first-a", 1, 1);
  first.addAdapter("first-b", 2, 2);
  FakeLibrary& second = world.library(kSecond);
  second.addAdapter("second-a", 1, 3);
  second.addAdapter("second-b", 2, 4);
  world.writeConfig(std::string("first\t") + kFirst + "\nsecond " + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
  ASSERT_EQ(HBA_GetNumberOfAdapters(), 4u);
  EXPECT_EQ(AdapterName(0), "first-a");
  EXPECT_EQ(AdapterName(1), "first-b");
  EXPECT_EQ(AdapterName(2), "second-a");
  EXPECT_EQ(AdapterName(3), "second-b");
  EXPECT_EQ(dispatcher.adapter(2).library, 1u);
  char name[256] = {};
  EXPECT_EQ(HBA_GetAdapterName(4, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
  EXPECT_EQ(std::string(dispatcher.library(0).name), "first");
  EXPECT_EQ(std::string(dispatcher.library(1).path), kSecond);
}

// The absent path has no fake library, so open fails, but the line still takes entry 0. The second
// library therefore sits at index 1, and its handle encodes library 1 with vendor handle 7.
TEST(DispatcherTest, LibraryThatCannotBeOpenedStillTakesItsEntry) {
  FakeWorld world;
  world.library(kSecond).addAdapter("second-a", 7, 1);
  world.writeConfig(std::string("absent /usr/lib/libabsent.so\nsecond ") + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
  EXPECT_EQ(dispatcher.library(0).status, kNeverLoaded);
  EXPECT_FALSE(dispatcher.registration(0).opened);
  EXPECT_TRUE(dispatcher.registration(1).opened);
  EXPECT_EQ(dispatcher.adapter(0).library, 1u);
  EXPECT_EQ(HBA_OpenAdapter("second-a"), EncodeHandle(1, 7));
}

// How a library's start-up decides its status, and whether its adapters count; the results it
// followed are kept beside the entry.
TEST(DispatcherTest, StartUpOutcomes) {
  // One start-up case: script changes the fake before loading, status is the entry status expected
  // afterwards, and kept holds the registration results expected to be recorded.
  struct Row {
    const char* label;
    void (*script)(FakeLibrary&);
    std::int32_t status;
    LibraryRegistration kept;
  };
  // Builds the expected registration. opened is always true here because kFirst always has a fake
  // library.
  const auto kept = [](bool registers, HBA_STATUS register_status, HBA_UINT32 version,
                       HBA_STATUS load_status, const char* null_slot) {
    LibraryRegistration registration;
    registration.opened = true;
    registration.registers = registers;
    registration.register_status = register_status;
    registration.version = version;
    registration.load_status = load_status;
    // (Of the start-up slots, which the fake library fills unless told not to.)
    for (std::size_t slot : {0, 1}) {
      // Bit slot is set only when null_slot names that entry point, so at most one bit is expected
      // per row.
      registration.null_slots[slot] =
          null_slot != nullptr && std::string(kEntryPointNames[slot]) == null_slot;
    }
    return registration;
  };
  // A failing registration, a version of 0 or a failing start-up gives kFailedOrUnloaded. No
  // registration export, or a missing version or start-up slot, gives kNeverLoaded. Only the first
  // row loads.
  const Row rows[] = {
      {"all well", [](FakeLibrary&) {}, kLoaded, kept(true, 0, 1, 0, nullptr)},
      {"registration fails", [](FakeLibrary& l) { l.registerStatus = HBA_STATUS_ERROR; },
       kFailedOrUnloaded, kept(true, HBA_STATUS_ERROR, 1, 0, nullptr)},
      {"version 0", [](FakeLibrary& l) { l.version = 0; }, kFailedOrUnloaded,
       kept(true, 0, 0, 0, nullptr)},
      {"start-up fails", [](FakeLibrary& l) { l.loadStatus = HBA_STATUS_ERROR; }, kFailedOrUnloaded,
       kept(true, 0, 1, HBA_STATUS_ERROR, nullptr)},
      {"no registration entry", [](FakeLibrary& l) { l.exportsRegister = false; }, kNeverLoaded,
       kept(false, 0, 1, 0, nullptr)},
      {"no version call", [](FakeLibrary& l) { l.missingSlots = {"GetVersionHandler"}; },
       kNeverLoaded, kept(true, 0, 1, 0, "GetVersionHandler")},
      {"no start-up call", [](FakeLibrary& l) { l.missingSlots = {"LoadLibraryHandler"}; },
       kNeverLoaded, kept(true, 0, 1, 0, "LoadLibraryHandler")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A fresh world per row is required because only one may exist. The previous row's world is
    // destroyed at the end of its iteration.
    FakeWorld world;
    FakeLibrary& library = world.library(kFirst);
    library.addAdapter("a", 1, 1);
    row.script(library);
    world.writeConfig(std::string("lib\t") + kFirst + "\n");
    const HbaDispatcher& dispatcher = world.installDispatcher();
    HBA_LoadLibrary();
    EXPECT_EQ(dispatcher.library(0).status, row.status);
    // The library's one adapter counts only when its status is kLoaded.
    EXPECT_EQ(HBA_GetNumberOfAdapters(), row.status == kLoaded ? 1u : 0u);
    // Only a library that came up stays open.
    EXPECT_EQ(world.openLibraries(), row.status == kLoaded ? 1 : 0);
    const LibraryRegistration& registration = dispatcher.registration(0);
    EXPECT_TRUE(registration.opened);
    EXPECT_EQ(registration.registers, row.kept.registers);
    EXPECT_EQ(registration.register_status, row.kept.register_status);
    EXPECT_EQ(registration.version, row.kept.version);
    EXPECT_EQ(registration.load_status, row.kept.load_status);
    // When registration is not exported, nothing can be checked per slot, so every null-slot bit
    // must be clear.
    if (row.kept.registers) {
      EXPECT_EQ(registration.null_slots[0], row.kept.null_slots[0]);
      EXPECT_EQ(registration.null_slots[1], row.kept.null_slots[1]);
    } else {
      EXPECT_TRUE(registration.null_slots.none());
    }
  }
}

TEST(DispatcherTest, LibraryWritingALaterEditionsBlockCorruptsNoEntry) {
  FakeWorld world;
  // The fake writes 400 bytes past sizeof(HBA_ENTRYPOINTS). The test requires that the first
  // library still loads and the second entry's name stays intact.
  world.library(kFirst).registrationOverrun = 400;
  world.library(kFirst).addAdapter("a", 1, 1);
  world.library(kSecond).addAdapter("b", 1, 2);
  world.writeConfig(std::string("first ") + kFirst + "\nsecond " + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  EXPECT_EQ(dispatcher.library(0).status, kLoaded);
  EXPECT_EQ(std::string(dispatcher.library(1).name), "second");
  EXPECT_EQ(HBA_GetNumberOfAdapters(), 2u);
}

TEST(DispatcherTest, UnloadAndReloadKeepTheAdapterListValid) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  world.library(kSecond).addAdapter("b", 2, 2);
  world.writeConfig(std::string("first ") + kFirst + "\nsecond " + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  ASSERT_EQ(HBA_GetNumberOfAdapters(), 2u);

  // Freeing closes both libraries and calls each one's FreeLibrary, while the adapter list itself
  // stays in place.
  EXPECT_EQ(HBA_FreeLibrary(), HBA_STATUS_OK);
  EXPECT_EQ(dispatcher.library(0).status, kFailedOrUnloaded);
  EXPECT_EQ(dispatcher.library(1).status, kFailedOrUnloaded);
  EXPECT_EQ(world.openLibraries(), 0);
  EXPECT_TRUE(world.library(kFirst).called("FreeLibrary"));
  // The list survives, but nothing is called in an unloaded library.
  EXPECT_EQ(AdapterName(1), "b");
  world.library(kSecond).calls.clear();
  // Opening on an unloaded library returns 0 without reaching it. The calls cleared just before
  // must still be empty.
  EXPECT_EQ(HBA_OpenAdapter("b"), 0u);
  EXPECT_TRUE(world.library(kSecond).calls.empty());

  HBA_LoadLibrary();
  EXPECT_EQ(dispatcher.library(0).status, kLoaded);
  EXPECT_EQ(dispatcher.library(1).status, kLoaded);
  // After reload, "b" again encodes library 1 with vendor handle 2.
  EXPECT_EQ(HBA_OpenAdapter("b"), EncodeHandle(1, 2));
  // Freeing twice touches only what is loaded.
  HBA_FreeLibrary();
  // The second free must close nothing: the fake loader throws on a null close, and the open count
  // must stay 0 rather than go negative.
  HBA_FreeLibrary();
  EXPECT_EQ(world.openLibraries(), 0);
}

TEST(DispatcherTest, HandlesCarryTheLibraryIndexAndTheVendorHandleComesBackWhole) {
  FakeWorld world;
  world.library(kFirst).addAdapter("zero", 0, 1);
  world.library(kSecond).addAdapter("other", 0, 2);
  world.library(kThird).addAdapter("wide", 0x12345, 3);
  world.writeConfig(std::string("1 ") + kFirst + "\n2 " + kSecond + "\n3 " + kThird + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  HBA_GetNumberOfAdapters();

  // A failed open (the library returns 0) fails, whichever library it is.
  EXPECT_EQ(HBA_OpenAdapter("zero"), 0u);
  EXPECT_EQ(HBA_OpenAdapter("other"), 0u);
  EXPECT_EQ(HBA_OpenAdapter("nobody"), 0u);
  EXPECT_EQ(HBA_OpenAdapter("Wide"), 0u);  // names compare exactly
  const HBA_HANDLE wide = HBA_OpenAdapter("wide");
  // Library index 2 goes above bit 16 and the low 16 bits of 0x12345 below it, giving 0x20000 |
  // 0x2345. The full 0x12345 must still come back from decodeHandle, so the dispatcher keeps more
  // than the encoded bits.
  EXPECT_EQ(wide, (2u << 16) | 0x2345u);
  std::uint32_t library = 99;
  HBA_HANDLE vendor = 99;
  ASSERT_EQ(dispatcher.decodeHandle(wide, &library, &vendor), HBA_STATUS_OK);
  EXPECT_EQ(library, 2u);
  EXPECT_EQ(vendor, 0x12345u);
  // The library gets its whole handle back.
  HBA_ADAPTERATTRIBUTES attributes{};
  EXPECT_EQ(HBA_GetAdapterAttributes(wide, &attributes), HBA_STATUS_OK);
  // The fake records the handle it received in hex, which shows the library got 0x12345 and not
  // 0x2345.
  EXPECT_TRUE(world.library(kThird).called("GetAdapterAttributes 0x12345"));
  HBA_CloseAdapter(wide);
  EXPECT_TRUE(world.library(kThird).called("CloseAdapter 0x12345"));
}

TEST(DispatcherTest, HandlesThatShareTheirLowBitsDoNotAlias) {
  FakeWorld world;
  // Vendor handles 0x10001 and 0x20001 share low bits 0x0001, and 0x30000 has low bits 0x0000,
  // which would encode to the failure value 0. The first of these gets the encoded number 1, and
  // the other two must get distinct non-zero numbers.
  world.library(kFirst).addAdapter("a", 0x10001, 1);
  world.library(kFirst).addAdapter("b", 0x20001, 2);
  world.library(kFirst).addAdapter("c", 0x30000, 3);
  world.writeConfig(std::string("1 ") + kFirst + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  HBA_GetNumberOfAdapters();
  const HBA_HANDLE a = HBA_OpenAdapter("a");
  const HBA_HANDLE b = HBA_OpenAdapter("b");
  const HBA_HANDLE c = HBA_OpenAdapter("c");
  EXPECT_EQ(a, 1u);
  for (const HBA_HANDLE handle : {b, c}) {
    EXPECT_NE(handle, 0u);
    EXPECT_NE(handle, a);
  }
  EXPECT_NE(b, c);
  for (const auto& [handle, expected] : {std::pair{a, 0x10001u}, {b, 0x20001u}, {c, 0x30000u}}) {
    std::uint32_t library = 99;
    HBA_HANDLE vendor = 0;
    ASSERT_EQ(dispatcher.decodeHandle(handle, &library, &vendor), HBA_STATUS_OK);
    EXPECT_EQ(library, 0u);
    EXPECT_EQ(vendor, expected);
  }
  // A closed handle's number is free again; the vendor handle of a new open is kept.
  HBA_CloseAdapter(a);
  // With a closed, 1 is the lowest free number, so the new open of "b" receives it. decodeHandle
  // then yields 0x20001 for that handle.
  EXPECT_EQ(HBA_OpenAdapter("b"), 1u);
  // Unloading forgets every handle of the library.
  HBA_FreeLibrary();
  HBA_LoadLibrary();
  // After free and reload no handle is held, so "a" takes 1 again.
  EXPECT_EQ(HBA_OpenAdapter("a"), 1u);
}

TEST(DispatcherTest, HandlesThatDoNotDecode) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  world.library(kSecond).addAdapter("b", 1, 2);
  world.library(kSecond).loadStatus = HBA_STATUS_ERROR;
  world.writeConfig(std::string("1 ") + kFirst + "\n2 " + kSecond + "\n");
  world.installDispatcher();
  HBA_LoadLibrary();
  struct Row {
    HBA_HANDLE handle;
    HBA_STATUS status;
  };
  // Index 32 lies past the 32 entries a configuration can fill, and 0xFFFF0001 carries index
  // 0xFFFF; both are invalid handles. Index 1 is a library that failed its start-up and index 5 is
  // an unused entry; both give a plain error. 1u decodes to library 0, vendor handle 1.
  const Row rows[] = {
      {32u << 16, HBA_STATUS_ERROR_INVALID_HANDLE},
      {0xFFFF0001u, HBA_STATUS_ERROR_INVALID_HANDLE},
      {(1u << 16) | 1u, HBA_STATUS_ERROR},  // library 1 failed to start
      {(5u << 16) | 1u, HBA_STATUS_ERROR},  // no library there
      {1u, HBA_STATUS_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handle);
    HBA_ADAPTERATTRIBUTES attributes{};
    EXPECT_EQ(HBA_GetAdapterAttributes(row.handle, &attributes), row.status);
  }
  world.library(kFirst).calls.clear();
  // Closing a handle that does not decode must reach no library.
  HBA_CloseAdapter(32u << 16);
  EXPECT_TRUE(world.library(kFirst).calls.empty());
}

TEST(DispatcherTest, CallsTheLibraryDidNotRegisterAreNotSupported) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  // Leaving these two slots empty makes their calls unsupported. The fake never fills a
  // discovered-port slot, so that call is unsupported as well.
  world.library(kFirst).missingSlots = {"CloseAdapterHandler", "GetPortStatisticsHandler"};
  world.writeConfig(std::string("1 ") + kFirst + "\n");
  world.installDispatcher();
  HBA_LoadLibrary();
  HBA_GetNumberOfAdapters();
  const HBA_HANDLE handle = HBA_OpenAdapter("a");
  ASSERT_EQ(handle, 1u);
  HBA_PORTSTATISTICS statistics{};
  EXPECT_EQ(HBA_GetPortStatistics(handle, 0, &statistics), HBA_STATUS_ERROR_NOT_SUPPORTED);
  HBA_PORTATTRIBUTES attributes{};
  EXPECT_EQ(HBA_GetDiscoveredPortAttributes(handle, 0, 0, &attributes),
            HBA_STATUS_ERROR_NOT_SUPPORTED);
  HBA_CloseAdapter(handle);  // an empty slot: nothing happens
  HBA_RefreshInformation(handle);
  // RefreshInformation was registered, so it reaches the library with vendor handle 1.
  EXPECT_TRUE(world.library(kFirst).called("RefreshInformation 0x1"));
  EXPECT_EQ(HBA_GetVersion(), 1u);
}

TEST(DispatcherTest, AdapterListHoldsAtMostSixtyFourAdaptersAndCountsTheRest) {
  FakeWorld world;
  const std::string long_name(255, 'n');
  // 80 adapters in all. The first library fills indexes 0–39, and the second supplies second-0 to
  // second-23 at indexes 40–63.
  for (int i = 0; i < 40; ++i) world.library(kFirst).addAdapter("first-" + std::to_string(i), 1, 1);
  for (int i = 0; i < 40; ++i)
    world.library(kSecond).addAdapter("second-" + std::to_string(i), 1, 1);
  world.library(kFirst).adapters[0].name = long_name;
  // A 300-character name is expected back cut to 255 characters.
  world.library(kFirst).adapters[1].name = std::string(300, 'm');
  world.writeConfig(std::string("1 ") + kFirst + "\n2 " + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  ASSERT_EQ(HBA_GetNumberOfAdapters(), 64u);
  // Names are kept as the standard allows them, and the whole name opens the adapter.
  EXPECT_EQ(AdapterName(0), long_name);
  EXPECT_EQ(AdapterName(1), std::string(255, 'm'));
  EXPECT_NE(HBA_OpenAdapter(long_name.c_str()), 0u);
  // The library receives the full 255-character name, not a shortened one.
  EXPECT_TRUE(world.library(kFirst).called("OpenAdapter " + long_name));
  EXPECT_EQ(AdapterName(63), "second-23");
  char name[256] = {};
  EXPECT_EQ(HBA_GetAdapterName(64, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
  // The 16 adapters of the second library that did not fit are counted once under its configured
  // name "2".
  ASSERT_EQ(dispatcher.leftOutAdapters().size(), 1u);
  EXPECT_EQ(dispatcher.leftOutAdapters()[0].library, "2");
  EXPECT_EQ(dispatcher.leftOutAdapters()[0].count, 16u);
}

TEST(DispatcherTest, LinesPastTheThirtySecondLoadNothingAndAreListed) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  std::string config;
  // 32 lines whose paths have no fake library use up every entry. The 33rd line, although its
  // library exists, is only listed and never opened or called.
  for (int i = 0; i < 32; ++i) config += "filler /usr/lib/libmissing" + std::to_string(i) + ".so\n";
  config += std::string("late ") + kFirst + "\n";
  world.writeConfig(config);
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  EXPECT_EQ(world.openLibraries(), 0);
  EXPECT_TRUE(world.library(kFirst).calls.empty());
  EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
  ASSERT_EQ(dispatcher.leftOutLibraries().size(), 1u);
  EXPECT_EQ(dispatcher.leftOutLibraries()[0].path, kFirst);
}

TEST(DispatcherTest, ALibraryListedTwiceIsLoadedOnce) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  // The same path under two names yields its one adapter once.
  world.writeConfig(std::string("one ") + kFirst + "\ntwo " + kFirst + "\n");
  world.installDispatcher();
  HBA_LoadLibrary();
  EXPECT_EQ(HBA_GetNumberOfAdapters(), 1u);
}

TEST(DispatcherTest, TheProcessDispatcherReadsTheConfigurationItIsTold) {
  const std::string folder = ::testing::TempDir() + "/process-hba-config";
  std::filesystem::create_directories(folder);
  const std::string present = folder + "/hba.conf";
  std::ofstream(present) << "# no library\n";
  const std::string absent = folder + "/absent.conf";
  // Whatever an earlier test left, the one made on the next call reads the file named.
  std::unique_ptr<HbaDispatcher> earlier = ReplaceProcessDispatcher(nullptr);
  SetProcessHbaConfig(absent);
  // The named file does not exist, so loading fails.
  EXPECT_EQ(ProcessDispatcher().loadLibrary(), HBA_STATUS_ERROR);
  SetProcessHbaConfig(present);  // made anew for another file
  // The file holds only a comment, so loading succeeds with no libraries.
  EXPECT_EQ(ProcessDispatcher().loadLibrary(), HBA_STATUS_OK);
  {
    FakeWorld world;  // one put in place is kept, whatever file is named
    world.library(kFirst).addAdapter("a", 1, 1);
    world.writeConfig(std::string("vendor ") + kFirst + "\n");
    world.installDispatcher();
    SetProcessHbaConfig(absent);
    EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 1u);
    HBA_FreeLibrary();
  }
  // Restores the default path and the earlier dispatcher so later tests see the process state they
  // expect.
  SetProcessHbaConfig(paths::kHbaConfig);
  ReplaceProcessDispatcher(std::move(earlier));
  std::filesystem::remove_all(folder);
}

TEST(DispatcherTest, AdapterLibraryGivesThePathAndHandleOfTheOwner) {
  FakeWorld world;
  world.library(kFirst).addAdapter("a", 1, 1);
  world.library(kSecond).addAdapter("b", 1, 2);
  world.writeConfig(std::string("1 ") + kFirst + "\n2 " + kSecond + "\n");
  const HbaDispatcher& dispatcher = world.installDispatcher();
  HBA_LoadLibrary();
  HBA_GetNumberOfAdapters();
  char path[kLibraryPathSize];
  // Filling the buffer with 'x' makes a missing terminator show up in the string comparison.
  std::memset(path, 'x', sizeof path);
  // Adapter 1 belongs to library 1, so the call returns that library's loader handle and copies
  // its path.
  EXPECT_EQ(dispatcher.adapterLibrary(1, path), dispatcher.library(1).handle);
  EXPECT_EQ(std::string(path), kSecond);
  // Index 64 names no adapter, so the call returns nullptr and leaves an empty string in path.
  EXPECT_EQ(dispatcher.adapterLibrary(64, path), nullptr);
  EXPECT_EQ(std::string(path), "");
}

}  // namespace
}  // namespace fcfw::hba
