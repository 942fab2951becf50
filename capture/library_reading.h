#pragma once
// What a capture reads from one vendor library: every answer the HBA access layer gets from it,
// with each call's status, as plain values. ReadHbaLibrary and ReadManagementLibrary call the
// library (they run in a child process of the capture, since a library may crash or hang);
// everything else about a reading is pure.
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hba/entry_point_names.h"
#include "hba/hba_api.h"
#include "hba/vendor_extension_api.h"

namespace fcfw::capture {

struct PortReading {
  HBA_STATUS attributes_status = HBA_STATUS_OK;
  HBA_PORTATTRIBUTES attributes{};  // as the library wrote it when the status is 0
  HBA_STATUS statistics_status = HBA_STATUS_OK;
  HBA_PORTSTATISTICS statistics{};  // as the library wrote it when the status is 0
};

// The vendor extension's attribute call for one adapter.
struct ExtensionReading {
  HBA_UINT32 status = 0;
  ExtendedAdapterAttributes block{};  // as the library wrote it when the status is 0
};

struct AdapterReading {
  std::string name;                       // up to its NUL, at most 1023 bytes
  HBA_UINT32 name_status = 0;             // of the standard name call
  HBA_UINT32 management_name_status = 0;  // of the management library's name call
  HBA_UINT32 handle = 0;  // what the library's open returned for the name; 0: it failed
  std::optional<HBA_STATUS> attributes_status;  // none when the adapter could not be opened
  HBA_ADAPTERATTRIBUTES attributes{};
  std::vector<PortReading> ports;  // the ports read, index order
  std::optional<ExtensionReading> extension;
};

// One library as a capture found it. The standard calls (registration, the adapter list) are
// read when the library is listed in the configuration file; the management calls (QRVFC_) when
// the adapters of some vendor are identified through it.
struct LibraryReading {
  std::string path;
  bool listed = false;  // read as a library of the configuration file
  bool opened = false;
  std::string open_failure;  // the dynamic loader's message when it could not be opened

  // The standard calls; none of them when there is no registration entry point.
  bool registers = false;
  HBA_STATUS register_status = HBA_STATUS_OK;
  std::bitset<hba::kEntryPointCount> missing;  // slots left null at registration
  HBA_UINT32 version = 1;
  HBA_STATUS load_status = HBA_STATUS_OK;
  HBA_UINT32 count = 0;  // what GetNumberOfAdapters returned
  std::vector<AdapterReading> adapters;

  // The management calls: the first of the QRVFC_ entry points the library lacks, in the order
  // they are looked up; the start's status and the count of the management view.
  std::string missing_management_symbol;
  bool management_read = false;
  HBA_UINT32 management_load_status = 0;
  HBA_UINT32 management_count = 0;

  // What the reading could not keep, for the folder's notes.
  std::vector<std::string> notes;
};

// The most adapters read of one library: the layer lists at most 64 adapters in all.
inline constexpr HBA_UINT32 kMaxAdaptersRead = 64;
// The most entries read of a management library's own list.
inline constexpr HBA_UINT32 kMaxManagementEntriesRead = 1024;

// Reports what a reading is doing, so that the capture can say where a library failed.
using StepReport = std::function<void(const std::string& step)>;

// Reads the library at path through the process's dispatcher, whose configuration file must name
// that library alone, and the vendor extension, as a discovery reads it: registration, the adapter
// list, each adapter's attributes, ports and counters, and, for the adapters whose own library is
// their vendor's management library, the extension's attributes. vendors_needed receives the vendor
// of every adapter whose PCI identity must come from its vendor's management library at its fixed
// paths.
LibraryReading ReadHbaLibrary(const std::string& path, std::vector<std::string>& vendors_needed,
                              const StepReport& step);

// Reads the management library of that vendor as the vendor extension reads it: the first of its
// fixed paths that opens, its entry points, start, list and each entry's attributes. Nothing
// (not opened, empty path) when none of the fixed paths opens.
LibraryReading ReadManagementLibrary(const std::string& vendor, const StepReport& step);

// Puts the management view of management into reading, which read the same library through the
// standard calls: both views then answer from one adapter list. Adapters are matched by index;
// entries past the standard view's are added. When a name or handle differs, the standard
// view stays alone, with a note. Pure.
void MergeManagementView(LibraryReading& reading, const LibraryReading& management);

}  // namespace fcfw::capture
