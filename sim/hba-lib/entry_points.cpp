// The entry points of the stand-in vendor HBA library. Each copy of the built file reads the
// script named after its own file name, answers from it, and appends a line per call to its trace
// (see sim/hba-lib/README.md). A build may leave one exported symbol out: defining
// FCFW_SIM_HBA_OMIT_<symbol> removes it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "hba/hba_api.h"
#include "hba/vendor_extension_api.h"
#include "sim/hba-lib/script.h"
#include "text/escaped_text.h"

#define FCFW_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace fcfw::sim {
namespace {

constexpr const char* kDefaultDirectory = "/var/lib/fcfw-sim/hba";
constexpr const char* kDirectoryVariable = "FCFW_SIM_HBA_DIR";
// Adapter names are handed out whole up to this many bytes, then cut; callers must have room for
// the scripted name and its NUL.
constexpr std::size_t kMaxNameLength = 1023;

struct State {
  std::mutex mutex;
  LibraryScript script;  // a library without adapters until a script is read
};

State& TheState() {
  static State state;
  return state;
}

// The file name of this copy of the library, as it was loaded.
std::string OwnFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFileName), &info) == 0 || info.dli_fname == nullptr) {
    return "unknown";
  }
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The script or trace file of this copy: <directory>/<file name><suffix>.
std::string OwnFile(const char* suffix) {
  const char* directory = std::getenv(kDirectoryVariable);
  if (directory == nullptr || *directory == '\0') directory = kDefaultDirectory;
  return std::string(directory) + "/" + OwnFileName() + suffix;
}

// text with backslashes, control bytes and bytes from 0x7F up written as escapes, so that a
// trace line stays one line whatever a script put in a name.
std::string Hex(HBA_UINT32 value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Appends one line to the trace; a trace that cannot be written is left alone.
void Trace(const std::string& line) {
  int fd = open(OwnFile(".trace").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string text = line + "\n";
  ssize_t written = write(fd, text.data(), text.size());
  static_cast<void>(written);
  close(fd);
}

// Reads this copy's script again (a missing one is a library without adapters), traces the
// lines it could not use, and returns the new script.
const LibraryScript& ReloadScript(State& state) {
  std::string text;
  std::ifstream file(OwnFile(".conf"), std::ios::binary);
  if (file) {
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
  }
  state.script = ParseScript(text);
  return state.script;
}

void TraceProblems(const LibraryScript& script) {
  for (const ScriptProblem& problem : script.problems) {
    Trace("ScriptProblem " + std::to_string(problem.line) + ": " + EscapeBytes(problem.message));
  }
}

// The adapter a caller's handle names: the whole handle, or else its low 16 bits.
const AdapterScript* FindByHandle(const LibraryScript& script, HBA_UINT32 handle) {
  for (const AdapterScript& adapter : script.adapters) {
    if (adapter.handle == handle) return &adapter;
  }
  for (const AdapterScript& adapter : script.adapters) {
    if ((adapter.handle & 0xFFFF) == handle) return &adapter;
  }
  return nullptr;
}

const AdapterScript* FindByName(const LibraryScript& script, const char* name) {
  if (name == nullptr) return nullptr;
  for (const AdapterScript& adapter : script.adapters) {
    if (adapter.name == name) return &adapter;
  }
  return nullptr;
}

// The scripted handle of the adapter of that name, or 0.
HBA_UINT32 Open(const char* function, char* name) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const AdapterScript* adapter = FindByName(state.script, name);
  HBA_UINT32 handle = adapter != nullptr ? adapter->handle : 0;
  Trace(std::string(function) + " " + EscapeBytes(name != nullptr ? name : "") + " -> " +
        Hex(handle));
  return handle;
}

// Writes the name of the adapter at index unless its scripted status (taken by status_of) is an
// error.
template <typename StatusOf>
HBA_UINT32 GetName(const char* function, HBA_UINT32 index, char* name, StatusOf status_of) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::vector<AdapterScript>& adapters = state.script.adapters;
  HBA_UINT32 status = HBA_STATUS_ERROR_ILLEGAL_INDEX;
  std::string traced;
  if (index < adapters.size()) {
    const AdapterScript& adapter = adapters[index];
    status = name == nullptr ? HBA_STATUS_ERROR_ARG : status_of(adapter);
    if (status == HBA_STATUS_OK) {
      std::size_t length = std::min(adapter.name.size(), kMaxNameLength);
      std::memcpy(name, adapter.name.data(), length);
      name[length] = '\0';
      traced = " " + EscapeBytes(std::string_view(adapter.name).substr(0, length));
    }
  }
  Trace(std::string(function) + " " + std::to_string(index) + " -> " + std::to_string(status) +
        traced);
  return status;
}

// A call without a result: only traced, with its handle and what follows it.
void VoidCall(const char* function, HBA_UINT32 handle, const std::string& rest = "") {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Trace(std::string(function) + " " + Hex(handle) + rest);
}

// Writes text into a fixed field: a text as long as the field fills it without a NUL, as a
// library may hand out a field it filled to the end; a longer one is cut to fit with its NUL.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::size_t length = text.size() == N ? N : std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  if (length < N) field[length] = '\0';
}

void FillAttributes(const AdapterScript& adapter, const HBA_WWN& node_wwn,
                    HBA_ADAPTERATTRIBUTES& attributes) {
  std::memset(&attributes, 0, sizeof attributes);
  CopyText(attributes.Manufacturer, adapter.manufacturer);
  CopyText(attributes.SerialNumber, adapter.serial_number);
  CopyText(attributes.Model, adapter.model);
  CopyText(attributes.ModelDescription, adapter.model_description);
  attributes.NodeWWN = node_wwn;
  CopyText(attributes.NodeSymbolicName, adapter.node_symbolic_name);
  CopyText(attributes.HardwareVersion, adapter.hardware_version);
  CopyText(attributes.DriverVersion, adapter.driver_version);
  CopyText(attributes.OptionROMVersion, adapter.option_rom_version);
  CopyText(attributes.FirmwareVersion, adapter.firmware_version);
  attributes.VendorSpecificID = adapter.vendor_specific_id;
  attributes.NumberOfPorts = adapter.number_of_ports;
  CopyText(attributes.DriverName, adapter.driver_name);
}

// The frame of the calls that take a handle and a port and fill a structure: finds the adapter
// and the port, returns the error when one is missing or the scripted status is one, and
// otherwise lets fill write the output.
template <typename Output, typename StatusOf, typename Fill>
HBA_STATUS PortCall(const char* function, HBA_HANDLE handle, HBA_UINT32 index, Output* output,
                    StatusOf status_of, Fill fill) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  HBA_STATUS status = HBA_STATUS_ERROR_INVALID_HANDLE;
  if (const AdapterScript* adapter = FindByHandle(state.script, handle)) {
    status = HBA_STATUS_ERROR_ILLEGAL_INDEX;
    if (index < adapter->ports.size()) {
      const PortScript& port = adapter->ports[index];
      status = status_of(port);
      if (status == HBA_STATUS_OK && output == nullptr) status = HBA_STATUS_ERROR_ARG;
      if (status == HBA_STATUS_OK) fill(*adapter, port, *output);
    }
  }
  Trace(std::string(function) + " " + Hex(handle) + " " + std::to_string(index) + " -> " +
        std::to_string(status));
  return status;
}

// The same for calls on a whole adapter.
template <typename Output, typename StatusOf, typename Fill>
HBA_UINT32 AdapterCall(const char* function, HBA_UINT32 handle, Output* output, StatusOf status_of,
                       Fill fill) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  HBA_UINT32 status = HBA_STATUS_ERROR_INVALID_HANDLE;
  if (const AdapterScript* adapter = FindByHandle(state.script, handle)) {
    status = status_of(*adapter);
    if (status == HBA_STATUS_OK && output == nullptr) status = HBA_STATUS_ERROR_ARG;
    if (status == HBA_STATUS_OK) fill(*adapter, *output);
  }
  Trace(std::string(function) + " " + Hex(handle) + " -> " + std::to_string(status));
  return status;
}

// A library-wide call that only answers a scripted value.
template <typename ValueOf>
HBA_UINT32 LibraryCall(const char* function, ValueOf value_of) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  HBA_UINT32 value = value_of(state.script);
  Trace(std::string(function) + " -> " + std::to_string(value));
  return value;
}

// The calls this library does not offer beyond registering them.
HBA_STATUS NotSupported(const char* function, HBA_HANDLE handle) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Trace(std::string(function) + " " + Hex(handle) + " -> " +
        std::to_string(HBA_STATUS_ERROR_NOT_SUPPORTED));
  return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

HBA_UINT32 GetVersion() {
  return LibraryCall("GetVersion", [](const LibraryScript& script) { return script.version; });
}

HBA_STATUS LoadLibrary() {
  return LibraryCall("LoadLibrary", [](const LibraryScript& script) { return script.load_status; });
}

HBA_STATUS FreeLibrary() {
  return LibraryCall("FreeLibrary", [](const LibraryScript&) { return HBA_UINT32{0}; });
}

HBA_UINT32 GetNumberOfAdapters() {
  return LibraryCall("GetNumberOfAdapters",
                     [](const LibraryScript& script) { return script.count; });
}

HBA_STATUS GetAdapterName(HBA_UINT32 index, char* name) {
  return GetName("GetAdapterName", index, name,
                 [](const AdapterScript& adapter) { return adapter.name_status; });
}

HBA_HANDLE OpenAdapter(char* name) { return Open("OpenAdapter", name); }

void CloseAdapter(HBA_HANDLE handle) { VoidCall("CloseAdapter", handle); }

HBA_STATUS GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes) {
  return AdapterCall(
      "GetAdapterAttributes", handle, attributes,
      [](const AdapterScript& adapter) { return adapter.attributes_status; },
      [](const AdapterScript& adapter, HBA_ADAPTERATTRIBUTES& out) {
        FillAttributes(adapter, adapter.node_wwn, out);
      });
}

HBA_STATUS GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 index,
                                    HBA_PORTATTRIBUTES* attributes) {
  return PortCall(
      "GetAdapterPortAttributes", handle, index, attributes,
      [](const PortScript& port) { return port.attributes_status; },
      [](const AdapterScript&, const PortScript& port, HBA_PORTATTRIBUTES& out) {
        std::memset(&out, 0, sizeof out);
        out.NodeWWN = port.node_wwn;
        out.PortWWN = port.port_wwn;
        out.PortFcId = port.fc_id;
        out.PortType = port.type;
        out.PortState = port.state;
        out.PortSupportedClassofService = port.supported_class_of_service;
        out.PortSupportedFc4Types = port.supported_fc4_types;
        out.PortActiveFc4Types = port.active_fc4_types;
        CopyText(out.PortSymbolicName, port.symbolic_name);
        CopyText(out.OSDeviceName, port.os_device_name);
        out.PortSupportedSpeed = port.supported_speed;
        out.PortSpeed = port.speed;
        out.PortMaxFrameSize = port.max_frame_size;
        out.FabricName = port.fabric_name;
        out.NumberofDiscoveredPorts = port.discovered_ports;
      });
}

HBA_STATUS GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 index, HBA_PORTSTATISTICS* statistics) {
  return PortCall(
      "GetPortStatistics", handle, index, statistics,
      [](const PortScript& port) { return port.statistics_status; },
      [](const AdapterScript&, const PortScript& port, HBA_PORTSTATISTICS& out) {
        static_assert(sizeof out == sizeof port.statistics);
        std::memcpy(&out, port.statistics.data(), sizeof out);
      });
}

HBA_STATUS GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32, HBA_UINT32,
                                       HBA_PORTATTRIBUTES*) {
  return NotSupported("GetDiscoveredPortAttributes", handle);
}

HBA_STATUS GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN, HBA_PORTATTRIBUTES*) {
  return NotSupported("GetPortAttributesByWWN", handle);
}

HBA_STATUS SendCTPassThru(HBA_HANDLE handle, void*, HBA_UINT32, void*, HBA_UINT32) {
  return NotSupported("SendCTPassThru", handle);
}

void RefreshInformation(HBA_HANDLE handle) { VoidCall("RefreshInformation", handle); }

void ResetStatistics(HBA_HANDLE handle, HBA_UINT32 port) {
  VoidCall("ResetStatistics", handle, " " + std::to_string(port));
}

HBA_STATUS GetFcpTargetMapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING*) {
  return NotSupported("GetFcpTargetMapping", handle);
}

HBA_STATUS GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING*) {
  return NotSupported("GetFcpPersistentBinding", handle);
}

HBA_STATUS GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO*, HBA_UINT32*) {
  return NotSupported("GetEventBuffer", handle);
}

HBA_STATUS SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO*) {
  return NotSupported("SetRNIDMgmtInfo", handle);
}

HBA_STATUS GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO*) {
  return NotSupported("GetRNIDMgmtInfo", handle);
}

HBA_STATUS SendRNID(HBA_HANDLE handle, HBA_WWN, HBA_WWNTYPE, void*, HBA_UINT32*) {
  return NotSupported("SendRNID", handle);
}

HBA_STATUS ScsiInquiry(HBA_HANDLE handle, HBA_WWN, HBA_UINT64, HBA_UINT8, HBA_UINT32, void*,
                       HBA_UINT32, void*, HBA_UINT32) {
  return NotSupported("ScsiInquiry", handle);
}

HBA_STATUS ReportLUNs(HBA_HANDLE handle, HBA_WWN, void*, HBA_UINT32, void*, HBA_UINT32) {
  return NotSupported("ReportLUNs", handle);
}

HBA_STATUS ReadCapacity(HBA_HANDLE handle, HBA_WWN, HBA_UINT64, void*, HBA_UINT32, void*,
                        HBA_UINT32) {
  return NotSupported("ReadCapacity", handle);
}

// Clears the slots the script names as missing; members lists the slots in their order.
template <typename... Members>
void ClearMissing(HBA_ENTRYPOINTS& entry_points, const std::bitset<kEntryPointCount>& missing,
                  Members... members) {
  static_assert(sizeof...(Members) == kEntryPointCount);
  std::size_t index = 0;
  ((missing.test(index++) ? static_cast<void>(entry_points.*members = nullptr)
                          : static_cast<void>(0)),
   ...);
}

}  // namespace

// Every handler, in the order of the slots; kept with external linkage so that a build without
// HBA_RegisterLibrary still compiles them without complaint.
extern const HBA_ENTRYPOINTS kEntryPoints;
const HBA_ENTRYPOINTS kEntryPoints = {
    GetVersion,
    LoadLibrary,
    FreeLibrary,
    GetNumberOfAdapters,
    GetAdapterName,
    OpenAdapter,
    CloseAdapter,
    GetAdapterAttributes,
    GetAdapterPortAttributes,
    GetPortStatistics,
    GetDiscoveredPortAttributes,
    GetPortAttributesByWWN,
    SendCTPassThru,
    RefreshInformation,
    ResetStatistics,
    GetFcpTargetMapping,
    GetFcpPersistentBinding,
    GetEventBuffer,
    SetRNIDMgmtInfo,
    GetRNIDMgmtInfo,
    SendRNID,
    ScsiInquiry,
    ReportLUNs,
    ReadCapacity,
};

}  // namespace fcfw::sim

namespace sim = fcfw::sim;

#ifndef FCFW_SIM_HBA_OMIT_HBA_RegisterLibrary
FCFW_SIM_EXPORT HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS* entry_points) {
  sim::State& state = sim::TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const sim::LibraryScript& script = sim::ReloadScript(state);
  HBA_STATUS status = entry_points == nullptr ? HBA_STATUS_ERROR_ARG : script.register_status;
  if (entry_points != nullptr) {
    HBA_ENTRYPOINTS offered = sim::kEntryPoints;
    using E = HBA_ENTRYPOINTS;
    sim::ClearMissing(offered, script.missing, &E::GetVersionHandler, &E::LoadLibraryHandler,
                      &E::FreeLibraryHandler, &E::GetNumberOfAdaptersHandler,
                      &E::GetAdapterNameHandler, &E::OpenAdapterHandler, &E::CloseAdapterHandler,
                      &E::GetAdapterAttributesHandler, &E::GetAdapterPortAttributesHandler,
                      &E::GetPortStatisticsHandler, &E::GetDiscoveredPortAttributesHandler,
                      &E::GetPortAttributesByWWNHandler, &E::SendCTPassThruHandler,
                      &E::RefreshInformationHandler, &E::ResetStatisticsHandler,
                      &E::GetFcpTargetMappingHandler, &E::GetFcpPersistentBindingHandler,
                      &E::GetEventBufferHandler, &E::SetRNIDMgmtInfoHandler,
                      &E::GetRNIDMgmtInfoHandler, &E::SendRNIDHandler, &E::ScsiInquiryHandler,
                      &E::ReportLUNsHandler, &E::ReadCapacityHandler);
    *entry_points = offered;
  }
  sim::Trace("RegisterLibrary -> " + std::to_string(status));
  sim::TraceProblems(script);
  return status;
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_LoadLibrary
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_LoadLibrary() {
  sim::State& state = sim::TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  const sim::LibraryScript& script = sim::ReloadScript(state);
  sim::Trace("QRVFC_LoadLibrary -> " + std::to_string(script.qrvfc_load_status));
  sim::TraceProblems(script);
  return script.qrvfc_load_status;
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_GetNumberOfAdapters
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_GetNumberOfAdapters() {
  return sim::LibraryCall("QRVFC_GetNumberOfAdapters",
                          [](const sim::LibraryScript& script) { return script.qrvfc_count; });
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_GetAdapterName
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_GetAdapterName(HBA_UINT32 index, char* name) {
  return sim::GetName("QRVFC_GetAdapterName", index, name,
                      [](const sim::AdapterScript& adapter) { return adapter.qrvfc_name_status; });
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_OpenAdapter
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_OpenAdapter(char* name) {
  return sim::Open("QRVFC_OpenAdapter", name);
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_GetAdapterAttributes2
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_GetAdapterAttributes2(HBA_UINT32 handle,
                                                       ExtendedAdapterAttributes* attributes) {
  return sim::AdapterCall(
      "QRVFC_GetAdapterAttributes2", handle, attributes,
      [](const sim::AdapterScript& adapter) { return adapter.extended_status; },
      [](const sim::AdapterScript& adapter, ExtendedAdapterAttributes& out) {
        std::memset(&out, 0, sizeof out);
        sim::FillAttributes(adapter, adapter.extended_node_wwn, out.standard);
        out.subsystemIds = adapter.subsystem_ids;
        out.pciBus = adapter.pci_bus;
        out.pciFunction = adapter.pci_function;
        out.pciDomain = adapter.pci_domain;
      });
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_CloseAdapter
FCFW_SIM_EXPORT void QRVFC_CloseAdapter(HBA_UINT32 handle) {
  sim::VoidCall("QRVFC_CloseAdapter", handle);
}
#endif

#ifndef FCFW_SIM_HBA_OMIT_QRVFC_FreeLibrary
FCFW_SIM_EXPORT HBA_UINT32 QRVFC_FreeLibrary() {
  return sim::LibraryCall("QRVFC_FreeLibrary",
                          [](const sim::LibraryScript&) { return HBA_UINT32{0}; });
}
#endif
