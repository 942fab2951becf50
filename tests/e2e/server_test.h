#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/sim_machine.h"

namespace fcfw::testing {

// A test of one program of a sample package on a simulated server, whose machine is laid out
// from sim/machines before each test.
class ServerProgramTest : public ::testing::Test {
 protected:
  ServerProgramTest(const char* program, const char* package, const char* server)
      : machine_(package), program_(program), server_(server) {}
  void SetUp() override {
    REQUIRE_SIMULATED_MACHINE();
    machine_.UseHbaMachine(server_);
  }
  // Runs the program with args, the log place writable.
  SimRun Run(const std::vector<std::string>& args) {
    return machine_.Run(args, LogPlace::kWritable, program_);
  }

  SimMachine machine_;

 private:
  const std::string program_;
  const std::string server_;
};

}  // namespace fcfw::testing
