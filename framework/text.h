#pragma once
#include <string>
#include <vector>

namespace fcfw {

// The lines of text split at each line feed: an empty line between two line feeds counts,
// text after the last line feed is a line when not empty.
std::vector<std::string> SplitLines(const std::string& text);

// Converts tool output to wide text with the C library's multibyte conversion in the process
// locale (the program keeps the "C" locale, so ASCII converts one to one). Bytes the locale
// cannot convert are widened one byte to one character of the same value, so nothing is lost.
std::wstring Widen(const char* text);
std::wstring Widen(const std::string& text);

// A copy of text with every character mapped by towupper.
std::wstring ToUpper(const std::wstring& text);

// Each byte becomes one wide character of the same value; no decoding.
std::wstring WidenBytes(const std::string& text);

// Each wide character becomes one byte, its low eight bits.
std::string NarrowBytes(const std::wstring& text);

// Wide text as bytes for the console and the log file: the locale's conversion where it
// succeeds, the low eight bits of the character where it does not (the inverse of Widen).
std::string NarrowForOutput(const std::wstring& text);

}  // namespace fcfw
