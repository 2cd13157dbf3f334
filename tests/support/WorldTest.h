#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "support/LogCapture.h"

namespace testing_support {

// Puts back the engine's process-wide state: an empty world, fixed 20 ms frames, the log on
// and owned by this thread, no queued input.
void ResetEngine();

}  // namespace testing_support

namespace worldtest {

// The engine fixture: the engine reset before and after each test, the console quiet, `logs`
// holding every engine log line of the test.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetEngine();
    capture_.Clear();
  }
  void TearDown() override { testing_support::ResetEngine(); }
  bool Logged(const std::string& part) const { return capture_.Contains(part); }

  testing_support::LogCapture capture_;
  std::vector<std::string>& logs = capture_.texts();
};

}  // namespace worldtest
