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

  // Unpacks the kit and runs its query; true unless Prepare failed.
  bool Discover() override;
  // The text cut at its first space.
  std::wstring NormalizeVersion(const std::wstring& version) override;
  // Unpacks the kit and makes its script executable; always 0.
  int Prepare() override;
  // Runs the kit's flash script with its output appended to the log; returns the tool's exit
  // code mapped to the component's exit status.
  int Flash() override;

  // The shell command that Flash runs.
  std::string FlashCommand() const;
};

}  // namespace EmulexComp
