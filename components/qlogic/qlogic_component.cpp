/*
 * A component that finds adapters through the base discovery and reads each port's flash image
 * version from the tool's query report. It builds devices under the catalogue entry's id and
 * flashes with the same tool. CollectDevices runs the query only when the tool is a regular file.
 * The possibly empty report is parsed into instance tables, and each adapter is paired with a
 * table entry by the WWN of its first port. FindReference's substring fallback lets a short
 * adapter id reach a longer catalogue id, which is why the devices carry the entry's id.
 */
#include "components/qlogic/qlogic_component.h"

#include "components/qlogic/flash_result.h"
#include "components/qlogic/qlogic_tool.h"
#include "components/qlogic/query_report.h"
#include "framework/exit_codes.h"
#include "framework/messages.h"
#include "framework/tool_file.h"
#include "framework/versions.h"
#include "hba/vendor_extension_texts.h"
#include "shell/command.h"
#include "text/text.h"

namespace QLogicComp {

CComponent::CComponent(const fcfw::ComponentPaths& paths) : CBaseCmp(paths) {
  adapter_vendor_ = fcfw::hba::extension_texts::kQLogicVendor;
}

std::wstring CComponent::NormalizeVersion(const std::wstring& version) {
  // With no space, find gives npos and substr keeps the whole text.
  std::wstring normalized = version.substr(0, version.find(L' '));
  const std::size_t prefix = normalized.find(L"v.");
  // The first "v." anywhere in the text is removed, not only at its start.
  if (prefix != std::wstring::npos) normalized.erase(prefix, 2);
  return normalized;
}

void CComponent::CollectDevices() {
  // A tool that is not a regular file is treated as missing: nothing is changed or run.
  std::string report;
  bool query_failed = false;
  // Without a regular tool, the report stays empty and no instance is examined. Every adapter then
  // gets an empty installed version, yet the discovery goes on.
  if (fcfw::MakeToolExecutable(tool::kToolPath) == fcfw::ToolFile::kRegular) {
    const fcfw::BoundedCommandResult query = RunToolCommand(tool::kQueryCommand);
    // A query that timed out fails the discovery; a cut output only warns.
    if (!ReportToolCommand(query, fcfw::messages::kQuery)) {
      discovery_failed_ = true;
      return;
    }
    query_failed = ReportFailedQuery(query);
    report = query.output;
  }
  const InstanceTables tables = ParseQueryReport(report);
  if (query_failed) {
    bool some_version = false;
    // The versions are checked only after a failed exit: a version for any one adapter is enough
    // to trust the output.
    for (std::size_t index = 0; index < adapter_records_.size(); ++index) {
      some_version =
          some_version ||
          !ImageVersionOfPort(tables, adapter_records_.at(index).firstPortWwnText).empty();
    }
    if (!some_version) {
      log_ << fcfw::messages::kQueryGaveNoVersion;
      discovery_failed_ = true;
      return;
    }
  }
  // The entry's id: the adapter's may only be part of it (FindReference).
  AddAdapterDevices(tool::kMultibootImage, &fcfw::ReferenceEntry::boot,
                    DeviceIdFrom::kCatalogueEntry, [&](std::size_t index) {
                      return ImageVersionOfPort(tables,
                                                adapter_records_.at(index).firstPortWwnText);
                    });
}

std::string CComponent::FlashCommand() const {
  return std::string(tool::kFlashCommand) + (Silent() ? tool::kSilentSwitch : "") +
         (force_ ? tool::kForceSwitch : "");
}

int CComponent::Flash() {
  const int code = LaunchFlashTool(FlashCommand(), tool::kToolPath);
  // A refusal (-1) becomes a failure here; MapFlashToolCode would pass -1 through unchanged.
  return code == fcfw::kToolRefused ? fcfw::kExitFailure : MapFlashToolCode(code);
}

int CComponent::FindReference(const std::wstring& id) {
  const int exact = CBaseCmp::FindReference(id);
  if (exact >= 0) return exact;
  const std::wstring wanted = fcfw::ToUpper(id);
  for (std::size_t index = 0; index < catalogue_.entries.size(); ++index) {
    // The first match in catalogue order wins: an id "abcd.0001" would find an entry
    // "abcd.0001.abcd.0002".
    if (fcfw::ToUpper(catalogue_.entries[index].device_id).find(wanted) != std::wstring::npos) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

}  // namespace QLogicComp
