#pragma once
#include <string>

#include "framework/paths.h"

namespace fcfw {

// The component's log. Every insertion goes to standard output unless silent and is appended
// to the log file, which is opened and closed once per insertion so that outside tools can
// append to it in between. When the file cannot be opened, written or closed (a full file
// system), "ERROR : Unable to write to log file" is shown on standard output (also when
// silent), once per insertion, and the run goes on.
class CLog {
 public:
  // Creates the log directory with any missing folder above it and touches the log file (as
  // "mkdir -p" and "touch" would), in process; a failure is reported on standard error in those
  // tools' words and otherwise ignored.
  explicit CLog(std::string directory = paths::kLogDirectory, std::string file = paths::kLogFile);

  void SetSilent(bool silent) { silent_ = silent; }
  bool Silent() const { return silent_; }
  const std::string& DirectoryPath() const { return directory_; }
  const std::string& FilePath() const { return file_; }
  // The shell redirections that append a command's standard output, standard error and
  // descriptor 3 to the log file: "1>> LOG 2>> LOG 3>> LOG", the path quoted; to /dev/null
  // instead when the log file cannot be opened for appending (so the command still runs).
  std::string OutputRedirection() const;

  CLog& operator<<(const std::string& text);
  CLog& operator<<(const char* text);
  CLog& operator<<(const std::wstring& text);
  CLog& operator<<(const wchar_t* text);
  CLog& operator<<(int value);

 private:
  void Insert(const std::string& bytes);

  std::string directory_;
  std::string file_;
  bool silent_ = false;
};

}  // namespace fcfw
