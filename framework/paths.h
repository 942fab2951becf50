#pragma once
// The fixed places the program reads and writes. Tests of internal classes may hand other
// paths to constructors; the shipped program always uses these.

namespace fcfw::paths {

inline constexpr const char* kLogDirectory = "/var/qrv";
inline constexpr const char* kLogFile = "/var/qrv/Component.log";
// Relative to the directory the package was unpacked into (the working directory).
inline constexpr const char* kReferenceCatalogue = "reference.xml";

}  // namespace fcfw::paths
