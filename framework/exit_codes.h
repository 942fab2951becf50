#pragma once
// The exit codes of a component's run, as the update manager reads them. A vendor flash tool's
// own code that a component does not map is passed through as the run's exit code.

namespace fcfw {

inline constexpr int kExitUpdated = 1;      // firmware was written; a reboot is needed
inline constexpr int kExitNothingDone = 3;  // nothing to flash, a document written, or /h
inline constexpr int kExitFailure = 7;      // the run could not do what was asked

}  // namespace fcfw
