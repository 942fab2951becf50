#pragma once

namespace QLogicComp {

// The component's result for an exit code of the QLogic update tool (0 to 255): 0 gives
// kExitUpdated, 1 gives kExitNothingDone, 2 to 10, 14, 16 and 17 give kExitFailure, every other
// code is passed through.
int MapFlashToolCode(int code);

}  // namespace QLogicComp
