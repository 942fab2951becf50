#pragma once
// The adapter and port model over the dispatcher: FcHbaAdapter is one Fibre Channel adapter
// with its attributes, PCI extras and ports; FcHbaMRA hands out the adapters one by one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hba/fc_hba_port.h"
#include "hba/hba_api.h"
#include "hba/vendor_extension.h"

namespace fcfw::hba {

// The most ports read of one adapter; the standard's adapters have a handful, and a library
// that reports more is not trusted with the rest.
inline constexpr HBA_UINT32 kMaxPortsRead = 256;

// Results of loadAttributes and of the enumerator.
enum AdapterLoadStatus : std::int32_t {
  kAdapterLoaded = 0,
  kAdapterPartlyLoaded = 1,  // some call failed; unread fields keep their initial values
  kAdapterNotAllocated = 2,
};

class FcHbaAdapter {
 public:
  FcHbaAdapter() = default;
  // Unloads all of the dispatcher's libraries: destroy no adapter while later ones are still
  // to be enumerated.
  virtual ~FcHbaAdapter();
  FcHbaAdapter(const FcHbaAdapter&) = delete;
  FcHbaAdapter& operator=(const FcHbaAdapter&) = delete;

  // Reads the name, attributes, ports and their counters of adapter adapterIndex through the
  // dispatcher. kAdapterLoaded when every call succeeded, else kAdapterPartlyLoaded.
  std::int32_t loadAttributes();
  // Fetches the PCI extras through the vendor's management library; a failure leaves them and
  // is kept as the reason the adapter could not be identified. Route 2 unloads and loads again
  // all of the dispatcher's libraries around one enumeration of the management library.
  void readExtendedAttributes();
  // Route 1 of readExtendedAttributes alone: true when the adapter's own library is its
  // vendor's management library, and then it was used; false, doing nothing, when the adapter
  // needs route 2.
  bool readOwnLibraryExtension();
  // Route 2 from an enumeration of the vendor's management library (with the dispatcher's
  // libraries unloaded, as the caller arranges).
  void takeExtension(const VendorExtensionTable& table);

  // Whether readExtendedAttributes read the adapter's PCI identity, and why not when it did not
  // (the vendor extension's own message).
  bool identified() const { return identified_; }
  const std::string& identificationFailure() const { return identification_failure_; }
  // The vendor whose management library identifies the adapter, chosen by its name.
  std::string vendor() const;
  // Whether the adapter reports more ports than are read (kMaxPortsRead).
  bool portCountCut() const { return numberOfPorts_ > kMaxPortsRead; }

  void setAdapterIndex(std::uint32_t index) { adapterIndex_ = index; }
  std::uint32_t adapterIndex() const { return adapterIndex_; }
  const std::vector<FcHbaPort>& ports() const { return ports_; }
  std::string name() const { return name_; }
  std::string manufacturer() const { return manufacturer_; }
  std::string serialNumber() const { return serialNumber_; }
  std::string model() const { return model_; }
  std::string modelDescription() const { return modelDescription_; }
  const HBA_WWN& nodeWwn() const { return nodeWwn_; }
  std::string nodeSymbolicName() const { return nodeSymbolicName_; }
  std::string hardwareVersion() const { return hardwareVersion_; }
  std::string driverVersion() const { return driverVersion_; }
  std::string optionRomVersion() const { return optionRomVersion_; }
  std::string firmwareVersion() const { return firmwareVersion_; }
  // As the library reported it; at most kMaxPortsRead of them are read.
  HBA_UINT32 numberOfPorts() const { return numberOfPorts_; }
  std::string driverName() const { return driverName_; }
  HBA_UINT32 subsystemIds() const { return extras_.subsystemIds; }
  HBA_UINT8 pciBus() const { return extras_.pciBus; }
  HBA_UINT8 pciFunction() const { return extras_.pciFunction; }
  HBA_UINT8 pciDomain() const { return extras_.pciDomain; }

  std::string nodeWwnText() const;

 private:
  void takeAttributes(HBA_ADAPTERATTRIBUTES& attributes);
  void loadPorts(HBA_HANDLE handle, std::int32_t& result);

  std::uint32_t adapterIndex_ = 0;
  std::vector<FcHbaPort> ports_;
  std::string name_ = "Undefined";
  std::string manufacturer_ = "Undefined";
  std::string serialNumber_ = "Undefined";
  std::string model_ = "Undefined";
  std::string modelDescription_ = "Undefined";
  HBA_WWN nodeWwn_{};
  std::string nodeSymbolicName_ = "Undefined";
  std::string hardwareVersion_ = "Undefined";
  std::string driverVersion_ = "Undefined";
  std::string optionRomVersion_ = "Undefined";
  std::string firmwareVersion_ = "Undefined";
  HBA_UINT32 numberOfPorts_ = 0;
  std::string driverName_ = "Undefined";
  PciExtras extras_;  // subsystemIds starts as the standard VendorSpecificID
  bool identified_ = false;
  std::string identification_failure_;
  std::mutex lock_;  // held while loadAttributes runs
};

// An adapter as the enumerator hands it out, with its loadAttributes result.
struct LoadedAdapter {
  std::unique_ptr<FcHbaAdapter> adapter;
  std::int32_t status = kAdapterLoaded;
};

class FcHbaMRA {
 public:
  // Loads the dispatcher's libraries and counts their adapters (0 when loading failed).
  FcHbaMRA();
  // Leaves the libraries loaded.
  virtual ~FcHbaMRA() = default;
  FcHbaMRA(const FcHbaMRA&) = delete;
  FcHbaMRA& operator=(const FcHbaMRA&) = delete;

  // The loaded adapter of index 0, owned by the caller; null with status 0 when there is none,
  // null with kAdapterNotAllocated when it could not be made. Otherwise status is its
  // loadAttributes result.
  std::unique_ptr<FcHbaAdapter> getFirstAdapter(std::int32_t& status);
  // The adapter after previous, as getFirstAdapter; null with status untouched after the last.
  std::unique_ptr<FcHbaAdapter> getNextAdapter(const FcHbaAdapter& previous, std::int32_t& status);

  // Every adapter in index order, loaded, as getFirstAdapter and getNextAdapter give them one
  // by one (up to one that could not be made), except that the vendor extension is read for all
  // together: the dispatcher's libraries are unloaded and loaded again once, around one
  // enumeration of each vendor's management library that some adapter needs.
  std::vector<LoadedAdapter> getAllAdapters();

  bool loaded() const { return loaded_; }
  std::uint32_t adapterCount() const { return adapterCount_; }

 private:
  std::unique_ptr<FcHbaAdapter> makeAdapter(std::uint32_t index, std::int32_t& status);

  bool loaded_ = false;
  std::uint32_t adapterCount_ = 0;
};

}  // namespace fcfw::hba
