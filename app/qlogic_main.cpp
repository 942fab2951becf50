// fcfw-qlogic: the firmware-update component for QLogic adapters.
#include "components/qlogic/qlogic_component.h"

int main(int argc, char** argv) {
  QLogicComp::CComponent component;
  return fcfw::ComponentMain(component, argc, argv);
}
