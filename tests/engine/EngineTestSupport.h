/*
 * Lets engine tests check the order of component callbacks. Recorders append to the one list
 * behind Calls(), which the fixture empties before each test, so a test can compare the whole list
 * with what it expects.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace enginetest {

// Every callback of every Recorder, as "<tag>.<callback>", in call order.
std::vector<std::string>& Calls();

class Recorder : public engine::Component {
 public:
  Recorder() = default;
  // Distinct tags tell several recorders apart in the shared list.
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  std::string tag = "r";
  void OnCreate() override { Calls().push_back(tag + ".OnCreate"); }
  void OnEnable() override { Calls().push_back(tag + ".OnEnable"); }
  void OnStart() override { Calls().push_back(tag + ".OnStart"); }
  void OnUpdate() override { Calls().push_back(tag + ".OnUpdate"); }
  void OnLateUpdate() override { Calls().push_back(tag + ".OnLateUpdate"); }
  void OnDisable() override { Calls().push_back(tag + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(tag + ".OnDestroy"); }
};

// Fresh world, fixed 20 ms frames, quiet console.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetEngine();
    engine::EngineLog::SetConsole(false);
    // Cleared last, so that callbacks fired by the reset itself do not show up in the test.
    Calls().clear();
  }
  void TearDown() override {
    testing_support::ResetEngine();
    // Turned back on only after the reset, which therefore runs quietly too.
    engine::EngineLog::SetConsole(true);
  }
};

}  // namespace enginetest
