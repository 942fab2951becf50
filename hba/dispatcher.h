#pragma once
// The HBA library dispatcher: loads the vendor HBA API libraries that the configuration file
// names, merges their adapters into one numbered list, and forwards each per-adapter call to the
// library that owns the adapter. One instance serves the whole process (ProcessDispatcher); the
// standard HBA_* calls (hba_calls.h) are thin functions over it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hba/hba_api.h"
#include "hba/hba_config.h"
#include "hba/hba_paths.h"
#include "hba/library_loader.h"

namespace fcfw::hba {

inline constexpr std::size_t kMaxAdapters = 64;
inline constexpr std::size_t kAdapterNameSize = 64;  // with its terminating NUL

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

struct HbaAdapterEntry {
  char name[kAdapterNameSize] = {};
  std::uint32_t library = 0;
};

// A dispatcher handle: the owning library's index in bits 31..16, the low 16 bits of the vendor
// library's own handle in bits 15..0. 0 means "no handle".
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
  // Adapters past the 64th are left out; names are cut to 63 bytes.
  HBA_UINT32 numberOfAdapters();
  // Copies the name of adapter index into name (at least 64 bytes). HBA_STATUS_OK, or
  // HBA_STATUS_ERROR_ILLEGAL_INDEX when index is not below the adapter count.
  HBA_STATUS adapterName(HBA_UINT32 index, char* name) const;
  // Opens the first adapter of that exact name; the dispatcher handle, or 0 when there is no
  // such adapter, its library is not loaded or offers no open call.
  HBA_HANDLE openAdapter(const char* name);
  // Splits a dispatcher handle. HBA_STATUS_OK; HBA_STATUS_ERROR_INVALID_HANDLE when the library
  // index is 32 or more; HBA_STATUS_ERROR when that library is not loaded.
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
  std::uint32_t adapterCount() const { return adapter_count_; }
  const HbaAdapterEntry& adapter(std::size_t index) const { return adapters_.at(index); }

 private:
  void loadEntry(HbaLibraryEntry& entry);

  std::unique_ptr<LibraryLoader> loader_;
  std::string config_path_;
  std::array<HbaLibraryEntry, kMaxLibraries> libraries_{};
  std::array<HbaAdapterEntry, kMaxAdapters> adapters_{};
  std::uint32_t adapter_count_ = 0;
};

// The dispatcher of the process, made on first use with the real dynamic loader and the fixed
// configuration file.
HbaDispatcher& ProcessDispatcher();
// Puts dispatcher in place of the process's (tests and benchmarks hand one with a stand-in
// loader or another configuration file); returns the one it replaces, which may be null.
std::unique_ptr<HbaDispatcher> ReplaceProcessDispatcher(std::unique_ptr<HbaDispatcher> dispatcher);

}  // namespace fcfw::hba
