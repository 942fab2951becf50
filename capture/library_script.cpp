/*
 * Turns a LibraryReading into script text. The script begins with "# " comment lines and the
 * library's own statuses. Each adapter then gets an unindented "adapter" line, its own lines
 * indented two spaces, and a "port" block per port whose lines are indented four. ScriptLines
 * collects one block's "key value" lines under a fixed indent, and each Write function appends
 * that text to the caller's string, so blocks come out in call order. LibraryPlacementLine works
 * from the same reading to give the line that places the library by its absolute path.
 */
#include "capture/library_script.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "hba/attribute_text.h"
#include "hba/fixed_text.h"
#include "text/escaped_text.h"

namespace fcfw::capture {
namespace {

// Formats value as lowercase hexadecimal with a 0x prefix, e.g. 255 gives "0xff". The 24-byte
// buffer holds the longest case: 2 prefix characters, 16 digits and the NUL.
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, value);
  return text;
}

// Compares the raw bytes of the two WWN arrays.
bool SameWwn(const HBA_WWN& a, const HBA_WWN& b) {
  return std::memcmp(a.wwn, b.wwn, sizeof a.wwn) == 0;
}

// A value-initialized HBA_WWN has every byte zero, so this is true only for an all-zero WWN.
bool IsZero(const HBA_WWN& wwn) { return SameWwn(wwn, HBA_WWN{}); }

// True when every byte of the FC-4 type bitmap is zero.
bool IsZero(const HBA_FC4TYPES& types) {
  for (unsigned char byte : types.bits) {
    if (byte != 0) return false;
  }
  return true;
}

// Lines of one block, indented below its opening line.
class ScriptLines {
 public:
  // indent is put before every line: "" for the library, two spaces for an adapter, four for a
  // port.
  explicit ScriptLines(std::string indent) : indent_(std::move(indent)) {}

  // Writes the value even when it is zero.
  void number(const char* key, std::uint64_t value) {
    text_ += indent_ + key + ' ' + std::to_string(value) + '\n';
  }
  void numberUnlessZero(const char* key, std::uint64_t value) {
    if (value != 0) number(key, value);
  }
  void hexUnlessZero(const char* key, std::uint64_t value) {
    if (value != 0) text_ += indent_ + key + ' ' + Hex(value) + '\n';
  }
  void wwnUnlessZero(const char* key, const HBA_WWN& wwn) {
    if (!IsZero(wwn)) text_ += indent_ + key + ' ' + hba::WwnText(wwn) + '\n';
  }
  // N is deduced from the fixed char array, so FieldText gets the whole buffer length. The line is
  // written only when FieldText gives a non-empty string, which EscapeBytes then escapes.
  template <std::size_t N>
  void field(const char* key, const char (&field)[N]) {
    const std::string value = hba::FieldText(field, N);
    if (!value.empty()) text_ += indent_ + key + ' ' + EscapeBytes(value) + '\n';
  }
  void line(const std::string& line) { text_ += indent_ + line + '\n'; }
  // Callers append this once the block is complete.
  const std::string& text() const { return text_; }

 private:
  std::string indent_;
  std::string text_;
};

// ports_read is the number of port readings. number_of_ports is written only when the reported
// count disagrees with it, e.g. NumberOfPorts 2 with one port read writes "number_of_ports 2".
void WriteAttributes(const HBA_ADAPTERATTRIBUTES& attributes, std::size_t ports_read,
                     ScriptLines& lines) {
  lines.field("manufacturer", attributes.Manufacturer);
  lines.field("serial_number", attributes.SerialNumber);
  lines.field("model", attributes.Model);
  lines.field("model_description", attributes.ModelDescription);
  lines.field("node_symbolic_name", attributes.NodeSymbolicName);
  lines.field("hardware_version", attributes.HardwareVersion);
  lines.field("driver_version", attributes.DriverVersion);
  lines.field("option_rom_version", attributes.OptionROMVersion);
  lines.field("firmware_version", attributes.FirmwareVersion);
  lines.field("driver_name", attributes.DriverName);
  lines.wwnUnlessZero("node_wwn", attributes.NodeWWN);
  lines.hexUnlessZero("vendor_specific_id", attributes.VendorSpecificID);
  if (attributes.NumberOfPorts != ports_read) {
    lines.number("number_of_ports", attributes.NumberOfPorts);
  }
}

void WriteExtension(const ExtensionReading& extension, const HBA_WWN& node_wwn,
                    ScriptLines& lines) {
  // A nonzero extension status writes only the status; none of the block's fields follow.
  if (extension.status != 0) {
    lines.number("extended_status", extension.status);
    return;
  }
  const ExtendedAdapterAttributes& block = extension.block;
  lines.hexUnlessZero("subsystem_ids", block.subsystemIds);
  lines.hexUnlessZero("pci_bus", block.pciBus);
  lines.hexUnlessZero("pci_function", block.pciFunction);
  lines.hexUnlessZero("pci_domain", block.pciDomain);
  // node_wwn is all zero when the adapter's attributes were not read, so any nonzero extended node
  // WWN is then written.
  if (!SameWwn(block.standard.NodeWWN, node_wwn)) {
    lines.line("extended_node_wwn " + hba::WwnText(block.standard.NodeWWN));
  }
}

// Writes "  port" and then its lines at four spaces. A failed attributes read writes only that
// status, and neither attributes nor statistics follow.
void WritePort(const PortReading& port, const HBA_WWN& node_wwn, std::string& text) {
  text += "  port\n";
  ScriptLines lines("    ");
  if (port.attributes_status != HBA_STATUS_OK) {
    lines.number("attributes_status", port.attributes_status);
    text += lines.text();
    return;
  }
  const HBA_PORTATTRIBUTES& attributes = port.attributes;
  lines.wwnUnlessZero("port_wwn", attributes.PortWWN);
  // The port's node WWN is written only when it differs from the adapter's.
  if (!SameWwn(attributes.NodeWWN, node_wwn)) {
    lines.line("node_wwn " + hba::WwnText(attributes.NodeWWN));
  }
  lines.wwnUnlessZero("fabric_name", attributes.FabricName);
  lines.hexUnlessZero("fc_id", attributes.PortFcId);
  lines.numberUnlessZero("type", attributes.PortType);
  lines.numberUnlessZero("state", attributes.PortState);
  lines.numberUnlessZero("supported_class_of_service", attributes.PortSupportedClassofService);
  if (!IsZero(attributes.PortSupportedFc4Types)) {
    lines.line("supported_fc4_types " + hba::Fc4TypesText(attributes.PortSupportedFc4Types));
  }
  if (!IsZero(attributes.PortActiveFc4Types)) {
    lines.line("active_fc4_types " + hba::Fc4TypesText(attributes.PortActiveFc4Types));
  }
  lines.field("symbolic_name", attributes.PortSymbolicName);
  lines.field("os_device_name", attributes.OSDeviceName);
  lines.hexUnlessZero("supported_speed", attributes.PortSupportedSpeed);
  lines.hexUnlessZero("speed", attributes.PortSpeed);
  lines.numberUnlessZero("max_frame_size", attributes.PortMaxFrameSize);
  lines.numberUnlessZero("discovered_ports", attributes.NumberofDiscoveredPorts);
  if (port.statistics_status != HBA_STATUS_OK) {
    lines.number("statistics_status", port.statistics_status);
  } else {
    const HBA_PORTSTATISTICS& s = port.statistics;
    // The order of this array is the order of values on the statistics line, so reordering it
    // changes the script format.
    const HBA_INT64 counters[] = {s.SecondsSinceLastReset,
                                  s.TxFrames,
                                  s.TxWords,
                                  s.RxFrames,
                                  s.RxWords,
                                  s.LIPCount,
                                  s.NOSCount,
                                  s.ErrorFrames,
                                  s.DumpedFrames,
                                  s.LinkFailureCount,
                                  s.LossOfSyncCount,
                                  s.LossOfSignalCount,
                                  s.PrimitiveSeqProtocolErrCount,
                                  s.InvalidTxWordCount,
                                  s.InvalidCRCCount};
    std::string values;
    bool any = false;
    for (HBA_INT64 counter : counters) {
      values += ' ' + std::to_string(counter);
      any = any || counter != 0;
    }
    // The line appears only if some counter is nonzero, and then all fifteen are written, e.g.
    // TxFrames 5 and the rest zero gives "statistics 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0".
    if (any) lines.line("statistics" + values);
  }
  text += lines.text();
}

// The adapter line is unindented and carries the escaped name; the handle is always written.
void WriteAdapter(const AdapterReading& adapter, std::string& text) {
  text += "adapter " + EscapeBytes(adapter.name) + '\n';
  ScriptLines lines("  ");
  lines.line("handle " + Hex(adapter.handle));
  lines.numberUnlessZero("name_status", adapter.name_status);
  lines.numberUnlessZero("qrvfc_name_status", adapter.management_name_status);
  // attributes_status is optional. When it is absent, nothing about attributes is written. When it
  // is present but not OK, only the status is written. The attributes and their node WWN are used
  // only when it is OK.
  const bool attributes_read =
      adapter.attributes_status && *adapter.attributes_status == HBA_STATUS_OK;
  if (adapter.attributes_status && !attributes_read) {
    lines.number("attributes_status", *adapter.attributes_status);
  }
  if (attributes_read) WriteAttributes(adapter.attributes, adapter.ports.size(), lines);
  // A zero WWN here makes the extension and every port write their node WWN whenever it is
  // nonzero.
  const HBA_WWN node_wwn = attributes_read ? adapter.attributes.NodeWWN : HBA_WWN{};
  if (adapter.extension) WriteExtension(*adapter.extension, node_wwn, lines);
  text += lines.text();
  // Port blocks are appended after the adapter's own lines, so they follow its attributes and
  // extension.
  for (const PortReading& port : adapter.ports) WritePort(port, node_wwn, text);
}

}  // namespace

// The path and each note come first as "# " lines, so the library's lines precede all adapter
// blocks.
std::string LibraryScriptText(const LibraryReading& reading) {
  ScriptLines library("");
  library.line("# " + EscapeBytes(reading.path));
  for (const std::string& note : reading.notes) library.line("# " + EscapeBytes(note));
  if (reading.registers) {
    library.numberUnlessZero("register_status", reading.register_status);
    // Version 1 is left out; any other version is written, zero included.
    if (reading.version != 1) library.number("version", reading.version);
    library.numberUnlessZero("load_status", reading.load_status);
    std::string missing;
    // Each slot flagged in missing adds its entry point name, in slot order, to a single "missing"
    // line.
    for (std::size_t slot = 0; slot < hba::kEntryPointCount; ++slot) {
      if (reading.missing[slot]) missing += std::string(" ") + hba::kEntryPointNames[slot];
    }
    if (!missing.empty()) library.line("missing" + missing);
    // count is written only when it differs from the number of adapters read; the same holds for
    // qrvfc_count below.
    if (reading.count != reading.adapters.size()) library.number("count", reading.count);
  }
  // The management statuses appear only when the management library was read.
  if (reading.management_read) {
    library.numberUnlessZero("qrvfc_load_status", reading.management_load_status);
    if (reading.management_count != reading.adapters.size()) {
      library.number("qrvfc_count", reading.management_count);
    }
  }
  std::string text = library.text();
  for (const AdapterReading& adapter : reading.adapters) WriteAdapter(adapter, text);
  return text;
}

std::string LibraryPlacementLine(const LibraryReading& reading) {
  // A path found through the loader's search or the working directory names no one place.
  if (reading.path.empty() || reading.path.front() != '/') return "";
  // Drops every leading slash, e.g. "/usr/lib/libx.so" gives "usr/lib/libx.so".
  std::string line = reading.path.substr(reading.path.find_first_not_of('/'));
  // A missing registration counts only for a library that was listed and opened. It takes
  // precedence over a missing management symbol, so at most one " without" suffix is added.
  if (reading.listed && reading.opened && !reading.registers) {
    return line + " without HBA_RegisterLibrary";
  }
  if (!reading.missing_management_symbol.empty()) {
    return line + " without " + reading.missing_management_symbol;
  }
  return line;
}

}  // namespace fcfw::capture
