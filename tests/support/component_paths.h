#pragma once
#include "framework/base_component.h"
#include "tests/support/temp_dir.h"

namespace fcfw::testing {

// Places for a component under test inside dir: the log under dir/qrv, the catalogue at
// dir/reference.xml, the PCI functions under dir/sys, the HBA library configuration at
// dir/etc/hba.conf (missing unless the test writes it, so no library of the machine loads).
inline ComponentPaths PathsIn(const TempDir& dir) {
  ComponentPaths paths;
  paths.log_directory = dir.File("qrv");
  paths.log_file = dir.File("qrv/Component.log");
  paths.reference_catalogue = dir.File("reference.xml");
  paths.sysfs_root = dir.File("sys");
  paths.hba_config = dir.File("etc/hba.conf");
  return paths;
}

}  // namespace fcfw::testing
