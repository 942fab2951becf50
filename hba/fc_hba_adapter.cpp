/*
 * Builds each adapter's model from the standard HBA_* calls: loadAttributes reads the name, opens
 * the adapter, copies its attributes and then up to kMaxPortsRead ports with their counters, and
 * closes the handle before returning. The PCI extras come by one of two routes: through the
 * adapter's own library when bindExtension accepts it, or from a VendorExtensionTable read while
 * the dispatcher's libraries are unloaded, after which they are loaded again. FcHbaMRA loads the
 * libraries once and makes adapters by index. getAllAdapters gathers the route-2 adapters so that
 * they share one unload and reload, with one table read per vendor.
 */
#include "hba/fc_hba_adapter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "hba/attribute_text.h"
#include "hba/dispatcher.h"
#include "hba/fixed_text.h"
#include "hba/hba_calls.h"
#include "hba/vendor_extension_texts.h"

namespace fcfw::hba {
namespace {

// A text field's text within its first N - 1 bytes: the last byte is kept for the NUL that a
// library filling the field to its end leaves out.
template <std::size_t N>
std::string TakeText(const char (&field)[N]) {
  return FieldText(field, N - 1);
}

// The same, tidied by cleanText.
template <std::size_t N>
std::string TakeCleanText(const char (&field)[N]) {
  std::string text = TakeText(field);
  // cleanText works in place on the string's buffer; the resize then cuts the string at its first
  // NUL, so nothing cleanText leaves after a NUL it writes is kept.
  cleanText(text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

FcHbaAdapter::~FcHbaAdapter() { HBA_FreeLibrary(); }

std::int32_t FcHbaAdapter::loadAttributes() {
  std::lock_guard<std::mutex> hold(lock_);
  char name[kAdapterNameBufferSize] = {};
  // On this failure every field keeps its initial value, including name_ as "Undefined".
  if (HBA_GetAdapterName(adapterIndex_, name) != HBA_STATUS_OK) return kAdapterPartlyLoaded;
  name_ = name;
  const HBA_HANDLE handle = HBA_OpenAdapter(name);
  if (handle == 0) return kAdapterPartlyLoaded;
  HBA_ADAPTERATTRIBUTES attributes{};
  // The handle is closed on every exit after a successful open, so the dispatcher does not keep a
  // record of it.
  if (HBA_GetAdapterAttributes(handle, &attributes) != HBA_STATUS_OK) {
    HBA_CloseAdapter(handle);
    return kAdapterPartlyLoaded;
  }
  // Ports are cleared only once the attributes are in hand, so a failed reload keeps the ports
  // read earlier.
  ports_.clear();
  takeAttributes(attributes);
  std::int32_t result = kAdapterLoaded;
  // loadPorts can only lower result to kAdapterPartlyLoaded, never raise it back.
  loadPorts(handle, result);
  HBA_CloseAdapter(handle);
  return result;
}

void FcHbaAdapter::takeAttributes(HBA_ADAPTERATTRIBUTES& attributes) {
  manufacturer_ = TakeCleanText(attributes.Manufacturer);
  serialNumber_ = TakeCleanText(attributes.SerialNumber);
  model_ = TakeText(attributes.Model);
  modelDescription_ = TakeCleanText(attributes.ModelDescription);
  nodeWwn_ = attributes.NodeWWN;
  nodeSymbolicName_ = TakeText(attributes.NodeSymbolicName);
  hardwareVersion_ = TakeCleanText(attributes.HardwareVersion);
  driverVersion_ = TakeText(attributes.DriverVersion);
  optionRomVersion_ = TakeCleanText(attributes.OptionROMVersion);
  firmwareVersion_ = TakeCleanText(attributes.FirmwareVersion);
  numberOfPorts_ = attributes.NumberOfPorts;
  driverName_ = TakeText(attributes.DriverName);
  extras_.subsystemIds = attributes.VendorSpecificID;
}

void FcHbaAdapter::loadPorts(HBA_HANDLE handle, std::int32_t& result) {
  const HBA_UINT32 count = std::min(numberOfPorts_, kMaxPortsRead);
  for (HBA_UINT32 index = 0; index < count; ++index) {
    HBA_PORTATTRIBUTES attributes{};
    if (HBA_GetAdapterPortAttributes(handle, index, &attributes) != HBA_STATUS_OK) {
      result = kAdapterPartlyLoaded;
      // A port whose attributes fail is left out, so ports_ can be shorter than count, and a
      // port's position need not equal its index.
      continue;
    }
    FcHbaPort port;
    port.fromAttributes(attributes, index);
    HBA_PORTSTATISTICS statistics{};
    if (HBA_GetPortStatistics(handle, index, &statistics) != HBA_STATUS_OK) {
      // The port is still kept, with its counters at their initial values.
      result = kAdapterPartlyLoaded;
    } else {
      port.setStatistics(statistics);
    }
    ports_.push_back(port);
  }
}

bool FcHbaAdapter::readOwnLibraryExtension() {
  char name[kAdapterNameBufferSize] = {};
  // The zeroed buffer keeps its last byte as the NUL; a longer name is cut to 255 bytes.
  name_.copy(name, sizeof name - 1);
  char library_path[kLibraryPathSize] = {};
  void* library = ProcessDispatcher().adapterLibrary(adapterIndex_, library_path);
  char message[kMessageSize] = {};
  int status = 0;
  // Any result other than 1 sends the adapter to route 2.
  if (bindExtension(name, library_path, library, message, &status) != 1) return false;
  // Route 1 applies but binding failed: the message becomes the reason, and true keeps the caller
  // from trying route 2.
  if (status != 0) {
    identification_failure_ = message;
    return true;
  }
  const HBA_HANDLE handle = HBA_OpenAdapter(name);
  if (handle == 0) {
    identification_failure_ = extension_texts::kOpenFailure;
    return true;
  }
  const int result = readExtensionByHandle(nodeWwn_, extras_, message, handle, &identified_);
  HBA_CloseAdapter(handle);
  if (!identified_) {
    // kExtensionRead without identification means the read worked but no entry matched nodeWwn_.
    identification_failure_ = result == kExtensionRead ? extension_texts::kNoWwnMatch : message;
  }
  return true;
}

void FcHbaAdapter::takeExtension(const VendorExtensionTable& table) {
  char message[kMessageSize] = {};
  identified_ = table.lookUp(nodeWwn_, extras_, message) == kExtensionRead;
  if (!identified_) identification_failure_ = message;
}

void FcHbaAdapter::readExtendedAttributes() {
  if (readOwnLibraryExtension()) return;
  // The table is read with the dispatcher's libraries unloaded, and they are loaded again
  // afterwards.
  HBA_FreeLibrary();
  takeExtension(VendorExtensionTable::read(VendorForAdapter(name_.c_str())));
  HBA_LoadLibrary();
}

std::string FcHbaAdapter::vendor() const { return VendorForAdapter(name_.c_str()).vendor; }

std::string FcHbaAdapter::nodeWwnText() const { return WwnText(nodeWwn_); }

FcHbaMRA::FcHbaMRA() {
  loaded_ = HBA_LoadLibrary() == HBA_STATUS_OK;
  // The count is taken once, and getNextAdapter stops at it.
  adapterCount_ = loaded_ ? HBA_GetNumberOfAdapters() : 0;
}

std::unique_ptr<FcHbaAdapter> FcHbaMRA::makeAdapter(std::uint32_t index, std::int32_t& status) {
  // With nothrow, a failed allocation becomes kAdapterNotAllocated instead of an exception.
  std::unique_ptr<FcHbaAdapter> adapter(new (std::nothrow) FcHbaAdapter());
  if (!adapter) {
    status = kAdapterNotAllocated;
    return nullptr;
  }
  adapter->setAdapterIndex(index);
  status = adapter->loadAttributes();
  // Runs even when loadAttributes only partly loaded.
  adapter->readExtendedAttributes();
  return adapter;
}

std::vector<LoadedAdapter> FcHbaMRA::getAllAdapters() {
  std::vector<LoadedAdapter> all;
  std::vector<FcHbaAdapter*> by_management_library;
  for (std::uint32_t index = 0; index < adapterCount_; ++index) {
    std::unique_ptr<FcHbaAdapter> adapter(new (std::nothrow) FcHbaAdapter());
    // The first failed allocation ends the enumeration; no later adapter is made.
    if (!adapter) break;
    adapter->setAdapterIndex(index);
    const std::int32_t status = adapter->loadAttributes();
    // The raw pointer stays valid because moving the unique_ptr into all does not move the adapter
    // itself.
    if (!adapter->readOwnLibraryExtension()) by_management_library.push_back(adapter.get());
    all.push_back({std::move(adapter), status});
  }
  if (by_management_library.empty()) return all;
  HBA_FreeLibrary();
  // Keyed by the address VendorForAdapter returns, so two adapters of the same vendor share one
  // table read.
  std::map<const VendorLibrary*, VendorExtensionTable> tables;
  for (FcHbaAdapter* adapter : by_management_library) {
    const VendorLibrary* vendor = &VendorForAdapter(adapter->name().c_str());
    auto table = tables.find(vendor);
    if (table == tables.end()) {
      table = tables.emplace(vendor, VendorExtensionTable::read(*vendor)).first;
    }
    adapter->takeExtension(table->second);
  }
  HBA_LoadLibrary();
  return all;
}

std::unique_ptr<FcHbaAdapter> FcHbaMRA::getFirstAdapter(std::int32_t& status) {
  // Status is 0 even when there is no adapter to return.
  status = kAdapterLoaded;
  if (adapterCount_ == 0) return nullptr;
  return makeAdapter(0, status);
}

std::unique_ptr<FcHbaAdapter> FcHbaMRA::getNextAdapter(const FcHbaAdapter& previous,
                                                       std::int32_t& status) {
  const std::uint32_t index = previous.adapterIndex() + 1;
  // Past the last adapter the function returns null and leaves status as it was.
  if (index >= adapterCount_) return nullptr;
  return makeAdapter(index, status);
}

}  // namespace fcfw::hba
