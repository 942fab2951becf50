/*
 * Reads an adapter's PCI location and subsystem ids from the vendor management library, by one of
 * two routes. Route 1: bindExtension stores QRVFC_GetAdapterAttributes2 in a process-wide pointer,
 * and readExtensionByHandle later calls it with the vendor handle decoded from a dispatcher
 * handle, so the bind must come first. Route 2 opens the library from fixed paths, starts it, and
 * reads each entry into a table keyed by node WWN. Each result is a status code plus a text
 * written into the caller's kMessageSize buffer.
 */
#include "hba/vendor_extension.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "hba/dispatcher.h"
#include "hba/vendor_extension_api.h"
#include "hba/vendor_extension_texts.h"

namespace fcfw::hba {
namespace {

namespace texts = extension_texts;

const VendorLibrary kQLogic = {
    texts::kQLogicVendor,
    "libqlsdm",
    {"/usr/lib/libqlsdm.so", "/usr/lib64/libqlsdm-x86_64.so", "/lib/cim/libqlsdm.so"},
    texts::kQLogicLoadFailure};
const VendorLibrary kEmulex = {
    texts::kEmulexVendor,
    "libemsdm",
    {"/usr/lib/libemsdm.so", "/usr/lib64/libemsdm.so", "/lib/cim/libemsdm.so"},
    texts::kEmulexLoadFailure};
const VendorLibrary kBrocade = {
    texts::kBrocadeVendor,
    "bfahbaapi",
    {"/usr/lib/bfahbaapi.so", "/usr/lib64/bfahbaapi.so", "/lib/cim/bfahbaapi.so"},
    texts::kBrocadeLoadFailure};

// The process-wide binding of route 1: the attribute call of the library bound last.
QRVFCGetAdapterAttributes2Func bound_attributes2 = nullptr;

template <typename... Args>
void WriteMessage(char* message, const char* format, Args... args) {
  std::snprintf(message, kMessageSize, format, args...);
}

// Plain texts go through "%s" so that a percent sign inside one, for instance in a stored failure
// message, is printed as is and never read as a conversion.
void WriteMessage(char* message, const char* text) {
  std::snprintf(message, kMessageSize, "%s", text);
}

bool SameWwn(const HBA_WWN& a, const HBA_WWN& b) {
  return std::memcmp(a.wwn, b.wwn, sizeof a.wwn) == 0;
}

void StoreExtras(const ExtendedAdapterAttributes& block, PciExtras& extras) {
  extras.subsystemIds = block.subsystemIds;
  extras.pciBus = block.pciBus;
  extras.pciFunction = block.pciFunction;
  extras.pciDomain = block.pciDomain;
}

// std::map orders this 8-byte array lexicographically, so it serves as the key of the route-2
// table.
std::array<HBA_UINT8, 8> WwnKey(const HBA_WWN& wwn) {
  std::array<HBA_UINT8, 8> key{};
  std::memcpy(key.data(), wwn.wwn, key.size());
  return key;
}

// Reads entry index of the started management library: kExtensionRead with its node WWN and
// extras, else the failure (message set).
int ReadEntry(const ManagementCalls& calls, int index, HBA_WWN& node_wwn, PciExtras& extras,
              char* message) {
  // The checks follow the order of ReadManagementEntry's steps: a name failure also leaves handle
  // 0, so testing the handle first would report it as kOpenFailed.
  const ManagementEntry entry = ReadManagementEntry(calls, static_cast<HBA_UINT32>(index));
  if (entry.name_status != 0) {
    WriteMessage(message, texts::kNameFailure);
    return kNameFailed;
  }
  if (entry.handle == 0) {
    WriteMessage(message, texts::kOpenFailure);
    return kOpenFailed;
  }
  if (entry.attributes_status != 0) {
    WriteMessage(message, texts::kDirectAttributesFailure, entry.handle, entry.attributes_status);
    return kAttributesFailed;
  }
  node_wwn = entry.block.standard.NodeWWN;
  StoreExtras(entry.block, extras);
  return kExtensionRead;
}

}  // namespace

const VendorLibrary& VendorForAdapter(const char* adapter_name) {
  // QLogic is checked first, so a name containing both needles picks QLogic; the match is
  // case-sensitive, so a name holding only "QLogic" falls through to Brocade.
  if (std::strstr(adapter_name, texts::kQLogicAdapterName) != nullptr) return kQLogic;
  if (std::strstr(adapter_name, texts::kEmulexAdapterName) != nullptr) return kEmulex;
  return kBrocade;
}

const VendorLibrary* VendorNamed(const std::string& vendor) {
  for (const VendorLibrary* known : {&kQLogic, &kEmulex, &kBrocade}) {
    if (vendor == known->vendor) return known;
  }
  return nullptr;
}

bool ManagementCalls::lookUp(LibraryLoader& loader, void* library, std::string& missing) {
  // decltype(function) is a reference to the member, so removing the reference gives that member's
  // own pointer type for the cast; the member is written even when the symbol is null.
  const auto look_up = [&](const char* name, auto& function) {
    function =
        reinterpret_cast<std::remove_reference_t<decltype(function)>>(loader.symbol(library, name));
    if (function == nullptr) missing = name;
    return function != nullptr;
  };
  return look_up(texts::kLoadLibrary, loadLibrary) &&
         look_up(texts::kGetNumberOfAdapters, getNumberOfAdapters) &&
         look_up(texts::kGetAdapterName, getAdapterName) &&
         look_up(texts::kOpenAdapter, openAdapter) &&
         look_up(texts::kGetAdapterAttributes2, getAdapterAttributes2) &&
         look_up(texts::kCloseAdapter, closeAdapter) && look_up(texts::kFreeLibrary, freeLibrary);
}

ManagementEntry ReadManagementEntry(const ManagementCalls& calls, HBA_UINT32 index) {
  ManagementEntry entry;
  // The buffer is zero-filled so a short name ends in a NUL, and its last byte is forced to NUL
  // after the call in case the library filled all of it.
  char name[kAdapterNameBufferSize] = {};
  entry.name_status = calls.getAdapterName(index, name);
  if (entry.name_status != 0) return entry;
  name[kAdapterNameBufferSize - 1] = '\0';
  entry.name = name;
  entry.handle = calls.openAdapter(name);
  if (entry.handle == 0) return entry;
  entry.attributes_status = calls.getAdapterAttributes2(entry.handle, &entry.block);
  calls.closeAdapter(entry.handle);
  return entry;
}

int bindExtension(const char* adapter_name, const char* library_path, void* library, char* message,
                  int* status) {
  const VendorLibrary& vendor = VendorForAdapter(adapter_name);
  // Any library whose path lacks the vendor's needle is left alone, with status and message
  // unwritten; for example, a QLogic adapter whose library path holds no "libqlsdm".
  if (std::strstr(library_path, vendor.pathNeedle) == nullptr) return 0;
  if (library == nullptr) {
    *status = 1;
    WriteMessage(message, texts::kNullLibrary);
    return 1;
  }
  // Every bind overwrites the slot, so a failed lookup resets it to null and later by-handle reads
  // fail with HBA_STATUS_ERROR.
  bound_attributes2 = reinterpret_cast<QRVFCGetAdapterAttributes2Func>(
      ProcessDispatcher().loader().symbol(library, texts::kGetAdapterAttributes2));
  if (bound_attributes2 != nullptr) {
    *status = 0;
    WriteMessage(message, texts::kBindSuccess);
  } else {
    *status = 1;
    WriteMessage(message, texts::kBindFailure);
  }
  return 1;
}

int readExtensionByHandle(const HBA_WWN& node_wwn, PciExtras& extras, char* message,
                          HBA_HANDLE dispatcher_handle, bool* stored) {
  if (stored != nullptr) *stored = false;
  // The vendor's whole handle, as its open call returned it.
  std::uint32_t library = 0;
  // Starts as the low 16 bits of the dispatcher handle, so 0x00030012 gives 0x0012; if
  // decodeHandle leaves it unwritten, that is the value the call uses.
  HBA_HANDLE vendor_handle = dispatcher_handle & 0xFFFFu;
  ProcessDispatcher().decodeHandle(dispatcher_handle, &library, &vendor_handle);
  ExtendedAdapterAttributes block{};
  const HBA_UINT32 result =
      bound_attributes2 == nullptr ? HBA_STATUS_ERROR : bound_attributes2(vendor_handle, &block);
  if (result != 0) {
    WriteMessage(message, texts::kByHandleFailure, vendor_handle, result);
    return kAttributesFailed;
  }
  // On a mismatch the extras and message are left untouched, yet the result is still
  // kExtensionRead; only *stored tells the two cases apart.
  if (SameWwn(block.standard.NodeWWN, node_wwn)) {
    StoreExtras(block, extras);
    if (stored != nullptr) *stored = true;
    WriteMessage(message, texts::kByHandleSuccess, vendor_handle);
  }
  return kExtensionRead;
}

VendorExtensionTable VendorExtensionTable::read(const VendorLibrary& vendor) {
  VendorExtensionTable table;
  char message[kMessageSize] = {};
  LibraryLoader& loader = ProcessDispatcher().loader();
  void* opened = nullptr;
  for (const char* path : vendor.fixedPaths) {
    opened = loader.open(path);
    if (opened != nullptr) break;
  }
  if (opened == nullptr) {
    table.status_ = kManagementLibraryMissing;
    table.failure_message_ = vendor.loadFailure;
    return table;
  }
  LoadedLibrary library(loader, opened);
  ManagementCalls calls;
  std::string missing;
  if (!calls.lookUp(loader, library.get(), missing)) {
    table.status_ = kEntryPointMissing;
    table.failure_message_ = texts::kMissingEntryPoint + missing;
    return table;
  }
  if (calls.loadLibrary() != 0) {
    table.status_ = kLibraryStartFailed;
    table.failure_message_ = texts::kStartFailure;
    return table;
  }
  // A count above INT_MAX turns negative under this conversion, and then no entry is read.
  const int count = static_cast<int>(calls.getNumberOfAdapters());
  for (int index = 0; index < count; ++index) {
    HBA_WWN node_wwn{};
    PciExtras extras;
    // message is reused for every entry, so only the first failure's text is copied out before a
    // later entry overwrites it.
    const int result = ReadEntry(calls, index, node_wwn, extras, message);
    if (result == kExtensionRead) {
      table.entries_.emplace(WwnKey(node_wwn), extras);
    } else if (table.first_entry_failure_ == kNoWwnMatch) {
      table.first_entry_failure_ = result;
      table.first_entry_failure_message_ = message;
    }
  }
  calls.freeLibrary();
  return table;
}

int VendorExtensionTable::lookUp(const HBA_WWN& node_wwn, PciExtras& extras, char* message) const {
  if (status_ != kExtensionRead) {
    WriteMessage(message, failure_message_.c_str());
    return status_;
  }
  const auto found = entries_.find(WwnKey(node_wwn));
  if (found != entries_.end()) {
    extras = found->second;
    WriteMessage(message, texts::kPass);
    return kExtensionRead;
  }
  // A failed entry might have been the wanted adapter. For example, if entry 0 fails to open and
  // entry 1 reads WWN X, then X gets kExtensionRead and any other WWN gets kOpenFailed.
  if (first_entry_failure_ != kNoWwnMatch) {
    WriteMessage(message, first_entry_failure_message_.c_str());
    return first_entry_failure_;
  }
  WriteMessage(message, texts::kNoWwnMatch);
  return kNoWwnMatch;
}

int readExtensionDirect(const HBA_WWN& node_wwn, char* adapter_name, PciExtras& extras,
                        char* message) {
  // The table is built and dropped on each call, so each adapter read this way opens and
  // enumerates the library again.
  return VendorExtensionTable::read(VendorForAdapter(adapter_name))
      .lookUp(node_wwn, extras, message);
}

}  // namespace fcfw::hba
