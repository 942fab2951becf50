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

// What the HBA access layer could not see whole. Each line is written as its pieces in order,
// with the values between them.
// "WARNING! : Adapter " NAME " could not be identified: " REASON ".\n"
inline constexpr const char* kAdapterNotIdentifiedOpen = "WARNING! : Adapter ";
inline constexpr const char* kAdapterNotIdentifiedMiddle = " could not be identified: ";
inline constexpr const char* kAdapterNotIdentifiedClose = ".\n";
// When no device was found and some adapter could not be identified: the run must not say
// that there is nothing to do.
inline constexpr const char* kUnidentifiedAdaptersOnly =
    "ERROR! : No supported adapter was found, and some adapters could not be identified.\n";
// "WARNING! : Adapter " NAME " reports " COUNT " ports; only the first " LIMIT " were read.\n"
inline constexpr const char* kPortsCutOpen = "WARNING! : Adapter ";
inline constexpr const char* kPortsCutReports = " reports ";
inline constexpr const char* kPortsCutOnly = " ports; only the first ";
inline constexpr const char* kPortsCutClose = " were read.\n";
// "WARNING! : Libraries past the first " LIMIT " in /etc/hba.conf were left out: " PATHS ".\n"
inline constexpr const char* kLibrariesLeftOutOpen = "WARNING! : Libraries past the first ";
inline constexpr const char* kLibrariesLeftOutMiddle = " in /etc/hba.conf were left out: ";
// "WARNING! : Adapters past the first " LIMIT " were left out: " N " of " LIBRARY, ... ".\n"
inline constexpr const char* kAdaptersLeftOutOpen = "WARNING! : Adapters past the first ";
inline constexpr const char* kAdaptersLeftOutMiddle = " were left out: ";
inline constexpr const char* kAdaptersLeftOutOf = " of ";
inline constexpr const char* kListSeparator = ", ";
inline constexpr const char* kLineClose = ".\n";

// A vendor tool's query or a kit's unpack (WHAT: kQuery, kUnpack) that did not go as it should.
inline constexpr const char* kQuery = "query";
inline constexpr const char* kUnpack = "unpack";
// "ERROR! : The update tool's " WHAT " did not finish within " SECONDS " seconds.\n"
inline constexpr const char* kToolTimedOutOpen = "ERROR! : The update tool's ";
inline constexpr const char* kToolTimedOutMiddle = " did not finish within ";
inline constexpr const char* kToolTimedOutClose = " seconds.\n";
// "WARNING! : The update tool's " WHAT " printed more than " BYTES " bytes; the rest was
// dropped.\n"
inline constexpr const char* kToolOutputCutOpen = "WARNING! : The update tool's ";
inline constexpr const char* kToolOutputCutMiddle = " printed more than ";
inline constexpr const char* kToolOutputCutClose = " bytes; the rest was dropped.\n";
// "WARNING! : The update tool's query ended with exit code " CODE ".\n"
inline constexpr const char* kQueryExitCode =
    "WARNING! : The update tool's query ended with exit code ";
inline constexpr const char* kQueryGaveNoVersion =
    "ERROR! : The update tool's query failed and gave no version of any adapter.\n";
inline constexpr const char* kParseFailure = "ERROR! : Failed to parse command line\n";
inline constexpr const char* kLogUnwritable = "ERROR : Unable to write to log file\n";
// Where a command's output goes when the log cannot take it.
inline constexpr const char* kNowhere = "/dev/null";
// On standard error when the log's folder or file cannot be made, in the words the shell's own
// tools use: PREFIX "'" PATH "': " REASON "\n".
inline constexpr const char* kLogFolderNotMade = "mkdir: cannot create directory ";
inline constexpr const char* kLogFileNotMade = "touch: cannot touch ";
inline constexpr const char* kLogFileTimesNotSet = "touch: setting times of ";

inline constexpr const char* kUsageText =
    "RZXXXXXX.vupak [options]\n"
    "    options\n"
    "    --------------------------\n"
    "    /f = Force the installation\n"
    "    /s = Execute silently\n"
    "    /d [path] = Perform self-discovery and output to [path]\n";

}  // namespace fcfw::messages
