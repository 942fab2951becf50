#pragma once
// The QLogic update tool as the package carries it, relative to the working directory.

namespace QLogicComp::tool {

inline constexpr const char* kToolPath = "./zkqlafwupdate";
inline constexpr const char* kQueryCommand = "./zkqlafwupdate /q";
inline constexpr const char* kFlashCommand = "./zkqlafwupdate";
inline constexpr const char* kSilentSwitch = " /s";
inline constexpr const char* kForceSwitch = " /f";

// The item every known adapter gets.
inline constexpr const wchar_t* kMultibootImage = L"Multiboot Image";

}  // namespace QLogicComp::tool
