#pragma once
// The vendor extension loader: fetches an adapter's PCI location and subsystem ids through its
// vendor's management library (the QRVFC_ entry points). Route 1 binds the extension in the
// adapter's own HBA library when that is the vendor's management library; route 2 loads the
// management library from its fixed paths and finds the adapter there by its node WWN. Status
// codes and messages are produced for the caller; nothing is printed or logged.
#include <array>
#include <map>
#include <string>

#include "hba/hba_api.h"
#include "hba/library_loader.h"
#include "hba/vendor_extension_api.h"

namespace fcfw::hba {

// The four fields the extension supplies; a failure leaves them as they were.
struct PciExtras {
  HBA_UINT32 subsystemIds = 0;  // subsystem vendor id in bits 15..0, device id in 31..16
  HBA_UINT8 pciBus = 0;
  HBA_UINT8 pciFunction = 0;
  HBA_UINT8 pciDomain = 0;
};

// A vendor's management library, chosen by the adapter name.
struct VendorLibrary {
  const char* vendor;
  const char* pathNeedle;                 // in the HBA library's path when it is this library
  std::array<const char*, 3> fixedPaths;  // tried in order by route 2
  const char* loadFailure;                // message when none of them opens
};

// The vendor whose name the adapter name contains ("qlogic", then "Emulex", case-sensitive);
// any other name is Brocade.
const VendorLibrary& VendorForAdapter(const char* adapter_name);
// The vendor of that name ("QLogic", "Emulex" or "Brocade"); null for any other name.
const VendorLibrary* VendorNamed(const std::string& vendor);

// The seven entry points of a management library.
struct ManagementCalls {
  QRVFCLoadLibraryFunc loadLibrary = nullptr;
  QRVFCGetNumberOfAdaptersFunc getNumberOfAdapters = nullptr;
  QRVFCGetAdapterNameFunc getAdapterName = nullptr;
  QRVFCOpenAdapterFunc openAdapter = nullptr;
  QRVFCGetAdapterAttributes2Func getAdapterAttributes2 = nullptr;
  QRVFCCloseAdapterFunc closeAdapter = nullptr;
  QRVFCFreeLibraryFunc freeLibrary = nullptr;

  // Looks the calls up in library in the order above: true when all are there, else false at
  // the first that is not, with its name in missing (calls after it are left null).
  bool lookUp(LibraryLoader& loader, void* library, std::string& missing);
};

inline constexpr std::size_t kMessageSize = 256;
inline constexpr std::size_t kAdapterNameBufferSize = 1024;

// One entry of a started management library's own list, as its calls answered.
struct ManagementEntry {
  HBA_UINT32 name_status = 0;
  std::string name;       // read only when name_status is 0
  HBA_UINT32 handle = 0;  // what its open returned; 0 when it failed or was not tried
  HBA_UINT32 attributes_status = 0;
  ExtendedAdapterAttributes block{};  // as the attribute call wrote it, when it was made
};

// Reads entry index as the extension reads it: its name (into kAdapterNameBufferSize bytes), an
// open by that name, the attribute call, and a close; each step only when the one before it
// succeeded.
ManagementEntry ReadManagementEntry(const ManagementCalls& calls, HBA_UINT32 index);
// Results of readExtensionDirect.
enum ExtensionStatus : int {
  kExtensionRead = 0,
  kManagementLibraryMissing = -1,
  kEntryPointMissing = -2,
  kAttributesFailed = -3,
  kOpenFailed = -4,
  kNameFailed = -5,
  kNoWwnMatch = -6,
  kLibraryStartFailed = -7,
};

// Route 1. Returns 1 when library_path is the vendor's management library; then binds its
// QRVFC_GetAdapterAttributes2 into the process-wide slot and sets status 0 and message on
// success, status 1 and message when library is null or lacks the entry point. Returns 0,
// changing nothing, when library_path is some other library.
int bindExtension(const char* adapter_name, const char* library_path, void* library, char* message,
                  int* status);

// Route 1, after bindExtension succeeded: reads the block through the bound entry point with
// the vendor handle behind dispatcher_handle (the one the library's own open returned). -3
// (message set) when the call fails; 0 otherwise, storing the extras only when the block's node
// WWN equals node_wwn, and then setting *stored (when given) to true.
int readExtensionByHandle(const HBA_WWN& node_wwn, PciExtras& extras, char* message,
                          HBA_HANDLE dispatcher_handle, bool* stored = nullptr);

// Route 2 for every adapter of one vendor at once: what one enumeration of the vendor's
// management library gave, by node WWN.
class VendorExtensionTable {
 public:
  // Opens the vendor's management library from its fixed paths, starts it, reads every entry
  // once, and stops and closes it again. An entry that cannot be read is passed over; the first
  // such failure is kept for the adapters that no entry matches.
  static VendorExtensionTable read(const VendorLibrary& vendor);

  // What route 2 gives the adapter of that node WWN: kExtensionRead with its extras stored
  // (message "pass"), else the failure with its message, as readExtensionDirect would.
  int lookUp(const HBA_WWN& node_wwn, PciExtras& extras, char* message) const;

 private:
  int status_ = kExtensionRead;  // a failure that ended the reading before any entry
  std::string failure_message_;
  int first_entry_failure_ = kNoWwnMatch;
  std::string first_entry_failure_message_;
  std::map<std::array<HBA_UINT8, 8>, PciExtras> entries_;  // the first entry of each node WWN
};

// Route 2 for one adapter: VendorExtensionTable::read for the vendor that adapter_name
// (kAdapterNameBufferSize bytes) chooses, and its lookUp of node_wwn. Returns an ExtensionStatus
// with message set; the management library is closed again in every case.
int readExtensionDirect(const HBA_WWN& node_wwn, char* adapter_name, PciExtras& extras,
                        char* message);

}  // namespace fcfw::hba
