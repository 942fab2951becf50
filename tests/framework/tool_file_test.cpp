#include "framework/tool_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/run_lock.h"
#include "tests/support/temp_dir.h"

namespace fcfw {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A kit folder with a tool, a link to a tool outside it, and a link to the whole kit.
class ToolFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(at("kit/lx"));
    WriteFile(at("kit/lx/tool.sh"), "#!/bin/sh\n");
    WriteFile(at("outside.sh"), "#!/bin/sh\n");
    std::filesystem::create_symlink(at("outside.sh"), at("kit/lx/link.sh"));
    std::filesystem::create_directory_symlink(at("kit"), at("linked-kit"));
  }
  std::string at(const std::string& name) const { return dir.File(name); }

  TempDir dir;
};

TEST_F(ToolFileTest, OnlyARegularFileReachedThroughNoLinkCounts) {
  struct Row {
    std::string path;
    ToolFile state;
  };
  const Row rows[] = {
      {at("kit/lx/tool.sh"), ToolFile::kRegular},
      {at("kit/lx/absent.sh"), ToolFile::kMissing},
      {at("absent/lx/tool.sh"), ToolFile::kMissing},
      {at("kit/lx/link.sh"), ToolFile::kNotRegular},
      {at("linked-kit/lx/tool.sh"), ToolFile::kNotRegular},  // a link on the way
      {at("kit/lx"), ToolFile::kNotRegular},
      {"", ToolFile::kMissing},  // an empty path names nothing
  };
  for (const Row& row : rows) EXPECT_EQ(ExamineToolFile(row.path), row.state) << row.path;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(ExamineToolFile("./kit/lx/tool.sh"), ToolFile::kRegular);
  EXPECT_EQ(ExamineToolFile("./linked-kit/lx/tool.sh"), ToolFile::kNotRegular);
  EXPECT_EQ(PathsMatching("./*kit/lx/tool.sh"),
            (std::vector<std::string>{"./kit/lx/tool.sh", "./linked-kit/lx/tool.sh"}));
  EXPECT_TRUE(PathsMatching("./none*").empty());
  std::filesystem::current_path(previous);
}

TEST_F(ToolFileTest, MakingExecutableChangesOnlyARegularFileReachedThroughNoLink) {
  ASSERT_EQ(mkfifo(at("kit/lx/fifo").c_str(), 0644), 0);
  const auto mode = [](const std::string& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
  };
  std::filesystem::permissions(at("outside.sh"), std::filesystem::perms(0644));
  struct Row {
    std::string path;
    ToolFile state;
  };
  const Row rows[] = {
      {at("kit/lx/absent.sh"), ToolFile::kMissing},
      {at("absent/lx/tool.sh"), ToolFile::kMissing},
      {at("kit/lx/link.sh"), ToolFile::kNotRegular},
      {at("linked-kit/lx/tool.sh"), ToolFile::kNotRegular},  // a link on the way
      {at("kit/lx"), ToolFile::kNotRegular},
      {at("kit/lx/fifo"), ToolFile::kNotRegular},  // and the call did not wait for a writer
      {at("kit/lx/tool.sh"), ToolFile::kRegular},
  };
  for (const Row& row : rows) EXPECT_EQ(MakeToolExecutable(row.path), row.state) << row.path;
  EXPECT_EQ(mode(at("kit/lx/tool.sh")), 0755u);
  EXPECT_EQ(mode(at("outside.sh")), 0644u);  // a link's target is never changed
  EXPECT_EQ(mode(at("kit/lx/fifo")), 0644u);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::permissions("kit/lx/tool.sh", std::filesystem::perms(0600));
  EXPECT_EQ(MakeToolExecutable("./kit/lx/tool.sh"), ToolFile::kRegular);
  EXPECT_EQ(mode("kit/lx/tool.sh"), 0755u);
  std::filesystem::current_path(previous);
}

// Whether another process could take the lock on path without waiting.
bool OtherProcessGetsLock(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDONLY);
    _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RunLockTest, AnotherProcessCannotTakeTheLockWhileItIsHeld) {
  TempDir dir;
  const std::string log = dir.File("Component.log");
  WriteFile(log, "");
  for (const std::string& path : {log, dir.path()}) {
    SCOPED_TRACE(path);
    {
      const RunLock lock(path);
      EXPECT_TRUE(lock.Held());
      EXPECT_FALSE(OtherProcessGetsLock(path));
    }
    EXPECT_TRUE(OtherProcessGetsLock(path));
  }
  EXPECT_FALSE(RunLock(dir.File("missing.log")).Held());
}

// A run locks the log's folder: the log itself may be renamed by a rotation while the run goes
// on, and a second run must still wait.
TEST(RunLockTest, RenamingTheLogDoesNotLetASecondRunIn) {
  TempDir dir;
  const std::string log = dir.File("Component.log");
  WriteFile(log, "");
  const RunLock lock(dir.path());
  ASSERT_EQ(rename(log.c_str(), dir.File("Component.log.1").c_str()), 0);
  WriteFile(log, "");
  EXPECT_FALSE(OtherProcessGetsLock(dir.path()));
}

}  // namespace
}  // namespace fcfw
