// How each program turns its flash tool's exit code into its own exit status and messages, run
// on the simulated machine of each vendor: one table for the three programs.
#include <gtest/gtest.h>

#include <string>

#include "framework/exit_codes.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/expected_output.h"

namespace fcfw::testing {
namespace {

// Holds what differs between the three programs, so one table of rows can drive all of them.
struct Program {
  const char* name;
  const char* package;
  void (*arrange)(SimMachine&);  // a machine with something to flash
  const char* exit_code_file;    // of the machine: the code the stand-in tool ends with
  // Every run uses /s, so this is compared with the whole standard output; only QLogic's is not
  // empty.
  std::string silent_out;        // what a silent run still shows
};

const Program kEmulex = {"fcfw-emulex", "emulex",
                         [](SimMachine& machine) {
                           machine.WriteMachineFile(
                               "emulex/ports",
                               "HBA=LPe12002-M8, Port Type=FC, PCI ID=F100, VID=10DF, "
                               "SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6\n");
                         },
                         "emulex/flash-exit-code", ""};
// The QLogic server has an adapter that loads with a failure, which is shown also when silent.
const Program kQLogic = {"fcfw-qlogic", "qlogic",
                         [](SimMachine& machine) { machine.UseHbaMachine("qlogic-server"); },
                         "qlogic/flash-exit-code", kExpectedLoadFailure};
const Program kBrocade = {"fcfw-brocade", "brocade",
                          [](SimMachine& machine) { machine.UseHbaMachine("brocade-server"); },
                          "brocade/flash-exit-code", ""};

// Shared by Emulex tool codes 2, 4 and 6.
const std::string kAllFailed = "All updates failed.\n";
// The message block for Emulex codes 11 to 16: SkippedCnas("No updates needed.") gives "No updates
// needed.  Skipped any ZQ771VR or WX9200J CNAs.\n" followed by kExpectedCnaAdvice.
std::string SkippedCnas(const std::string& outcome) {
  return outcome + "  Skipped any ZQ771VR or WX9200J CNAs.\n" + kExpectedCnaAdvice;
}

TEST(FlashExitCodesTest, ToolExitCodesMapToResults) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const Program* program;
    int code;  // the tool's
    int status;
    std::string messages;  // logged after the tool's code
  };
  // Codes given no meaning pass through unchanged as the status, with no message (Emulex 7, 9, 10,
  // 17, 128, 255; QLogic 11, 13, 15, 18, 255), while Brocade turns every nonzero code listed into
  // kExitFailure.
  const Row rows[] = {
      {&kEmulex, 0, kExitUpdated, "All updates were successful.  Reboot needed.\n"},
      {&kEmulex, 1, kExitNothingDone,
       "No operation performed.  No updates needed or discovery command executed.\n"},
      {&kEmulex, 2, kExitFailure, kAllFailed},
      {&kEmulex, 4, kExitFailure, kAllFailed},
      {&kEmulex, 6, kExitFailure, kAllFailed},
      {&kEmulex, 7, 7, ""},
      {&kEmulex, 9, 9, ""},
      {&kEmulex, 10, 10, ""},
      {&kEmulex, 11, kExitFailure, SkippedCnas("All updates were successful.")},
      {&kEmulex, 12, kExitFailure, SkippedCnas("No updates needed.")},
      {&kEmulex, 13, kExitFailure, SkippedCnas("All updates failed.")},
      {&kEmulex, 14, kExitFailure, SkippedCnas("Some updates failed.")},
      {&kEmulex, 15, kExitFailure, SkippedCnas("No supported hardware found.")},
      {&kEmulex, 16, kExitFailure, SkippedCnas("No updates available.")},
      {&kEmulex, 17, 17, ""},
      {&kEmulex, 128, 128, ""},
      {&kEmulex, 255, 255, ""},
      {&kQLogic, 0, kExitUpdated, ""},
      {&kQLogic, 1, kExitNothingDone, ""},
      {&kQLogic, 2, kExitFailure, ""},
      {&kQLogic, 10, kExitFailure, ""},
      {&kQLogic, 11, 11, ""},
      {&kQLogic, 13, 13, ""},
      {&kQLogic, 14, kExitFailure, ""},
      {&kQLogic, 15, 15, ""},
      {&kQLogic, 16, kExitFailure, ""},
      {&kQLogic, 17, kExitFailure, ""},
      {&kQLogic, 18, 18, ""},
      {&kQLogic, 255, 255, ""},
      {&kBrocade, 0, kExitUpdated, ""},
      {&kBrocade, 1, kExitFailure, ""},
      {&kBrocade, 2, kExitFailure, ""},
      {&kBrocade, 15, kExitFailure, ""},
      {&kBrocade, 255, kExitFailure, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.program->name) + ", tool code " + std::to_string(row.code));
    SimMachine machine(row.program->package);
    row.program->arrange(machine);
    // Written after arrange, so this row's code is the one in place when the run starts; code 12
    // is written as "12\n".
    machine.WriteMachineFile(row.program->exit_code_file, std::to_string(row.code) + "\n");
    const SimRun run = machine.Run({"/s"}, LogPlace::kWritable, row.program->name);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, row.program->silent_out);
    // Only the log's end is compared. For Emulex code 12 it is "Flash Engine exit code: 12\n", the
    // skipped-CNA block, then "Flash complete [7]\n".
    const std::string tail = "Flash Engine exit code: " + std::to_string(row.code) + "\n" +
                             row.messages + "Flash complete [" + std::to_string(row.status) + "]\n";
    // If the log were shorter than the tail, size() - tail.size() would wrap around and substr
    // would throw std::out_of_range; asserting first stops the row cleanly.
    ASSERT_GE(run.log.size(), tail.size());
    EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail);
  }
}

}  // namespace
}  // namespace fcfw::testing
