/*
 * Maps the flash tool's exit codes onto the framework's exit statuses; any code not listed passes
 * through unchanged.
 */
#include "components/qlogic/flash_result.h"

#include "framework/exit_codes.h"

namespace QLogicComp {

int MapFlashToolCode(int code) {
  if (code == 0) return fcfw::kExitUpdated;
  if (code == 1) return fcfw::kExitNothingDone;
  if ((code >= 2 && code <= 10) || code == 14 || code == 16 || code == 17) {
    return fcfw::kExitFailure;
  }
  return code;
}

}  // namespace QLogicComp
