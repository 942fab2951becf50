// fcfw-brocade: the boot-code update component for Brocade adapters.
#include "components/brocade/brocade_component.h"

int main(int argc, char** argv) {
  BrocadeComp::CComponent component;
  return fcfw::ComponentMain(component, argc, argv);
}
