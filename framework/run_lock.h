#pragma once
#include <string>

namespace fcfw {

// One run at a time: while it lives, this process holds an exclusive advisory lock (flock) on
// the file or folder at path, waiting for another holder to let go first. Holds nothing when it
// cannot be opened. The lock is not passed on to the programs the run starts.
class RunLock {
 public:
  explicit RunLock(const std::string& path);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace fcfw
