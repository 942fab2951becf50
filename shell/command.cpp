#include "shell/command.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "shell/unique_file.h"

namespace fcfw {
namespace {

// Our own buffered console output must reach the terminal before anything a child prints.
void FlushOwnOutput() { std::fflush(nullptr); }

bool IsShellSafe(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '+' || ch == ',' || ch == ':' ||
         ch == '=' || ch == '@' || ch == '%';
}

}  // namespace

std::string RunCommand(const std::string& command) {
  FlushOwnOutput();
  UniquePipe pipe(popen(command.c_str(), "r"));
  if (!pipe) return kRunCommandError;
  std::string output;
  char chunk[127];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) output.append(chunk, got);
  return output;
}

int RunShell(const std::string& command) {
  FlushOwnOutput();
  return std::system(command.c_str());
}

int ShellExitCode(int status) {
  if (status != -1 && WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return static_cast<int>((static_cast<unsigned int>(status) >> 8) & 0xFFu);
}

std::string ShellQuote(const std::string& text) {
  bool safe = !text.empty();
  for (char ch : text) safe = safe && IsShellSafe(ch);
  return safe ? text : SingleQuote(text);
}

std::string SingleQuote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  quoted += "'";
  return quoted;
}

}  // namespace fcfw
