/*
 * Drives the channel interface against a simulated SDK and checks what reaches that SDK, on which
 * thread, and what comes back. Posted operations run on the UI thread, so the tests wait with
 * UiThread::WaitIdle before reading the commands the simulator recorded, while the direct getters
 * can be checked straight after the call. Answers travel the other way: from the simulator to a
 * receiver scene object and, once a frame has run, to the callback set on the interface. Bridge
 * and interface instance are static state that outlives a test, so the fixture resets both before
 * and after.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/PlatformSDKCallback.h"
#include "net/QuDaoInterface.h"
#include "net/QuDaoInterfaceAndroid.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace {
using android::Bridge;
using android::ChannelSdkSimulator;
using android::Value;
using android::Values;
using net::QuDaoInterface;

// Makes a whole argument list comparable in one expectation, count and order included.
std::vector<std::string> Texts(const Values& args) {
  std::vector<std::string> out;
  for (const auto& a : args) out.push_back(android::ValueAs<std::string>(a));
  return out;
}

class QuDao : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Both resets come before the install: a test's first Instance() call then builds a new object
    // that finds this simulator.
    Bridge::Reset();
    QuDaoInterface::ResetInstance();
    sdk = ChannelSdkSimulator::Install({12, "app-data"});
  }
  void TearDown() override {
    QuDaoInterface::ResetInstance();
    Bridge::Reset();
    WorldTest::TearDown();
  }
  std::shared_ptr<ChannelSdkSimulator> sdk;
};

// One row of the table: the call to make, and the command name and text arguments the simulator
// must then hold. The operation text just labels failure messages.
struct PostedCase {
  const char* operation;
  std::function<void(QuDaoInterface&)> call;
  const char* command;
  std::vector<std::string> args;
};

TEST_F(QuDao, PostedCommandsByNameWithTheirArguments) {
  // Command names can differ from the operation: FuKuan must arrive as "pay", SubmitGameData as
  // "submitExtendData". RestartApplication is expected with one empty string, which is not equal
  // to the empty list expected for Login.
  const PostedCase cases[] = {
      {"Login", [](QuDaoInterface& q) { q.Login(); }, "login", {}},
      {"ChangeAccount", [](QuDaoInterface& q) { q.ChangeAccount(); }, "changeAccount", {}},
      {"Logout", [](QuDaoInterface& q) { q.Logout(); }, "logout", {}},
      {"SubmitGameData",
       [](QuDaoInterface& q) { q.SubmitGameData("{\"lv\":3}"); },
       "submitExtendData",
       {"{\"lv\":3}"}},
      {"FuKuan", [](QuDaoInterface& q) { q.FuKuan("order=1"); }, "pay", {"order=1"}},
      {"RestartApplication",
       [](QuDaoInterface& q) { q.RestartApplication(); },
       "restartApplication",
       {""}},
      {"FinishGame", [](QuDaoInterface& q) { q.FinishGame(); }, "finishGame", {}},
      {"CopyTextToClipboard",
       [](QuDaoInterface& q) { q.CopyTextToClipboard("abc"); },
       "copyTextToClipboard",
       {"abc"}},
      {"RestartGame", [](QuDaoInterface& q) { q.RestartGame(); }, "restartGame", {}},
      {"DownloadAPP",
       [](QuDaoInterface& q) { q.DownloadAPP("http://x/app.apk", "1.2"); },
       "downloadAPP",
       {"http://x/app.apk", "1.2"}},
      {"QudaoAgreement", [](QuDaoInterface& q) { q.QudaoAgreement(); }, "qudaoAgreement", {}},
      {"DeleteAccount", [](QuDaoInterface& q) { q.DeleteAccount(); }, "deleteAccount", {}},
      {"QuDaoSDKCallBack", [](QuDaoInterface& q) { q.QuDaoSDKCallBack("login", {}); }, "login", {}},
      {"QuDaoSDKCallBack with arguments",
       [](QuDaoInterface& q) { q.QuDaoSDKCallBack("share", {Value(std::string("wx"))}); },
       "share",
       {"wx"}},
  };
  for (const auto& c : cases) {
    // Without this the second row would find two commands and fail the count of 1.
    sdk->ClearCommands();
    c.call(QuDaoInterface::Instance());
    android::UiThread::WaitIdle();
    auto commands = sdk->Commands();
    // Stops the test here on an empty record, before commands[0] is read.
    ASSERT_EQ(commands.size(), 1u) << c.operation;
    EXPECT_EQ(commands[0].method, c.command) << c.operation;
    EXPECT_EQ(Texts(commands[0].args), c.args) << c.operation;
    EXPECT_TRUE(commands[0].onUiThread) << c.operation;
  }
}

TEST_F(QuDao, PostingReturnsBeforeTheUiThreadRunsTheCommand) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  // Occupies the UI thread until release is set, so the command posted next has to queue behind
  // it. The predicate also covers a release that comes before this task starts to wait.
  android::UiThread::Post([&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  });
  QuDaoInterface::Instance().FinishGame();  // the UI thread is busy: this must not wait
  EXPECT_TRUE(sdk->Commands().empty());
  {
    // Set under the mutex the predicate is checked under, so the notification cannot fall between
    // the check and the wait.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // Also lets the blocking task finish with m and cv, which it captured by reference, before they
  // go out of scope.
  android::UiThread::WaitIdle();
  ASSERT_EQ(sdk->Commands().size(), 1u);
  EXPECT_EQ(sdk->Commands()[0].method, "finishGame");
  EXPECT_TRUE(sdk->Commands()[0].args.empty());
}

TEST_F(QuDao, DirectCallsAnswerOnTheCallersThreadOrGiveTheDefault) {
  QuDaoInterface& q = QuDaoInterface::Instance();
  EXPECT_EQ(q.GetChannelId(), 12);
  EXPECT_EQ(q.GetAppData(), "app-data");
  // No WaitIdle is needed: the two direct calls have recorded their commands by the time they
  // return.
  ASSERT_EQ(sdk->Commands().size(), 2u);
  EXPECT_FALSE(sdk->Commands()[0].onUiThread);

  struct Case {
    const char* name;
    std::function<void()> script;
  };
  // Two ways to get no usable answer. In the second, each getter receives the wrong kind: the text
  // "12" must not be turned into the number 12, nor the number 5 into text.
  const Case failures[] = {
      {"the SDK fails",
       [&] {
         sdk->ScriptFailure("getChannelId", "down");
         sdk->ScriptFailure("getAppData", "down");
       }},
      {"the SDK answers the wrong kind",
       [&] {
         sdk->ScriptResult("getChannelId", Value(std::string("12")));
         sdk->ScriptResult("getAppData", Value(5));
       }},
  };
  for (const auto& c : failures) {
    // Drops the previous row's failures, so that the wrong-kind answers are what the second row
    // meets.
    sdk->ClearScripts();
    c.script();
    EXPECT_EQ(q.GetChannelId(), 0) << c.name;
    EXPECT_EQ(q.GetAppData(), "") << c.name;
  }
}

TEST_F(QuDao, OperationsWithoutACommand) {
  QuDaoInterface& q = QuDaoInterface::Instance();
  EXPECT_THROW(q.GetResPrefix(), net::NotImplementedError);
  EXPECT_THROW(q.GetResourceVersion(), net::NotImplementedError);
  EXPECT_THROW(q.GetServerListURL(), net::NotImplementedError);
  EXPECT_THROW(q.GetSystemInfo(), net::NotImplementedError);
  EXPECT_THROW(q.CustomerService(), net::NotImplementedError);
  EXPECT_THROW(q.HandleMsgCheck("m"), net::NotImplementedError);
  EXPECT_EQ(q.GetBatteryLevel(), -1.0f);
  // Gives a command posted by mistake the time to be recorded; otherwise the empty list would
  // prove nothing.
  android::UiThread::WaitIdle();
  EXPECT_TRUE(sdk->Commands().empty());
}

TEST_F(QuDao, OneInstanceMadeOnFirstUse) {
  QuDaoInterface& first = QuDaoInterface::Instance();
  EXPECT_NE(dynamic_cast<net::QuDaoInterfaceAndroid*>(&first), nullptr);
  EXPECT_EQ(&QuDaoInterface::Instance(), &first);
  // Gives Clear a callback to remove; an emptied std::function tests false.
  first.OnLoginSuc = [](const net::LoginInfo&) {};
  first.Clear();
  EXPECT_FALSE(first.OnLoginSuc);
}

TEST_F(QuDao, WithoutAnActivityConstructionFailsAndIsTriedAgain) {
  // Undoes the fixture's install. A failed construction must leave no instance behind, so each
  // Instance() call below tries again, and the last succeeds once a simulator with channel id 3 is
  // in place.
  Bridge::Reset();
  QuDaoInterface::ResetInstance();
  EXPECT_THROW(QuDaoInterface::Instance(), android::BridgeError);  // no player class
  Bridge::SetCurrentActivity(nullptr);
  EXPECT_THROW(QuDaoInterface::Instance(), android::BridgeError);  // no activity
  auto later = ChannelSdkSimulator::Install({3, ""});
  EXPECT_EQ(QuDaoInterface::Instance().GetChannelId(), 3);
}

// An activity whose posting itself fails.
struct BrokenActivity : android::PlatformObject {
  Value Call(const std::string& method, const Values&) override {
    throw android::BridgeError("cannot reach " + method);
  }
};

TEST_F(QuDao, APostingErrorGetsALogLineWithoutTheArguments) {
  // Puts the broken activity where the current activity is looked up; the reset that follows has
  // the next Instance() call build against it.
  Bridge::RegisterClass(Bridge::kPlayerClass,
                        {{Bridge::kCurrentActivity,
                          Value(android::ObjectHandle(std::make_shared<BrokenActivity>()))}});
  QuDaoInterface::ResetInstance();
  EXPECT_NO_THROW(QuDaoInterface::Instance().FuKuan("card=4111"));
  bool logged = false;
  // The command name must appear in at least one line, while the digits of the argument may appear
  // in none.
  for (const auto& l : logs) {
    if (l.find("'pay'") != std::string::npos) logged = true;
    EXPECT_EQ(l.find("4111"), std::string::npos) << l;
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(QuDaoInterface::Instance().GetChannelId(), 0);
}

}  // namespace

namespace {

TEST_F(QuDao, TheReceiverHandsALoginAnswerToTheLoginCallback) {
  engine::SceneObject* receiver = net::PlatformSDKCallback::FindOrCreate();
  EXPECT_EQ(net::PlatformSDKCallback::FindOrCreate(), receiver) << "found again, not made twice";
  EXPECT_TRUE(receiver->keptAcrossLoads());
  // Captured by reference in the callback; Clear() further down removes that callback before the
  // vector is destroyed.
  std::vector<std::string> logins;
  QuDaoInterface::Instance().OnLoginSuc = [&](const net::LoginInfo& info) {
    logins.push_back(info.data);
  };
  sdk->ScriptAnswer("login", {"OnLoginSuc", "token-of-the-test"});
  QuDaoInterface::Instance().Login();
  // The order matters: the UI thread first runs the command and produces the answer, then the
  // frame hands it to the receiver.
  android::UiThread::WaitIdle();
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(logins, std::vector<std::string>{"token-of-the-test"});

  // The second login takes the same path with the callback gone: the list stays at one entry and
  // no "answer dropped" line may be logged.
  QuDaoInterface::Instance().Clear();
  QuDaoInterface::Instance().Login();
  android::UiThread::WaitIdle();
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(logins.size(), 1u) << "no callback after the shut-down cleared it";
  EXPECT_FALSE(Logged("answer dropped"));
}

}  // namespace
