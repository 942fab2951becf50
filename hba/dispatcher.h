#pragma once
// The HBA library dispatcher: loads the vendor HBA API libraries that the configuration file
// names, merges their adapters into one numbered list, and forwards each per-adapter call to the
// library that owns the adapter. One instance serves the whole process (ProcessDispatcher); the
// standard HBA_* calls (hba_calls.h) are thin functions over it.
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hba/entry_point_names.h"
#include "hba/hba_api.h"
#include "hba/hba_config.h"
#include "hba/hba_paths.h"
#include "hba/library_loader.h"

namespace fcfw::hba {

inline constexpr std::size_t kMaxAdapters = 64;
// Adapter names are kept whole, up to the standard's 256 bytes with the NUL.
inline constexpr std::size_t kAdapterNameSize = 256;

// Where a library entry stands.
enum LibraryStatus : std::int32_t {
  kNeverLoaded = 0,
  kLoaded = 1,           // loaded and usable
  kFailedOrUnloaded = 2  // registration or start-up failed, or unloaded since
};

struct HbaLibraryEntry {
  char name[kLibraryNameSize] = {};
  char path[kLibraryPathSize] = {};
  void* handle = nullptr;
  HBA_ENTRYPOINTS entryPoints = {};
  std::int32_t status = kNeverLoaded;
};

// What the last load of a library went through, kept beside its entry: the results its status
// follows from, which the entry does not keep (a library that did not come up keeps no slots).
struct LibraryRegistration {
  bool opened = false;
  bool registers = false;  // it has HBA_RegisterLibrary
  HBA_STATUS register_status = HBA_STATUS_OK;
  std::bitset<kEntryPointCount> null_slots;  // the slots registration left null
  HBA_UINT32 version = 1;                    // GetVersionHandler's result, when it was called
  HBA_STATUS load_status = HBA_STATUS_OK;    // LoadLibraryHandler's result, when it was called
};

struct HbaAdapterEntry {
  char name[kAdapterNameSize] = {};
  std::uint32_t library = 0;
};

// Adapters a library reported beyond the adapter table's 64 entries.
struct LeftOutAdapters {
  std::string library;  // the library's name in the configuration
  HBA_UINT32 count = 0;
};

// A dispatcher handle: the owning library's index in bits 31..16, a number of the dispatcher's
// own in bits 15..0 (the low 16 bits of the vendor library's handle, unless another open handle
// of that library has them or they are 0). The dispatcher keeps the vendor's whole handle for
// each handle it gave out. 0 means "no handle".
HBA_HANDLE EncodeHandle(std::uint32_t library, HBA_HANDLE vendor_handle);

class HbaDispatcher {
 public:
  explicit HbaDispatcher(std::unique_ptr<LibraryLoader> loader,
                         std::string config_path = paths::kHbaConfig);
  HbaDispatcher(const HbaDispatcher&) = delete;
  HbaDispatcher& operator=(const HbaDispatcher&) = delete;

  // Reads the configuration and (re)loads every library it names. Returns HBA_STATUS_ERROR when
  // the file cannot be opened (tables untouched), else HBA_STATUS_OK, also when no library
  // loads. The adapter list is not touched.
  HBA_STATUS loadLibrary();
  // Unloads every loaded library (status 1 becomes 2). Always HBA_STATUS_OK.
  HBA_STATUS freeLibrary();
  // Rebuilds the adapter list from the loaded libraries, in library order; returns its length.
  // Adapters past the 64th are left out (leftOutAdapters counts them); names are kept whole
  // up to 255 bytes.
  HBA_UINT32 numberOfAdapters();
  // Copies the name of adapter index into name (kAdapterNameSize bytes). HBA_STATUS_OK, or
  // HBA_STATUS_ERROR_ILLEGAL_INDEX when index is not below the adapter count.
  HBA_STATUS adapterName(HBA_UINT32 index, char* name) const;
  // Opens the first adapter of that exact name; a new dispatcher handle, or 0 when there is no
  // such adapter, its library is not loaded or offers no open call, or the library's open
  // failed (returned 0).
  HBA_HANDLE openAdapter(const char* name);
  // Closes a handle openAdapter gave out: forwards the close, then forgets the handle.
  void closeAdapter(HBA_HANDLE handle);
  // Splits a dispatcher handle into its library and the vendor's whole handle (for a handle
  // the dispatcher did not give out, or no longer knows, its low 16 bits). HBA_STATUS_OK;
  // HBA_STATUS_ERROR_INVALID_HANDLE when the library index is 32 or more; HBA_STATUS_ERROR when
  // that library is not loaded.
  HBA_STATUS decodeHandle(HBA_HANDLE handle, std::uint32_t* library,
                          HBA_HANDLE* vendor_handle) const;
  // Copies the whole path of the library that owns adapter index into path (256 bytes) and
  // returns that library's loader handle (null when index lies outside the adapter table).
  void* adapterLibrary(HBA_UINT32 index, char* path) const;

  // Forwards a per-handle call: decodes handle and calls the slot of the owning library with
  // the vendor handle and args. The decoding status when that fails;
  // HBA_STATUS_ERROR_NOT_SUPPORTED, calling nothing, when the library left the slot empty.
  template <typename Slot, typename... Args>
  HBA_STATUS forward(HBA_HANDLE handle, Slot HBA_ENTRYPOINTS::*slot, Args... args) const {
    std::uint32_t library = 0;
    HBA_HANDLE vendor_handle = 0;
    const HBA_STATUS status = decodeHandle(handle, &library, &vendor_handle);
    if (status != HBA_STATUS_OK) return status;
    const Slot function = libraries_[library].entryPoints.*slot;
    if (function == nullptr) return HBA_STATUS_ERROR_NOT_SUPPORTED;
    return function(vendor_handle, args...);
  }
  // The same for the calls that return nothing.
  template <typename Slot, typename... Args>
  void forwardVoid(HBA_HANDLE handle, Slot HBA_ENTRYPOINTS::*slot, Args... args) const {
    std::uint32_t library = 0;
    HBA_HANDLE vendor_handle = 0;
    if (decodeHandle(handle, &library, &vendor_handle) != HBA_STATUS_OK) return;
    const Slot function = libraries_[library].entryPoints.*slot;
    if (function != nullptr) function(vendor_handle, args...);
  }

  LibraryLoader& loader() { return *loader_; }
  const HbaLibraryEntry& library(std::size_t index) const { return libraries_.at(index); }
  const LibraryRegistration& registration(std::size_t index) const {
    return registrations_.at(index);
  }
  std::uint32_t adapterCount() const { return adapter_count_; }
  const HbaAdapterEntry& adapter(std::size_t index) const { return adapters_.at(index); }
  // Configuration entries past the library table's 32, as the last loadLibrary read them.
  const std::vector<HbaConfigEntry>& leftOutLibraries() const { return left_out_libraries_; }
  // Adapters past the adapter table's 64, by library, as the last numberOfAdapters found them.
  const std::vector<LeftOutAdapters>& leftOutAdapters() const { return left_out_adapters_; }

 private:
  void loadEntry(HbaLibraryEntry& entry, LibraryRegistration& registration);

  std::unique_ptr<LibraryLoader> loader_;
  std::string config_path_;
  std::array<HbaLibraryEntry, kMaxLibraries> libraries_{};
  std::array<LibraryRegistration, kMaxLibraries> registrations_{};
  std::array<HbaAdapterEntry, kMaxAdapters> adapters_{};
  std::uint32_t adapter_count_ = 0;
  std::vector<HbaConfigEntry> left_out_libraries_;
  std::vector<LeftOutAdapters> left_out_adapters_;
  // Every handle given out and not closed, with the vendor's whole handle.
  std::map<HBA_HANDLE, HBA_HANDLE> open_handles_;
};

// The dispatcher of the process, made on first use with the real dynamic loader and the
// configuration file SetProcessHbaConfig names (the fixed one unless told otherwise).
HbaDispatcher& ProcessDispatcher();
// The configuration file the dispatcher that ProcessDispatcher makes reads. One it made earlier
// with another file is made anew on its next call; one put in place by ReplaceProcessDispatcher
// is kept.
void SetProcessHbaConfig(const std::string& config_path);
// Puts dispatcher in place of the process's (tests and benchmarks hand one with a stand-in
// loader or another configuration file); returns the one it replaces, which may be null.
std::unique_ptr<HbaDispatcher> ReplaceProcessDispatcher(std::unique_ptr<HbaDispatcher> dispatcher);

}  // namespace fcfw::hba
