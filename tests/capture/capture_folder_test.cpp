/*
 * Tests StagingFolder, which holds a capture folder in staging until publish gives it its target
 * name. A staging folder made with Make and filled with write appears at the target only after
 * publish, and dropping the object without publishing leaves nothing there. publish(false) refuses
 * a folder already at the target with an "already exists" error, and publish(true) replaces it. A
 * plain file at the target is kept in either case. Make fails when the target's parent is missing,
 * and a failed write names the path it could not make.
 */
#include "capture/capture_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace fcfw::capture {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(CaptureFolderTest, AFolderTakesItsNameOnlyWhenPublished) {
  TempDir place;
  const std::string target = place.File("capture");
  std::string error;
  {
    // Make only prepares the staging folder; the target path stays absent after a write, as the
    // check below confirms.
    std::optional<StagingFolder> staging = StagingFolder::Make(target, error);
    ASSERT_TRUE(staging) << error;
    ASSERT_TRUE(staging->write("hba/a.conf", "adapter a\n", error)) << error;
    EXPECT_FALSE(FileExists(target));
  }
  // Never published: nothing is left beside it either.
  EXPECT_FALSE(FileExists(target));
  // The temporary directory itself must still exist after the unpublished staging folder is gone.
  struct stat status;
  EXPECT_EQ(stat(place.path().c_str(), &status), 0);
  std::optional<StagingFolder> staging = StagingFolder::Make(target, error);
  ASSERT_TRUE(staging);
  ASSERT_TRUE(staging->write("hba/a.conf", "adapter a\n", error));
  // false forbids replacing an existing target; none exists here, so publish succeeds and the hba/
  // subfolder made by write shows up under the target.
  ASSERT_TRUE(staging->publish(false, error)) << error;
  EXPECT_EQ(ReadFile(target + "/hba/a.conf"), "adapter a\n");
}

TEST(CaptureFolderTest, AnExistingFolderIsReplacedOnlyWhenAsked) {
  TempDir place;
  const std::string target = place.File("capture");
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  ASSERT_TRUE(WriteFile(target + "/old", "old\n"));
  std::string error;
  {
    std::optional<StagingFolder> staging = StagingFolder::Make(target, error);
    ASSERT_TRUE(staging && staging->write("new", "new\n", error));
    // Without the replace flag an existing folder makes publish fail, and the old contents stay as
    // they were once the staging object is gone.
    EXPECT_FALSE(staging->publish(false, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFile(target + "/old"), "old\n");
  EXPECT_FALSE(FileExists(target + "/new"));
  {
    std::optional<StagingFolder> staging = StagingFolder::Make(target, error);
    ASSERT_TRUE(staging && staging->write("new", "new\n", error));
    // With replace set the old folder is swapped out as a whole: its file "old" is gone rather
    // than merged with "new".
    EXPECT_TRUE(staging->publish(true, error)) << error;
  }
  EXPECT_EQ(ReadFile(target + "/new"), "new\n");
  EXPECT_FALSE(FileExists(target + "/old"));
}

TEST(CaptureFolderTest, AFileInThePlaceIsNeverReplaced) {
  TempDir place;
  const std::string target = place.File("capture");
  ASSERT_TRUE(WriteFile(target, "a file\n"));
  std::string error;
  std::optional<StagingFolder> staging = StagingFolder::Make(target, error);
  ASSERT_TRUE(staging);
  // Even with replace set, a regular file at the target makes publish fail and the file's contents
  // are untouched.
  EXPECT_FALSE(staging->publish(true, error));
  EXPECT_EQ(ReadFile(target), "a file\n");
}

TEST(CaptureFolderTest, AWriteThatFailsSaysSo) {
  TempDir place;
  std::string error;
  std::optional<StagingFolder> staging = StagingFolder::Make(place.File("capture"), error);
  ASSERT_TRUE(staging);
  ASSERT_TRUE(staging->write("taken", "a file\n", error));
  // A folder cannot be made where a file is.
  EXPECT_FALSE(staging->write("taken/below", "x", error));
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  // The parent "missing" does not exist, so Make fails instead of creating the folders above the
  // target.
  EXPECT_FALSE(StagingFolder::Make(place.File("missing/capture"), error));
}

}  // namespace
}  // namespace fcfw::capture
