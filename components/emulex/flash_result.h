#pragma once
#include <vector>

namespace EmulexComp {

// What the component makes of an exit code of the Emulex flash tool.
struct FlashResult {
  int result;                         // the component's exit status
  std::vector<const char*> messages;  // logged in this order
};

// Maps a flash tool exit code (0 to 255) to the component's result and messages.
FlashResult MapFlashToolCode(int code);

}  // namespace EmulexComp
