#pragma once

#include <string>

#include "debug/window/StoredValue.h"
#include "platform/engine/Application.h"
#include "platform/engine/StoredSettings.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace debugwindowtest {

// The batch depth and dirty mark are process-wide; every test starts from 0 and clean.
struct StoredValueState : RJFramework::StoredValue {
  static void Reset() {
    m_Save = 0;
    m_Dirty = false;
  }
  static int depth() { return m_Save; }
};

// A fresh world with its stored settings and persistent folder in a temporary folder.
class DebugWindowTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    StoredValueState::Reset();
    engine::Application::SetFolders((dir / "persistent").string(), (dir / "cache").string(),
                                    (dir / "data").string());
    engine::StoredSettings::Open(storePath());
  }
  void TearDown() override {
    WorldTest::TearDown();
    engine::StoredSettings::Close();
    StoredValueState::Reset();
  }
  std::string storePath() const { return (dir / "settings.db").string(); }
  // As if the process died here: what was not saved is gone.
  void Crash() {
    engine::StoredSettings::Close();
    engine::StoredSettings::Open(storePath());
  }

  testing_support::TempDir dir;
};

}  // namespace debugwindowtest
