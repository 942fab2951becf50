/*
 * Inspects and prepares tool files in a package without following symbolic links. ExamineToolFile
 * checks every prefix of the path with lstat. MakeToolExecutable walks the path one directory
 * descriptor at a time, starting from "/" or the working directory, and changes the mode only
 * through a descriptor to the final file. PathsMatching expands a shell wildcard with glob.
 */
#include "framework/tool_file.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "shell/unique_file.h"
#include "text/text.h"

namespace fcfw {

ToolFile ExamineToolFile(const std::string& path) {
  if (path.empty()) return ToolFile::kMissing;
  // Every step of the path is looked at itself, so that a link in a folder's place counts too.
  std::size_t end = path.find('/', path.front() == '/' ? 1 : 0);
  struct stat status;
  while (true) {
    const std::string step = path.substr(0, end);
    if (lstat(step.c_str(), &status) != 0) return ToolFile::kMissing;
    if (S_ISLNK(status.st_mode)) return ToolFile::kNotRegular;
    if (end == std::string::npos) break;
    end = path.find('/', end + 1);
  }
  // By now status describes the last step, which is the whole path.
  return S_ISREG(status.st_mode) ? ToolFile::kRegular : ToolFile::kNotRegular;
}

namespace {

constexpr mode_t kExecutableMode = 0755;

// Only a missing entry counts as kMissing. Any other open error, such as a link refused by
// O_NOFOLLOW, reads as kNotRegular.
ToolFile OpenFailure() { return errno == ENOENT ? ToolFile::kMissing : ToolFile::kNotRegular; }

}  // namespace

ToolFile MakeToolExecutable(const std::string& path) {
  if (path.empty()) return ToolFile::kMissing;
  UniqueDescriptor folder(
      open(path.front() == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return OpenFailure();
  std::vector<std::string> steps = SplitAt(path, '/');
  // Empty steps from doubled, leading or trailing slashes are dropped, so "/a//b/" opens folder a
  // and then names b.
  steps.erase(std::remove(steps.begin(), steps.end(), std::string()), steps.end());
  if (steps.empty()) return ToolFile::kNotRegular;
  const std::string name = steps.back();
  steps.pop_back();
  for (const std::string& step : steps) {
    UniqueDescriptor next(
        openat(folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) return OpenFailure();
    folder = std::move(next);
  }
  // Non-blocking, so that a FIFO in the tool's place does not hold the run.
  const UniqueDescriptor tool(openat(folder.get(), name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (tool.get() < 0) return OpenFailure();
  struct stat status;
  if (fstat(tool.get(), &status) != 0 || !S_ISREG(status.st_mode)) return ToolFile::kNotRegular;
  // fchmod acts on the descriptor fstat just checked, so the mode changes on exactly the file that
  // was seen to be regular.
  if (fchmod(tool.get(), kExecutableMode) != 0) return ToolFile::kNotRegular;
  return ToolFile::kRegular;
}

std::vector<std::string> PathsMatching(const std::string& pattern) {
  std::vector<std::string> paths;
  glob_t found{};
  // On no match or an error nothing is added. globfree is still called on the zero-initialised
  // structure.
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return paths;
}

}  // namespace fcfw
