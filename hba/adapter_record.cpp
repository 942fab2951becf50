#include "hba/adapter_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hba/fc_hba_adapter.h"
#include "hba/pci_ids.h"

namespace fcfw::hba {
namespace {

template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::unique_ptr<AdapterRecord> RecordOf(const FcHbaAdapter& adapter, PciIdFinder& finder) {
  auto record = std::make_unique<AdapterRecord>();
  CopyField(record->nodeWwnText, adapter.nodeWwnText());
  if (!adapter.ports().empty()) {
    CopyField(record->firstPortWwnText, adapter.ports().front().portWwnText());
  }
  CopyField(record->driverVersion, adapter.driverVersion());
  CopyField(record->optionRomVersion, adapter.optionRomVersion());
  CopyField(record->firmwareVersion, adapter.firmwareVersion());
  CopyField(record->model, adapter.model());
  const std::uint32_t subsystem_vendor = adapter.subsystemIds() & 0xFFFFu;
  const std::uint32_t subsystem_device = adapter.subsystemIds() >> 16;
  CopyField(record->pciIdText,
            finder.findPciIds(adapter.pciDomain(), adapter.pciBus(), adapter.pciFunction(),
                              subsystem_vendor, subsystem_device));
  CopyField(record->subsystemIdText, FormatIdPair(subsystem_vendor, subsystem_device));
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
    if (loaded.status != kAdapterLoaded) ReportLoadFailure();
  }
  PciIdFinder finder(sysfs_root_);
  for (const LoadedAdapter& loaded : adapters) {
    const std::unique_ptr<FcHbaAdapter>& adapter = loaded.adapter;
    records_.push_back(RecordOf(*adapter, finder));
    if (!adapter->identified()) {
      unidentified_.push_back(
          {adapter->name(), adapter->vendor(), adapter->identificationFailure()});
    }
    if (adapter->portCountCut()) {
      port_counts_cut_.push_back({adapter->name(), adapter->vendor(), adapter->numberOfPorts()});
    }
  }
  left_out_libraries_ = ProcessDispatcher().leftOutLibraries();
  left_out_adapters_ = ProcessDispatcher().leftOutAdapters();
  return 1;
}

}  // namespace fcfw::hba
