#pragma once
// The Emulex standalone flash kit as the package carries it, relative to the working
// directory, and the texts the component logs around it.

namespace EmulexComp::kit {

inline constexpr const char* kUnpackCommand = "unzip -o elxflashStandalone*.zip";
// What the unpack command and the script commands name: exactly one of each must be there.
inline constexpr const char* kArchivePattern = "elxflashStandalone*.zip";
inline constexpr const char* kScriptPattern = "./elxflashStandalone*/lx/elxflash.sh";
inline constexpr const char* kQueryCommand = "./elxflashStandalone*/lx/elxflash.sh /q /fc";
inline constexpr const char* kFlashCommandHead = "./elxflashStandalone*/lx/elxflash.sh /fc ";
inline constexpr const char* kForceSwitch = " /f ";
inline constexpr const char* kUpdateSwitch = " /update ";

inline constexpr const char* kPreparing = "Preparing the Emulex Kit...";
inline constexpr const char* kPrepared = "done\n";
inline constexpr const char* kMoreThanOneKit = "ERROR! : More than one flash kit found.\n";

}  // namespace EmulexComp::kit
