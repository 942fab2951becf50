/*
 * Tests MapFlashToolCode, which turns the flash tool's exit code into the program's exit status
 * plus the messages to print. Codes 0, 1, 2 and 6 map to framework exit constants with one message
 * each. Codes 11 to 16 become failure and add the shared CNA advice as a second message. The other
 * codes tried pass through unchanged with no message.
 */
#include "components/emulex/flash_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exit_codes.h"
#include "tests/support/expected_output.h"

namespace EmulexComp {
namespace {

// Copies the messages into a vector so they can be sized and indexed whatever container
// FlashResult holds them in.
std::vector<std::string> Messages(const FlashResult& outcome) {
  return std::vector<std::string>(outcome.messages.begin(), outcome.messages.end());
}

TEST(FlashResultTest, CodesWithTheirOwnMessages) {
  struct Case {
    int code;
    int result;
    const char* first_message;
    bool cna_advice;
  } const cases[] = {
      {0, fcfw::kExitUpdated, "All updates were successful.  Reboot needed.\n", false},
      {1, fcfw::kExitNothingDone,
       "No operation performed.  No updates needed or discovery command executed.\n", false},
      {2, fcfw::kExitFailure, "All updates failed.\n", false},
      {6, fcfw::kExitFailure, "All updates failed.\n", false},
      {11, fcfw::kExitFailure,
       "All updates were successful.  Skipped any ZQ771VR or WX9200J CNAs.\n", true},
      {12, fcfw::kExitFailure, "No updates needed.  Skipped any ZQ771VR or WX9200J CNAs.\n", true},
      {13, fcfw::kExitFailure, "All updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n", true},
      {14, fcfw::kExitFailure, "Some updates failed.  Skipped any ZQ771VR or WX9200J CNAs.\n",
       true},
      {15, fcfw::kExitFailure,
       "No supported hardware found.  Skipped any ZQ771VR or WX9200J CNAs.\n", true},
      {16, fcfw::kExitFailure, "No updates available.  Skipped any ZQ771VR or WX9200J CNAs.\n",
       true},
  };
  // Messages come from one call and the result from a second, so each case also relies on the
  // mapping returning the same outcome on every call.
  for (const Case& c : cases) {
    const std::vector<std::string> messages = Messages(MapFlashToolCode(c.code));
    EXPECT_EQ(MapFlashToolCode(c.code).result, c.result) << c.code;
    // ASSERT ends the case before messages[1] is read when the count is wrong.
    ASSERT_EQ(messages.size(), c.cna_advice ? 2u : 1u) << c.code;
    EXPECT_EQ(messages[0], c.first_message) << c.code;
    if (c.cna_advice) {
      EXPECT_EQ(messages[1], fcfw::testing::kExpectedCnaAdvice) << c.code;
    }
  }
}

// The status equals the raw code, so a tool exit of 127 is returned as 127.
TEST(FlashResultTest, OtherCodesPassThroughSilently) {
  for (int code : {7, 8, 9, 10, 17, 126, 127, 200, 255}) {
    const FlashResult outcome = MapFlashToolCode(code);
    EXPECT_EQ(outcome.result, code);
    EXPECT_TRUE(outcome.messages.empty()) << code;
  }
}

}  // namespace
}  // namespace EmulexComp
