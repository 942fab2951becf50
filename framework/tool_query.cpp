/*
 * Builds the query limits from the fixed defaults. The time limit is replaced only when the
 * environment variable parses completely as a positive decimal number of seconds, so "30" is taken
 * but "30s", "0" and "-5" are not.
 */
#include "framework/tool_query.h"

#include <cerrno>
#include <cstdlib>

namespace fcfw {

CommandLimits ToolQueryLimits() {
  CommandLimits limits{kToolQueryTimeLimit, kToolQueryOutputLimit};
  const char* setting = std::getenv(kToolQueryTimeLimitVariable);
  if (setting == nullptr || *setting == '\0') return limits;
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(setting, &end, 10);
  if (errno == 0 && *end == '\0' && seconds > 0) limits.time = std::chrono::seconds(seconds);
  return limits;
}

}  // namespace fcfw
