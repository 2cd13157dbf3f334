/*
 * Checks the bridge between the game and the channel SDK in both directions: runnables posted to
 * the UI thread, and answers that come back as messages to a receiver component in the scene. An
 * answer sent from another thread waits in a queue until a frame or DeliverAnswers hands it over
 * on the main thread. The Simulator tests put a scripted SDK behind the same bridge and read back
 * the commands it recorded. The bridge is process-wide state, so the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
using android::Bridge;
using android::ChannelSdkSimulator;
using android::UiThread;
using android::Value;
using android::Values;

// Records the messages it receives, with the thread they came on.
struct Receiver : engine::Component {
  std::vector<std::string> got;
  std::thread::id thread;
  void OnCreate() override {
    DefineMessage("OnLoginSuc", [this](const std::string& m) {
      got.push_back("OnLoginSuc:" + m);
      thread = std::this_thread::get_id();
    });
    // A handler that throws, for the delivery case in which the receiver itself fails.
    DefineMessage("OnBoom", [](const std::string&) { throw std::runtime_error("boom"); });
  }
};

class BridgeTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Bridge::Reset();
  }
  // Undoes SetUp in reverse order: the bridge is reset while the world still exists.
  void TearDown() override {
    Bridge::Reset();
    WorldTest::TearDown();
  }
};

TEST_F(BridgeTest, PostedRunnablesRunInOrderOnTheUiThread) {
  // The runnables fill both vectors on another thread and hold this lock to do so. The test reads
  // them without it, which works only because WaitIdle has returned by then and nothing more is
  // posted.
  std::mutex m;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 20; ++i)
    UiThread::Post([&, i] {
      std::lock_guard lock(m);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  UiThread::WaitIdle();
  ASSERT_EQ(order.size(), 20u);
  // The loop index is captured by value, so slot 0 must hold 0 and slot 19 must hold 19; a
  // runnable that overtook another would show as a mismatch.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_FALSE(UiThread::OnUiThread());
}

TEST_F(BridgeTest, AFailingRunnableIsLoggedAndTheNextStillRuns) {
  bool ran = false;
  // The exception has to stop inside the UI thread's loop: if it escaped, the second runnable
  // would not get its turn and `ran` would stay false.
  UiThread::Post([] { throw std::runtime_error("no such method"); });
  UiThread::Post([&] { ran = true; });
  UiThread::WaitIdle();
  engine::FrameLoop::RunFrame();  // worker-thread log lines arrive on the main thread
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Logged("no such method"));
}

TEST_F(BridgeTest, MissingClassOrFieldFails) {
  // SetUp has just reset the bridge and no simulator is installed here, so not even the player
  // class can be opened.
  EXPECT_THROW(android::PlatformClass::Open(Bridge::kPlayerClass), android::BridgeError);
  Bridge::RegisterClass("some.Class", {{"answer", Value(42)}});
  auto cls = android::PlatformClass::Open("some.Class");
  EXPECT_EQ(cls.GetStatic<int>("answer"), 42);
  EXPECT_THROW(cls.GetStatic("missing"), android::BridgeError);
  EXPECT_THROW(cls.GetStatic<std::string>("answer"), android::BridgeError);  // wrong kind
}

TEST_F(BridgeTest, AnswersReachTheReceiverOnTheMainThreadAtTheNextFrame) {
  auto* receiver = engine::SceneObject::Create(Bridge::kReceiver)->AddComponent<Receiver>();
  Bridge::AttachToFrameLoop();
  // Joining the sender first means the answer has certainly been sent when the next check finds
  // `got` empty: it is waiting in the queue, not still on its way.
  std::thread sdk([] { Bridge::SendToReceiver("OnLoginSuc", "{\"uid\":1}"); });
  sdk.join();
  EXPECT_TRUE(receiver->got.empty());  // not before the frame
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(receiver->got, std::vector<std::string>{"OnLoginSuc:{\"uid\":1}"});
  // The answer was sent on the `sdk` thread but handled on the thread that runs the frame, so
  // handlers may touch scene objects.
  EXPECT_EQ(receiver->thread, std::this_thread::get_id());
}

TEST_F(BridgeTest, UndeliverableAnswersAreLoggedAndDropped) {
  struct Case {
    const char* name;
    bool makeReceiver;
    const char* method;
    const char* expectedLog;
  };
  // One row for each way a delivery can fail, with the part of the log line that tells it from the
  // others.
  const Case cases[] = {
      {"no receiver object", false, "OnLoginSuc", "no PlatformSDKCallback object"},
      {"receiver without that message", true, "OnUnknown", "handles no 'OnUnknown'"},
      {"receiver that throws", true, "OnBoom", "boom"},
  };
  for (const auto& c : cases) {
    // Removes the receiver of the previous case, so that a row starts with exactly the objects it
    // asks for.
    engine::FrameLoop::ResetWorld();
    logs.clear();
    if (c.makeReceiver) engine::SceneObject::Create(Bridge::kReceiver)->AddComponent<Receiver>();
    Bridge::SendToReceiver(c.method, "secret-token");
    // Delivers directly instead of running a frame, so the log holds what the delivery wrote and
    // nothing from a frame.
    Bridge::DeliverAnswers();
    EXPECT_TRUE(Logged(c.expectedLog)) << c.name;
    EXPECT_FALSE(Logged("secret-token")) << c.name << ": the answer text stays out of the log";
    logs.clear();
    // The log was emptied just above, so a failed answer that was still queued would log its error
    // a second time here.
    Bridge::DeliverAnswers();
    EXPECT_TRUE(logs.empty()) << c.name << ": dropped, not delivered again";
  }
}

class Simulator : public BridgeTest {};

TEST_F(Simulator, ChannelIdAndAppDataComeFromTheSettings) {
  testing_support::TempDir dir;
  engine::StoredSettings::Open((dir / "settings.db").string());
  engine::StoredSettings::SetInt(android::ChannelSdkSettings::kChannelIdKey, 37);
  engine::StoredSettings::SetString(android::ChannelSdkSettings::kAppDataKey, "{\"app\":\"x\"}");
  auto sdk = ChannelSdkSimulator::Install(android::ChannelSdkSettings::FromStoredSettings());
  // The settings are closed before the first call, so the simulator must answer 37 and the app
  // data from what it took over at Install.
  engine::StoredSettings::Close();

  auto activity = android::PlatformClass::Open(Bridge::kPlayerClass)
                      .GetStatic<android::ObjectHandle>(Bridge::kCurrentActivity);
  ASSERT_EQ(activity.get(), sdk.get());
  EXPECT_EQ(activity->Call<int>("getChannelId"), 37);
  EXPECT_EQ(activity->Call<std::string>("getAppData"), "{\"app\":\"x\"}");
  auto commands = sdk->Commands();
  // Opening the class and reading its static field are not commands; only the two calls above are
  // recorded, in call order.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].method, "getChannelId");
  EXPECT_FALSE(commands[0].onUiThread);
}

TEST_F(Simulator, ScriptedResultsFailuresAndAnswers) {
  auto sdk = ChannelSdkSimulator::Install({7, "data"});
  auto* receiver = engine::SceneObject::Create(Bridge::kReceiver)->AddComponent<Receiver>();
  // A scripted result wins over the installed settings: the call gives 9 although Install was
  // given 7.
  sdk->ScriptResult("getChannelId", Value(9));
  sdk->ScriptFailure("getAppData", "SDK not ready");
  sdk->ScriptAnswer("login", {"OnLoginSuc", "{\"token\":\"t\"}"});

  EXPECT_EQ(sdk->Call<int>("getChannelId"), 9);
  EXPECT_THROW(sdk->Call("getAppData", {}), android::BridgeError);
  sdk->Call(android::Activity::kRunOnUiThread,
            {android::Runnable([sdk] { sdk->Call("login", {}); })});
  // Two steps are needed: the UI thread first has to run `login`, which queues the scripted
  // answer, and the frame then delivers it.
  UiThread::WaitIdle();
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(receiver->got, std::vector<std::string>{"OnLoginSuc:{\"token\":\"t\"}"});

  auto commands = sdk->Commands();
  // The three are getChannelId, the failed getAppData and login. A scripted failure is still
  // recorded, while the runOnUiThread call that carried login is not.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2].method, "login");
  EXPECT_TRUE(commands[2].onUiThread);

  sdk->ClearScripts();
  // With the scripts gone the answer falls back from 9 to the installed 7.
  EXPECT_EQ(sdk->Call<int>("getChannelId"), 7);
}

TEST_F(Simulator, RunOnUiThreadNeedsARunnable) {
  auto sdk = ChannelSdkSimulator::Install({});
  EXPECT_THROW(sdk->Call(android::Activity::kRunOnUiThread, {}), android::BridgeError);
  // A string is refused even if it names a command: the argument must be a Runnable.
  EXPECT_THROW(sdk->Call(android::Activity::kRunOnUiThread, {Value(std::string("login"))}),
               android::BridgeError);
  EXPECT_TRUE(sdk->Commands().empty());
}

}  // namespace
