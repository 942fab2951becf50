// fcfw-emulex-scripted: the Emulex component with its kit preparation and flash, over a device
// list read from the file "scripted-devices" in the working directory instead of the kit's
// query. Each line holds a device id and the action of its one firmware item.
#include <fstream>
#include <string>

#include "components/emulex/emulex_component.h"

namespace {

class ScriptedEmulexComponent : public EmulexComp::CComponent {
 public:
  bool Discover() override {
    if (Prepare() != 0) return false;
    std::ifstream script("scripted-devices");
    std::string id;
    std::string action;
    while (script >> id >> action) {
      fcfw::DeviceEntry device;
      device.device_id.assign(id.begin(), id.end());
      fcfw::FirmwareItem item;
      item.type = L"Firmware";
      item.action.assign(action.begin(), action.end());
      device.firmware_items.push_back(item);
      discovery_data_.devices.push_back(device);
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ScriptedEmulexComponent component;
  return fcfw::ComponentMain(component, argc, argv);
}
