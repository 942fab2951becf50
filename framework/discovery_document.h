#pragma once
#include <string>

#include "framework/discovery_data.h"

namespace fcfw {

// The discovery document of data, as the bytes that are written to the file: the XML
// declaration, one element per line indented by two blanks per level, every value in a
// `value` attribute. Empty when the document could not be built.
std::string RenderDiscoveryDocument(const DiscoveryData& data);

// Writes the discovery document of data to path, replacing any file there. Returns true when
// the whole document reached the file; false when it could not be built, the path is empty,
// or the file could not be created or written completely.
bool SaveDiscoveryDocument(const DiscoveryData& data, const std::string& path);

}  // namespace fcfw
