#include "shell/command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "shell/unique_file.h"

extern char** environ;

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

namespace {

constexpr int kShieldedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Ignores the shielded signals while it lives, then puts back what was there.
class ShieldedSignals {
 public:
  ShieldedSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
      sigaction(kShieldedSignals[i], &ignore, &saved_[i]);
    }
  }
  ~ShieldedSignals() {
    for (std::size_t i = 0; i < std::size(kShieldedSignals); ++i) {
      sigaction(kShieldedSignals[i], &saved_[i], nullptr);
    }
  }
  ShieldedSignals(const ShieldedSignals&) = delete;
  ShieldedSignals& operator=(const ShieldedSignals&) = delete;

 private:
  struct sigaction saved_[std::size(kShieldedSignals)];
};

// Spawn attributes that give the child the default dispositions of the shielded signals and an
// empty signal mask.
class ChildSignalDefaults {
 public:
  ChildSignalDefaults() {
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kShieldedSignals) sigaddset(&defaults, signal);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &empty);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~ChildSignalDefaults() { posix_spawnattr_destroy(&attributes_); }
  ChildSignalDefaults(const ChildSignalDefaults&) = delete;
  ChildSignalDefaults& operator=(const ChildSignalDefaults&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

int RunShellShielded(const std::string& command) {
  FlushOwnOutput();
  const ShieldedSignals shield;
  const ChildSignalDefaults child_defaults;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, child_defaults.get(), const_cast<char**>(argv),
                  environ) != 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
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
