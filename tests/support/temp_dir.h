#pragma once
#include <string>

namespace fcfw::testing {

// A fresh directory under /tmp, removed with everything in it when the owner goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole content of a file, or empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the content of a file; returns false when it could not be written.
bool WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

}  // namespace fcfw::testing
