/*
 * Checks a recorder that goes through a list of template GUIDs within one StartRecordingAll call.
 * The call makes the output folder, logs one line per template and then a closing line; if the
 * folder cannot be made, it logs one error and stops. The tests follow this through the log
 * captured by FolderTest, with ordinary entries in `lines` and errors in `errors`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HelpersTestSupport.h"
#include "debug/profilers/ParticleBatchRecorder.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"

namespace {

using ParticleBatchRecorder::RunTime::ParticleBatchRecorder;

// Resets the engine world on both sides of a test, so recorders made in one do not reach the next.
// The closing reset comes before FolderTest::TearDown, while the temporary folder is still the
// working folder.
class RecorderTest : public helperstest::FolderTest {
 protected:
  void SetUp() override {
    engine::FrameLoop::ResetWorld();
    engine::FrameLoop::UseFixedStep(0.02);
    FolderTest::SetUp();
  }
  void TearDown() override {
    engine::FrameLoop::ResetWorld();
    FolderTest::TearDown();
  }
  ParticleBatchRecorder* MakeRecorder() {
    return engine::SceneObject::Create("Recorder")->AddComponent<ParticleBatchRecorder>();
  }
};

// A recorder placed by hand and left as it is: each run makes its folder in the working folder
// and goes through the whole list again from the first template.
TEST_F(RecorderTest, AnUntouchedRecorderRecordsIntoRecordingsAndEveryRunStartsAtTheFirst) {
  ParticleBatchRecorder* r = MakeRecorder();
  r->StartRecordingAll();
  // No GUIDs are set yet, so the closing line stands alone, and the folder is made all the same.
  EXPECT_EQ(lines, std::vector<std::string>{"ParticleBatchRecorder：批量录制完成！"});
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "Recordings"));
  r->templateGUIDs = {"g1", "g2"};
  // Both runs use the same recorder. Each logs two template lines and the closing one, and the
  // second must begin at number 1 again although the first run left the index at the end of the
  // list.
  for (int run = 0; run < 2; ++run) {
    lines.clear();
    r->StartRecordingAll();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ParticleBatchRecorder：当前录制第1个 录制总数量:2 ") << "run " << run;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(RecorderTest, TheWholeRunLogsInTheStepItStartsIn) {
  struct Row {
    std::vector<std::string> guids;
    std::vector<std::string> expected;
  };
  const std::string done = "ParticleBatchRecorder：批量录制完成！";
  const std::vector<Row> rows = {
      {{}, {done}},
      {{"g1", "g2", "g3"},
       {"ParticleBatchRecorder：当前录制第1个 录制总数量:3 ",
        "ParticleBatchRecorder：当前录制第2个 录制总数量:3 ",
        "ParticleBatchRecorder：当前录制第3个 录制总数量:3 ", done}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.guids.size());
    lines.clear();
    ParticleBatchRecorder* r = MakeRecorder();
    r->templateGUIDs = row.guids;
    r->StartRecordingAll();
    EXPECT_EQ(lines, row.expected);
    // The index ends one past the last template: 3 for three GUIDs, 0 for none.
    EXPECT_EQ(r->currentIndex, static_cast<int>(row.guids.size()));
    EXPECT_FALSE(r->currentInstance) << "nothing spawned";
    // Work put off to a later frame would add its lines here.
    engine::FrameLoop::RunFrames(3);
    EXPECT_EQ(lines, row.expected) << "nothing more in later frames";
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "Recordings"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(RecorderTest, AnOutputFolderThatCannotBeMadeEndsTheRunBeforeAnyLine) {
  Write("blocked", "a file where the folder would go");
  // Below the file, and the file itself standing where the folder would be.
  for (const std::string folder : {"blocked/Recordings", "blocked"}) {
    SCOPED_TRACE(folder);
    lines.clear();
    // Both rows share one capture, so without clearing it the second would count the first row's
    // error as well.
    errors.clear();
    ParticleBatchRecorder* r = MakeRecorder();
    r->outputFolder = folder;
    r->templateGUIDs = {"g1"};
    r->StartRecordingAll();
    EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(folder), std::string::npos) << errors[0];
  }
}

}  // namespace
