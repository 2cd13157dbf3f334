/*
 * Tests delivery of log messages to handlers and persistence of StoredSettings across Close and
 * Open. Log handlers are lambdas that collect into local vectors, so each test removes its handler
 * before those locals go away. The settings tests reopen the same path to tell what reached the
 * disk from what was merely held in memory, and the corruption test uses a log handler to see the
 * error raised by Open.
 */
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/engine/StoredSettings.h"
#include "support/TempDir.h"

namespace enginetest {
namespace {
using engine::EngineLog;
using engine::FrameLoop;
using engine::LogType;
using engine::StoredSettings;

class Log : public EngineTest {};

TEST_F(Log, MessagesFromOtherThreadsArriveOnTheMainThreadNextFrame) {
  std::vector<std::pair<std::string, LogType>> got;
  std::vector<std::thread::id> threads;
  int id = EngineLog::AddHandler([&](const std::string& c, const std::string&, LogType t) {
    got.emplace_back(c, t);
    threads.push_back(std::this_thread::get_id());
  });
  FrameLoop::RunFrame();  // the frame loop's thread is the main thread
  std::thread([] {
    EngineLog::Warning("from worker");
    // The join below means the worker has finished before the vector is read, so an empty vector
    // shows queuing and not a race.
    EngineLog::Error("worker failed");
  }).join();
  EXPECT_TRUE(got.empty()) << "not delivered on the worker";
  FrameLoop::RunFrame();
  EngineLog::RemoveHandler(id);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(std::string("from worker"), LogType::Warning));
  EXPECT_EQ(got[1].second, LogType::Error);
  for (auto t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

TEST_F(Log, TypesStackTracesAndTheSwitch) {
  std::vector<std::pair<LogType, std::string>> got;
  int id = EngineLog::AddHandler(
      [&](const std::string&, const std::string& st, LogType t) { got.emplace_back(t, st); });
  EngineLog::Info("i");
  EngineLog::Warning("w");
  EngineLog::Error("e");
  EngineLog::Exception("x");
  EngineLog::Assert(true, "not logged");
  EngineLog::Assert(false, "a");
  // The switch is global, so it is turned back on before the test ends. Of the seven calls here
  // five are delivered: the true assertion and this silenced error are dropped.
  EngineLog::SetEnabled(false);
  EngineLog::Error("silenced");
  EngineLog::SetEnabled(true);
  EngineLog::RemoveHandler(id);
  ASSERT_EQ(got.size(), 5u);
  std::vector<int> types;
  for (auto& g : got) types.push_back(static_cast<int>(g.first));
  // These are the numeric LogType values in call order: Info 3, Warning 2, Error 0, Exception 4,
  // Assert 1. Reordering the enum breaks this line.
  EXPECT_EQ(types, (std::vector<int>{3, 2, 0, 4, 1}));
  EXPECT_FALSE(got[2].second.empty()) << "errors carry a stack trace";
}

class Settings : public EngineTest {
 protected:
  void TearDown() override {
    // Runs even when an ASSERT has left the test early, and before the directory member is
    // destroyed with the fixture.
    StoredSettings::Close();
    EngineTest::TearDown();
  }
  testing_support::TempDir dir;
};

TEST_F(Settings, SavedValuesSurviveAReopenUnsavedOnesDoNot) {
  std::string path = (dir / "settings.db").string();
  StoredSettings::Open(path);
  StoredSettings::SetInt("AppVersionName", 42);
  StoredSettings::SetFloat("volume", 0.25f);
  StoredSettings::SetString("DebugWindow.page", "控制台");
  StoredSettings::SetString("gone", "x");
  ASSERT_TRUE(StoredSettings::Save());
  // Changes after Save stay in memory, and Close does not write them, so the reopened store still
  // has this key.
  StoredSettings::DeleteKey("gone");
  StoredSettings::SetInt("unsaved", 1);
  StoredSettings::Close();  // as if the process died here

  StoredSettings::Open(path);
  EXPECT_EQ(StoredSettings::GetInt("AppVersionName"), 42);
  EXPECT_FLOAT_EQ(StoredSettings::GetFloat("volume"), 0.25f);
  EXPECT_EQ(StoredSettings::GetString("DebugWindow.page"), "控制台");
  EXPECT_TRUE(StoredSettings::HasKey("gone")) << "the delete was never saved";
  EXPECT_FALSE(StoredSettings::HasKey("unsaved"));
  // The key exists with 0.25, but a read of another type yields the caller's default instead of a
  // converted 0.
  EXPECT_EQ(StoredSettings::GetInt("volume", -1), -1) << "a float is not an int";

  StoredSettings::DeleteKey("gone");
  ASSERT_TRUE(StoredSettings::Save());
  StoredSettings::Close();
  StoredSettings::Open(path);
  EXPECT_FALSE(StoredSettings::HasKey("gone"));
}

TEST_F(Settings, CorruptFileIsReportedAndReplacedByAnEmptyStore) {
  std::string path = (dir / "settings.db").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << std::string(8192, '\x5a');
  }
  std::vector<std::string> errors;
  // Must be registered before Open, since the damage is reported during that call.
  int id = EngineLog::AddHandler([&](const std::string& c, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(c);
  });
  StoredSettings::Open(path);
  EngineLog::RemoveHandler(id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << "the error names the file";
  EXPECT_FALSE(StoredSettings::HasKey("x"));
  // The replacement has to be a working store: this value is saved, then read back after another
  // reopen.
  StoredSettings::SetInt("x", 5);
  EXPECT_TRUE(StoredSettings::Save());
  StoredSettings::Close();
  StoredSettings::Open(path);
  EXPECT_EQ(StoredSettings::GetInt("x"), 5);
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the bad file is kept aside";
}

}  // namespace
}  // namespace enginetest
