#include "framework/log.h"

#include <cstdio>
#include <utility>

#include "framework/console.h"
#include "framework/messages.h"
#include "framework/text.h"
#include "shell/command.h"
#include "shell/unique_file.h"

namespace fcfw {

CLog::CLog(std::string directory, std::string file)
    : directory_(std::move(directory)), file_(std::move(file)) {
  RunShell("mkdir -p " + ShellQuote(directory_));
  RunShell("touch " + ShellQuote(file_));
}

CLog& CLog::operator<<(const std::string& text) {
  Insert(text);
  return *this;
}

CLog& CLog::operator<<(const char* text) { return *this << std::string(text); }

CLog& CLog::operator<<(const std::wstring& text) {
  Insert(NarrowForOutput(text));
  return *this;
}

CLog& CLog::operator<<(const wchar_t* text) { return *this << std::wstring(text); }

CLog& CLog::operator<<(int value) { return *this << std::to_string(value); }

void CLog::Insert(const std::string& bytes) {
  if (!silent_) WriteConsole(bytes);
  UniqueFile file(std::fopen(file_.c_str(), "a"));
  bool written = file != nullptr;
  if (written) {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes the stream's buffer, so a full file system shows up only here.
    written = std::fclose(file.release()) == 0 && written;
  }
  if (!written) WriteConsole(messages::kLogUnwritable);
}

std::string CLog::OutputRedirection() const {
  const std::string log = ShellQuote(file_);
  return "1>> " + log + " 2>> " + log + " 3>> " + log;
}

}  // namespace fcfw
