#include "capture/anonymizer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "text/escaped_text.h"
#include "text/text.h"

namespace fcfw::capture {
namespace {

constexpr std::size_t kWwnTextLength = 23;  // eight pairs and seven separators
constexpr std::size_t kWwnDigits = 16;
// Shorter serial numbers and names are replaced only where they stand whole: inside other texts
// they could be any word.
constexpr std::size_t kShortestHiddenInside = 4;

// A function-local static, built on first use and shared after that.
const std::set<std::string>& WwnKeys() {
  static const std::set<std::string> keys = {"node_wwn", "port_wwn", "fabric_name",
                                             "extended_node_wwn"};
  return keys;
}
constexpr const char* kSerialKey = "serial_number";
constexpr const char* kNodeNameKey = "node_symbolic_name";

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The caller must already have checked IsHex. For example, 'C' becomes 'c' - 'a' + 10 = 12, and
// '7' becomes 7.
unsigned HexValue(char c) {
  return static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                   ? c - '0'
                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// A WWN written as eight pairs joined by separator at text[at]; nothing else counts.
bool ParseSeparatedWwn(const std::string& text, std::size_t at, char separator, WwnBytes& wwn) {
  // Needs 23 characters from at, with pair i starting at at + 3i. No separator is checked after
  // the eighth pair, so whatever follows is left to StandsAlone. For example,
  // "10:00:00:00:c9:aa:bb:01" gives the bytes 0x10, 0x00, 0x00, 0x00, 0xc9, 0xaa, 0xbb, 0x01.
  if (at + kWwnTextLength > text.size()) return false;
  for (std::size_t pair = 0; pair < 8; ++pair) {
    const std::size_t place = at + pair * 3;
    if (!IsHex(text[place]) || !IsHex(text[place + 1])) return false;
    if (pair < 7 && text[place + 2] != separator) return false;
    wwn[pair] = static_cast<std::uint8_t>(HexValue(text[place]) * 16 + HexValue(text[place + 1]));
  }
  return true;
}

bool ParseDigitsWwn(const std::string& text, std::size_t at, WwnBytes& wwn) {
  // Needs 16 hex digits in a row with no separators, pair i starting at at + 2i.
  if (at + kWwnDigits > text.size()) return false;
  for (std::size_t pair = 0; pair < 8; ++pair) {
    const char high = text[at + pair * 2];
    const char low = text[at + pair * 2 + 1];
    if (!IsHex(high) || !IsHex(low)) return false;
    wwn[pair] = static_cast<std::uint8_t>(HexValue(high) * 16 + HexValue(low));
  }
  return true;
}

// Whether what stands at text[at] (one side of a match) continues it: a hexadecimal digit, or the
// separator followed (away from the match) by one.
bool Continues(const std::string& text, std::size_t at, int away, char separator) {
  if (at >= text.size()) return false;
  if (IsHex(text[at])) return true;
  if (separator == 0 || text[at] != separator) return false;
  // When away is -1 the cast gives SIZE_MAX, so the sum wraps round to at - 1. When at is 0 it
  // wraps to SIZE_MAX, which fails the bound check.
  const std::size_t beyond = at + static_cast<std::size_t>(away);
  return beyond < text.size() && IsHex(text[beyond]);
}

// In "aa:10:00:…" the ':' before the run is followed, leftward, by the hex digit 'a', so the run
// is not taken as a WWN. With separator 0, only an adjacent hex digit rules a run out.
bool StandsAlone(const std::string& text, std::size_t at, std::size_t length, char separator) {
  const bool before = at > 0 && Continues(text, at - 1, -1, separator);
  return !before && !Continues(text, at + length, 1, separator);
}

// Only 'A' to 'F' count, so a WWN written with decimal digits alone is rewritten in lower case.
bool HasUpperCaseDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
}

std::string WwnText(const WwnBytes& wwn, char separator, bool upper) {
  std::string text;
  for (std::size_t pair = 0; pair < 8; ++pair) {
    char digits[3];
    // Two hex digits and the terminator fill the 3-byte buffer exactly.
    std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", wwn[pair]);
    text += digits;
    if (separator != 0 && pair < 7) text += separator;
  }
  return text;
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool SameIgnoringCase(const std::string& text, std::size_t at, const std::string& word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

// Every place original stands in text replaced with stand_in: anywhere when it is long enough,
// else only where it is the whole text.
std::string ReplaceAll(const std::string& text, const std::string& original,
                       const std::string& stand_in) {
  // Equality with the whole text replaces it whatever its length, including values shorter than
  // kShortestHiddenInside.
  if (text == original) return stand_in;
  if (original.size() < kShortestHiddenInside) return text;
  std::string result;
  std::size_t start = 0;
  // Each search resumes after the previous occurrence, so overlapping occurrences are replaced
  // left to right, once each.
  for (std::size_t found = text.find(original); found != std::string::npos;
       found = text.find(original, start)) {
    result.append(text, start, found - start).append(stand_in);
    start = found + original.size();
  }
  return result.append(text, start, std::string::npos);
}

// A script line's parts: its indentation, its key and its value (still escaped).
struct ScriptLine {
  std::string indent;
  std::string key;
  std::string value;
  bool has_value = false;
};

ScriptLine SplitScriptLine(const std::string& line) {
  ScriptLine parts;
  // On a blank line find_first_not_of gives npos, which clamps to the line's size, leaving an
  // empty key and no value. Only a space ends the key; a tab does not.
  const std::size_t key_start = std::min(line.find_first_not_of(" \t"), line.size());
  parts.indent = line.substr(0, key_start);
  const std::size_t blank = line.find(' ', key_start);
  parts.key =
      line.substr(key_start, blank == std::string::npos ? std::string::npos : blank - key_start);
  if (blank != std::string::npos) {
    // The value is everything after the first space, including any further spaces.
    parts.value = line.substr(blank + 1);
    parts.has_value = true;
  }
  return parts;
}

std::string Numbered(const char* prefix, std::size_t number, int width) {
  char text[64];
  // Pads the number with zeros to width: ("ANONSERIAL", 3, 4) gives "ANONSERIAL0003", and larger
  // numbers simply grow wider.
  std::snprintf(text, sizeof text, "%s%0*zu", prefix, width, number);
  return text;
}

}  // namespace

Anonymizer::Anonymizer(const std::vector<std::string>& scripts,
                       const std::vector<std::string>& texts, const std::string& host_name) {
  for (const std::string& script : scripts) learnScript(script);
  for (const std::string& text : texts) learnWwnsIn(text);
  assignWwnStandIns();
  // For "db1.example.org" this also yields "db1". With no dot the label equals the full name and
  // is skipped as a duplicate. The full name is stored first, so hideHostName replaces it whole
  // before the shorter label's pass.
  const std::string first_label = host_name.substr(0, host_name.find('.'));
  for (const std::string& name : {host_name, first_label}) {
    if (!name.empty() &&
        std::find(host_names_.begin(), host_names_.end(), name) == host_names_.end()) {
      host_names_.push_back(name);
    }
  }
}

void Anonymizer::learnScript(const std::string& script) {
  for (const std::string& line : SplitLines(script)) {
    const ScriptLine parts = SplitScriptLine(line);
    if (!parts.has_value) continue;
    const std::string value = UnescapeBytes(parts.value);
    if (WwnKeys().count(parts.key) != 0) {
      WwnBytes wwn{};
      // The value must begin with a colon-separated WWN; StandsAlone is not checked here, so
      // anything after its 23 characters is ignored.
      if (ParseSeparatedWwn(value, 0, ':', wwn)) learnWwn(wwn);
    } else if (parts.key == kSerialKey) {
      learnSerial(value);
    } else if (parts.key == kNodeNameKey) {
      learnNodeName(value);
    }
  }
  // WWNs inside the other texts (names, comments) too.
  learnWwnsIn(script);
}

void Anonymizer::learnWwnsIn(const std::string& text) {
  for (std::size_t at = 0; at + kWwnTextLength <= text.size(); ++at) {
    // Both separated forms are tried at each offset. Bare 16-digit runs are never learned, only
    // replaced by hideWwns once known.
    for (char separator : {':', '-'}) {
      WwnBytes wwn{};
      if (ParseSeparatedWwn(text, at, separator, wwn) &&
          StandsAlone(text, at, kWwnTextLength, separator)) {
        learnWwn(wwn);
      }
    }
  }
}

void Anonymizer::learnWwn(const WwnBytes& wwn) {
  if (wwn == WwnBytes{} || wwns_.count(wwn) != 0) return;
  wwns_.emplace(wwn, wwn);
  wwn_order_.push_back(wwn);
}

void Anonymizer::learnSerial(const std::string& serial) {
  if (serial.empty() || serials_.count(serial) != 0) return;
  // Numbered by how many serials came before: the first becomes "ANONSERIAL0001".
  serials_.emplace(serial, Numbered("ANONSERIAL", serials_.size() + 1, 4));
}

void Anonymizer::learnNodeName(const std::string& name) {
  if (name.empty() || node_names_.count(name) != 0) return;
  node_names_.emplace(name, Numbered("anonymized node ", node_names_.size() + 1, 1));
}

void Anonymizer::assignWwnStandIns() {
  // One counter shared by all WWNs, so each gets a different number.
  std::uint16_t number = 0;
  for (const WwnBytes& wwn : wwn_order_) {
    WwnBytes stand_in{};
    do {
      ++number;
      // Keeps the first byte, zeroes the next five and puts the number in the last two. For
      // example, the first learned WWN 10:00:00:00:c9:aa:bb:01 becomes 10:00:00:00:00:00:00:01,
      // unless that value was itself learned, in which case the number moves on to 2.
      stand_in = {wwn[0],
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number & 0xFF)};
    } while (wwns_.count(stand_in) != 0);
    wwns_[wwn] = stand_in;
  }
}

WwnBytes Anonymizer::wwnStandIn(const WwnBytes& wwn) const {
  const auto found = wwns_.find(wwn);
  // A WWN that was never learned comes back unchanged.
  return found != wwns_.end() ? found->second : wwn;
}

std::string Anonymizer::hideWwns(const std::string& text) const {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    WwnBytes wwn{};
    bool replaced = false;
    for (char separator : {':', '-'}) {
      if (ParseSeparatedWwn(text, at, separator, wwn) &&
          StandsAlone(text, at, kWwnTextLength, separator)) {
        const std::string original = text.substr(at, kWwnTextLength);
        // Keeps the original's separator and letter case. An unknown WWN is re-rendered from its
        // own bytes.
        result += WwnText(wwnStandIn(wwn), separator, HasUpperCaseDigit(original));
        at += kWwnTextLength;
        replaced = true;
        break;
      }
    }
    // A bare 16-digit run is replaced only if its WWN was learned, since such a run may be some
    // other hex value.
    if (!replaced && ParseDigitsWwn(text, at, wwn) && StandsAlone(text, at, kWwnDigits, 0) &&
        wwns_.count(wwn) != 0) {
      result += WwnText(wwnStandIn(wwn), 0, HasUpperCaseDigit(text.substr(at, kWwnDigits)));
      at += kWwnDigits;
      replaced = true;
    }
    // With no match here, one character is copied and the scan tries again at the next offset.
    if (!replaced) result += text[at++];
  }
  return result;
}

std::string Anonymizer::hideHostName(const std::string& text) const {
  std::string result = text;
  for (const std::string& name : host_names_) {
    std::string replaced;
    std::size_t at = 0;
    while (at < result.size()) {
      // Word characters are letters and digits only, so '.', '-' and '_' end a name. Matching
      // ignores case.
      const bool word_starts = at == 0 || !IsWordCharacter(result[at - 1]);
      const std::size_t end = at + name.size();
      if (word_starts && SameIgnoringCase(result, at, name) &&
          (end >= result.size() || !IsWordCharacter(result[end]))) {
        replaced += kHostStandIn;
        at = end;
      } else {
        replaced += result[at++];
      }
    }
    // Each name's pass works on the result of the previous name's pass.
    result = replaced;
  }
  return result;
}

std::string Anonymizer::text(const std::string& text) const {
  std::string result = text;
  // The longest first, so that a name holding another is replaced whole.
  std::vector<std::pair<std::string, std::string>> whole(node_names_.begin(), node_names_.end());
  whole.insert(whole.end(), serials_.begin(), serials_.end());
  // stable_sort keeps node names ahead of serials of the same length.
  std::stable_sort(whole.begin(), whole.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [original, stand_in] : whole) result = ReplaceAll(result, original, stand_in);
  return hideHostName(hideWwns(result));
}

std::string Anonymizer::script(const std::string& text) const {
  std::string result;
  for (const std::string& line : SplitLines(text)) {
    const ScriptLine parts = SplitScriptLine(line);
    if (!parts.has_value) {
      result += line + '\n';
      continue;
    }
    const std::string value = UnescapeBytes(parts.value);
    std::string hidden;
    if (parts.key == kSerialKey && serials_.count(value) != 0) {
      hidden = serials_.at(value);
    } else if (parts.key == kNodeNameKey && node_names_.count(value) != 0) {
      hidden = node_names_.at(value);
    } else {
      hidden = this->text(value);
    }
    // The value is re-escaped while the indentation and key are kept. Every output line ends with
    // '\n'.
    result += parts.indent + parts.key + ' ' + EscapeBytes(hidden) + '\n';
  }
  return result;
}

}  // namespace fcfw::capture
