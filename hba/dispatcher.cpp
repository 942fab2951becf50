/*
 * Spreads the HBA API over several vendor libraries listed in a configuration file. loadLibrary
 * reads the file, opens each library and has it register its entry points. numberOfAdapters then
 * asks each loaded library for its adapters and records which library owns each name. openAdapter
 * and decodeHandle map between the combined handles given to callers and each vendor's own
 * handles. One dispatcher per process lives in a static slot; ProcessDispatcher makes it on
 * demand, or a caller replaces it.
 */
#include "hba/dispatcher.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "hba/fixed_text.h"
#include "shell/unique_file.h"

namespace fcfw::hba {
namespace {

constexpr const char* kRegisterLibrarySymbol = "HBA_RegisterLibrary";

// A library registers by filling the block it is given. Some libraries fill a larger, later
// edition of the block; the room after the first edition's slots keeps such a library from
// writing past the table, and only the first edition's slots are kept.
struct RegistrationBlock {
  HBA_ENTRYPOINTS entryPoints;
  unsigned char room[1024];
};

// Reads the entry-point table as consecutive pointer-sized slots, copying each one out with
// memcpy, and sets a bit for each slot that is null.
std::bitset<kEntryPointCount> NullSlots(const HBA_ENTRYPOINTS& entry_points) {
  std::bitset<kEntryPointCount> null_slots;
  for (std::size_t slot = 0; slot < kEntryPointCount; ++slot) {
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<const char*>(&entry_points) + slot * sizeof pointer,
                sizeof pointer);
    null_slots[slot] = pointer == nullptr;
  }
  return null_slots;
}

// As a function-local static, the slot is built on first call, so it exists before any use.
std::unique_ptr<HbaDispatcher>& ProcessDispatcherSlot() {
  static std::unique_ptr<HbaDispatcher> dispatcher;
  return dispatcher;
}

// The configuration file ProcessDispatcher makes its dispatcher with, and the one the
// dispatcher in place was made with by it (empty for one put in place by a caller).
std::string& ProcessConfigPath() {
  static std::string path = paths::kHbaConfig;
  return path;
}

std::string& MadeWithConfigPath() {
  static std::string path;
  return path;
}

}  // namespace

HBA_HANDLE EncodeHandle(std::uint32_t library, HBA_HANDLE vendor_handle) {
  // The library's index goes in the high 16 bits and the low 16 bits of the vendor's handle go
  // below it. For example, library 2 with vendor handle 0x12345 gives 0x22345.
  return (library << 16) | (vendor_handle & 0xFFFFu);
}

HbaDispatcher::HbaDispatcher(std::unique_ptr<LibraryLoader> loader, std::string config_path)
    : loader_(std::move(loader)), config_path_(std::move(config_path)) {}

HBA_STATUS HbaDispatcher::loadLibrary() {
  std::string text;
  // An unreadable configuration returns before any library slot is touched.
  if (!ReadWholeFile(config_path_, text)) return HBA_STATUS_ERROR;
  HbaConfig config = ReadHbaConfig(text);
  const std::vector<HbaConfigEntry>& entries = config.entries;
  left_out_libraries_ = std::move(config.leftOut);
  // Entry i fills library slot i and registration slot i, with no bound check here, so the entries
  // must not outnumber either table.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    HbaLibraryEntry& entry = libraries_[i];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.path, 0, sizeof entry.path);
    CopyIntoField(entry.name, entries[i].name);
    CopyIntoField(entry.path, entries[i].path);
    loadEntry(entry, registrations_[i]);
  }
  return HBA_STATUS_OK;
}

void HbaDispatcher::loadEntry(HbaLibraryEntry& entry, LibraryRegistration& registration) {
  // The registration is reset first, so a library that fails to open leaves every flag false.
  registration = LibraryRegistration{};
  entry.handle = loader_->open(entry.path);
  if (entry.handle == nullptr) return;
  registration.opened = true;
  const auto register_library = reinterpret_cast<HBARegisterLibraryFunc>(
      loader_->symbol(entry.handle, kRegisterLibrarySymbol));
  if (register_library != nullptr) {
    registration.registers = true;
    // The block is zeroed before the call, so any slot the library leaves unset reads as null.
    RegistrationBlock block{};
    const HBA_STATUS registered = register_library(&block.entryPoints);
    registration.register_status = registered;
    entry.entryPoints = block.entryPoints;
    registration.null_slots = NullSlots(entry.entryPoints);
    const HBA_ENTRYPOINTS& calls = entry.entryPoints;
    // kLoaded is set only when registration returns OK, the version is nonzero and
    // LoadLibraryHandler returns OK. A missing version or load handler leaves the status as it
    // was.
    if (registered != HBA_STATUS_OK) {
      entry.status = kFailedOrUnloaded;
    } else if (calls.GetVersionHandler != nullptr) {
      registration.version = calls.GetVersionHandler();
      if (registration.version == 0) {
        entry.status = kFailedOrUnloaded;
      } else if (calls.LoadLibraryHandler != nullptr) {
        registration.load_status = calls.LoadLibraryHandler();
        entry.status = registration.load_status == HBA_STATUS_OK ? kLoaded : kFailedOrUnloaded;
      }
    }
  }
  // A library that did not come up is not called again; nothing keeps it open.
  if (entry.status != kLoaded) {
    loader_->close(entry.handle);
    entry.handle = nullptr;
    entry.entryPoints = HBA_ENTRYPOINTS{};
  }
}

HBA_STATUS HbaDispatcher::freeLibrary() {
  for (HbaLibraryEntry& entry : libraries_) {
    if (entry.status != kLoaded) continue;
    if (entry.entryPoints.FreeLibraryHandler != nullptr) entry.entryPoints.FreeLibraryHandler();
    loader_->close(entry.handle);
    entry.handle = nullptr;
    entry.entryPoints = HBA_ENTRYPOINTS{};
    entry.status = kFailedOrUnloaded;
  }
  // The handles of unloaded libraries mean nothing any more.
  for (auto open = open_handles_.begin(); open != open_handles_.end();) {
    // Each key's top 16 bits hold its library index. erase returns the next iterator, so the loop
    // steps forward by hand only when it keeps an entry.
    open = libraries_[open->first >> 16].status == kLoaded ? std::next(open)
                                                           : open_handles_.erase(open);
  }
  return HBA_STATUS_OK;
}

HBA_UINT32 HbaDispatcher::numberOfAdapters() {
  // Counting starts over on every call, so adapter indexes are reassigned from 0 each time.
  adapter_count_ = 0;
  left_out_adapters_.clear();
  for (std::uint32_t library = 0; library < kMaxLibraries; ++library) {
    const HbaLibraryEntry& entry = libraries_[library];
    const HBA_ENTRYPOINTS& calls = entry.entryPoints;
    if (entry.status != kLoaded || calls.GetNumberOfAdaptersHandler == nullptr ||
        calls.GetAdapterNameHandler == nullptr) {
      continue;
    }
    const HBA_UINT32 count = calls.GetNumberOfAdaptersHandler();
    // room is what is left of the adapter table. For example, if a library reports 30 adapters
    // while 28 slots are free, 2 are recorded as left out and 28 are read.
    const HBA_UINT32 room = static_cast<HBA_UINT32>(kMaxAdapters - adapter_count_);
    if (count > room) left_out_adapters_.push_back({entry.name, count - room});
    for (HBA_UINT32 index = 0; index < count && adapter_count_ < kMaxAdapters; ++index) {
      // Room beyond what the standard promises, in case a library writes a longer name.
      char name[1024] = {};
      calls.GetAdapterNameHandler(index, name);
      // The terminator is forced in case the library filled the whole buffer.
      name[sizeof name - 1] = '\0';
      HbaAdapterEntry& adapter = adapters_[adapter_count_++];
      std::memset(adapter.name, 0, sizeof adapter.name);
      CopyIntoField(adapter.name, name);
      adapter.library = library;
    }
  }
  return adapter_count_;
}

HBA_STATUS HbaDispatcher::adapterName(HBA_UINT32 index, char* name) const {
  if (index >= adapter_count_) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
  // The whole fixed-size name field is copied, padding included, so the caller's buffer must hold
  // that many bytes.
  std::memcpy(name, adapters_[index].name, sizeof adapters_[index].name);
  return HBA_STATUS_OK;
}

// Names are matched exactly against the table numberOfAdapters filled. The result is 0 for no
// match, for a library that is not loaded or has no open handler, and for a vendor handle of 0.
HBA_HANDLE HbaDispatcher::openAdapter(const char* name) {
  for (std::uint32_t index = 0; index < adapter_count_; ++index) {
    const HbaAdapterEntry& adapter = adapters_[index];
    if (std::strcmp(adapter.name, name) != 0) continue;
    const HbaLibraryEntry& entry = libraries_[adapter.library];
    if (entry.status != kLoaded || entry.entryPoints.OpenAdapterHandler == nullptr) return 0;
    // The vendor call gets a copy, so a library that writes into the name cannot change the
    // table's entry.
    char name_copy[kAdapterNameSize];
    std::memcpy(name_copy, adapter.name, sizeof name_copy);
    const HBA_HANDLE vendor_handle = entry.entryPoints.OpenAdapterHandler(name_copy);
    if (vendor_handle == 0) return 0;
    // The vendor's low 16 bits when no open handle of the library has them, else a free number.
    HBA_HANDLE handle = EncodeHandle(adapter.library, vendor_handle);
    // Handles whose low 16 bits are zero are never given out. For example, vendor handle 0x10000
    // from library 1 encodes as 0x10000, whose low half is 0, so 0x10001 is tried next.
    for (HBA_HANDLE number = 1; (handle & 0xFFFFu) == 0 || open_handles_.count(handle) != 0;
         ++number) {
      // When all 65535 numbers are taken, the vendor's adapter is closed again and 0 is returned,
      // as for any other failure.
      if (number > 0xFFFFu) {
        if (entry.entryPoints.CloseAdapterHandler != nullptr) {
          entry.entryPoints.CloseAdapterHandler(vendor_handle);
        }
        return 0;
      }
      handle = EncodeHandle(adapter.library, number);
    }
    // The map keeps the vendor's full handle, so decodeHandle can restore the high bits the
    // encoding dropped.
    open_handles_[handle] = vendor_handle;
    return handle;
  }
  return 0;
}

void HbaDispatcher::closeAdapter(HBA_HANDLE handle) {
  forwardVoid(handle, &HBA_ENTRYPOINTS::CloseAdapterHandler);
  open_handles_.erase(handle);
}

HBA_STATUS HbaDispatcher::decodeHandle(HBA_HANDLE handle, std::uint32_t* library,
                                       HBA_HANDLE* vendor_handle) const {
  const std::uint32_t index = handle >> 16;
  if (index >= kMaxLibraries) return HBA_STATUS_ERROR_INVALID_HANDLE;
  // An index in range but for a library that is not loaded gives HBA_STATUS_ERROR rather than the
  // invalid-handle status.
  if (libraries_[index].status != kLoaded) return HBA_STATUS_ERROR;
  *library = index;
  const auto open = open_handles_.find(handle);
  *vendor_handle = open != open_handles_.end() ? open->second : handle & 0xFFFFu;
  return HBA_STATUS_OK;
}

void* HbaDispatcher::adapterLibrary(HBA_UINT32 index, char* path) const {
  if (index >= kMaxAdapters) {
    // Out of range: path is filled with kLibraryPathSize NULs and no library handle is returned.
    std::memset(path, 0, kLibraryPathSize);
    return nullptr;
  }
  const HbaLibraryEntry& entry = libraries_[adapters_[index].library];
  std::memcpy(path, entry.path, kLibraryPathSize);
  return entry.handle;
}

HbaDispatcher& ProcessDispatcher() {
  std::unique_ptr<HbaDispatcher>& dispatcher = ProcessDispatcherSlot();
  // made_here is true only for a dispatcher that ProcessDispatcher built itself. A dispatcher
  // installed through ReplaceProcessDispatcher is kept even after SetProcessHbaConfig changes the
  // path.
  const bool made_here = !MadeWithConfigPath().empty();
  // A dispatcher built here is rebuilt when the configured path has changed since it was made. The
  // assignment destroys the old one.
  if (!dispatcher || (made_here && MadeWithConfigPath() != ProcessConfigPath())) {
    dispatcher = std::make_unique<HbaDispatcher>(MakeDynamicLibraryLoader(), ProcessConfigPath());
    MadeWithConfigPath() = ProcessConfigPath();
  }
  return *dispatcher;
}

// The new path takes effect at the next ProcessDispatcher call.
void SetProcessHbaConfig(const std::string& config_path) { ProcessConfigPath() = config_path; }

std::unique_ptr<HbaDispatcher> ReplaceProcessDispatcher(std::unique_ptr<HbaDispatcher> dispatcher) {
  std::unique_ptr<HbaDispatcher> previous = std::move(ProcessDispatcherSlot());
  ProcessDispatcherSlot() = std::move(dispatcher);
  // Clearing the path marks the new dispatcher as a caller's, so a later path change does not make
  // ProcessDispatcher replace it.
  MadeWithConfigPath().clear();
  return previous;
}

}  // namespace fcfw::hba
