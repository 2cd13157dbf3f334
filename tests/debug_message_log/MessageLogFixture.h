#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "debug/pages/DebugAgreementPanel.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace messagelogtest {

// 2026-12-27 18:57:24 UTC, the wall clock of every text these tests read.
std::chrono::system_clock::time_point FixedNow();
constexpr const char* kSaveName = "Message_20261227_185724.txt";

// For its lifetime: the printer's clock at FixedNow, local time in UTC.
class FixedLocalClock {
 public:
  FixedLocalClock();
  ~FixedLocalClock();

 private:
  std::optional<std::string> savedTz_;
};

// For its lifetime: a page over a temporary persistent folder, both lists empty at the start
// and at the end (they are the process's).
class PageOnTempFolder {
 public:
  PageOnTempFolder();
  ~PageOnTempFolder();
  std::string ReadSave() const;

  testing_support::TempDir dir;
  std::unique_ptr<Message::Agreement::DebugAgreementPanel> page;

 private:
  std::array<std::string, 3> savedFolders_;
};

// A fresh world with the log collected (WorldTest) and the clock fixed.
class MessageLogTest : public worldtest::WorldTest {
 private:
  FixedLocalClock clock_;
};

}  // namespace messagelogtest
