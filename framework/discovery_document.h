#pragma once
#include <string>

#include "framework/discovery_data.h"

namespace fcfw {

// The discovery document of data, as the bytes that are written to the file: the XML
// declaration, one element per line indented by two blanks per level, every value in a
// `value` attribute. Empty when the document could not be built.
std::string RenderDiscoveryDocument(const DiscoveryData& data);

// Writes the discovery document of data to path, replacing any file there (a symbolic link at
// path is replaced, not followed). The document goes to a temporary file in the same folder,
// reaches the disk, and is renamed over path, so path always holds either the old file or the
// whole new document. Returns true when it is in place; false when it could not be built, the
// path is empty or names something other than a file or a link (a device, say), or it could
// not be written completely (then path is untouched and no temporary file is left).
bool SaveDiscoveryDocument(const DiscoveryData& data, const std::string& path);

}  // namespace fcfw
