#pragma once
// The script of the stand-in vendor HBA library: what one copy of the library plays, read from a
// text (the format is described in sim/hba-lib/README.md). Parsing is a pure function, so the
// entry points only look the answers up.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hba/entry_point_names.h"
#include "hba/hba_api.h"

namespace fcfw::sim {

// The slots of HBA_ENTRYPOINTS in their order; a LibraryScript::missing bit has the same index.
using hba::kEntryPointCount;
using hba::kEntryPointNames;

// The index of a slot by its name in HBA_ENTRYPOINTS, which may be given without its "Handler"
// suffix; kEntryPointCount for an unknown name.
std::size_t EntryPointIndex(std::string_view name);

struct PortScript {
  HBA_WWN node_wwn{};  // after parsing: the scripted value, or the adapter's node_wwn
  HBA_WWN port_wwn{};
  HBA_WWN fabric_name{};
  HBA_UINT32 fc_id = 0;
  HBA_UINT32 type = 0;
  HBA_UINT32 state = 0;
  HBA_UINT32 supported_class_of_service = 0;
  HBA_FC4TYPES supported_fc4_types{};
  HBA_FC4TYPES active_fc4_types{};
  std::string symbolic_name;
  std::string os_device_name;
  HBA_UINT32 supported_speed = 0;
  HBA_UINT32 speed = 0;
  HBA_UINT32 max_frame_size = 0;
  HBA_UINT32 discovered_ports = 0;
  HBA_STATUS attributes_status = HBA_STATUS_OK;
  HBA_STATUS statistics_status = HBA_STATUS_OK;
  std::array<HBA_INT64, 15> statistics{};  // in the order of HBA_PORTSTATISTICS
};

struct AdapterScript {
  std::string name;
  HBA_UINT32 handle = 0;  // after parsing: the scripted value, or the adapter's 1-based index
  HBA_STATUS name_status = HBA_STATUS_OK;
  HBA_STATUS attributes_status = HBA_STATUS_OK;
  HBA_STATUS extended_status = HBA_STATUS_OK;
  HBA_UINT32 qrvfc_name_status = 0;

  std::string manufacturer;
  std::string serial_number;
  std::string model;
  std::string model_description;
  std::string node_symbolic_name;
  std::string hardware_version;
  std::string driver_version;
  std::string option_rom_version;
  std::string firmware_version;
  std::string driver_name;
  HBA_WWN node_wwn{};
  HBA_UINT32 vendor_specific_id = 0;
  HBA_UINT32 number_of_ports = 0;  // after parsing: the scripted value, or ports.size()

  // The extension block.
  HBA_UINT32 subsystem_ids = 0;
  HBA_UINT8 pci_bus = 0;
  HBA_UINT8 pci_function = 0;
  HBA_UINT8 pci_domain = 0;
  HBA_WWN extended_node_wwn{};  // after parsing: the scripted value, or node_wwn

  std::vector<PortScript> ports;
};

// One line the parser could not use, for the trace.
struct ScriptProblem {
  std::size_t line = 0;  // 1-based
  std::string message;
};

struct LibraryScript {
  HBA_STATUS register_status = HBA_STATUS_OK;
  HBA_UINT32 version = 1;
  HBA_STATUS load_status = HBA_STATUS_OK;
  HBA_UINT32 count = 0;  // after parsing: the scripted value, or adapters.size()
  std::bitset<kEntryPointCount> missing;
  HBA_UINT32 qrvfc_load_status = 0;
  HBA_UINT32 qrvfc_count = 0;  // after parsing: the scripted value, or adapters.size()
  std::vector<AdapterScript> adapters;
  std::vector<ScriptProblem> problems;
};

// The library a script text describes, with every default filled in. Lines it cannot use are
// skipped and listed in problems; an empty text is a library without adapters.
LibraryScript ParseScript(std::string_view text);

}  // namespace fcfw::sim
