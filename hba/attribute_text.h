#pragma once
// Pure conversions of adapter and port attributes into the texts the adapter model keeps.
#include <string>

#include "hba/hba_api.h"

namespace fcfw::hba {

// Tidies a NUL-terminated attribute text in place: drops trailing junk (everything after the
// last byte from "!" to "}"; the first character always stays), then turns each run of spaces
// into one space; the freed bytes become NULs. Tabs are left alone.
void cleanText(char* text);

// The 8 bytes as upper-case hexadecimal pairs joined by ":" (23 characters).
std::string WwnText(const HBA_WWN& wwn);
// The 32 bytes as 64 lower-case hexadecimal digits, first byte first.
std::string Fc4TypesText(const HBA_FC4TYPES& types);

// "Not Negotiated", "16 GB", "10 GB", "8 GB", "4 GB", "2 GB" or "1 GB" for the first of the speed
// bits set, tested in that order; "Unknown" for none of them.
std::string speedText(HBA_PORTSPEED speed);
// The port state's name; "Unknown" for any value without one.
std::string stateText(HBA_PORTSTATE state);
// The port type's name; "Unknown" for any value without one.
std::string typeText(HBA_PORTTYPE type);

}  // namespace fcfw::hba
