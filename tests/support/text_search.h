#pragma once
// Looking for things in what a run printed or wrote.
#include <sstream>
#include <string>

namespace fcfw::testing {

// How often needle occurs in text (occurrences do not overlap).
inline int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// How many lines of text are exactly line.
inline int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  std::istringstream stream(text);
  for (std::string read; std::getline(stream, read);) count += read == line;
  return count;
}

inline bool HasLine(const std::string& text, const std::string& line) {
  return CountLines(text, line) > 0;
}

}  // namespace fcfw::testing
