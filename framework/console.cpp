/*
 * Sends narrow text to standard output byte for byte, and wide text after narrowing it.
 */
#include "framework/console.h"

#include <cstdio>

#include "text/text.h"

namespace fcfw {

// Writing by size sends embedded zero bytes too and adds no line feed.
void WriteConsole(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteConsole(const std::wstring& text) { WriteConsole(NarrowForOutput(text)); }

}  // namespace fcfw
