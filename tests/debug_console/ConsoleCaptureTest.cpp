// Capture, split, counts, clear and save of the console page, fed by the real engine log.

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"
#include "platform/engine/KillPoint.h"
#include "support/LogCapture.h"

namespace consoletest {
namespace {

using engine::EngineLog;
using engine::LogType;
using Node = RJFramework::DebugConsolePanel::Node;

// The text is cut at the first line feed that is followed directly by "stack traceback:". The line
// feed is dropped, and the marker with everything after it becomes the trace, so a second marker
// stays inside the trace. A space before the marker, or no line feed, means no cut.
TEST_F(ConsoleTest, ATracebackInTheTextReplacesTheEnginesTrace) {
  struct Case {
    const char* condition;
    const char* message;
    // Null marks a case without a cut, where the expected trace is the one the engine delivered.
    const char* stackTrace;
  };
  const Case cases[] = {
      {"boom\nstack traceback:\n\t[C]: in ?", "boom", "stack traceback:\n\t[C]: in ?"},
      {"\nstack traceback:", "", "stack traceback:"},
      {"a\nstack traceback:x\nstack traceback:y", "a", "stack traceback:x\nstack traceback:y"},
      {"a\n stack traceback: spaced", "a\n stack traceback: spaced", nullptr},
      {"stack traceback: no line feed", "stack traceback: no line feed", nullptr},
  };
  for (const Case& c : cases) {
    panel().Clear();
    std::string delivered;
    {
      // Listens beside the page for this one write, to learn which trace the engine delivered with
      // it. The text cannot be written into the table beforehand.
      testing_support::LogCapture capture;
      EngineLog::Error(c.condition);
      if (!capture.lines().empty()) delivered = capture.lines().back().stackTrace;
    }
    // Stops the test here if nothing was captured, since nodes()[0] below would read past the end.
    ASSERT_EQ(panel().nodes().size(), 1u) << c.condition;
    const Node& node = panel().nodes()[0];
    EXPECT_EQ(node.type, LogType::Error);
    EXPECT_EQ(node.message, c.message) << c.condition;
    // No marker: the trace that the engine delivered stays.
    EXPECT_EQ(node.stackTrace, c.stackTrace ? c.stackTrace : delivered) << c.condition;
  }
  // The last case had no marker, so the node still held here shows the engine's own trace.
  EXPECT_FALSE(panel().nodes()[0].stackTrace.empty()) << "an error carries the engine's trace";
}

TEST_F(ConsoleTest, CountsByTypeGroup) {
  struct Case {
    LogType type;
    int info, warning, error;
  };
  // Assert and Exception share the counter of Error, while Warning and Log have one each.
  const Case cases[] = {
      {LogType::Error, 0, 0, 1}, {LogType::Assert, 0, 0, 1},    {LogType::Warning, 0, 1, 0},
      {LogType::Log, 1, 0, 0},   {LogType::Exception, 0, 0, 1},
  };
  // Each type is logged twice, so the table's numbers are doubled: Exception must give 0 infos, 0
  // warnings and 2 errors. Without the Clear the counts of the previous type would be added.
  for (const Case& c : cases) {
    panel().Clear();
    EngineLog::Write(c.type, "m");
    EngineLog::Write(c.type, "m");
    EXPECT_EQ(panel().infoCount(), 2 * c.info) << static_cast<int>(c.type);
    EXPECT_EQ(panel().warningCount(), 2 * c.warning) << static_cast<int>(c.type);
    EXPECT_EQ(panel().errorCount(), 2 * c.error) << static_cast<int>(c.type);
  }
}

// The fixture has enabled the page already, so the OnEnable below is the second in a row. A
// handler registered twice would show as two nodes for "once".
TEST_F(ConsoleTest, CaptureRunsOnlyWhileEnabled) {
  panel().OnEnable();  // a second enabling does not capture twice
  EngineLog::Warning("once");
  panel().OnDisable();
  EngineLog::Warning("not captured");
  ASSERT_EQ(panel().nodes().size(), 1u);
  EXPECT_EQ(panel().nodes()[0].message, "once");
  panel().OnEnable();
  EngineLog::Warning("again");
  // Disabling keeps what was captured before: "once" and "again" make two, and the entry logged in
  // between stays missing.
  EXPECT_EQ(panel().nodes().size(), 2u);
}

TEST_F(ConsoleTest, ALostPageLeavesNoHandlerBehind) {
  auto extra = std::make_unique<RJFramework::DebugConsolePanel>();
  extra->OnEnable();
  // Goes away without an OnDisable, so the destructor has to take the handler off the log.
  extra.reset();
  EngineLog::Error("after the page is gone");  // would call into the freed page
  EXPECT_EQ(panel().errorCount(), 1);
}

TEST_F(ConsoleTest, ClearEmptiesListAndCounters) {
  EngineLog::Error("e");
  EngineLog::Warning("w");
  EngineLog::Info("i");
  panel().Clear();
  EXPECT_TRUE(panel().nodes().empty());
  EXPECT_EQ(panel().infoCount() + panel().warningCount() + panel().errorCount(), 0);
  EngineLog::Error("e");
  EXPECT_EQ(panel().errorCount(), 1) << "counting goes on after a clear";
}

// Each of the others differs from base in one field: the type, the letter case of the message, or
// the trace. Their hashes are not compared, because unequal nodes may share a hash; equal nodes
// may not differ in theirs.
TEST_F(ConsoleTest, EqualityAndHashCoverAllThreeFields) {
  const Node base{LogType::Error, "m", "s"};
  const Node others[] = {
      {LogType::Exception, "m", "s"}, {LogType::Error, "M", "s"}, {LogType::Error, "m", "s2"}};
  EXPECT_EQ(base, (Node{LogType::Error, "m", "s"}));
  EXPECT_EQ(base.GetHashCode(), (Node{LogType::Error, "m", "s"}).GetHashCode());
  for (const Node& o : others) EXPECT_NE(base, o) << o.message << "/" << o.stackTrace;
}

TEST_F(ConsoleTest, GetLogStringColoursByType) {
  struct Case {
    LogType type;
    const char* caption;
  };
  const Case cases[] = {{LogType::Warning, "<color=#FFFF00>t</color>"},
                        {LogType::Log, "<color=#FFFFFF>t</color>"},
                        {LogType::Error, "<color=#FF0000>t</color>"},
                        {LogType::Assert, "<color=#FF0000>t</color>"},
                        {LogType::Exception, "<color=#FF0000>t</color>"}};
  for (const Case& c : cases)
    EXPECT_EQ(RJFramework::DebugConsolePanel::GetLogString({c.type, "t", ""}), c.caption);
}

// Reads in binary mode so that bytes are compared as written. A file that cannot be opened reads
// as empty text, which is why the tests expect content that is not empty.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The save's folder: the files a save left there, by name.
std::vector<std::string> SavedNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // With an error code a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ConsoleTest, TheSaveButtonWritesTheShownMessagesUnderALocalTimeName) {
  // A fixed clock makes the file name predictable; savePath() is built for this very time.
  panel().SetClock(FixedTime);
  EngineLog::Error("dup");
  EngineLog::Warning("hidden warning");
  EngineLog::Error("dup");
  EngineLog::Info("hidden info");
  // The traceback is cut off on capture, so the file gets the line "x" alone for this entry.
  EngineLog::Exception("x\nstack traceback:\n\tnot saved");
  EngineLog::Assert(false, "断言");
  Frames();

  ClickOn(gui::TraceItem::Kind::Button, "Save");

  // Only the error group, repeats included, without stack traces; UTF-8 bytes as logged.
  EXPECT_EQ(ReadFile(savePath()), "dup\ndup\nx\n断言\n");
  EXPECT_EQ(SavedNames(savePath().parent_path()),
            std::vector<std::string>{savePath().filename().string()});
  // Headless, opening the file is a log line with its path, which the page itself captures.
  EXPECT_EQ(panel().nodes().back().message, "OpenPath: " + savePath().string());
}

TEST_F(ConsoleTest, ASecondSaveInTheSameSecondKeepsTheFirst) {
  panel().SetClock(FixedTime);
  EngineLog::Error("first");
  panel().Save();
  EngineLog::Error("second");
  panel().Save();
  EXPECT_EQ(ReadFile(savePath()), "first\n");
  // The name for this second is taken, so the next save gets the suffix _2. Saving does not empty
  // the list, so the second file holds both errors.
  const auto second = savePath().parent_path() / "Console_20240305_070809_2.txt";
  EXPECT_EQ(ReadFile(second), "first\nsecond\n");
  // The sorted order puts the plain name first, because '.' sorts before '_'.
  EXPECT_EQ(SavedNames(savePath().parent_path()),
            (std::vector<std::string>{savePath().filename().string(), second.filename().string()}))
      << "no temporary file is left behind";
}

TEST_F(ConsoleTest, AFailedSaveSaysWhereAndLeavesNoFile) {
  panel().SetClock(FixedTime);
  EngineLog::Error("e");
  // A file where the save's folder should be.
  std::ofstream(savePath().parent_path()) << "not a folder";
  // Written out instead of using EXPECT_THROW because the text of the exception matters: it must
  // contain the full path of the file that could not be saved.
  try {
    panel().Save();
    FAIL() << "a save that wrote nothing reported success";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(savePath().string()), std::string::npos) << e.what();
  }
  // The file standing in the way must be neither replaced nor removed by the failed save.
  EXPECT_EQ(ReadFile(savePath().parent_path()), "not a folder");
}

// A save killed once its bytes are written but before they have their name (the child run of
// this test program): the earlier save stays whole, and no empty or partial save appears.
TEST_F(ConsoleTest, ASaveKilledHalfWayLeavesTheLastWholeFileAndNoEmptyOne) {
  // The test runs in two roles, told apart by this variable. The child logs a long list and saves
  // it into the folder that the parent prepared. If the kill does not happen, the child returns
  // normally and the parent's check of its status fails.
  if (const char* childDir = std::getenv("CONSOLE_SAVE_DIR")) {
    engine::Application::SetFolders(childDir, childDir, childDir);
    panel().SetClock(FixedTime);
    for (int i = 0; i < 1000; ++i) EngineLog::Error("line " + std::to_string(i));
    panel().Save();  // killed inside
    return;
  }
  const auto folder = dir_.path() / "child";
  std::filesystem::create_directories(folder / "DebugTool");
  std::ofstream(folder / "DebugTool" / savePath().filename()) << "the last whole save\n";
  // The shell sets both variables for the child alone. The child is this same program, found
  // through /proc/self/exe, and the filter limits it to this test.
  const std::string command =
      "CONSOLE_SAVE_DIR='" + folder.string() + "' " + std::string(engine::KillPoint::kVariable) +
      "=debug-save-written:1 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
      "' --gtest_filter=ConsoleTest.ASaveKilledHalfWayLeavesTheLastWholeFileAndNoEmptyOne "
      ">/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // std::system goes through a shell, so the kill can show in two ways: as the signal itself if
  // the shell was replaced by the program, or as exit code 128 + 9 = 137 if the shell waited for
  // it.
  const bool killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                      (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
  ASSERT_TRUE(killed) << "the child was not killed inside its save: status " << status;
  EXPECT_EQ(ReadFile(folder / "DebugTool" / savePath().filename()), "the last whole save\n");
  // Only names that look like a save are refused. A leftover under another name is accepted, since
  // a killed process has no chance to tidy up.
  for (const std::string& name : SavedNames(folder / "DebugTool"))
    EXPECT_FALSE(name.rfind("Console_", 0) == 0 && name != savePath().filename().string())
        << name << " appeared";
}

}  // namespace
}  // namespace consoletest
