#pragma once
#include <string>
#include <vector>

namespace fcfw::testing {

// Runs args without a shell (args[0] found on PATH unless it holds a slash) and waits for it.
// With an output_file, the program's standard output and error go there (the file replaced).
// Returns the program's exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& args, const std::string& output_file = "");

}  // namespace fcfw::testing
