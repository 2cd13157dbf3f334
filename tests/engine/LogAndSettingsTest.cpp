/*
 * Checks how log messages reach a listener and what the settings store keeps on disk. The log
 * tests read a LogCapture, whose list grows as messages are delivered, so the same reference is
 * checked before and after a frame. The settings tests close and reopen one file in a temporary
 * folder, which shows what was really written, since Close does not save pending changes.
 */
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/engine/StoredSettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace enginetest {
namespace {
using engine::EngineLog;
using engine::FrameLoop;
using engine::LogType;
using engine::StoredSettings;

class Log : public EngineTest {};

TEST_F(Log, MessagesFromOtherThreadsArriveOnTheMainThreadNextFrame) {
  testing_support::LogCapture capture;
  const std::vector<testing_support::LogCapture::Line>& got = capture.lines();
  FrameLoop::RunFrame();  // the frame loop's thread is the main thread
  // Joined before the check, so an empty list means that the messages are waiting for a frame and
  // not that the worker has yet to log them.
  std::thread([] {
    EngineLog::Warning("from worker");
    EngineLog::Error("worker failed");
  }).join();
  EXPECT_TRUE(got.empty()) << "not delivered on the worker";
  FrameLoop::RunFrame();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::make_pair(got[0].text, got[0].type),
            std::make_pair(std::string("from worker"), LogType::Warning));
  EXPECT_EQ(got[1].type, LogType::Error);
  // The recorded thread is the one the listener ran on, not the one that logged.
  for (const auto& line : got) EXPECT_EQ(line.thread, std::this_thread::get_id());
}

TEST_F(Log, TypesStackTracesAndTheSwitch) {
  testing_support::LogCapture capture;
  const std::vector<testing_support::LogCapture::Line>& got = capture.lines();
  // Logged on the test's own thread, these arrive at once: no frame runs before the list is
  // checked.
  EngineLog::Info("i");
  EngineLog::Warning("w");
  EngineLog::Error("e");
  EngineLog::Exception("x");
  EngineLog::Assert(true, "not logged");
  EngineLog::Assert(false, "a");
  // The switch is static, so it has to be turned on again or later tests would log nothing.
  EngineLog::SetEnabled(false);
  EngineLog::Error("silenced");
  EngineLog::SetEnabled(true);
  ASSERT_EQ(got.size(), 5u);
  std::vector<int> types;
  for (auto& g : got) types.push_back(static_cast<int>(g.type));
  // Pins the numeric values of the types in call order: Info 3, Warning 2, Error 0, Exception 4,
  // Assert 1. The true assertion and the silenced error add nothing, which leaves five of the
  // seven calls.
  EXPECT_EQ(types, (std::vector<int>{3, 2, 0, 4, 1}));
  EXPECT_FALSE(got[2].stackTrace.empty()) << "errors carry a stack trace";
}

class Settings : public EngineTest {
 protected:
  // The store is closed here because `dir` is destroyed only after TearDown, and its file should
  // no longer be open by then.
  void TearDown() override {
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
  // One delete and one new value after the save: both must be lost on reopening.
  StoredSettings::DeleteKey("gone");
  StoredSettings::SetInt("unsaved", 1);
  StoredSettings::Close();  // as if the process died here

  StoredSettings::Open(path);
  EXPECT_EQ(StoredSettings::GetInt("AppVersionName"), 42);
  EXPECT_FLOAT_EQ(StoredSettings::GetFloat("volume"), 0.25f);
  EXPECT_EQ(StoredSettings::GetString("DebugWindow.page"), "控制台");
  EXPECT_TRUE(StoredSettings::HasKey("gone")) << "the delete was never saved";
  EXPECT_FALSE(StoredSettings::HasKey("unsaved"));
  EXPECT_EQ(StoredSettings::GetInt("volume", -1), -1) << "a float is not an int";

  // The same delete again, this time saved, so it lasts.
  StoredSettings::DeleteKey("gone");
  ASSERT_TRUE(StoredSettings::Save());
  StoredSettings::Close();
  StoredSettings::Open(path);
  EXPECT_FALSE(StoredSettings::HasKey("gone"));
}

TEST_F(Settings, CorruptFileIsReportedAndReplacedByAnEmptyStore) {
  std::string path = (dir / "settings.db").string();
  {
    // The inner block closes the stream, so the bytes are in the file before the store opens it.
    std::ofstream f(path, std::ios::binary);
    f << std::string(8192, '\x5a');
  }
  std::vector<std::string> errors;
  {
    // The capture covers only the opening; the texts are copied out because it ends with the
    // block.
    testing_support::LogCapture capture;
    StoredSettings::Open(path);
    errors = capture.Texts(LogType::Error);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << "the error names the file";
  EXPECT_FALSE(StoredSettings::HasKey("x"));
  // The replacement has to be a working store at the same path, so a value is written, saved and
  // read back after a reopen.
  StoredSettings::SetInt("x", 5);
  EXPECT_TRUE(StoredSettings::Save());
  StoredSettings::Close();
  StoredSettings::Open(path);
  EXPECT_EQ(StoredSettings::GetInt("x"), 5);
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the bad file is kept aside";
}

}  // namespace
}  // namespace enginetest
