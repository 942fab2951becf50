/*
 * Runs shell commands in four ways: popen to capture their output, system, /bin/sh spawned while
 * the parent ignores interrupt, quit, terminate and hang-up, and a bounded spawn that caps both
 * time and captured output. Each one flushes stdio first. The bounded run gives the shell its own
 * process group, so a timeout can kill everything it started. Helpers turn a wait status into a
 * shell-style exit code and quote text for the shell.
 */
#include "shell/command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "shell/unique_file.h"

extern char** environ;

namespace fcfw {
namespace {

// Our own buffered console output must reach the terminal before anything a child prints.
void FlushOwnOutput() { std::fflush(nullptr); }

// ASCII letters, digits and this punctuation pass unquoted. Any other byte, space and quotes
// included, makes ShellQuote single-quote the whole text.
bool IsShellSafe(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '+' || ch == ',' || ch == ':' ||
         ch == '=' || ch == '@' || ch == '%';
}

}  // namespace

// Reads the child's standard output in 127-byte chunks until fread returns 0. The command's exit
// status is not reported.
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
  // The raw result of system is returned; ShellExitCode decodes it.
  return std::system(command.c_str());
}

namespace {

constexpr int kShieldedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Ignores the shielded signals while it lives, then puts back what was there.
class ShieldedSignals {
 public:
  // Each previous action is saved at the same index, so the destructor can restore it.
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

// posix_spawn's attributes, destroyed when the owner goes away.
class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Gives the child the default dispositions of the shielded signals and an empty signal mask.
void SetChildSignalDefaults(SpawnAttributes& attributes) {
  // Dispositions set to ignore survive exec, so without this the child would inherit the ignored
  // signals of the shield. posix_spawnattr_setflags replaces the flag set, so each attributes
  // object gets only one of these helpers.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : kShieldedSignals) sigaddset(&defaults, signal);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  posix_spawnattr_setsigmask(attributes.get(), &empty);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// Puts the child in a process group of its own.
void SetOwnProcessGroup(SpawnAttributes& attributes) {
  // Group 0 makes the child's pid its group id, which is what kill(-child) relies on.
  posix_spawnattr_setpgroup(attributes.get(), 0);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP);
}

}  // namespace

int RunShellShielded(const std::string& command) {
  FlushOwnOutput();
  // Set up before the spawn, so a terminal interrupt reaches the child but not this process while
  // it waits. It is restored on every return.
  const ShieldedSignals shield;
  SpawnAttributes child_defaults;
  SetChildSignalDefaults(child_defaults);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, child_defaults.get(), const_cast<char**>(argv),
                  environ) != 0) {
    return -1;
  }
  int status = 0;
  // Retries when interrupted and returns the raw wait status.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

namespace {

using Clock = std::chrono::steady_clock;

// posix_spawn's file actions, destroyed when the owner goes away.
class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped to [0, 1000]. For example, 2500 ms left gives 1000, so poll wakes at least once a
  // second; a passed deadline gives 0.
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

// Reads what the pipe holds into result, keeping at most limit bytes. False at end of file or
// on a read error.
bool ReadAvailable(int pipe, std::size_t limit, BoundedCommandResult& result) {
  char chunk[65536];
  const ssize_t got = read(pipe, chunk, sizeof chunk);
  // An interrupted or empty read keeps the pipe open; any other error counts as closed.
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  // For example, with limit 100, 90 bytes held and 30 read, 10 are kept and output_cut is set.
  // Reading goes on past the limit, so the child never blocks on a full pipe.
  const std::size_t room = limit - std::min(limit, result.output.size());
  const std::size_t kept = std::min(room, static_cast<std::size_t>(got));
  result.output.append(chunk, kept);
  if (kept < static_cast<std::size_t>(got)) result.output_cut = true;
  return true;
}

// Reaps child when it has ended; false while it runs.
bool Reaped(pid_t child, int& status) {
  const pid_t done = waitpid(child, &status, WNOHANG);
  // A waitpid error other than EINTR also counts as reaped, so the loop cannot spin until the
  // deadline.
  return done == child || (done < 0 && errno != EINTR);
}

}  // namespace

BoundedCommandResult RunBoundedCommand(const std::string& command, const CommandLimits& limits) {
  FlushOwnOutput();
  BoundedCommandResult result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return result;
  UniqueDescriptor read_end(ends[0]);
  UniqueDescriptor write_end(ends[1]);
  SpawnFileActions actions;
  // dup2 clears close-on-exec on the new descriptor, so the child's standard output survives exec
  // while both pipe ends close.
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
  SpawnAttributes group;
  SetOwnProcessGroup(group);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", actions.get(), group.get(), const_cast<char**>(argv),
                  environ) != 0) {
    return result;
  }
  // The parent's write end must close, or the read end never reaches end of file.
  write_end.reset();
  const Clock::time_point deadline = Clock::now() + limits.time;
  bool open = true;
  int status = 0;
  bool reaped = false;
  // Drains the pipe until end of file first, then checks for the exit every 10 ms at most.
  while (Clock::now() < deadline) {
    if (open) {
      pollfd ready{read_end.get(), POLLIN, 0};
      const int polled = poll(&ready, 1, MillisecondsUntil(deadline));
      if (polled > 0) open = ReadAvailable(read_end.get(), limits.output_bytes, result);
      if (polled < 0 && errno != EINTR) open = false;
      continue;
    }
    reaped = Reaped(child, status);
    if (reaped) break;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min(10, MillisecondsUntil(deadline))));
  }
  if (!reaped) {
    // The time is up: end the command and whatever it started, then collect the shell.
    kill(-child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.ending = CommandEnding::kTimedOut;
    return result;
  }
  result.ending = CommandEnding::kExited;
  result.exit_code = ShellExitCode(status);
  return result;
}

int ShellExitCode(int status) {
  // A status of -1 skips the signal test and yields 255. A kill by signal 9 gives 137; 0x0100
  // gives 1.
  if (status != -1 && WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return static_cast<int>((static_cast<unsigned int>(status) >> 8) & 0xFFu);
}

std::string ShellQuote(const std::string& text) {
  // Empty text is not safe, so it becomes ''.
  bool safe = !text.empty();
  for (char ch : text) safe = safe && IsShellSafe(ch);
  return safe ? text : SingleQuote(text);
}

std::string SingleQuote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') {
      // Closes the quote, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  quoted += "'";
  return quoted;
}

}  // namespace fcfw
