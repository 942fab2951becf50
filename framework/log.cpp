#include "framework/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "framework/console.h"
#include "framework/messages.h"
#include "shell/command.h"
#include "shell/unique_file.h"
#include "text/text.h"

namespace fcfw {
namespace {

void ReportNotMade(const char* what, const std::string& path, int error) {
  std::fprintf(stderr, "%s'%s': %s\n", what, path.c_str(), std::strerror(error));
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder and every missing folder above it (mode 0777 less the umask), as
// "mkdir -p" does; reports the first step that fails on standard error.
void MakeFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string step = path.substr(0, end);
    if (!step.empty() && step.back() != '/' && mkdir(step.c_str(), 0777) != 0) {
      const int error = errno;
      if (!(error == EEXIST && IsDirectory(step))) {
        ReportNotMade(messages::kLogFolderNotMade, step, error);
        return;
      }
    }
    if (end == std::string::npos) return;
  }
}

// Creates the file when it is missing (mode 0666 less the umask) and sets its times to now, as
// "touch" does; reports a failure on standard error.
void TouchFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  const int open_error = fd < 0 ? errno : 0;
  bool touched = false;
  if (fd >= 0) {
    touched = futimens(fd, nullptr) == 0;
    close(fd);
  } else {
    touched = utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0;
  }
  if (touched) return;
  if (open_error != 0) {
    ReportNotMade(messages::kLogFileNotMade, path, open_error);
  } else {
    ReportNotMade(messages::kLogFileTimesNotSet, path, errno);
  }
}

}  // namespace

CLog::CLog(std::string directory, std::string file)
    : directory_(std::move(directory)), file_(std::move(file)) {
  MakeFolders(directory_);
  TouchFile(file_);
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
  // The shell starts no command whose redirection fails: where the log cannot be appended to,
  // the command's output goes nowhere, as the messages do, and the command still runs.
  const int fd = open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
  const std::string target = fd >= 0 ? ShellQuote(file_) : messages::kNowhere;
  return "1>> " + target + " 2>> " + target + " 3>> " + target;
}

}  // namespace fcfw
