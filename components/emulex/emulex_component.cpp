#include "components/emulex/emulex_component.h"

#include "components/emulex/emulex_kit.h"
#include "components/emulex/flash_result.h"
#include "components/emulex/port_devices.h"
#include "components/emulex/query_report.h"
#include "framework/exit_codes.h"
#include "framework/messages.h"
#include "framework/tool_file.h"
#include "shell/command.h"
#include "text/text.h"

namespace EmulexComp {

namespace {

// What the kit's script pattern names; a kit whose script is a symbolic link counts as having
// none that can be run.
fcfw::ToolFile ExamineScript() {
  const std::vector<std::string> scripts = fcfw::PathsMatching(kit::kScriptPattern);
  if (scripts.empty()) return fcfw::ToolFile::kMissing;
  return fcfw::ExamineToolFile(scripts.front());
}

}  // namespace

bool CComponent::Discover() {
  if (Prepare() != fcfw::kToolsReady) return false;
  // A script that is missing or not a regular file answers nothing.
  fcfw::BoundedCommandResult query;
  if (ExamineScript() == fcfw::ToolFile::kRegular) {
    query = RunToolCommand(kit::kQueryCommand);
    if (!ReportToolCommand(query, fcfw::messages::kQuery)) return false;
  }
  const std::vector<PortReport> ports = ParseQueryReport(query.output);
  // A query that failed and reported no port must not read as a server without adapters.
  if (ReportFailedQuery(query) && ports.empty()) {
    log_ << fcfw::messages::kQueryGaveNoVersion;
    return false;
  }
  for (const PortReport& port : ports) {
    const std::wstring id = fcfw::Widen(DeviceIdentifier(port));
    const int index = FindReference(id);
    if (index < 0) continue;
    discovery_data_.devices.push_back(
        MakeDeviceEntry(port, id, catalogue_.entries[static_cast<std::size_t>(index)]));
  }
  return true;
}

std::wstring CComponent::NormalizeVersion(const std::wstring& version) {
  return version.substr(0, version.find(L' '));
}

int CComponent::Prepare() {
  // Two archives would both be unpacked over each other, or neither: refuse to guess.
  if (fcfw::PathsMatching(kit::kArchivePattern).size() > 1) {
    log_ << kit::kMoreThanOneKit;
    return fcfw::kToolsNotReady;
  }
  log_ << kit::kPreparing;
  const fcfw::BoundedCommandResult unpack = RunToolCommand(kit::kUnpackCommand);
  if (unpack.ending == fcfw::CommandEnding::kTimedOut) log_ << fcfw::messages::kFailed;
  if (!ReportToolCommand(unpack, fcfw::messages::kUnpack)) return fcfw::kToolsNotReady;
  log_ << kit::kPrepared;
  // A stale kit folder beside the new one would let the wildcard run the old script.
  if (fcfw::PathsMatching(kit::kScriptPattern).size() > 1) {
    log_ << kit::kMoreThanOneKit;
    return fcfw::kToolsNotReady;
  }
  const std::vector<std::string> scripts = fcfw::PathsMatching(kit::kScriptPattern);
  if (!scripts.empty()) fcfw::MakeToolExecutable(scripts.front());
  return fcfw::kToolsReady;
}

std::string CComponent::FlashCommand() const {
  return std::string(kit::kFlashCommandHead) + (force_ ? kit::kForceSwitch : kit::kUpdateSwitch) +
         log_.OutputRedirection();
}

// Launched here rather than by the base class's launcher, whose launch differs in two ways: the
// kit's script is named by a wildcard and was made executable when the kit was prepared, and
// the command logged carries its output redirection, as the kit's flash line always has.
int CComponent::Flash() {
  if (ExamineScript() == fcfw::ToolFile::kNotRegular) {
    log_ << fcfw::messages::kFlashToolNotRegular;
    return fcfw::kExitFailure;
  }
  const std::string command = FlashCommand();
  log_ << fcfw::messages::kExecutingFlashEngine << command << "\n";
  const int code = fcfw::ShellExitCode(fcfw::RunShellShielded(command));
  log_ << fcfw::messages::kFlashEngineExitCode << code << "\n";
  const FlashResult outcome = MapFlashToolCode(code);
  for (const char* message : outcome.messages) log_ << message;
  return outcome.result;
}

}  // namespace EmulexComp
