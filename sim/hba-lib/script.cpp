/*
 * Turns the text of an HBA library script into a LibraryScript. Each line is a key and a value:
 * "adapter" and "port" lines open new blocks, and other keys are looked up in the field table of
 * the current block. The member's type chooses the ParseValue overload through std::visit over the
 * Field variant. A line that cannot be used becomes a ScriptProblem carrying its line number, and
 * parsing goes on. After the last line, Finish fills in defaults for keys a block left unset,
 * which is why the Parser records the keys each block set.
 */
#include "sim/hba-lib/script.h"

#include <limits>
#include <set>
#include <type_traits>
#include <variant>

#include "text/escaped_text.h"

namespace fcfw::sim {

// Accepts a slot name from kEntryPointNames either whole or without its trailing "Handler", so
// "GetVersionHandler" and "GetVersion" give the same index. Returns kEntryPointCount when nothing
// matches, and callers test for that value as "not found".
std::size_t EntryPointIndex(std::string_view name) {
  constexpr std::string_view kSuffix = "Handler";
  for (std::size_t i = 0; i < kEntryPointCount; ++i) {
    std::string_view slot = kEntryPointNames[i];
    if (name == slot || name == slot.substr(0, slot.size() - kSuffix.size())) return i;
  }
  return kEntryPointCount;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// value without the blanks and carriage returns around it.
std::string_view Trim(std::string_view value) {
  // Carriage returns are stripped along with blanks, so a script with CRLF line ends parses the
  // same as one with LF.
  auto strip = [](char c) { return IsBlank(c) || c == '\r'; };
  while (!value.empty() && strip(value.front())) value.remove_prefix(1);
  while (!value.empty() && strip(value.back())) value.remove_suffix(1);
  return value;
}

// The blank-separated words of value.
std::vector<std::string_view> Words(std::string_view value) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (IsBlank(value[i]) || value[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < value.size() && !IsBlank(value[i]) && value[i] != '\r') ++i;
    if (i > start) words.push_back(value.substr(start, i - start));
  }
  return words;
}

// A number as written: an optional minus sign, then decimal digits or "0x" and hexadecimal
// digits. Fails on anything else and on a magnitude beyond 64 bits.
bool ParseMagnitude(std::string_view text, bool& negative, std::uint64_t& magnitude) {
  // A lone "-" fails because nothing is left after it. "0x" with no digits stays base 10 because
  // of the size check, and then fails on the 'x'.
  negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  magnitude = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    // Rejects non-hex characters as well as hex letters in a decimal number, so "1a" fails while
    // "0x1a" gives 26.
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    // Tests for overflow before multiplying: the step is refused when magnitude * base + digit
    // would pass 2^64 - 1.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return false;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }
  return true;
}

// String values are unescaped as they stand, untrimmed, and never fail; the error text is left
// untouched.
bool ParseValue(std::string_view raw, std::string& out, std::string&) {
  out = UnescapeBytes(raw);
  return true;
}

// 32-bit values: 0 to 0xFFFFFFFF, or a negative value down to -2^31 taken as its bit pattern.
bool ParseValue(std::string_view raw, HBA_UINT32& out, std::string& error) {
  std::string_view text = Trim(raw);
  bool negative = false;
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<HBA_UINT32>::max();
  if (!ParseMagnitude(text, negative, magnitude) ||
      magnitude > (negative ? (kMax + 1) / 2 : kMax)) {
    error = "not a 32-bit number: \"" + std::string(text) + "\"";
    return false;
  }
  // Negation wraps modulo 2^64 and the cast keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF.
  out = static_cast<HBA_UINT32>(negative ? 0 - magnitude : magnitude);
  return true;
}

bool ParseValue(std::string_view raw, HBA_UINT8& out, std::string& error) {
  std::string_view text = Trim(raw);
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (!ParseMagnitude(text, negative, magnitude) || negative || magnitude > 0xFF) {
    error = "not a number from 0 to 255: \"" + std::string(text) + "\"";
    return false;
  }
  out = static_cast<HBA_UINT8>(magnitude);
  return true;
}

// 64-bit counters: a negative value down to -2^63, or up to 0xFFFFFFFFFFFFFFFF taken as its bit
// pattern.
bool ParseValue(std::string_view text, HBA_INT64& out, std::string& error) {
  // No Trim here, because SetStatistics passes words that are already split on blanks. A positive
  // magnitude up to 2^64 - 1 is allowed and taken as its bit pattern, so 0xFFFFFFFFFFFFFFFF reads
  // as -1.
  bool negative = false;
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kNegativeLimit = std::uint64_t{1} << 63;
  if (!ParseMagnitude(text, negative, magnitude) || (negative && magnitude > kNegativeLimit)) {
    error = "not a 64-bit number: \"" + std::string(text) + "\"";
    return false;
  }
  out = static_cast<HBA_INT64>(negative ? 0 - magnitude : magnitude);
  return true;
}

// Eight bytes of two hexadecimal digits, separated by colons or all together.
bool ParseValue(std::string_view raw, HBA_WWN& out, std::string& error) {
  std::string_view text = Trim(raw);
  HBA_WWN wwn{};
  // 23 characters means eight pairs with seven colons and 16 means bare digits. The form is chosen
  // by length alone, so a string that mixes the two fails. Both lengths keep every text[pos] index
  // in range.
  bool colons = text.size() == 23;
  bool ok = text.size() == 23 || text.size() == 16;
  std::size_t pos = 0;
  for (std::size_t i = 0; ok && i < 8; ++i) {
    if (colons && i > 0 && text[pos++] != ':') ok = false;
    int high = ok ? HexDigitValue(text[pos]) : -1;
    int low = ok ? HexDigitValue(text[pos + 1]) : -1;
    ok = high >= 0 && low >= 0;
    wwn.wwn[i] = static_cast<HBA_UINT8>(ok ? high * 16 + low : 0);
    pos += 2;
  }
  if (!ok) {
    error = "not a WWN: \"" + std::string(text) + "\"";
    return false;
  }
  out = wwn;
  return true;
}

// The 32 bytes of an FC-4 type bit map as 64 hexadecimal digits, first byte first.
bool ParseValue(std::string_view raw, HBA_FC4TYPES& out, std::string& error) {
  std::string_view text = Trim(raw);
  HBA_FC4TYPES types{};
  // Exactly 64 characters are required; any other length fails before a single byte is read.
  bool ok = text.size() == 2 * sizeof types.bits;
  for (std::size_t i = 0; ok && i < sizeof types.bits; ++i) {
    int high = HexDigitValue(text[2 * i]);
    int low = HexDigitValue(text[2 * i + 1]);
    ok = high >= 0 && low >= 0;
    types.bits[i] = static_cast<HBA_UINT8>(ok ? high * 16 + low : 0);
  }
  if (!ok) {
    error = "not 64 hexadecimal digits: \"" + std::string(text) + "\"";
    return false;
  }
  out = types;
  return true;
}

// A key of a block and the member it sets.
template <typename Block>
struct Field {
  // One pointer to member for each type that has a ParseValue overload; Assign visits it, so the
  // parser is picked by the member's type.
  std::string_view key;
  std::variant<std::string Block::*, HBA_UINT32 Block::*, HBA_UINT8 Block::*, HBA_WWN Block::*,
               HBA_FC4TYPES Block::*>
      member;
};

const Field<LibraryScript> kLibraryFields[] = {
    {"register_status", &LibraryScript::register_status},
    {"version", &LibraryScript::version},
    {"load_status", &LibraryScript::load_status},
    {"count", &LibraryScript::count},
    {"qrvfc_load_status", &LibraryScript::qrvfc_load_status},
    {"qrvfc_count", &LibraryScript::qrvfc_count},
};

const Field<AdapterScript> kAdapterFields[] = {
    {"handle", &AdapterScript::handle},
    {"name_status", &AdapterScript::name_status},
    {"attributes_status", &AdapterScript::attributes_status},
    {"extended_status", &AdapterScript::extended_status},
    {"qrvfc_name_status", &AdapterScript::qrvfc_name_status},
    {"manufacturer", &AdapterScript::manufacturer},
    {"serial_number", &AdapterScript::serial_number},
    {"model", &AdapterScript::model},
    {"model_description", &AdapterScript::model_description},
    {"node_symbolic_name", &AdapterScript::node_symbolic_name},
    {"hardware_version", &AdapterScript::hardware_version},
    {"driver_version", &AdapterScript::driver_version},
    {"option_rom_version", &AdapterScript::option_rom_version},
    {"firmware_version", &AdapterScript::firmware_version},
    {"driver_name", &AdapterScript::driver_name},
    {"node_wwn", &AdapterScript::node_wwn},
    {"vendor_specific_id", &AdapterScript::vendor_specific_id},
    {"number_of_ports", &AdapterScript::number_of_ports},
    {"subsystem_ids", &AdapterScript::subsystem_ids},
    {"pci_bus", &AdapterScript::pci_bus},
    {"pci_function", &AdapterScript::pci_function},
    {"pci_domain", &AdapterScript::pci_domain},
    {"extended_node_wwn", &AdapterScript::extended_node_wwn},
};

const Field<PortScript> kPortFields[] = {
    {"node_wwn", &PortScript::node_wwn},
    {"port_wwn", &PortScript::port_wwn},
    {"fabric_name", &PortScript::fabric_name},
    {"fc_id", &PortScript::fc_id},
    {"type", &PortScript::type},
    {"state", &PortScript::state},
    {"supported_class_of_service", &PortScript::supported_class_of_service},
    {"supported_fc4_types", &PortScript::supported_fc4_types},
    {"active_fc4_types", &PortScript::active_fc4_types},
    {"symbolic_name", &PortScript::symbolic_name},
    {"os_device_name", &PortScript::os_device_name},
    {"supported_speed", &PortScript::supported_speed},
    {"speed", &PortScript::speed},
    {"max_frame_size", &PortScript::max_frame_size},
    {"discovered_ports", &PortScript::discovered_ports},
    {"attributes_status", &PortScript::attributes_status},
    {"statistics_status", &PortScript::statistics_status},
};

// Keeps a key that is not known apart from a bad value, so that ParseLine can write the
// unknown-key message only in the first case.
enum class Assigned { kDone, kBadValue, kUnknownKey };

// Searches the table by key in order. On a bad value, ParseValue has already written the error,
// and the member keeps its earlier value.
template <typename Block, std::size_t N>
Assigned Assign(const Field<Block> (&fields)[N], Block& block, std::string_view key,
                std::string_view value, std::string& error) {
  for (const Field<Block>& field : fields) {
    if (field.key != key) continue;
    bool ok = std::visit([&](auto member) { return ParseValue(value, block.*member, error); },
                         field.member);
    return ok ? Assigned::kDone : Assigned::kBadValue;
  }
  return Assigned::kUnknownKey;
}

enum class Scope { kLibrary, kAdapter, kPort };

// adapter_keys_[i] and port_keys_[i][j] grow together with script_.adapters and their ports, so
// one index serves both. Finish depends on that alignment.
class Parser {
 public:
  LibraryScript Parse(std::string_view text) {
    std::size_t number = 0;
    // Lines are split on '\n' and numbered from 1. A final newline ends the loop without producing
    // an extra empty line.
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ParseLine(++number, text.substr(pos, end - pos));
      pos = end + 1;
    }
    Finish();
    return std::move(script_);
  }

 private:
  void ParseLine(std::size_t number, std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    // Blank lines are skipped, and so are lines whose first non-blank character is '#'. A '#'
    // later in a line belongs to the value.
    if (Trim(line).empty() || line.front() == '#') return;
    std::size_t key_end = 0;
    while (key_end < line.size() && !IsBlank(line[key_end])) ++key_end;
    std::string_view key = Trim(line.substr(0, key_end));
    // The value starts after the single blank that ends the key. String values keep any further
    // blanks, so "model  X" gives " X", while numeric parsers trim them.
    std::string_view value = line.substr(key_end < line.size() ? key_end + 1 : key_end);

    std::string error;
    Assigned assigned = Assigned::kUnknownKey;
    // "adapter" is taken in every scope and always opens a new block. The key-set vectors grow in
    // the same step so that the indices stay aligned.
    if (key == "adapter") {
      script_.adapters.emplace_back();
      script_.adapters.back().name = UnescapeBytes(value);
      adapter_keys_.emplace_back();
      port_keys_.emplace_back();
      scope_ = Scope::kAdapter;
      return;
    }
    // Before the first adapter, "port" falls through to library scope, where it is reported as an
    // unknown key.
    if (key == "port" && scope_ != Scope::kLibrary) {
      script_.adapters.back().ports.emplace_back();
      port_keys_.back().emplace_back();
      scope_ = Scope::kPort;
      return;
    }
    // Once a port is open, only port keys are accepted until the next "adapter" line, so an
    // adapter key written after a port line is unknown.
    switch (scope_) {
      case Scope::kLibrary:
        if (key == "missing") {
          assigned = SetMissing(value, error);
        } else {
          assigned = Assign(kLibraryFields, script_, key, value, error);
          // A key is recorded only when it was assigned, so a failed value still leaves Finish's
          // default in place.
          if (assigned == Assigned::kDone) library_keys_.insert(std::string(key));
        }
        break;
      case Scope::kAdapter:
        assigned = Assign(kAdapterFields, script_.adapters.back(), key, value, error);
        if (assigned == Assigned::kDone) adapter_keys_.back().insert(std::string(key));
        break;
      case Scope::kPort: {
        PortScript& port = script_.adapters.back().ports.back();
        assigned = key == "statistics" ? SetStatistics(port, value, error)
                                       : Assign(kPortFields, port, key, value, error);
        if (assigned == Assigned::kDone) port_keys_.back().back().insert(std::string(key));
        break;
      }
    }
    if (assigned == Assigned::kUnknownKey) {
      // Indexed by the order of the Scope values; the two must change together.
      static constexpr const char* kScopeNames[] = {"before the first adapter",
                                                    "in an adapter block", "in a port block"};
      error = "unknown key \"" + std::string(key) + "\" " + kScopeNames[static_cast<int>(scope_)];
    }
    // A bad line is skipped but still recorded, so it also appears in the trace.
    if (assigned != Assigned::kDone) script_.problems.push_back({number, error});
  }

  // Stops at the first name that is not known; the names before it stay set. A repeated name only
  // sets its bit again.
  Assigned SetMissing(std::string_view value, std::string& error) {
    for (std::string_view name : Words(value)) {
      std::size_t index = EntryPointIndex(name);
      if (index == kEntryPointCount) {
        error = "no entry point \"" + std::string(name) + "\"";
        return Assigned::kBadValue;
      }
      script_.missing.set(index);
    }
    return Assigned::kDone;
  }

  static Assigned SetStatistics(PortScript& port, std::string_view value, std::string& error) {
    std::vector<std::string_view> words = Words(value);
    // Needs exactly one word per counter. Parsing goes into a temporary, so one bad word leaves
    // the port's earlier counters whole.
    if (words.size() != port.statistics.size()) {
      error = "statistics takes 15 values, not " + std::to_string(words.size());
      return Assigned::kBadValue;
    }
    std::array<HBA_INT64, 15> statistics{};
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!ParseValue(words[i], statistics[i], error)) return Assigned::kBadValue;
    }
    port.statistics = statistics;
    return Assigned::kDone;
  }

  // Defaults are filled only after every line has been read, so the order of keys within a block
  // does not matter. An unset handle becomes the block's position counted from 1 (the third
  // adapter gets 3). The counts follow the number of blocks, and each port's node_wwn and the
  // extended_node_wwn follow the adapter's node_wwn.
  void Finish() {
    const auto blocks = static_cast<HBA_UINT32>(script_.adapters.size());
    if (!library_keys_.count("count")) script_.count = blocks;
    if (!library_keys_.count("qrvfc_count")) script_.qrvfc_count = blocks;
    for (std::size_t i = 0; i < script_.adapters.size(); ++i) {
      AdapterScript& adapter = script_.adapters[i];
      const std::set<std::string>& keys = adapter_keys_[i];
      if (!keys.count("handle")) adapter.handle = static_cast<HBA_UINT32>(i + 1);
      if (!keys.count("number_of_ports")) {
        adapter.number_of_ports = static_cast<HBA_UINT32>(adapter.ports.size());
      }
      if (!keys.count("extended_node_wwn")) adapter.extended_node_wwn = adapter.node_wwn;
      for (std::size_t j = 0; j < adapter.ports.size(); ++j) {
        if (!port_keys_[i][j].count("node_wwn")) adapter.ports[j].node_wwn = adapter.node_wwn;
      }
    }
  }

  LibraryScript script_;
  Scope scope_ = Scope::kLibrary;
  std::set<std::string> library_keys_;
  std::vector<std::set<std::string>> adapter_keys_;            // the keys each adapter set
  std::vector<std::vector<std::set<std::string>>> port_keys_;  // the keys each port set
};

}  // namespace

// A new Parser for each call, so no scope or key sets carry over from one script to the next.
LibraryScript ParseScript(std::string_view text) { return Parser().Parse(text); }

}  // namespace fcfw::sim
