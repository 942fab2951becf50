#pragma once
// In-process stand-ins for vendor HBA API libraries and management libraries, behind a fake
// loader, so the dispatcher, the extension loader and the adapter model are tested without
// loading anything. Up to kMaxFakeLibraries libraries can take part in one test; each records
// the calls it receives.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hba/dispatcher.h"
#include "hba/hba_api.h"
#include "hba/library_loader.h"
#include "tests/support/temp_dir.h"

namespace fcfw::hba::testing {

inline constexpr int kMaxFakeLibraries = 4;

// Places the extension loader looks for the vendors' management libraries, written out here so
// that a moved path fails the tests.
inline constexpr const char* kQLogicManagement = "/usr/lib/libqlsdm.so";
inline constexpr const char* kQLogicManagement64 = "/usr/lib64/libqlsdm-x86_64.so";
inline constexpr const char* kBrocadeManagement = "/usr/lib/bfahbaapi.so";
inline constexpr const char* kBrocadeManagementCim = "/lib/cim/bfahbaapi.so";

struct FakePort {
  HBA_PORTATTRIBUTES attributes{};
  HBA_PORTSTATISTICS statistics{};
  HBA_STATUS attributesStatus = HBA_STATUS_OK;
  HBA_STATUS statisticsStatus = HBA_STATUS_OK;
};

struct FakeAdapter {
  std::string name;
  HBA_UINT32 handle = 0;  // what the open calls return; 0 makes them fail
  HBA_STATUS nameStatus = HBA_STATUS_OK;
  HBA_STATUS attributesStatus = HBA_STATUS_OK;
  HBA_ADAPTERATTRIBUTES attributes{};
  std::vector<FakePort> ports;
  // The extension block's extras and node WWN.
  HBA_UINT32 subsystemIds = 0;
  HBA_UINT8 pciBus = 0;
  HBA_UINT8 pciFunction = 0;
  HBA_UINT8 pciDomain = 0;
  HBA_WWN extendedNodeWwn{};
  HBA_UINT32 extendedStatus = 0;
  HBA_UINT32 qrvfcNameStatus = 0;
};

struct FakeLibrary {
  HBA_STATUS registerStatus = HBA_STATUS_OK;
  HBA_UINT32 version = 1;
  HBA_STATUS loadStatus = HBA_STATUS_OK;
  bool exportsRegister = true;
  // Standard slots left empty, by field name ("GetVersionHandler", ...).
  std::set<std::string> missingSlots;
  // Extension symbols the library does not export ("QRVFC_CloseAdapter", ...).
  std::set<std::string> missingSymbols;
  bool extensionOnly = false;  // a management library without the standard registration
  HBA_UINT32 qrvfcLoadStatus = 0;
  // Bytes HBA_RegisterLibrary writes beyond the first edition's block (as a later edition's
  // library would).
  std::size_t registrationOverrun = 0;
  std::vector<FakeAdapter> adapters;
  std::vector<std::string> calls;  // "OpenAdapter name", "CloseAdapter 0x5", ...

  // Adds an adapter with a node WWN ending in wwn_tail, its name and handle.
  FakeAdapter& addAdapter(const std::string& name, HBA_UINT32 handle, HBA_UINT8 wwn_tail);
  bool called(const std::string& call) const;
};

// The fake world: libraries by path, served by a loader that counts open and close. Only one
// world may exist at a time.
class FakeWorld {
 public:
  FakeWorld();
  ~FakeWorld();

  // The library served at path; at most kMaxFakeLibraries of them.
  FakeLibrary& library(const std::string& path);
  // Writes the configuration file the dispatcher reads.
  void writeConfig(const std::string& text);
  // Installs a fresh process dispatcher over this world (the previous one comes back when the
  // world goes away).
  HbaDispatcher& installDispatcher();
  const std::string& configPath() const { return config_path_; }
  int openLibraries() const { return open_count_; }

 private:
  class Loader;
  fcfw::testing::TempDir directory_;
  std::string config_path_;
  std::map<std::string, int> slots_;
  int open_count_ = 0;
  std::unique_ptr<HbaDispatcher> previous_;
  bool installed_ = false;
};

}  // namespace fcfw::hba::testing
