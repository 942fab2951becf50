#pragma once
// The Brocade boot-code update tool as the package carries it, relative to the working
// directory.

namespace BrocadeComp::tool {

inline constexpr const char* kToolPath = "./bcu_bootupdate";
// Updates the boot code of every adapter with the boot image the tool carries.
inline constexpr const char* kFlashCommand = "./bcu_bootupdate boot --update bfa_boot_fw -a";

// The item every known adapter gets.
inline constexpr const wchar_t* kBootBiosRom = L"Boot BIOS ROM";

}  // namespace BrocadeComp::tool
