#include "framework/tool_file.h"

#include <glob.h>
#include <sys/stat.h>

namespace fcfw {

ToolFile ExamineToolFile(const std::string& path) {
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
  return S_ISREG(status.st_mode) ? ToolFile::kRegular : ToolFile::kNotRegular;
}

std::vector<std::string> PathsMatching(const std::string& pattern) {
  std::vector<std::string> paths;
  glob_t found{};
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return paths;
}

}  // namespace fcfw
