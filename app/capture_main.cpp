// fcfw-capture: writes what discovery reads on this server into a folder that the simulated
// machine replays.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "capture/capture_run.h"

namespace {

using namespace fcfw::capture;

constexpr const char* kUsage =
    "Usage: fcfw-capture [--anonymize] [--force] FOLDER\n"
    "Writes what fcfw's discovery reads on this server (/etc/hba.conf, what each HBA library\n"
    "answers, the adapters' PCI functions and, run in a package folder, the vendor tool's\n"
    "query) into FOLDER, as a machine of the simulated machine.\n"
    "  --anonymize  replace serial numbers, WWNs, node symbolic names and the host name with\n"
    "               stand-ins\n"
    "  --force      replace FOLDER when it exists\n"
    "Exit status: 0 captured, 1 captured with problems (named in FOLDER/README.md),\n"
    "2 nothing written.\n";

// Reads the /proc/self/exe link, keeping one byte of the buffer spare. readlink writes no
// terminating NUL, so the returned length bounds the string. A failure (-1) or an empty link gives
// an empty path.
std::string OwnPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Writes the usage text to the given stream and returns the status, so a caller can do both in one
// return. Help goes to stdout with kCaptured, and usage errors go to stderr with kNotCaptured.
int Usage(std::ostream& stream, int status) {
  stream << kUsage;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  namespace child = child_switches;
  // Child modes are checked before any option parsing: a first argument equal to a child_switches
  // value selects one. kReadLibrary takes one or two more arguments, and a missing third becomes
  // "". For example, [kReadLibrary, X] calls RunLibraryChild(X, "").
  if (!arguments.empty() && arguments[0] == child::kReadLibrary && arguments.size() <= 3 &&
      arguments.size() >= 2) {
    return RunLibraryChild(arguments[1], arguments.size() == 3 ? arguments[2] : "");
  }
  if (arguments.size() == 2 && arguments[0] == child::kReadManagement) {
    return RunManagementChild(arguments[1]);
  }
  if (arguments.size() == 1 && arguments[0] == child::kReadLocations) return RunLocationsChild();

  CaptureOptions options;
  // Options may come in any order around the one folder. A second folder, an empty argument, or
  // any dash-led word other than "-" is a usage error. --help returns at once, so arguments after
  // it are never checked.
  for (const std::string& argument : arguments) {
    if (argument == "--anonymize") {
      options.anonymize = true;
    } else if (argument == "--force") {
      options.force = true;
    } else if (argument == "-h" || argument == "--help") {
      return Usage(std::cout, kCaptured);
    } else if (argument.empty() || (argument[0] == '-' && argument != "-") ||
               !options.folder.empty()) {
      return Usage(std::cerr, kNotCaptured);
    } else {
      options.folder = argument;
    }
  }
  if (options.folder.empty()) return Usage(std::cerr, kNotCaptured);
  // The capture gets the parsed options together with this executable's own path, which is empty
  // when it could not be read.
  return RunCapture(options, OwnPath());
}
