/*
 * Maps the flash tool's exit code to the component's exit status and the messages to log. Codes 0,
 * 1, 2 to 6 and 11 to 16 get fixed results; any other code passes through unchanged with no
 * message.
 */
#include "components/emulex/flash_result.h"

#include "framework/exit_codes.h"

namespace EmulexComp {
namespace {

constexpr const char* kCnaAdvice =
    "For ZQ771VR or WX9200J CNAs, please use the \"Firmware image for offline update\" "
    "(OneConnect ISO) tool available on https://www.broadcom.com/support/download-search\n";

// Codes 11 to 16: the tool skipped the converged network adapters; always a failure.
constexpr const char* kSkippedCnaMessages[] = {
    "All updates were successful.  Skipped any ZQ771VR or WX9200J CNAs.\n",
    "No updates needed.  Skipped any ZQ771VR or WX9200J CNAs.\n",
    "All updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n",
    "Some updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n",
    "No supported hardware found.  Skipped any ZQ771VR or WX9200J CNAs.\n",
    "No updates available.  Skipped any ZQ771VR or WX9200J CNAs.\n",
};

}  // namespace

FlashResult MapFlashToolCode(int code) {
  if (code == 0) return {fcfw::kExitUpdated, {"All updates were successful.  Reboot needed.\n"}};
  if (code == 1) {
    return {fcfw::kExitNothingDone,
            {"No operation performed.  No updates needed or discovery command executed.\n"}};
  }
  if (code >= 2 && code <= 6) return {fcfw::kExitFailure, {"All updates failed.\n"}};
  if (code >= 11 && code <= 16) {
    // code - 11 indexes the six messages, e.g. 13 gives "All updates failed.  Skipped…", followed
    // by the advice text.
    return {fcfw::kExitFailure, {kSkippedCnaMessages[code - 11], kCnaAdvice}};
  }
  // Codes 7 to 10 and from 17 up are returned as the component's own status.
  return {code, {}};
}

}  // namespace EmulexComp
