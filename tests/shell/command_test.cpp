/*
 * Tests the shell-command helpers by running short shell snippets and comparing what comes back
 * with the exact bytes or codes each snippet produces: RunCommand's captured standard output,
 * ShellExitCode's reading of a wait status, ShellQuote's quoting, RunShellShielded's signal
 * handling and RunBoundedCommand's time and output bounds. The bounded-command tests also check
 * that children a timed-out command left behind are gone afterwards.
 */
#include "shell/command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <thread>

namespace fcfw {
namespace {

TEST(RunCommandTest, ReturnsWhatTheCommandPrinted) {
  // A command that prints nothing gives the empty string, not an error.
  EXPECT_EQ(RunCommand("true"), "");
  EXPECT_EQ(RunCommand("printf 'one\\ntwo'"), "one\ntwo");  // no final line feed added
  EXPECT_EQ(RunCommand("printf 'a\\n\\nb\\n'"), "a\n\nb\n");
}

TEST(RunCommandTest, LongLinesArriveWhole) {
  const std::string expected = std::string(300, 'x') + "\n";
  EXPECT_EQ(RunCommand("head -c 300 /dev/zero | tr '\\0' x; echo"), expected);
  // 100000 bytes with no final line feed must come back in full, not cut at some read size.
  const std::string big = RunCommand("head -c 100000 /dev/zero | tr '\\0' y");
  EXPECT_EQ(big, std::string(100000, 'y'));
}

TEST(RunCommandTest, KeepsEmbeddedNulBytes) {
  // printf's octal escape writes a NUL; comparing with a 3-character string checks that the result
  // is not cut at it.
  EXPECT_EQ(RunCommand("printf 'a\\000b'"), std::string("a\0b", 3));
}

TEST(RunCommandTest, IgnoresStandardErrorAndExitStatus) {
  EXPECT_EQ(RunCommand("echo out; echo err >&2; exit 5"), "out\n");
}

TEST(ShellExitCodeTest, ReadsTheToolsCodeFromTheStatus) {
  struct Case {
    const char* command;
    int code;
  } const cases[] = {
      {"exit 0", 0},
      {"exit 1", 1},
      {"exit 11", 11},
      {"exit 255", 255},
      {"./no-such-tool-here", 127},
      {"kill -9 $$", 128 + 9},  // the shell itself killed: never read as success
  };
  for (const Case& c : cases) {
    // 127 is the shell's code for a command not found, and a death by signal reads as 128 plus the
    // signal number.
    EXPECT_EQ(ShellExitCode(RunShell(c.command)), c.code) << c.command;
  }
  // A status of -1 is expected to read as 255, so it is never taken for success.
  EXPECT_EQ(ShellExitCode(-1), 255);
}

TEST(ShellQuoteTest, SafeTextStaysAsIs) {
  EXPECT_EQ(ShellQuote("/var/qrv/Component.log"), "/var/qrv/Component.log");
  // The empty text becomes '' so that it still forms one word on the command line.
  EXPECT_EQ(ShellQuote(""), "''");
}

TEST(ShellQuoteTest, TheShellSeesExactlyTheText) {
  // Each text holds a shell metacharacter: space, quote, substitution, separator, newline, glob or
  // backslash.
  const char* const texts[] = {"a b",  "it's",       "$(touch /tmp/x)", "`id`",        "a;b|c&d",
                               "x\ny", "\"quoted\"", "*.zip",           "back\\slash", "'"};
  for (const char* text : texts) {
    // printf %s writes its argument back, so equality means the shell took the quoted text as one
    // literal word.
    EXPECT_EQ(RunCommand("printf %s " + ShellQuote(text)), text) << text;
  }
}

TEST(RunShellShieldedTest, PassesTheStatusOnAndRestoresTheDispositions) {
  EXPECT_EQ(ShellExitCode(RunShellShielded("exit 13")), 13);
  EXPECT_EQ(ShellExitCode(RunShellShielded("true")), 0);
  // The command keeps the default disposition: a TERM ends it.
  EXPECT_EQ(ShellExitCode(RunShellShielded("kill -TERM $$; sleep 5")), 128 + SIGTERM);
  // After the call all four dispositions must be the default again, so the shielding does not
  // outlast the command.
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    struct sigaction after {};
    sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << signal;
  }
}

TEST(RunShellShieldedTest, ASignalToThisProcessWaitsForTheCommand) {
  // The command signals its parent, this process, and then ends on its own.
  const int status = RunShellShielded("kill -TERM $PPID; kill -HUP $PPID; sleep 0.2; exit 4");
  EXPECT_EQ(ShellExitCode(status), 4);
}

// Limits no command in these tests comes near: 60 seconds and 1 MiB of output.
constexpr CommandLimits kRoomy{std::chrono::seconds(60), 1 << 20};

TEST(RunBoundedCommandTest, KeepsOutputAndExitCodeOfACommandThatEnds) {
  struct Case {
    const char* command;
    std::string output;
    int code;
  } const cases[] = {
      {"true", "", 0},
      {"printf 'a\\000b\\nc'", std::string("a\0b\nc", 5), 0},
      {"echo out; echo err >&2; exit 5", "out\n", 5},
      {"./no-such-tool-here", "", 127},
      {"kill -9 $$", "", 128 + 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const BoundedCommandResult result = RunBoundedCommand(c.command, kRoomy);
    // Every case, the one killed by signal 9 included, must count as exited, with the code
    // ShellExitCode would give.
    EXPECT_EQ(result.ending, CommandEnding::kExited);
    EXPECT_EQ(result.output, c.output);
    EXPECT_FALSE(result.output_cut);
    EXPECT_EQ(result.exit_code, c.code);
  }
}

TEST(RunBoundedCommandTest, OutputBeyondTheBoundIsReadAndDropped) {
  const CommandLimits limits{std::chrono::seconds(60), 1000};
  // The command only ends once everything it printed was read.
  const BoundedCommandResult big =
      RunBoundedCommand("head -c 5000000 /dev/zero | tr '\\0' y; exit 3", limits);
  EXPECT_EQ(big.ending, CommandEnding::kExited);
  EXPECT_EQ(big.exit_code, 3);
  // Only the first 1000 bytes are kept, yet the command still runs to its exit and reports code 3.
  EXPECT_EQ(big.output, std::string(1000, 'y'));
  EXPECT_TRUE(big.output_cut);
  const BoundedCommandResult exact = RunBoundedCommand("head -c 1000 /dev/zero", limits);
  // Output of exactly the bound is kept whole and not counted as cut.
  EXPECT_EQ(exact.output.size(), 1000u);
  EXPECT_FALSE(exact.output_cut);
}

bool ProcessGone(pid_t process) {
  // A killed process may take a moment to be reaped by whoever inherited it.
  for (int attempt = 0; attempt < 500; ++attempt) {
    // Signal 0 only tests whether the process exists; ESRCH means none is left.
    if (kill(process, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(RunBoundedCommandTest, ACommandPastItsTimeIsEndedWithItsChildren) {
  // 300 ms against commands that would otherwise run for 100 seconds.
  const CommandLimits limits{std::chrono::milliseconds(300), 1 << 20};
  struct Case {
    const char* label;
    const char* command;  // prints the pid of a child that would outlive it, then hangs
  } const cases[] = {
      {"the shell waits", "sleep 100 & echo $!; wait"},
      {"the shell is gone, a child holds the output", "sleep 100 & echo $!; exit 0"},
      {"endless output", "sleep 100 & echo $!; yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const BoundedCommandResult result = RunBoundedCommand(c.command, limits);
    EXPECT_EQ(result.ending, CommandEnding::kTimedOut);
    // The first line is the pid of the background sleep; atoi stops at its line feed.
    const pid_t child = std::atoi(result.output.c_str());
    ASSERT_GT(child, 0) << result.output.substr(0, 100);
    // The sleep must disappear, showing the timeout ended the command's children and not just the
    // shell.
    EXPECT_TRUE(ProcessGone(child));
  }
}

}  // namespace
}  // namespace fcfw
