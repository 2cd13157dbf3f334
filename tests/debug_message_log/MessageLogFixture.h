#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/WorldTest.h"
#include "debug/AgreementTools.h"

namespace messagelogtest {

// 2026-12-27 18:57:24 UTC, the wall clock of every text these tests read.
inline std::chrono::system_clock::time_point FixedNow() {
  return std::chrono::system_clock::from_time_t(1798397844);
}

// A fresh world with the log collected, the printer's clock fixed and local time in UTC.
class MessageLogTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    Message::Agreement::AgreementTools::SetClock(FixedNow);
  }
  void TearDown() override {
    Message::Agreement::AgreementTools::SetClock(nullptr);
    if (savedTz_)
      setenv("TZ", savedTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    WorldTest::TearDown();
  }

 private:
  std::optional<std::string> savedTz_;
};

}  // namespace messagelogtest
