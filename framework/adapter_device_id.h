#pragma once
#include <string>

namespace fcfw {

// The catalogue device id of an adapter from its PCI id text and subsystem id text (each eight
// hexadecimal digits or "N/A"): the texts that are not "N/A" (ignoring case) joined, with a
// full stop before every further group of four characters: "10df.f100.10df.fe00", or
// "10df.fe00" when the PCI ids are unknown. Widened byte by byte.
std::wstring AdapterDeviceIdOf(const std::string& pci_id_text,
                               const std::string& subsystem_id_text);

}  // namespace fcfw
