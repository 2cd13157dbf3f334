/*
 * Checks the text of the debug window's icon button, line by line, against frame times, stored
 * switches, the platform's memory statistics and the profiler. Each case resets the world, puts
 * its settings and platform answers in place, and then makes the window with MakeShown, because
 * the window is expected to pick them up when it is made. World resets leave the stored settings
 * alone, so a switch set before a loop holds for all its cases. The fixture clears the bridge and
 * DebugToolUtil around every test because their state is static.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "DebugWindowTestSupport.h"
#include "debug/window/DebugTool.h"
#include "debug/window/DebugToolUtil.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/android/SystemServices.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "platform/profiler/Profiler.h"

namespace debugwindowtest {
namespace {
using engine::FrameLoop;
using engine::StoredSettings;
using RJFramework::DebugTool;
using RJFramework::DebugToolUtil;

// The application, its activity manager and this process's memory record in one: the platform
// side of the memory statistics, answering with the test's entries.
class MemoryRecord : public android::PlatformObject,
                     public std::enable_shared_from_this<MemoryRecord> {
 public:
  // Must be owned by a shared_ptr, as make_shared gives it: self() depends on shared_from_this,
  // which throws for an object with no such owner.
  explicit MemoryRecord(android::StringMap::Entries entries) : entries_(std::move(entries)) {}
  using PlatformObject::Call;
  // One object plays every step of the lookup. The service it returns is itself, the array of
  // memory records holds only itself, and only then is it asked for the statistics, which are a
  // new map copied from the entries on each call.
  android::Value Call(const std::string& method, const android::Values&) override {
    if (method == "getMemoryStats")
      return android::ObjectHandle(std::make_shared<android::StringMap>(entries_));
    if (method == "getProcessMemoryInfo") return android::ObjectArray{self()};
    if (method == "getSystemService") return self();
    // A call the test did not plan for throws instead of returning an empty value that could pass
    // for a real answer.
    throw android::BridgeError("memory record: no method " + method);
  }

 private:
  android::ObjectHandle self() { return android::ObjectHandle(shared_from_this()); }
  android::StringMap::Entries entries_;
};

class IconText : public DebugWindowTest {
 protected:
  void SetUp() override {
    DebugWindowTest::SetUp();
    android::Bridge::Reset();
    DebugToolUtil::ResetForTests();
  }
  // Undoes SetUp in reverse order, with the world going last.
  void TearDown() override {
    DebugToolUtil::ResetForTests();
    android::Bridge::Reset();
    DebugWindowTest::TearDown();
  }
  // The returned window belongs to the current world, so it must be fetched again after each
  // ResetWorld.
  DebugTool* MakeShown() {
    DebugTool::SetVisible(true);
    return DebugTool::instance();
  }
};

// A run of `count` equal frames, each lasting `seconds`.
struct Frames {
  double seconds;
  int count;
};

// Frame times chosen so that the closed interval's rate is exactly the half in question.
TEST_F(IconText, FrameRatesRoundHalvesToEvenWithTwoDigits) {
  struct Case {
    std::vector<Frames> frames;
    const char* text;
  };
  // The times are binary fractions, so the sums and the halves are exact: 18/32 + 1.4375 is 2 s,
  // and 19 / 2 is 9.5. Rounding to even takes 9.5 up and 10.5 down, both to 10, where rounding
  // halves up would give 11 for the second. The minimum comes from the longest frame: 1 / 1.4375
  // is 0.70, shown as 01. No switch is stored here, so the test also relies on the FPS line being
  // on by default and the others off.
  const Case cases[] = {
      {{}, "<b>FPS:00 MIN:00</b>"},                             // no interval closed yet
      {{{1.0 / 32, 18}, {1.4375, 1}}, "<b>FPS:10 MIN:01</b>"},  // 19 frames in 2 s: 9.5
      {{{1.0 / 32, 20}, {1.375, 1}}, "<b>FPS:10 MIN:01</b>"},   // 21 in 2 s: 10.5
      {{{1.0 / 32, 16}, {1.5, 1}}, "<b>FPS:08 MIN:01</b>"},     // 17 in 2 s: 8.5
      {{{0.25, 3}, {0.375, 1}}, "<b>FPS:04 MIN:03</b>"},  // 4 in 1.125 s: 3.56; 1 / 0.375: 2.67
      {{{1.0 / 60, 61}}, "<b>FPS:60 MIN:60</b>"},
      {{{1.0 / 128, 129}}, "<b>FPS:128 MIN:128</b>"},  // at least two digits, not at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new world for each case keeps the frames counted for one window out of the next one's
    // rate.
    FrameLoop::ResetWorld();
    DebugTool* tool = MakeShown();
    for (const Frames& f : c.frames) {
      FrameLoop::UseFixedStep(f.seconds);
      FrameLoop::RunFrames(f.count);
    }
    EXPECT_EQ(tool->GetIconText(), c.text);
  }
}

TEST_F(IconText, TheLinesOfTheSwitchesThatAreOnInOrder) {
  struct Case {
    bool fps, lua;
    const char* text;
    // 20 for the button itself and 20 more for each line of text: 20, 40, 60.
    float buttonHeight;
  };
  const Case cases[] = {
      {false, false, "", 20},
      {true, false, "<b>FPS:00 MIN:00</b>", 40},
      {false, true, "<b>Lua:0.00MB</b>", 40},
      {true, true, "<b>FPS:00 MIN:00</b>\n<b>Lua:0.00MB</b>", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameLoop::ResetWorld();
    // Stored before the window is made, since a stored value is read once, at construction. The
    // bool becomes 1 or 0.
    StoredSettings::SetInt("DebugWindow.showFPS", c.fps);
    StoredSettings::SetInt("DebugWindow.showLua", c.lua);
    DebugTool* tool = MakeShown();
    EXPECT_EQ(tool->GetIconText(), c.text);
    EXPECT_EQ(tool->iconButtonHeight(), c.buttonHeight);
  }
}

TEST_F(IconText, ThePssLineShowsTheStatisticsEntryInMBOrSaysItIsMissing) {
  struct Case {
    android::StringMap::Entries entries;
    const char* text;
  };
  // The entry is in KB and is divided by 1024: 1536 gives 1.50, and 5000000 gives 4882.81. In
  // bytes the latter is 5.12e9, above the 4.29e9 that 32 bits hold. "12.5" must be refused whole,
  // not read as 12.
  const Case cases[] = {
      {{{"summary.java-heap", "10"}, {"summary.total-pss", "2048"}}, "<b>PSS:2.00MB</b>"},
      {{{"summary.total-pss", "1536"}}, "<b>PSS:1.50MB</b>"},
      {{{"summary.total-pss", "5000000"}}, "<b>PSS:4882.81MB</b>"},  // beyond 32 bits of bytes
      {{{"summary.java-heap", "10"}}, "<b>PSS:N/A</b>"},             // no such entry
      {{{"summary.total-pss", "n/a"}}, "<b>PSS:N/A</b>"},            // not an integer
      {{{"summary.total-pss", "12.5"}}, "<b>PSS:N/A</b>"},
  };
  StoredSettings::SetInt("DebugWindow.showFPS", 0);
  StoredSettings::SetInt("DebugWindow.showPSS", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameLoop::ResetWorld();
    // Drops the previous case's simulator and whatever DebugToolUtil holds, so that this case's
    // record is the one that answers.
    android::Bridge::Reset();
    DebugToolUtil::ResetForTests();
    auto sdk = android::ChannelSdkSimulator::Install({});
    // The application is the only scripted result; the calls that follow from it go to the
    // MemoryRecord.
    sdk->ScriptResult(android::ChannelSdkSimulator::kGetApplication,
                      android::ObjectHandle(std::make_shared<MemoryRecord>(c.entries)));
    EXPECT_EQ(MakeShown()->GetIconText(), c.text);
  }
  // Same switches, but no simulator is installed after the reset: the line must still appear, with
  // N/A in place of a figure.
  FrameLoop::ResetWorld();
  android::Bridge::Reset();
  DebugToolUtil::ResetForTests();
  EXPECT_EQ(MakeShown()->GetIconText(), "<b>PSS:N/A</b>") << "no bridge at all";
}

TEST_F(IconText, TheMonoAndNativeLinesShowTheProfilersFiguresInMB) {
  StoredSettings::SetInt("DebugWindow.showFPS", 0);
  StoredSettings::SetInt("DebugWindow.showMono", 1);
  StoredSettings::SetInt("DebugWindow.showNative", 1);
  DebugTool* tool = MakeShown();
  const double mono = static_cast<double>(profiler::Profiler::heapUsedBytes()) / (1 << 20);
  const double native = static_cast<double>(profiler::Profiler::allocatedBytes()) / (1 << 20);
  std::string text(tool->GetIconText());
  std::smatch m;
  // The whole text has to match, so this also proves that Mono comes before Native, that both have
  // two decimals and that no other line is shown. The matches point into `text`, which must
  // therefore outlive them.
  ASSERT_TRUE(std::regex_match(
      text, m, std::regex(R"(<b>Mono:(\d+\.\d\d)MB</b>\n<b>Native:(\d+\.\d\d)MB</b>)")))
      << text;
  // The heap moves a little between the reading and the text.
  EXPECT_NEAR(std::stod(m[1]), mono, 0.5);
  EXPECT_NEAR(std::stod(m[2]), native, 0.5);
  // The tolerance of 0.5 alone would let a figure of 0.00 pass when the heap is under half a
  // megabyte.
  EXPECT_GT(std::stod(m[1]), 0);
}

}  // namespace
}  // namespace debugwindowtest
