/*
 * Reads one vendor library the way discovery does and keeps each call's status. ReadHbaLibrary
 * goes through the process dispatcher: load, the registration record, adapter count, then per
 * adapter its name, open, attributes, ports and extension, gathering vendors whose management
 * library must be read. ReadManagementLibrary opens a vendor's management library at its fixed
 * paths and reads its own list, and MergeManagementView folds that list into a standard reading
 * only when the two agree index by index. Each step is announced before its call, so a child that
 * crashes leaves its last step in the report.
 */
#include "capture/library_reading.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "hba/dispatcher.h"
#include "hba/fc_hba_adapter.h"
#include "hba/hba_calls.h"
#include "hba/library_loader.h"
#include "hba/vendor_extension.h"
#include "hba/vendor_extension_texts.h"

namespace fcfw::capture {
namespace {

namespace texts = hba::extension_texts;

// dlerror gives the loader's pending message, or null when none is pending, in which case a fixed
// text stands in.
std::string LoaderFailure() {
  const char* message = dlerror();
  return message != nullptr ? message : "it cannot be opened";
}

void ReadPorts(HBA_HANDLE handle, AdapterReading& adapter, const StepReport& step) {
  // The port count the library claims is capped at kMaxPortsRead, so only that many ports are read
  // whatever it reports.
  const HBA_UINT32 count = std::min(adapter.attributes.NumberOfPorts, hba::kMaxPortsRead);
  for (HBA_UINT32 index = 0; index < count; ++index) {
    step("reading port " + std::to_string(index) + " of adapter " + adapter.name);
    PortReading port;
    port.attributes_status = hba::HBA_GetAdapterPortAttributes(handle, index, &port.attributes);
    // Statistics are read only after the attributes succeed; otherwise statistics_status stays at
    // its default.
    if (port.attributes_status == HBA_STATUS_OK) {
      port.statistics_status = hba::HBA_GetPortStatistics(handle, index, &port.statistics);
    }
    adapter.ports.push_back(port);
  }
}

// The extension's attributes through the adapter's own library, when that is its vendor's
// management library (as the vendor extension decides); otherwise its vendor is needed.
void ReadOwnExtension(std::uint32_t index, HBA_HANDLE vendor_handle, AdapterReading& adapter,
                      LibraryReading& reading, std::vector<std::string>& vendors_needed) {
  char library_path[hba::kLibraryPathSize] = {};
  void* library = hba::ProcessDispatcher().adapterLibrary(index, library_path);
  char message[hba::kMessageSize] = {};
  int status = 0;
  // A result other than 1 means the adapter's own library does not serve the extension; its vendor
  // is added to vendors_needed once, duplicates skipped.
  if (hba::bindExtension(adapter.name.c_str(), library_path, library, message, &status) != 1) {
    const std::string vendor = hba::VendorForAdapter(adapter.name.c_str()).vendor;
    if (std::find(vendors_needed.begin(), vendors_needed.end(), vendor) == vendors_needed.end()) {
      vendors_needed.push_back(vendor);
    }
    return;
  }
  // Bound but with a nonzero status: the attribute entry point is recorded as missing and no
  // extension is kept.
  if (status != 0) {
    reading.missing_management_symbol = texts::kGetAdapterAttributes2;
    return;
  }
  const auto attributes2 = reinterpret_cast<QRVFCGetAdapterAttributes2Func>(
      hba::ProcessDispatcher().loader().symbol(library, texts::kGetAdapterAttributes2));
  ExtensionReading extension;
  extension.status = attributes2(vendor_handle, &extension.block);
  adapter.extension = extension;
}

AdapterReading ReadAdapter(std::uint32_t index, LibraryReading& reading,
                           std::vector<std::string>& vendors_needed, const StepReport& step) {
  hba::HbaDispatcher& dispatcher = hba::ProcessDispatcher();
  // The name comes straight from the adapter's own library entry point, so name_status is that
  // library's answer; the dispatcher's name call then gives listed_name, which is what the open
  // takes.
  const HBA_ENTRYPOINTS& calls = dispatcher.library(dispatcher.adapter(index).library).entryPoints;
  AdapterReading adapter;
  step("reading the name of adapter " + std::to_string(index));
  char name[hba::kAdapterNameBufferSize] = {};
  adapter.name_status = calls.GetAdapterNameHandler(index, name);
  // Terminates the buffer even if the library filled it without a NUL.
  name[sizeof name - 1] = '\0';
  adapter.name = name;
  char listed_name[hba::kAdapterNameSize] = {};
  hba::HBA_GetAdapterName(index, listed_name);
  step("opening adapter " + adapter.name);
  const HBA_HANDLE handle = hba::HBA_OpenAdapter(listed_name);
  // A zero handle means the open failed: attributes_status stays empty and no ports or extension
  // are read.
  if (handle == 0) return adapter;
  std::uint32_t library = 0;
  HBA_HANDLE vendor_handle = 0;
  // The dispatcher's handle is split into library index and vendor handle; the vendor handle is
  // kept so SameAdapter can compare it with the management library's handle.
  dispatcher.decodeHandle(handle, &library, &vendor_handle);
  adapter.handle = vendor_handle;
  step("reading the attributes of adapter " + adapter.name);
  adapter.attributes_status = hba::HBA_GetAdapterAttributes(handle, &adapter.attributes);
  if (adapter.attributes_status == HBA_STATUS_OK) ReadPorts(handle, adapter, step);
  step("reading the extension of adapter " + adapter.name);
  ReadOwnExtension(index, vendor_handle, adapter, reading, vendors_needed);
  hba::HBA_CloseAdapter(handle);
  return adapter;
}

// A management library's entry as an adapter of the script: its name, handle and extension.
AdapterReading ManagementAdapter(const hba::ManagementEntry& entry) {
  AdapterReading adapter;
  adapter.management_name_status = entry.name_status;
  adapter.name = entry.name;
  adapter.handle = entry.handle;
  // An entry whose open gave handle 0 gets no extension.
  if (entry.handle != 0) adapter.extension = ExtensionReading{entry.attributes_status, entry.block};
  return adapter;
}

// Both name calls must have succeeded; a failed one on either side makes the adapters differ even
// when names and handles match.
bool SameAdapter(const AdapterReading& listed, const AdapterReading& managed) {
  return listed.name == managed.name && listed.handle == managed.handle &&
         listed.name_status == 0 && managed.management_name_status == 0;
}

}  // namespace

LibraryReading ReadHbaLibrary(const std::string& path, std::vector<std::string>& vendors_needed,
                              const StepReport& step) {
  LibraryReading reading;
  reading.path = path;
  reading.listed = true;
  step("loading the library through the dispatcher");
  const hba::HbaDispatcher& dispatcher = hba::ProcessDispatcher();
  // The configuration names this library alone, so registration 0 and library 0 are the one just
  // loaded.
  hba::HBA_LoadLibrary();
  // What the dispatcher's load went through, as it kept it.
  const hba::LibraryRegistration& registration = dispatcher.registration(0);
  reading.opened = registration.opened;
  if (!reading.opened) {
    reading.open_failure = LoaderFailure();
    return reading;
  }
  reading.registers = registration.registers;
  reading.register_status = registration.register_status;
  reading.missing = registration.null_slots;
  reading.version = registration.version;
  reading.load_status = registration.load_status;
  // Registration results are kept either way, but adapters are read only from a library the
  // dispatcher marked loaded.
  if (dispatcher.library(0).status != hba::kLoaded) return reading;
  step("counting the adapters");
  // count is the library's own answer, while the loop uses the dispatcher's count; both are kept,
  // so they can differ.
  reading.count = dispatcher.library(0).entryPoints.GetNumberOfAdaptersHandler != nullptr
                      ? dispatcher.library(0).entryPoints.GetNumberOfAdaptersHandler()
                      : 0;
  const HBA_UINT32 listed = hba::HBA_GetNumberOfAdapters();
  for (std::uint32_t index = 0; index < listed; ++index) {
    reading.adapters.push_back(ReadAdapter(index, reading, vendors_needed, step));
  }
  hba::HBA_FreeLibrary();
  return reading;
}

LibraryReading ReadManagementLibrary(const std::string& vendor, const StepReport& step) {
  LibraryReading reading;
  const hba::VendorLibrary* library_of_vendor = hba::VendorNamed(vendor);
  if (library_of_vendor == nullptr) return reading;
  std::unique_ptr<hba::LibraryLoader> loader = hba::MakeDynamicLibraryLoader();
  void* opened = nullptr;
  // The first fixed path that opens wins; path stays empty when none does.
  for (const char* path : library_of_vendor->fixedPaths) {
    step(std::string("opening ") + path);
    opened = loader->open(path);
    if (opened != nullptr) {
      reading.path = path;
      break;
    }
  }
  if (opened == nullptr) return reading;
  reading.opened = true;
  hba::LoadedLibrary library(*loader, opened);
  hba::ManagementCalls calls;
  // On failure lookUp leaves the first missing entry point's name; the reading returns opened but
  // with management_read false.
  if (!calls.lookUp(*loader, library.get(), reading.missing_management_symbol)) return reading;
  step("starting the management library");
  reading.management_read = true;
  reading.management_load_status = calls.loadLibrary();
  if (reading.management_load_status != 0) return reading;
  step("counting the management library's adapters");
  reading.management_count = calls.getNumberOfAdapters();
  HBA_UINT32 count = reading.management_count;
  // A list of 2000 reads entries 0 to 1023 with a note, while management_count still holds 2000.
  if (count > kMaxManagementEntriesRead) {
    reading.notes.push_back("the management library reports " + std::to_string(count) +
                            " adapters; the first " + std::to_string(kMaxManagementEntriesRead) +
                            " were read");
    count = kMaxManagementEntriesRead;
  }
  for (HBA_UINT32 index = 0; index < count; ++index) {
    step("reading management entry " + std::to_string(index));
    reading.adapters.push_back(ManagementAdapter(hba::ReadManagementEntry(calls, index)));
  }
  calls.freeLibrary();
  return reading;
}

void MergeManagementView(LibraryReading& reading, const LibraryReading& management) {
  // Only the shared prefix is compared: with 3 standard and 5 management adapters, indices 0 to 2
  // are checked and 3 and 4 appended.
  const std::size_t common = std::min(reading.adapters.size(), management.adapters.size());
  for (std::size_t index = 0; index < common; ++index) {
    // Every index is checked before anything changes, so a mismatch anywhere leaves the reading as
    // it was apart from the note.
    if (!SameAdapter(reading.adapters[index], management.adapters[index])) {
      reading.notes.push_back(
          "the management library's adapter " + std::to_string(index) +
          " is not the adapter list's (name or handle differ); only the adapter list was kept");
      return;
    }
  }
  for (std::size_t index = 0; index < common; ++index) {
    AdapterReading& adapter = reading.adapters[index];
    // An extension the standard view already read wins; the management one only fills gaps.
    if (!adapter.extension) adapter.extension = management.adapters[index].extension;
  }
  for (std::size_t index = common; index < management.adapters.size(); ++index) {
    reading.adapters.push_back(management.adapters[index]);
  }
  // A missing symbol already set by ReadOwnExtension is kept over the management reading's.
  if (reading.missing_management_symbol.empty()) {
    reading.missing_management_symbol = management.missing_management_symbol;
  }
  reading.management_read = management.management_read;
  reading.management_load_status = management.management_load_status;
  reading.management_count = management.management_count;
  reading.notes.insert(reading.notes.end(), management.notes.begin(), management.notes.end());
}

}  // namespace fcfw::capture
