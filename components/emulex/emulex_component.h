#pragma once
#include <string>

#include "framework/base_component.h"

namespace EmulexComp {

// The Emulex component: finds its adapters by asking the Emulex flash kit unpacked beside the
// program, and flashes them with the kit's script.
class CComponent : public fcfw::CBaseCmp {
 public:
  explicit CComponent(const fcfw::ComponentPaths& paths = fcfw::ComponentPaths())
      : CBaseCmp(paths) {}

  // Unpacks the kit and runs its query (nothing when the script is not a regular file); true
  // unless Prepare failed.
  bool Discover() override;
  // The text cut at its first space.
  std::wstring NormalizeVersion(const std::wstring& version) override;
  // Unpacks the kit and makes its script executable (only a regular file); kToolsReady, or
  // kToolsNotReady after "ERROR! : More than one flash kit found." when two archives, or two
  // unpacked kits' scripts, are there.
  int Prepare() override;
  // Runs the kit's flash script with its output appended to the log, shielded from
  // interruption; returns the tool's exit code mapped to the component's exit status, or
  // kExitFailure after "ERROR! : The flash tool is not a regular file." when the script is a
  // symbolic link.
  int Flash() override;

  // The shell command that Flash runs.
  std::string FlashCommand() const;
};

}  // namespace EmulexComp
