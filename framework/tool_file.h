#pragma once
// Checks on the vendor tools a package carries, before the program makes them executable and
// runs them as root.
#include <string>
#include <vector>

namespace fcfw {

enum class ToolFile {
  kMissing,     // nothing is there
  kRegular,     // a regular file, reached through no symbolic link
  kNotRegular,  // something else: a symbolic link on the way or at the end, a folder, ...
};

// What path (relative to the working directory, or absolute) names.
ToolFile ExamineToolFile(const std::string& path);

// Makes the tool at path executable (mode 0755) through a descriptor: every step of the path is
// opened without following a symbolic link, and the tool is checked to be a regular file on
// that descriptor, so a link swapped in after a check cannot have its target changed.
// kRegular when it was done; kMissing when nothing is there; kNotRegular, changing nothing,
// when a step is a link or the tool is no regular file (or cannot be opened).
ToolFile MakeToolExecutable(const std::string& path);

// The paths a shell wildcard pattern names, in the shell's order; empty when it names none.
std::vector<std::string> PathsMatching(const std::string& pattern);

}  // namespace fcfw
