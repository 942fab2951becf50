// The command line, the usage text and the run flow of a component.
#include <cstring>

#include "framework/base_component.h"
#include "framework/console.h"
#include "framework/exit_codes.h"
#include "framework/messages.h"
#include "framework/run_lock.h"

namespace fcfw {
namespace {

bool IsAnyOf(const char* argument, std::initializer_list<const char*> options) {
  for (const char* option : options) {
    if (std::strcmp(argument, option) == 0) return true;
  }
  return false;
}

}  // namespace

int CBaseCmp::ParseOptions(int argc, const char* const* argv) {
  for (int index = 0; index < argc; ++index) {
    const char* argument = argv[index];
    if (IsAnyOf(argument, {"/s", "-s"})) {
      log_.SetSilent(true);
    } else if (IsAnyOf(argument, {"/f", "-f", "/e", "-e", "/g", "-g"})) {
      force_ = true;
    } else if (IsAnyOf(argument, {"/h", "-h"})) {
      PrintUsage();
      return kUsageShown;
    } else if (IsAnyOf(argument, {"/d", "-d"})) {
      discovery_mode_ = true;
      if (index + 1 >= argc) {
        PrintUsage();
        return kCommandLineUnusable;
      }
      // The path is not skipped: it is examined as an option in its own right next.
      discovery_path_ = argv[index + 1];
    }
  }
  return kOptionsAccepted;
}

void CBaseCmp::PrintUsage() { WriteConsole(messages::kUsageText); }

int CBaseCmp::Run() {
  // One run at a time: a second run waits here until the first has ended. The lock is on the
  // log's folder, not on the log, which may be renamed (rotated) while a run goes on.
  const RunLock one_run_at_a_time(log_.DirectoryPath());
  return RunFlow();
}

int CBaseCmp::RunFlow() {
  log_ << messages::kRunSeparator;
  log_ << messages::kLoadingReferences;
  if (!catalogue_.LoadReferences()) {
    log_ << messages::kFailed;
    return kExitFailure;
  }
  log_ << messages::kDone;

  log_ << messages::kPerformingDiscovery;
  if (!Discover()) return kExitFailure;

  if (discovery_mode_) {
    log_ << messages::kGeneratingDiscoveryXml;
    if (!WriteDiscoveryXml()) {
      log_ << messages::kFailed;
      return kExitFailure;
    }
    log_ << messages::kDone;
    return kExitNothingDone;
  }

  if (EvaluateActions() != kSomeUpgrade && !force_) {
    log_ << messages::kNoOperation;
    return kExitNothingDone;
  }
  if (DeviceCount() == 0) {
    log_ << messages::kNoSupportedHardware;
    return kExitNothingDone;
  }
  log_ << messages::kPerformingFlash;
  const int status = Flash();
  log_ << messages::kFlashCompleteOpen << status << messages::kFlashCompleteClose;
  return status;
}

int ComponentMain(CBaseCmp& component, int argc, const char* const* argv) {
  switch (component.ParseOptions(argc, argv)) {
    case kCommandLineUnusable:
      WriteConsole(messages::kParseFailure);
      return kExitFailure;
    case kUsageShown:
      return kExitNothingDone;
    default:
      return component.Run();
  }
}

}  // namespace fcfw
