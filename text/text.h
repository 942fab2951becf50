#pragma once
// Text helpers of the program: splitting texts into lines and fields, the conversions between
// tool output, wide text and the bytes written out, and the order of texts by character code.
// A library of their own (fcfw_text), depending on nothing but the C and C++ libraries, so that
// every layer can use them.
#include <cstddef>
#include <string>
#include <vector>

namespace fcfw {

// How SplitAt cuts a text; the defaults cut at every separator and drop it.
struct SplitRule {
  // A piece is read from at most this many characters (at least 1), its separator among them,
  // as fgets reads a line into a buffer one larger: where no separator comes within them, the
  // piece ends there and the next one starts with the character that follows.
  std::size_t max_length = std::string::npos;
  // Whether a piece keeps the separator that ends it.
  bool keep_separator = false;
};

// The pieces of text in order, each ending at a separator (or where rule cuts it): an empty
// piece between two separators in a row counts, text after the last separator is a piece when
// not empty, and an empty text gives no piece. Every character, a NUL too, is kept.
std::vector<std::string> SplitAt(const std::string& text, char separator,
                                 const SplitRule& rule = SplitRule());
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator,
                                  const SplitRule& rule = SplitRule());

// The lines of text, SplitAt each line feed: an empty line between two line feeds counts,
// text after the last line feed is a line when not empty.
std::vector<std::string> SplitLines(const std::string& text);

// Converts tool output to wide text with the C library's multibyte conversion in the process
// locale (the program keeps the "C" locale, so ASCII converts one to one). Bytes the locale
// cannot convert are widened one byte to one character of the same value, so nothing is lost.
// A C string ends at its NUL; a std::string is converted whole, a NUL in it kept as one.
std::wstring Widen(const char* text);
std::wstring Widen(const std::string& text);

// The order of a and b by character code, one character at a time, every character counting (a
// NUL too), a text that is a prefix of the other first: negative, 0 or positive. Written out
// because the C library's vectorised wide comparison reads past the end of short texts, which
// valgrind reports.
int CompareByCode(const std::wstring& a, const std::wstring& b);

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
