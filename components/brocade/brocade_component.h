#pragma once
#include <string>

#include "framework/base_component.h"

namespace BrocadeComp {

// The Brocade component: finds its adapters through the HBA access layer (the base discovery),
// compares each adapter's option ROM version with the catalogue's BIOS version, and updates the
// boot code with the Brocade boot-code tool beside the program.
class CComponent : public fcfw::CBaseCmp {
 public:
  explicit CComponent(const fcfw::ComponentPaths& paths = fcfw::ComponentPaths());

  // The last version of four dot-separated whole numbers in the text ("BIOS 3.2.0.0 (x)" gives
  // "3.2.0.0", "12.1.0.0" stays "12.1.0.0"); a text without one is returned unchanged.
  std::wstring NormalizeVersion(const std::wstring& version) override;
  // Gives every adapter known to the catalogue one "Boot BIOS ROM" item.
  void CollectDevices() override;
  // Runs the boot-code tool (the silent and force switches change nothing), its output appended
  // to the log; kExitUpdated when the tool ends with 0, else kExitFailure.
  int Flash() override;
};

}  // namespace BrocadeComp
