/*
 * Builds fixed-size adapter records from the adapters the HBA layer enumerates, and collects what
 * could not be seen whole. collectAdapterRecords first prints one line per load failure. It then
 * copies each adapter's texts into a record and looks up its PCI ids under the sysfs root. Last,
 * it copies the process dispatcher's left-out tables.
 */
#include "hba/adapter_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hba/fc_hba_adapter.h"
#include "hba/fixed_text.h"
#include "hba/pci_ids.h"

namespace fcfw::hba {
namespace {

std::unique_ptr<AdapterRecord> RecordOf(const FcHbaAdapter& adapter, PciIdFinder& finder) {
  auto record = std::make_unique<AdapterRecord>();
  CopyIntoField(record->nodeWwnText, adapter.nodeWwnText());
  if (!adapter.ports().empty()) {
    CopyIntoField(record->firstPortWwnText, adapter.ports().front().portWwnText());
  }
  CopyIntoField(record->driverVersion, adapter.driverVersion());
  CopyIntoField(record->optionRomVersion, adapter.optionRomVersion());
  CopyIntoField(record->firmwareVersion, adapter.firmwareVersion());
  CopyIntoField(record->model, adapter.model());
  // The subsystem ids arrive packed in one 32-bit value, with the vendor in the low half and the
  // device in the high half. For example, 0x12341077 gives vendor 0x1077 and device 0x1234.
  const std::uint32_t subsystem_vendor = adapter.subsystemIds() & 0xFFFFu;
  const std::uint32_t subsystem_device = adapter.subsystemIds() >> 16;
  CopyIntoField(record->pciIdText,
                finder.findPciIds(adapter.pciDomain(), adapter.pciBus(), adapter.pciFunction(),
                                  subsystem_vendor, subsystem_device));
  CopyIntoField(record->subsystemIdText, FormatIdPair(subsystem_vendor, subsystem_device));
  return record;
}

void ReportLoadFailure() {
  std::fputs(kAdapterLoadFailed, stdout);
  std::fflush(stdout);
}

}  // namespace

AdapterRecordList::AdapterRecordList(std::string sysfs_root) : sysfs_root_(std::move(sysfs_root)) {}

int AdapterRecordList::collectAdapterRecords() {
  FcHbaMRA enumerator;
  // Every adapter is kept until the end: releasing one unloads all the libraries.
  const std::vector<LoadedAdapter> adapters = enumerator.getAllAdapters();
  for (const LoadedAdapter& loaded : adapters) {
    // Every failure line is printed before any record is built, so those lines come out first on
    // standard output.
    if (loaded.status != kAdapterLoaded) ReportLoadFailure();
  }
  PciIdFinder finder(sysfs_root_);
  for (const LoadedAdapter& loaded : adapters) {
    const std::unique_ptr<FcHbaAdapter>& adapter = loaded.adapter;
    // Each adapter gets a record, in enumeration order, whether or not it was identified. The
    // lists below only add notes about it.
    records_.push_back(RecordOf(*adapter, finder));
    if (!adapter->identified()) {
      unidentified_.push_back(
          {adapter->name(), adapter->vendor(), adapter->identificationFailure()});
    }
    if (adapter->portCountCut()) {
      port_counts_cut_.push_back({adapter->name(), adapter->vendor(), adapter->numberOfPorts()});
    }
  }
  // These are copies of the dispatcher's tables as they stand now; loadLibrary fills the first and
  // numberOfAdapters the second.
  left_out_libraries_ = ProcessDispatcher().leftOutLibraries();
  left_out_adapters_ = ProcessDispatcher().leftOutAdapters();
  return 1;
}

}  // namespace fcfw::hba
