#include "components/emulex/emulex_component.h"

#include "components/emulex/emulex_kit.h"
#include "components/emulex/flash_result.h"
#include "framework/command.h"

namespace EmulexComp {

bool CComponent::Discover() {
  if (Prepare() != 0) return false;
  const std::string report = fcfw::RunCommand(kit::kQueryCommand);
  (void)report;  // Reading the query report into devices is not part of this build yet.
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
  const std::string log = fcfw::ShellQuote(log_.FilePath());
  return std::string(kit::kFlashCommandHead) + (force_ ? kit::kForceSwitch : kit::kUpdateSwitch) +
         "1>> " + log + " 2>> " + log + " 3>> " + log;
}

int CComponent::Flash() {
  const std::string command = FlashCommand();
  log_ << kit::kExecutingFlashEngine << command << "\n";
  const int code = fcfw::ShellExitCode(fcfw::RunShell(command));
  log_ << kit::kFlashEngineExitCode << code << "\n";
  const FlashResult outcome = MapFlashToolCode(code);
  for (const char* message : outcome.messages) log_ << message;
  return outcome.result;
}

}  // namespace EmulexComp
