#pragma once
// Every fixed text the framework writes: console messages, log lines and the usage text.
// Messages carry their own line feeds; callers write them unchanged.

namespace fcfw::messages {

inline constexpr const char* kRunSeparator =
    "---------------------------------------------------\n";
inline constexpr const char* kLoadingReferences = "Loading references...";
inline constexpr const char* kFailed = "FAILED!\n";
inline constexpr const char* kDone = "done.\n";
inline constexpr const char* kPerformingDiscovery = "Performing discovery...\n";
inline constexpr const char* kGeneratingDiscoveryXml = "Generating self-discovery XML...";
inline constexpr const char* kNoOperation = "NOTICE : No operation was done.\n";
inline constexpr const char* kNoSupportedHardware = "ERROR! : No supported hardware was found.\n";
inline constexpr const char* kPerformingFlash = "Performing flash -- DO NOT INTERRUPT!\n";
inline constexpr const char* kFlashCompleteOpen = "Flash complete [";
inline constexpr const char* kFlashCompleteClose = "]\n";
inline constexpr const char* kExecutingFlashEngine = "Executing flash engine: ";
inline constexpr const char* kFlashEngineExitCode = "Flash Engine exit code: ";
inline constexpr const char* kFlashToolNotRegular =
    "ERROR! : The flash tool is not a regular file.\n";
inline constexpr const char* kNoSupportedAdapters = "WARNING! : No supported adapters found.\n";
inline constexpr const char* kParseFailure = "ERROR! : Failed to parse command line\n";
inline constexpr const char* kLogUnwritable = "ERROR : Unable to write to log file\n";

inline constexpr const char* kUsageText =
    "RZXXXXXX.vupak [options]\n"
    "    options\n"
    "    --------------------------\n"
    "    /f = Force the installation\n"
    "    /s = Execute silently\n"
    "    /d [path] = Perform self-discovery and output to [path]\n";

}  // namespace fcfw::messages
