#pragma once
// A capture run: reads what discovery reads on this server and writes it as a machine folder of
// the simulated machine. Each library is read by a child process of the capture (the same
// program, started with a reading switch), within the query time limit, so that a library that
// crashes or hangs costs only its own part of the folder.
#include <string>

namespace fcfw::capture {

// Exit statuses of fcfw-capture.
inline constexpr int kCaptured = 0;              // the folder holds everything
inline constexpr int kCapturedWithProblems = 1;  // the folder was written; its README names
                                                 // what could not be read
inline constexpr int kNotCaptured = 2;           // nothing was written (or a usage error)

// The switches that start a reading child; not for people.
namespace child_switches {
inline constexpr const char* kReadLibrary = "--read-library";        // CONFIG [VENDOR]
inline constexpr const char* kReadManagement = "--read-management";  // VENDOR
inline constexpr const char* kReadLocations = "--read-locations";
}  // namespace child_switches

struct CaptureOptions {
  std::string folder;
  bool anonymize = false;
  bool force = false;
};

// Captures into options.folder with the working directory as the package folder (when it holds
// a flash kit or tool). self is this program's path, for the children. Messages go to standard
// error. Returns one of the exit statuses above.
int RunCapture(const CaptureOptions& options, const std::string& self);

// The children. Each writes its report (child_report.h) to standard output and sends whatever
// the libraries themselves print to standard error. They return 0.
// Reads the one library the configuration file config_path names; with management_vendor, also
// that vendor's management library, merged into the same script when it is the same file.
int RunLibraryChild(const std::string& config_path, const std::string& management_vendor);
// Reads the management library of vendor.
int RunManagementChild(const std::string& vendor);
// Runs the layer's discovery on the server's configuration and reports each adapter's place.
int RunLocationsChild();

}  // namespace fcfw::capture
