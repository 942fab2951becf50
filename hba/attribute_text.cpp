/*
 * Turns raw HBA attribute values into display text. Byte arrays become hexadecimal, enumerated
 * values become names from small tables, and vendor strings are tidied in place. Speeds are
 * treated as a bit set and matched by the first set bit in table order. States and types are
 * matched by exact value, and anything unmatched reads as "Unknown".
 */
#include "hba/attribute_text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fcfw::hba {
namespace {

// Spaces, control bytes, "~" and every byte above 0x7E fall outside this range, so cleanText
// treats them as trailing junk.
bool IsKept(unsigned char byte) { return byte >= 0x21 && byte <= 0x7D; }

template <typename Value>
struct NamedValue {
  Value value;
  const char* text;
};

constexpr const char* kUnknown = "Unknown";

// Order matters because speedText returns the first entry whose bit is set. For example, 0x30
// reads as "16 GB", not "8 GB".
constexpr NamedValue<HBA_PORTSPEED> kSpeeds[] = {
    {0x8000, "Not Negotiated"},
    {0x20, "16 GB"},
    {0x4, "10 GB"},
    {0x10, "8 GB"},
    {0x8, "4 GB"},
    {0x2, "2 GB"},
    {0x1, "1 GB"},
};

constexpr NamedValue<HBA_PORTSTATE> kStates[] = {
    {2, "Online"},    {3, "Offline"}, {4, "Bypassed"}, {5, "Diagnostics Mode"},
    {6, "Link Down"}, {7, "Error"},   {8, "Loopback"},
};

constexpr NamedValue<HBA_PORTTYPE> kTypes[] = {
    {2, "Other"},
    {3, "Not Present"},
    {5, "Fabric"},
    {6, "Public Loop"},
    {7, "FL Port"},
    {8, "Fabric Port"},
    {9, "Fabric expansion port"},
    {10, "Generic Fabric Port"},
    {20, "Private Loop"},
    {21, "Point to Point"},
};

template <typename Value, std::size_t N>
std::string NameOf(const NamedValue<Value> (&table)[N], Value value) {
  for (const NamedValue<Value>& entry : table) {
    if (entry.value == value) return entry.text;
  }
  return kUnknown;
}

}  // namespace

void cleanText(char* text) {
  const long length = static_cast<long>(std::strlen(text));
  // The scan starts on the terminator at text[length] and never looks at index 0. For "AB  \n"
  // (length 5), last falls from 5 to 1 at "B", and a NUL is then written at 2, leaving "AB".
  long last = length;
  while (last >= 1 && !IsKept(static_cast<unsigned char>(text[last]))) --last;
  // When the final byte is already kept, last is length - 1 and nothing is cut.
  if (last < length - 1) text[last + 1] = '\0';

  std::string collapsed;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed += *at;
  }
  // Collapsing never lengthens the text, so the copy fits in the cleared bytes. The original
  // terminator at text[length] still ends the result.
  std::memset(text, 0, static_cast<std::size_t>(length));
  std::memcpy(text, collapsed.data(), collapsed.size());
}

std::string WwnText(const HBA_WWN& wwn) {
  char text[24];
  // The 24 bytes hold 23 characters plus the NUL.
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X", wwn.wwn[0],
                wwn.wwn[1], wwn.wwn[2], wwn.wwn[3], wwn.wwn[4], wwn.wwn[5], wwn.wwn[6], wwn.wwn[7]);
  return text;
}

std::string Fc4TypesText(const HBA_FC4TYPES& types) {
  std::string text;
  for (unsigned char byte : types.bits) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string speedText(HBA_PORTSPEED speed) {
  for (const NamedValue<HBA_PORTSPEED>& entry : kSpeeds) {
    if ((speed & entry.value) != 0) return entry.text;
  }
  return kUnknown;
}

std::string stateText(HBA_PORTSTATE state) { return NameOf(kStates, state); }

std::string typeText(HBA_PORTTYPE type) { return NameOf(kTypes, type); }

}  // namespace fcfw::hba
