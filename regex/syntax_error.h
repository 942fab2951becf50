#pragma once
#include <string>
#include <string_view>

namespace fcfw {

// The syntax error report for pattern after parseIndex characters were read: the pattern, a
// caret under the last character read, and one of two messages, as narrow bytes. Wide patterns
// are converted by the locale's multibyte conversion, a character it cannot convert giving its
// low eight bits.
std::string syntaxErrorReport(std::string_view pattern, int parseIndex);
std::string syntaxErrorReport(std::wstring_view pattern, int parseIndex);

// Writes syntaxErrorReport to standard error with write(2), so that narrow and wide reports both
// appear whatever orientation the stderr stream has taken.
void writeSyntaxErrorReport(std::string_view pattern, int parseIndex);
void writeSyntaxErrorReport(std::wstring_view pattern, int parseIndex);

}  // namespace fcfw
