// Test driver, not shipped: runs the HBA access layer on the machine it finds and prints what
// it found, for the end-to-end tests on the simulated machine.
//
//   fcfw-hba-dump            one block per adapter record (the records a discovery gets)
//   fcfw-hba-dump adapters   one block per adapter with every attribute, port and counter
//
// Exit status 0 (the layer reports its own failures in what it prints), 2 on a usage error.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hba/adapter_record.h"
#include "hba/attribute_text.h"
#include "hba/fc_hba_adapter.h"

namespace {

using namespace fcfw::hba;

// Every field prints as two-space-indented name=value on its own line, so the end-to-end tests can
// match single lines.
void PrintField(const char* name, const std::string& value) {
  std::printf("  %s=%s\n", name, value.c_str());
}

// collectAdapterRecords fills the list before any record is read. Records print in index order,
// each under a "record N" header.
void PrintRecords() {
  AdapterRecordList records;
  records.collectAdapterRecords();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const AdapterRecord& record = records.at(i);
    std::printf("record %zu\n", i);
    PrintField("nodeWwnText", record.nodeWwnText);
    PrintField("firstPortWwnText", record.firstPortWwnText);
    PrintField("pciIdText", record.pciIdText);
    PrintField("subsystemIdText", record.subsystemIdText);
    PrintField("driverVersion", record.driverVersion);
    PrintField("firmwareVersion", record.firmwareVersion);
    PrintField("optionRomVersion", record.optionRomVersion);
    PrintField("model", record.model);
  }
}

// Unsigned value as lower-case hex with a 0x prefix and no padding, e.g. 255 gives 0xff.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Port fields print under a one-space "port N" header. Type, state and speeds print both as a
// number and as the text the attribute_text helpers give for it.
void PrintPort(const FcHbaPort& port) {
  std::printf(" port %u\n", port.portIndex());
  PrintField("portWwn", port.portWwnText());
  PrintField("portFcId", Hex(port.portFcId()));
  PrintField("portType", std::to_string(port.portType()) + " " + typeText(port.portType()));
  PrintField("portState", std::to_string(port.portState()) + " " + stateText(port.portState()));
  PrintField("portSymbolicName", port.portSymbolicName());
  PrintField("osDeviceName", port.osDeviceName());
  PrintField("portSupportedSpeed",
             Hex(port.portSupportedSpeed()) + " " + speedText(port.portSupportedSpeed()));
  PrintField("portSpeed", Hex(port.portSpeed()) + " " + speedText(port.portSpeed()));
  PrintField("portMaxFrameSize", std::to_string(port.portMaxFrameSize()));
  PrintField("fabricName", port.fabricNameText());
  PrintField("supportedFc4Types", Fc4TypesText(port.supportedFc4Types()));
  PrintField("activeFc4Types", Fc4TypesText(port.activeFc4Types()));
  // The counters join into one space-separated value, with no space before the first; an empty
  // list prints an empty value.
  std::string counters;
  for (HBA_INT64 counter : port.statistics()) {
    counters += (counters.empty() ? "" : " ") + std::to_string(counter);
  }
  PrintField("statistics", counters);
}

// status is the value set by the enumerator call that returned this adapter, printed beside its
// index.
void PrintAdapter(const FcHbaAdapter& adapter, std::int32_t status) {
  std::printf("adapter %u status %d\n", adapter.adapterIndex(), status);
  PrintField("name", adapter.name());
  PrintField("manufacturer", adapter.manufacturer());
  PrintField("serialNumber", adapter.serialNumber());
  PrintField("model", adapter.model());
  PrintField("modelDescription", adapter.modelDescription());
  PrintField("nodeWwn", adapter.nodeWwnText());
  PrintField("nodeSymbolicName", adapter.nodeSymbolicName());
  PrintField("hardwareVersion", adapter.hardwareVersion());
  PrintField("driverVersion", adapter.driverVersion());
  PrintField("optionRomVersion", adapter.optionRomVersion());
  PrintField("firmwareVersion", adapter.firmwareVersion());
  PrintField("numberOfPorts", std::to_string(adapter.numberOfPorts()));
  PrintField("driverName", adapter.driverName());
  PrintField("subsystemIds", Hex(adapter.subsystemIds()));
  PrintField("pciDomainBusFunction", Hex(adapter.pciDomain()) + " " + Hex(adapter.pciBus()) + " " +
                                         Hex(adapter.pciFunction()));
  for (const FcHbaPort& port : adapter.ports()) PrintPort(port);
}

// Prints whether the libraries loaded and the adapter count, then walks the adapters with
// getFirstAdapter and getNextAdapter, each call setting status.
void PrintAdapters() {
  FcHbaMRA enumerator;
  std::printf("loaded %d adapters %u\n", enumerator.loaded() ? 1 : 0, enumerator.adapterCount());
  // Every adapter is kept until the end: releasing one unloads the libraries.
  std::vector<std::unique_ptr<FcHbaAdapter>> adapters;
  std::int32_t status = 0;
  // getNextAdapter is given the adapter just pushed at the back of the vector, so the push must
  // come before the loop step. The loop ends when a call returns null.
  for (std::unique_ptr<FcHbaAdapter> adapter = enumerator.getFirstAdapter(status); adapter;
       adapter = enumerator.getNextAdapter(*adapters.back(), status)) {
    PrintAdapter(*adapter, status);
    adapters.push_back(std::move(adapter));
  }
}

}  // namespace

// With no argument the mode is records. A second argument, or any mode other than records or
// adapters, prints usage and exits 2.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "records";
  if (argc > 2 || (mode != "records" && mode != "adapters")) {
    std::fprintf(stderr, "usage: fcfw-hba-dump [records|adapters]\n");
    return 2;
  }
  if (mode == "records") {
    PrintRecords();
  } else {
    PrintAdapters();
  }
  return 0;
}
