#pragma once
// The HBA access layer's face towards the component framework: one fixed-size record of texts
// per adapter, and the list that owns them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hba/dispatcher.h"
#include "hba/hba_paths.h"

namespace fcfw::hba {

// Nine NUL-terminated texts at fixed offsets; a new record is all zero bytes.
struct AdapterRecord {
  char nodeWwnText[256] = {};       // node WWN, "XX:XX:..:XX"
  char firstPortWwnText[256] = {};  // WWN of the first port; empty when no port could be read
  char pciIdText[256] = {};         // PCI vendor and device id, "%.4x%.4x", or "N/A"
  char subsystemIdText[256] = {};   // subsystem vendor and device id, "%.4x%.4x"
  char driverVersion[512] = {};
  char firmwareVersion[256] = {};
  char optionRomVersion[256] = {};
  char spare[256] = {};
  char model[256] = {};
};

static_assert(sizeof(AdapterRecord) == 2560);
static_assert(offsetof(AdapterRecord, nodeWwnText) == 0);
static_assert(offsetof(AdapterRecord, firstPortWwnText) == 256);
static_assert(offsetof(AdapterRecord, pciIdText) == 512);
static_assert(offsetof(AdapterRecord, subsystemIdText) == 768);
static_assert(offsetof(AdapterRecord, driverVersion) == 1024);
static_assert(offsetof(AdapterRecord, firmwareVersion) == 1536);
static_assert(offsetof(AdapterRecord, optionRomVersion) == 1792);
static_assert(offsetof(AdapterRecord, spare) == 2048);
static_assert(offsetof(AdapterRecord, model) == 2304);

// The line written to standard output for an adapter that loaded with a failure.
inline constexpr const char* kAdapterLoadFailed = "MRA get returned failed status!\n";

// An adapter the HBA layer found but whose PCI identity its vendor's management library did not
// give: its record's PCI ids tell nothing, so no catalogue entry will know it.
struct UnidentifiedAdapter {
  std::string name;
  std::string vendor;  // as the extension loader chooses it by the name
  std::string reason;  // the extension loader's message
};

// An adapter that reports more ports than are read.
struct PortCountCut {
  std::string name;
  std::string vendor;
  std::uint32_t reported = 0;
};

class AdapterRecordList {
 public:
  // sysfs_root is where the PCI functions are looked for.
  explicit AdapterRecordList(std::string sysfs_root = paths::kSysfsRoot);

  // Enumerates the adapters through the process's dispatcher and appends one record per
  // adapter, in enumeration order; an adapter that loaded with a failure still gets its record
  // after "MRA get returned failed status!" on standard output. Returns 1.
  int collectAdapterRecords();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const AdapterRecord& at(std::size_t index) const { return *records_.at(index); }

  // What collectAdapterRecords could not see whole, for the caller to report: adapters whose
  // PCI identity could not be read (they still have records), adapters with more ports than
  // are read, and what the dispatcher's tables had no room for.
  const std::vector<UnidentifiedAdapter>& unidentified() const { return unidentified_; }
  const std::vector<PortCountCut>& portCountsCut() const { return port_counts_cut_; }
  const std::vector<HbaConfigEntry>& leftOutLibraries() const { return left_out_libraries_; }
  const std::vector<LeftOutAdapters>& leftOutAdapters() const { return left_out_adapters_; }

 private:
  std::string sysfs_root_;
  std::vector<std::unique_ptr<AdapterRecord>> records_;
  std::vector<UnidentifiedAdapter> unidentified_;
  std::vector<PortCountCut> port_counts_cut_;
  std::vector<HbaConfigEntry> left_out_libraries_;
  std::vector<LeftOutAdapters> left_out_adapters_;
};

}  // namespace fcfw::hba
