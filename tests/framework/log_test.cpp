/*
 * Tests CLog, which on construction creates its directory and an empty log file, then appends each
 * insertion to the file and echoes it to standard output unless it is silent. Narrow text, wide
 * text and integers chain in order, and wide characters are narrowed byte for byte. An insertion
 * that cannot reach the file prints a warning on stdout once per insertion, whether or not the log
 * is silent.
 */
#include "framework/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/expected_output.h"
#include "tests/support/temp_dir.h"

namespace fcfw {
namespace {

using fcfw::testing::kExpectedLogUnwritable;
using fcfw::testing::ReadFile;
using fcfw::testing::TempDir;

class LogTest : public ::testing::Test {
 protected:
  // The log's folder does not exist before the log is built, so construction has to create it.
  std::string Directory() const { return dir_.File("qrv"); }
  std::string LogFile() const { return dir_.File("qrv/Component.log"); }

  // Output of the insertions made by write on a log over the test's directory.
  template <typename Write>
  std::string ConsoleOf(Write write, bool silent = false) {
    // A new CLog for each call, so each call acts as a separate run appending to the same file.
    CLog log(Directory(), LogFile());
    log.SetSilent(silent);
    ::testing::internal::CaptureStdout();
    write(log);
    // Flushes stdout so that text written through the C stream is in the capture before it is
    // read.
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  TempDir dir_;
};

TEST_F(LogTest, ConstructionCreatesDirectoryAndFile) {
  CLog log(Directory(), LogFile());
  EXPECT_TRUE(fcfw::testing::FileExists(LogFile()));
  EXPECT_EQ(ReadFile(LogFile()), "");
}

TEST_F(LogTest, InsertionsChainIntoOneLineOnConsoleAndFile) {
  const std::string console = ConsoleOf([](CLog& log) { log << "Flash complete [" << 0 << "]\n"; });
  EXPECT_EQ(console, "Flash complete [0]\n");
  EXPECT_EQ(ReadFile(LogFile()), "Flash complete [0]\n");
}

TEST_F(LogTest, NarrowAndWideTextReachTheConsoleInOrder) {
  const std::string console = ConsoleOf([](CLog& log) {
    log << "narrow " << L"wide " << "narrow again " << std::wstring(L"wide again") << -42 << "\n";
  });
  EXPECT_EQ(console, "narrow wide narrow again wide again-42\n");
  EXPECT_EQ(ReadFile(LogFile()), console);
}

TEST_F(LogTest, SilentLogWritesOnlyTheFile) {
  const std::string console = ConsoleOf([](CLog& log) { log << "hidden\n" << 7; }, true);
  EXPECT_EQ(console, "");
  EXPECT_EQ(ReadFile(LogFile()), "hidden\n7");
}

TEST_F(LogTest, AppendsToWhatIsThere) {
  ConsoleOf([](CLog& log) { log << "first run\n"; });
  ConsoleOf([](CLog& log) { log << "second run\n"; });
  EXPECT_EQ(ReadFile(LogFile()), "first run\nsecond run\n");
}

// Removing the file mid-run and then inserting an empty string shows that each insertion opens the
// file again and creates it when it is gone.
TEST_F(LogTest, EmptyInsertionRecreatesADeletedFile) {
  ConsoleOf([this](CLog& log) {
    std::remove(LogFile().c_str());
    log << "";
  });
  EXPECT_TRUE(fcfw::testing::FileExists(LogFile()));
}

TEST_F(LogTest, UnwritableFileWarnsOncePerInsertionEvenWhenSilent) {
  // A directory where the log file should be: it can never be opened for appending.
  auto three_insertions = [this](CLog& log) {
    // The log file is replaced by a directory of the same name, so each of the three insertions
    // fails to open it.
    std::remove(LogFile().c_str());
    fcfw::testing::WriteFile(Directory() + "/x", "");
    ::mkdir(LogFile().c_str(), 0755);
    log << "a" << 1 << L"b";
  };
  const std::string expected =
      kExpectedLogUnwritable + kExpectedLogUnwritable + kExpectedLogUnwritable;
  EXPECT_EQ(ConsoleOf(three_insertions, true), expected);
  ::rmdir(LogFile().c_str());
  // When the log is not silent, each insertion's text is echoed before its own warning.
  EXPECT_EQ(
      ConsoleOf(three_insertions, false),
      "a" + kExpectedLogUnwritable + "1" + kExpectedLogUnwritable + "b" + kExpectedLogUnwritable);
}

// U+00E9 reaches the file as the single byte 0xE9, not as a UTF-8 sequence.
TEST_F(LogTest, WideTextOutsideAsciiIsKeptByteForByte) {
  ConsoleOf([](CLog& log) { log << std::wstring(L"caf\u00e9"); }, true);
  EXPECT_EQ(ReadFile(LogFile()), "caf\xe9");
}

// Each warning follows the echoed text of its own insertion, so the failed write is found at the
// end of that insertion, not later.
TEST_F(LogTest, FailedWriteWarnsOncePerInsertion) {
  // /dev/full takes the open and fails the write when the stream is flushed on closing.
  CLog log(Directory(), "/dev/full");
  ::testing::internal::CaptureStdout();
  log << "first line\n" << 7;
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            std::string("first line\n") + kExpectedLogUnwritable + "7" + kExpectedLogUnwritable);
}

}  // namespace
}  // namespace fcfw
