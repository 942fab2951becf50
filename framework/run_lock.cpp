/*
 * Holds an exclusive flock on a descriptor for the path for the object's lifetime, retrying the
 * wait when a signal interrupts it; if the open or the lock fails, the object holds nothing.
 */
#include "framework/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace fcfw {

RunLock::RunLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int locked = 0;
  while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace fcfw
