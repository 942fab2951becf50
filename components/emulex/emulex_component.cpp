#include "components/emulex/emulex_component.h"

#include "components/emulex/emulex_kit.h"
#include "components/emulex/flash_result.h"
#include "components/emulex/port_devices.h"
#include "components/emulex/query_report.h"
#include "framework/messages.h"
#include "framework/text.h"
#include "shell/command.h"

namespace EmulexComp {

bool CComponent::Discover() {
  if (Prepare() != 0) return false;
  for (const PortReport& port : ParseQueryReport(fcfw::RunCommand(kit::kQueryCommand))) {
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
  log_ << kit::kPreparing;
  fcfw::RunCommand(kit::kUnpackCommand);
  log_ << kit::kPrepared;
  fcfw::RunShell(kit::kMakeExecutableCommand);
  return 0;
}

std::string CComponent::FlashCommand() const {
  return std::string(kit::kFlashCommandHead) + (force_ ? kit::kForceSwitch : kit::kUpdateSwitch) +
         log_.OutputRedirection();
}

int CComponent::Flash() {
  const std::string command = FlashCommand();
  log_ << fcfw::messages::kExecutingFlashEngine << command << "\n";
  const int code = fcfw::ShellExitCode(fcfw::RunShell(command));
  log_ << fcfw::messages::kFlashEngineExitCode << code << "\n";
  const FlashResult outcome = MapFlashToolCode(code);
  for (const char* message : outcome.messages) log_ << message;
  return outcome.result;
}

}  // namespace EmulexComp
