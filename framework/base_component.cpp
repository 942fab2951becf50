/*
 * The base of the vendor components: it owns the log, tool limits, catalogue, adapter records and
 * discovery data for one run. Discover fixes the order: collect the records, report their
 * problems, check for none, reset the document texts, call the CollectDevices hook, then judge the
 * outcome. A vendor's CollectDevices can use RunToolCommand, ReportToolCommand and
 * ReportFailedQuery to run its tool, and AddAdapterDevices to build devices. AddAdapterDevices
 * goes through the virtual FindReference. Hooks report failure through the shared
 * discovery_failed_ flag, and LaunchFlashTool checks the tool file before running it shielded.
 */
#include "framework/base_component.h"

#include <cwchar>

#include "framework/adapter_device_id.h"
#include "framework/discovery_document.h"
#include "framework/messages.h"
#include "framework/tool_file.h"
#include "framework/versions.h"
#include "hba/dispatcher.h"
#include "hba/fc_hba_adapter.h"
#include "shell/command.h"

namespace fcfw {

CBaseCmp::CBaseCmp(const ComponentPaths& paths)
    : log_(paths.log_directory, paths.log_file),
      tool_limits_(paths.tool_limits),
      catalogue_(paths.reference_catalogue),
      adapter_records_(paths.sysfs_root) {
  // The HBA configuration path is handed over in the constructor, so it is in place before
  // Discover collects the adapter records.
  hba::SetProcessHbaConfig(paths.hba_config);
}

CBaseCmp::~CBaseCmp() = default;

bool CBaseCmp::Discover() {
  adapter_records_.collectAdapterRecords();
  // Problems are reported before the empty check, so they are logged even when no adapter can be
  // used.
  const std::size_t unidentified = ReportAdapterProblems();
  if (adapter_records_.empty()) {
    log_ << messages::kNoSupportedAdapters;
    return false;
  }
  // The type comes from the first catalogue entry; an empty catalogue gives an empty type. The
  // other document texts are cleared on each call.
  discovery_data_.type = catalogue_.entries.empty() ? L"" : catalogue_.entries.front().type;
  discovery_data_.alt_name.clear();
  discovery_data_.version.clear();
  discovery_data_.takes_effect.clear();
  CollectDevices();
  // The flag is read right after the hook that may set it.
  if (discovery_failed_) return false;
  // An empty device list with no unidentified adapter still counts as a successful discovery.
  if (DeviceCount() == 0 && unidentified > 0) {
    log_ << messages::kUnidentifiedAdaptersOnly;
    return false;
  }
  return true;
}

bool CBaseCmp::OfThisVendor(const std::string& vendor) const {
  // An empty vendor matches nothing, so the base reports no per-adapter problems. The left-out
  // libraries and adapters below are logged whatever the vendor.
  return !adapter_vendor_.empty() && vendor == adapter_vendor_;
}

std::size_t CBaseCmp::ReportAdapterProblems() {
  std::size_t unidentified = 0;
  for (const hba::UnidentifiedAdapter& adapter : adapter_records_.unidentified()) {
    if (!OfThisVendor(adapter.vendor)) continue;
    ++unidentified;
    log_ << messages::kAdapterNotIdentifiedOpen << adapter.name
         << messages::kAdapterNotIdentifiedMiddle << adapter.reason
         << messages::kAdapterNotIdentifiedClose;
  }
  for (const hba::PortCountCut& adapter : adapter_records_.portCountsCut()) {
    if (!OfThisVendor(adapter.vendor)) continue;
    log_ << messages::kPortsCutOpen << adapter.name << messages::kPortsCutReports
         << std::to_string(adapter.reported) << messages::kPortsCutOnly
         << std::to_string(hba::kMaxPortsRead) << messages::kPortsCutClose;
  }
  if (!adapter_records_.leftOutLibraries().empty()) {
    std::string paths;
    for (const hba::HbaConfigEntry& entry : adapter_records_.leftOutLibraries()) {
      // The paths are joined with the separator, with none before the first.
      paths += (paths.empty() ? "" : messages::kListSeparator) + entry.path;
    }
    log_ << messages::kLibrariesLeftOutOpen << std::to_string(hba::kMaxLibraries)
         << messages::kLibrariesLeftOutMiddle << paths << messages::kLineClose;
  }
  if (!adapter_records_.leftOutAdapters().empty()) {
    std::string counts;
    for (const hba::LeftOutAdapters& left_out : adapter_records_.leftOutAdapters()) {
      // Each part reads as the count, kAdaptersLeftOutOf, then the library.
      counts += (counts.empty() ? "" : messages::kListSeparator) + std::to_string(left_out.count) +
                messages::kAdaptersLeftOutOf + left_out.library;
    }
    log_ << messages::kAdaptersLeftOutOpen << std::to_string(hba::kMaxAdapters)
         << messages::kAdaptersLeftOutMiddle << counts << messages::kLineClose;
  }
  return unidentified;
}

BoundedCommandResult CBaseCmp::RunToolCommand(const std::string& command) {
  BoundedCommandResult result = RunBoundedCommand(command, tool_limits_);
  // A shell that never started yields kRunCommandError as output instead of empty text.
  if (result.ending == CommandEnding::kNotStarted) result.output = kRunCommandError;
  return result;
}

bool CBaseCmp::ReportToolCommand(const BoundedCommandResult& result, const char* what) {
  if (result.output_cut) {
    log_ << messages::kToolOutputCutOpen << what << messages::kToolOutputCutMiddle
         << std::to_string(tool_limits_.output_bytes) << messages::kToolOutputCutClose;
  }
  if (result.ending == CommandEnding::kTimedOut) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(tool_limits_.time);
    log_ << messages::kToolTimedOutOpen << what << messages::kToolTimedOutMiddle
         << std::to_string(seconds.count()) << messages::kToolTimedOutClose;
    return false;
  }
  return true;
}

bool CBaseCmp::ReportFailedQuery(const BoundedCommandResult& query) {
  // Any ending other than an exit, a timeout for one, is not reported here and returns false.
  if (query.ending != CommandEnding::kExited || query.exit_code == 0) return false;
  log_ << messages::kQueryExitCode << query.exit_code << messages::kLineClose;
  return true;
}

std::wstring CBaseCmp::AdapterDeviceId(std::size_t index) const {
  const hba::AdapterRecord& record = adapter_records_.at(index);
  return AdapterDeviceIdOf(record.pciIdText, record.subsystemIdText);
}

void CBaseCmp::AddAdapterDevices(
    const wchar_t* image_type, std::wstring ReferenceEntry::*package_version, DeviceIdFrom id_from,
    const std::function<std::wstring(std::size_t)>& installed_version) {
  for (std::size_t index = 0; index < adapter_records_.size(); ++index) {
    const std::wstring id = AdapterDeviceId(index);
    const int reference = FindReference(id);
    // An adapter the catalogue does not know is skipped without a log line.
    if (reference < 0) continue;
    const ReferenceEntry& entry = catalogue_.entries[static_cast<std::size_t>(reference)];
    DeviceEntry device;
    device.device_id = id_from == DeviceIdFrom::kAdapter ? id : entry.device_id;
    device.product_id = entry.model;
    FirmwareItem item;
    item.type = image_type;
    item.version = entry.*package_version;
    item.active_version = installed_version(index);
    // The installed version is compared as installed_version gives it; NormalizeVersion is not
    // applied here.
    item.action = ActionFor(CompareVersions(item.version, item.active_version));
    item.duration = entry.duration;
    item.shared = kNotShared;
    device.firmware_items.push_back(item);
    discovery_data_.devices.push_back(device);
  }
}

int CBaseCmp::LaunchFlashTool(const std::string& command, const std::string& tool_path) {
  // Only kNotRegular refuses at this point; any other result goes on to the run.
  if (ExamineToolFile(tool_path) == ToolFile::kNotRegular) {
    log_ << messages::kFlashToolNotRegular;
    return kToolRefused;
  }
  log_ << messages::kExecutingFlashEngine << command << "\n";
  // Through a descriptor: a link swapped in since the check is refused, not made executable.
  if (MakeToolExecutable(tool_path) == ToolFile::kNotRegular) {
    log_ << messages::kFlashToolNotRegular;
    return kToolRefused;
  }
  // The log's redirection is appended after a space. The exit code is logged, then returned as is.
  const int code = ShellExitCode(RunShellShielded(command + " " + log_.OutputRedirection()));
  log_ << messages::kFlashEngineExitCode << code << "\n";
  return code;
}

// The default hooks below do nothing and report success: kToolsReady from Prepare, 0 from Flash.
std::wstring CBaseCmp::NormalizeVersion(const std::wstring& version) { return version; }

void CBaseCmp::CollectDevices() {}

int CBaseCmp::Prepare() { return kToolsReady; }

int CBaseCmp::Flash() { return 0; }

bool CBaseCmp::WriteDiscoveryXml() {
  return SaveDiscoveryDocument(discovery_data_, discovery_path_);
}

// The catalogue's own lookup; subclasses may widen it.
int CBaseCmp::FindReference(const std::wstring& id) { return catalogue_.Find(id); }

ActionSummary CBaseCmp::EvaluateActions() const {
  return SummariseActions(discovery_data_.devices);
}

int CBaseCmp::CompareVersions(const std::wstring& a, const std::wstring& b) const {
  return fcfw::CompareVersions(a, b);
}

}  // namespace fcfw
