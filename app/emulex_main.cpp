// fcfw-emulex: the firmware-update component for Emulex adapters.
#include "components/emulex/emulex_component.h"

int main(int argc, char** argv) {
  EmulexComp::CComponent component;
  return fcfw::ComponentMain(component, argc, argv);
}
