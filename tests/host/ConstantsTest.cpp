/*
 * Checks two values the host derives from its surroundings: the content size from the screen's
 * aspect, and the platform id from a stored choice or, without one, from the channel SDK. The SDK
 * is simulated and records its commands, so a test can tell whether it was asked. Sizes and ids
 * are static state, which is why the tests set or reset them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/CSConstantMain.h"
#include "host/CSConstantPlatformID.h"
#include "net/QuDaoInterface.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace {
using host::CSConstantMain;
using host::CSConstantPlatformID;

TEST(ContentSize, FollowsTheScreensAspect) {
  struct Case {
    int width, height;
    float expectedWidth, expectedHeight;
  };
  // One side keeps its design length and the other grows to match the aspect. The grown side is
  // cut to a whole number and then down to an even one, and it never falls below 1334 or 750.
  const Case cases[] = {
      {1334, 750, 1334, 750},   // the design aspect
      {2668, 1500, 1334, 750},  // the same aspect, larger
      {1920, 1080, 1334, 750},  // a hair narrower: 1334 / 1.7777778 = 750.375 -> 750
      {2340, 1080, 1624, 750},  // wider: 2.1666667 * 750 = 1625 -> even 1624
      {2560, 1080, 1776, 750},  // 1777.78 -> 1777 -> 1776
      {2400, 1080, 1666, 750},  // 1666.67 -> 1666
      {1024, 768, 1334, 1000},  // narrower: 1000.5 -> 1000
      {2048, 1536, 1334, 1000}, {1280, 1024, 1334, 1066},  // 1067.2 -> 1067 -> 1066
      {750, 1334, 1334, 2372},                             // portrait: 2372.7 -> 2372
  };
  for (const auto& c : cases) {
    glm::vec2 size = CSConstantMain::ComputeContentSize(c.width, c.height);
    // Exact comparison works because the results are whole numbers.
    EXPECT_EQ(size.x, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.y, c.expectedHeight) << c.width << "x" << c.height;
  }
}

TEST(ContentSize, SetFromTheCurrentScreen) {
  engine::Screen::SetSize(2340, 1080);
  CSConstantMain::UpdateContentSize();
  EXPECT_EQ(CSConstantMain::ContentSize, glm::vec2(1624, 750));
  // A second size shows that an update replaces the earlier result, even with a smaller one.
  engine::Screen::SetSize(1334, 750);
  CSConstantMain::UpdateContentSize();
  EXPECT_EQ(CSConstantMain::ContentSize, glm::vec2(1334, 750));
}

class EntryId : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineLog::SetConsole(false);
    android::Bridge::Reset();
    // Drops the shared instance, so nothing it held from an earlier test carries over.
    net::QuDaoInterface::ResetInstance();
    // 21 is the channel id the simulator answers until a test scripts another.
    sdk = android::ChannelSdkSimulator::Install({21, ""});
    CSConstantPlatformID::platformID = CSConstantPlatformID::kUnset;
  }
  void TearDown() override {
    CSConstantPlatformID::platformID = CSConstantPlatformID::kUnset;
    net::QuDaoInterface::ResetInstance();
    android::Bridge::Reset();
    engine::EngineLog::SetConsole(true);
  }
  // The number of recorded commands serves as the count of questions put to the SDK.
  std::size_t Asked() const { return sdk->Commands().size(); }
  std::shared_ptr<android::ChannelSdkSimulator> sdk;
};

TEST_F(EntryId, BeforeAChoiceTheChannelIdIsAskedOnEveryRead) {
  EXPECT_EQ(CSConstantMain::platformid(), 21);
  // Changing the answer between two reads would expose a cached id.
  sdk->ScriptResult("getChannelId", android::Value(22));
  EXPECT_EQ(CSConstantMain::platformid(), 22);
  EXPECT_EQ(Asked(), 2u);
  EXPECT_EQ(CSConstantPlatformID::platformID, -1);  // the answer is not stored
}

TEST_F(EntryId, AChosenIdIsReturnedWithoutAskingTheSdk) {
  struct Case {
    int stored;
    int expected;
  };
  const Case cases[] = {{5, 5}, {0, 0}};  // 0 is the local-network entry, not "no choice"
  for (const auto& c : cases) {
    // Each case then counts only its own commands.
    sdk->ClearCommands();
    CSConstantPlatformID::SetVersionPlatformID(c.stored);
    EXPECT_EQ(CSConstantMain::platformid(), c.expected) << c.stored;
    EXPECT_EQ(Asked(), 0u) << c.stored;
  }
}

TEST_F(EntryId, AFailingSdkGivesZero) {
  // The failure does not reach the caller as an exception. It becomes 0, which is also an id that
  // can be chosen.
  sdk->ScriptFailure("getChannelId", "not ready");
  EXPECT_EQ(CSConstantMain::platformid(), 0);
}

}  // namespace
