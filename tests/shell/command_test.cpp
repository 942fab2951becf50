#include "shell/command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace fcfw {
namespace {

TEST(RunCommandTest, ReturnsWhatTheCommandPrinted) {
  EXPECT_EQ(RunCommand("true"), "");
  EXPECT_EQ(RunCommand("printf 'one\\ntwo'"), "one\ntwo");  // no final line feed added
  EXPECT_EQ(RunCommand("printf 'a\\n\\nb\\n'"), "a\n\nb\n");
}

TEST(RunCommandTest, LongLinesArriveWhole) {
  const std::string expected = std::string(300, 'x') + "\n";
  EXPECT_EQ(RunCommand("head -c 300 /dev/zero | tr '\\0' x; echo"), expected);
  const std::string big = RunCommand("head -c 100000 /dev/zero | tr '\\0' y");
  EXPECT_EQ(big, std::string(100000, 'y'));
}

TEST(RunCommandTest, KeepsEmbeddedNulBytes) {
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
    EXPECT_EQ(ShellExitCode(RunShell(c.command)), c.code) << c.command;
  }
  EXPECT_EQ(ShellExitCode(-1), 255);
}

TEST(ShellQuoteTest, SafeTextStaysAsIs) {
  EXPECT_EQ(ShellQuote("/var/qrv/Component.log"), "/var/qrv/Component.log");
  EXPECT_EQ(ShellQuote(""), "''");
}

TEST(ShellQuoteTest, TheShellSeesExactlyTheText) {
  const char* const texts[] = {"a b",  "it's",       "$(touch /tmp/x)", "`id`",        "a;b|c&d",
                               "x\ny", "\"quoted\"", "*.zip",           "back\\slash", "'"};
  for (const char* text : texts) {
    EXPECT_EQ(RunCommand("printf %s " + ShellQuote(text)), text) << text;
  }
}

TEST(RunShellShieldedTest, PassesTheStatusOnAndRestoresTheDispositions) {
  EXPECT_EQ(ShellExitCode(RunShellShielded("exit 13")), 13);
  EXPECT_EQ(ShellExitCode(RunShellShielded("true")), 0);
  // The command keeps the default disposition: a TERM ends it.
  EXPECT_EQ(ShellExitCode(RunShellShielded("kill -TERM $$; sleep 5")), 128 + SIGTERM);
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

}  // namespace
}  // namespace fcfw
