#pragma once
#include <string>
#include <vector>

namespace EmulexComp {

// One adapter port as the kit's query tool reports it, the texts as printed.
struct PortReport {
  std::string model;                // HBA
  std::string device_id;            // PCI ID
  std::string vendor_id;            // VID
  std::string subsystem_id;         // SSID
  std::string subsystem_vendor_id;  // SVID
  std::string firmware;             // Firmware
  std::string boot_code;            // Boot Code
};

// Every line of the query tool's report that matches the port line as a whole, in order;
// other lines are skipped.
std::vector<PortReport> ParseQueryReport(const std::string& report);

}  // namespace EmulexComp
