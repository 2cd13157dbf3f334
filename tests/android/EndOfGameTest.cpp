/*
 * Checks which channel SDK commands end or restart the application, and that the end comes after
 * the frame that sent the command. A Sender component issues the command from inside a chosen
 * frame, and RunLikeThePlayer alternates frames with waits for the UI thread until a quit is
 * requested. The results are read from the Application flags, the simulator's recorded commands
 * and the captured log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "net/QuDaoInterface.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace {
using android::Bridge;
using android::ChannelSdkSimulator;
using android::UiThread;
using engine::Application;
using net::QuDaoInterface;

// Sends one SDK command from its OnUpdate in the frame `atFrame` (counted from 1).
struct Sender : engine::Component {
  // Left at 0 it sends nothing, since the counter is raised before the comparison and starts at 1.
  int atFrame = 0;
  int frames = 0;
  std::function<void()> send;
  void OnUpdate() override {
    if (++frames == atFrame) send();
  }
};

class EndOfGame : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Bridge::Reset();
    // Lines that other tests' UI-thread calls left queued are theirs.
    engine::EngineLog::DeliverQueued();
    // Comes after DeliverQueued, which may itself add lines to `logs`; the other way round they
    // would be counted in this test.
    logs.clear();
    QuDaoInterface::ResetInstance();
    sdk = ChannelSdkSimulator::Install({});
  }
  void TearDown() override {
    QuDaoInterface::ResetInstance();
    Bridge::Reset();
    engine::EngineLog::DeliverQueued();
    WorldTest::TearDown();
  }
  // The player's loop: frames until a quit is seen, each ending once the SDK's commands ran.
  int RunLikeThePlayer(int cap) {
    int frames = 0;
    while (frames < cap && !Application::quitRequested()) {
      engine::FrameLoop::RunFrame();
      // Lets a command sent in this frame take effect before the loop looks at the quit flag.
      // Without the wait one more frame could slip in, and the count would depend on thread
      // timing.
      UiThread::WaitIdle();
      ++frames;
    }
    // This frame is not part of the returned count.
    engine::FrameLoop::RunFrame();  // the UI thread's log lines reach the handlers
    return frames;
  }
  int Count(const std::string& part) const {
    // Counts lines that contain the text, not occurrences, so a line holding it twice counts once.
    return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  std::shared_ptr<ChannelSdkSimulator> sdk;
};

TEST_F(EndOfGame, CommandsThatEndOrRestartTheAppDoSoAfterTheirFrame) {
  struct Case {
    const char* name;
    std::function<void()> send;
    bool quits, restarts;
    const char* line;
  } cases[] = {
      {"finishGame", [] { QuDaoInterface::Instance().FinishGame(); }, true, false,
       "channel SDK: finishGame: the game ends"},
      {"restartApplication", [] { QuDaoInterface::Instance().RestartApplication(); }, true, true,
       "channel SDK: restartApplication: the game starts again"},
      {"restartGame", [] { QuDaoInterface::Instance().RestartGame(); }, true, true,
       "channel SDK: restartGame: the game starts again"},
      {"logout", [] { QuDaoInterface::Instance().Logout(); }, false, false, nullptr},
      {"by its own name", [] { QuDaoInterface::Instance().QuDaoSDKCallBack("finishGame", {}); },
       true, false, "channel SDK: finishGame: the game ends"},
  };
  for (const Case& c : cases) {
    // Gives each case a fresh world by hand. The calls stay paired: gtest's SetUp comes before the
    // first TearDown here, and its TearDown follows the last SetUp.
    TearDown();
    logs.clear();
    SetUp();
    auto* sender = engine::SceneObject::Create("sender")->AddComponent<Sender>();
    sender->atFrame = 3;
    sender->send = c.send;
    const int frames = RunLikeThePlayer(10);
    // The command goes out in frame 3, the wait lets it set the quit flag, and the loop stops with
    // 3. Logout sets no flag, so that case runs to the cap of 10.
    EXPECT_EQ(frames, c.quits ? 3 : 10) << c.name << ": no frame after the one that sent it";
    EXPECT_EQ(Application::quitRequested(), c.quits) << c.name;
    EXPECT_EQ(Application::restartRequested(), c.restarts) << c.name;
    // Counting the common prefix as well as the exact line shows that no second SDK line was
    // written beside the expected one.
    EXPECT_EQ(Count("channel SDK: "), c.line ? 1 : 0) << c.name << ": one log line";
    if (c.line) {
      EXPECT_EQ(Count(c.line), 1) << c.name;
    }
  }
}

TEST_F(EndOfGame, AFailingCommandEndsNothing) {
  sdk->ScriptFailure("finishGame", "activity gone");
  QuDaoInterface::Instance().FinishGame();
  UiThread::WaitIdle();
  // A command that failed must leave the flag alone, or the game would quit although the SDK did
  // nothing.
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(sdk->Commands().size(), 1u) << "still recorded";
}

TEST_F(EndOfGame, AResetWorldForgetsAnEarlierEnd) {
  QuDaoInterface::Instance().RestartApplication();
  UiThread::WaitIdle();
  // A restart also raises the quit flag, so the reset has two flags to clear.
  ASSERT_TRUE(Application::restartRequested());
  engine::FrameLoop::ResetWorld();
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(Application::restartRequested());
}

}  // namespace
