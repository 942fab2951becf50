#include "regex/syntax_error.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace fcfw {
namespace {

constexpr char kMetaMessage[] = "Syntax Error near here. Possible unescaped meta character.\n";
constexpr char kPlainMessage[] = "Syntax Error near here. \n";

// The pattern line shows the text as C string formatting would: up to its first NUL.
void appendPatternLine(std::string& out, std::string_view pattern) {
  out.append(pattern.substr(0, pattern.find('\0')));
}

// Wide text in the locale's bytes, as the program's text library also converts it for output;
// the engine keeps its own conversion because it depends on nothing else of the program.
void appendPatternLine(std::string& out, std::wstring_view pattern) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (wchar_t c : pattern.substr(0, pattern.find(L'\0'))) {
    size_t n = std::wcrtomb(bytes, c, &state);
    if (n == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};
      out.push_back(static_cast<char>(c & 0xFF));
    } else {
      out.append(bytes, n);
    }
  }
}

template <class Ch>
std::string buildReport(std::basic_string_view<Ch> pattern, int parseIndex) {
  std::string out;
  appendPatternLine(out, pattern);
  out.push_back('\n');
  // "%*c" with width parseIndex - 1 and a space: at least one space, |width| for a negative one.
  int width = parseIndex - 1;
  if (width < 0) width = -width;
  out.append(static_cast<size_t>(width < 1 ? 1 : width), ' ');
  out.append("^\n");
  const int last = parseIndex - 1;
  bool meta = false;
  if (last >= 0 && static_cast<size_t>(last) < pattern.size()) {
    const Ch c = pattern[static_cast<size_t>(last)];
    meta = c == ')' || c == '*' || c == '+' || c == '?' || c == ']' || c == '}';
  }
  out.append(meta ? kMetaMessage : kPlainMessage);
  return out;
}

void writeToStandardError(const std::string& text) {
  std::fflush(stderr);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string syntaxErrorReport(std::string_view pattern, int parseIndex) {
  return buildReport(pattern, parseIndex);
}

std::string syntaxErrorReport(std::wstring_view pattern, int parseIndex) {
  return buildReport(pattern, parseIndex);
}

void writeSyntaxErrorReport(std::string_view pattern, int parseIndex) {
  writeToStandardError(syntaxErrorReport(pattern, parseIndex));
}

void writeSyntaxErrorReport(std::wstring_view pattern, int parseIndex) {
  writeToStandardError(syntaxErrorReport(pattern, parseIndex));
}

}  // namespace fcfw
