#pragma once
// How long a vendor tool's query (or a kit's unpack) may run and how much of what it prints is
// kept. Flash commands have no such limit: a flash must never be interrupted.
#include <chrono>
#include <cstddef>

#include "shell/command.h"

namespace fcfw {

// Long enough for a real tool on a large server.
inline constexpr std::chrono::seconds kToolQueryTimeLimit{600};
// Far beyond any real report; what comes after it is read and dropped.
inline constexpr std::size_t kToolQueryOutputLimit = std::size_t{64} << 20;
// When set to a whole number of seconds (1 or more), the time limit instead: for tests, which
// cannot wait ten minutes for a query that hangs.
inline constexpr const char* kToolQueryTimeLimitVariable = "FCFW_QUERY_TIME_LIMIT";

// The limits of this process: the fixed ones, the time limit taken from the variable when it
// holds a usable value.
CommandLimits ToolQueryLimits();

}  // namespace fcfw
