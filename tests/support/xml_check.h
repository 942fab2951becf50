#pragma once
#include <string>

namespace fcfw::testing {

// Whether text is a well-formed XML document, as libxml2's parser reads it (no network, no
// entity expansion).
bool IsWellFormedXml(const std::string& text);

}  // namespace fcfw::testing
