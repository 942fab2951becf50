#pragma once
#include <string>

namespace fcfw {

// Writes text to standard output. Narrow and wide text both go out through this one narrow
// stream (wide text converted by NarrowForOutput), because a C stream that has been used in
// one orientation silently drops writes in the other.
void WriteConsole(const std::string& text);
void WriteConsole(const std::wstring& text);

}  // namespace fcfw
