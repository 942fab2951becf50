#include "framework/base_component.h"

#include <cwchar>

#include "framework/adapter_device_id.h"
#include "framework/discovery_document.h"
#include "framework/messages.h"
#include "framework/tool_file.h"
#include "framework/versions.h"
#include "shell/command.h"

namespace fcfw {

CBaseCmp::CBaseCmp(const ComponentPaths& paths)
    : log_(paths.log_directory, paths.log_file),
      catalogue_(paths.reference_catalogue),
      adapter_records_(paths.sysfs_root) {}

CBaseCmp::~CBaseCmp() = default;

bool CBaseCmp::Discover() {
  adapter_records_.collectAdapterRecords();
  if (adapter_records_.empty()) {
    log_ << messages::kNoSupportedAdapters;
    return false;
  }
  discovery_data_.type = catalogue_.entries.empty() ? L"" : catalogue_.entries.front().type;
  discovery_data_.alt_name.clear();
  discovery_data_.version.clear();
  discovery_data_.takes_effect.clear();
  CollectDevices();
  return true;
}

std::wstring CBaseCmp::AdapterDeviceId(std::size_t index) const {
  const hba::AdapterRecord& record = adapter_records_.at(index);
  return AdapterDeviceIdOf(record.pciIdText, record.subsystemIdText);
}

int CBaseCmp::LaunchFlashTool(const std::string& command, const char* make_runnable,
                              const std::string& tool_path) {
  if (ExamineToolFile(tool_path) == ToolFile::kNotRegular) {
    log_ << messages::kFlashToolNotRegular;
    return kToolRefused;
  }
  log_ << messages::kExecutingFlashEngine << command << "\n";
  RunShell(make_runnable);
  const int code = ShellExitCode(RunShellShielded(command + " " + log_.OutputRedirection()));
  log_ << messages::kFlashEngineExitCode << code << "\n";
  return code;
}

std::wstring CBaseCmp::NormalizeVersion(const std::wstring& version) { return version; }

void CBaseCmp::CollectDevices() {}

int CBaseCmp::Prepare() { return kToolsReady; }

int CBaseCmp::Flash() { return 0; }

bool CBaseCmp::WriteDiscoveryXml() {
  return SaveDiscoveryDocument(discovery_data_, discovery_path_);
}

int CBaseCmp::FindReference(const std::wstring& id) {
  const auto& entries = catalogue_.entries;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (wcscasecmp(entries[index].device_id.c_str(), id.c_str()) == 0) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

ActionSummary CBaseCmp::EvaluateActions() const {
  return SummariseActions(discovery_data_.devices);
}

int CBaseCmp::CompareVersions(const std::wstring& a, const std::wstring& b) const {
  return fcfw::CompareVersions(a, b);
}

}  // namespace fcfw
