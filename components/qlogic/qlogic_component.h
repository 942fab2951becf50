#pragma once
#include <string>

#include "framework/base_component.h"

namespace QLogicComp {

// The QLogic component: finds its adapters through the HBA access layer (the base discovery),
// learns each port's flash image version from the QLogic update tool beside the program, and
// flashes with that tool.
class CComponent : public fcfw::CBaseCmp {
 public:
  explicit CComponent(const fcfw::ComponentPaths& paths = fcfw::ComponentPaths());

  // The text cut at its first space, without its first "v.": "v.2.02 (x)" gives "2.02".
  std::wstring NormalizeVersion(const std::wstring& version) override;
  // Runs the tool's query and gives every adapter known to the catalogue one "Multiboot Image"
  // item, its installed version from the instance whose port name is the adapter's first port.
  // A tool that is missing or not a regular file answers nothing. The discovery fails when the
  // query did not finish in time, or when it exited with a code other than 0 and no adapter's
  // port has a version in what it printed: no adapter is flashed blind.
  void CollectDevices() override;
  // Runs the tool with " /s" and " /f" as the run asks, its output appended to the log; returns
  // the tool's exit code mapped to the run's.
  int Flash() override;
  // The base lookup; failing that, the first entry whose device_id contains id, both upper-cased;
  // -1 when none does.
  int FindReference(const std::wstring& id) override;

  // The tool's command line as the log shows it (without the redirection).
  std::string FlashCommand() const;
};

}  // namespace QLogicComp
