#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace fcfw {

// The text RunCommand returns when the shell cannot be started.
inline constexpr const char* kRunCommandError = "ERROR";

// Runs command through the shell and returns everything it printed on standard output, line
// feeds included (empty when it printed nothing), or "ERROR" when the shell could not be
// started. Standard error is not captured; the command's exit status is discarded.
std::string RunCommand(const std::string& command);

// Bounds on a command whose output the program reads (a vendor tool's query, a kit's unpack).
struct CommandLimits {
  // After this long the command and every process of its process group are killed.
  std::chrono::milliseconds time;
  // At most this many bytes of its standard output are kept; the rest is read and dropped.
  std::size_t output_bytes;
};

// How a bounded command ended.
enum class CommandEnding {
  kExited,      // it ended by itself (exit_code tells how)
  kTimedOut,    // it was killed at the time limit, with whatever it had printed
  kNotStarted,  // the shell could not be started
};

struct BoundedCommandResult {
  CommandEnding ending = CommandEnding::kNotStarted;
  std::string output;       // standard output, cut at the output limit
  bool output_cut = false;  // it printed more than the limit
  int exit_code = 0;        // ShellExitCode of its status, when it exited
};

// Runs command through the shell like RunCommand, within limits: the shell runs in a process
// group of its own, its standard output is read while it runs (standard error is left alone),
// and it is waited for until it ends or the time limit passes, whichever comes first. At the
// limit the whole process group is killed and reaped; a command whose children keep running
// after the shell exited is waited for the same way, since they may still write.
BoundedCommandResult RunBoundedCommand(const std::string& command, const CommandLimits& limits);

// Runs command through the shell (the C library `system`), waits for it, and returns the
// raw status that `system` returned.
int RunShell(const std::string& command);

// Runs command through the shell like RunShell, but shielded from interruption: while it runs,
// this process ignores SIGINT, SIGQUIT, SIGTERM and SIGHUP (the command itself keeps the usual
// dispositions), waits for it whatever arrives, and restores its own dispositions afterwards.
// For the flash tools: the tool must not be orphaned, and its exit code must be recorded.
// Returns the status as `system` does (-1 when the shell could not be started).
int RunShellShielded(const std::string& command);

// The exit code of a command run by RunShell: bits 8 to 15 of its status (255 when `system`
// itself failed with -1). A shell killed by a signal yields 128 plus the signal number, as
// shells report it, rather than a 0 that would read as success.
int ShellExitCode(int status);

// text as one shell word: unchanged when it holds only characters the shell takes literally,
// otherwise in single quotes with embedded single quotes escaped.
std::string ShellQuote(const std::string& text);

// text in single quotes, embedded single quotes escaped: one shell word whatever it holds.
std::string SingleQuote(const std::string& text);

}  // namespace fcfw
