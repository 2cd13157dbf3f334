#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"

namespace worldtest {

// Fresh world, fixed 20 ms frames, quiet console; `logs` collects every engine log line.
// Shared by the test programs of core, host, modules, android and net.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FrameLoop::ResetWorld();
    engine::FrameLoop::UseFixedStep(0.02);
    engine::EngineLog::SetConsole(false);
    engine::EngineLog::SetEnabled(true);
    engine::EngineLog::SetMainThread();
    handler_ = engine::EngineLog::AddHandler([this](const std::string& text, const std::string&,
                                                    engine::LogType) { logs.push_back(text); });
  }
  void TearDown() override {
    engine::EngineLog::RemoveHandler(handler_);
    engine::FrameLoop::ResetWorld();
    engine::EngineLog::SetConsole(true);
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> logs;

 private:
  int handler_ = 0;
};

}  // namespace worldtest
