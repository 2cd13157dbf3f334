/*
 * Drives the summary page without drawing it: switching capture on and off, formatting memory
 * figures and finding the launcher object. The capture test replaces the page's clock so that file
 * names are predictable, then follows the name through the static Profiler settings. These outlive
 * a page, so the fixture resets them on both sides of every test.
 */
#include <chrono>
#include <fstream>

#include "ProfilerProbes.h"
#include "debug/profilers/DebugSummaryProfilerPanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/profiler/Profiler.h"

namespace profilertest {
namespace {

using profiler::Profiler;
using RJFramework::DebugSummaryProfilerPanel;

class SummaryProfiler : public ProfilerTest {
 protected:
  void SetUp() override {
    ProfilerTest::SetUp();
    Profiler::SetCaptureOn(false);
    Profiler::SetEnabled(false);
    Profiler::SetCaptureFile("");
  }
  void TearDown() override {
    Profiler::SetCaptureOn(false);
    Profiler::SetEnabled(false);
    Profiler::SetCaptureFile("");
    ProfilerTest::TearDown();
  }
  static RJFramework::WallClock At(std::time_t t) {
    // The time is captured by value, so the clock stands still until the test assigns another.
    return [t] { return std::chrono::system_clock::from_time_t(t); };
  }
};

TEST_F(SummaryProfiler, EverySwitchOnNamesANewCaptureFileAndDisablingForgetsTheName) {
  DebugSummaryProfilerPanel page;
  page.wallClock = At(1704164645);  // 2024-01-02 03:04:05 UTC
  page.EnableBinaryLog(true);
  EXPECT_TRUE(Profiler::captureOn());
  EXPECT_TRUE(Profiler::enabled()) << "capturing enables the profiler";
  EXPECT_EQ(Profiler::captureFile(), debugFolder() + "Profiler_20240102_030405.raw");

  // Five seconds later, so a wrongly repeated switch-on would show up as a name ending in 030410.
  page.wallClock = At(1704164650);
  page.EnableBinaryLog(true);  // a pass without a press: unchanged
  EXPECT_EQ(Profiler::captureFile(), debugFolder() + "Profiler_20240102_030405.raw");
  page.EnableBinaryLog(false);
  EXPECT_FALSE(Profiler::captureOn());
  page.EnableBinaryLog(true);
  EXPECT_EQ(Profiler::captureFile(), debugFolder() + "Profiler_20240102_030410.raw");
  // A second capture within the same second does not go on in the first one's file.
  page.EnableBinaryLog(false);
  // The temporary stream closes at the end of this statement, so the file exists on disk before
  // the next switch-on picks a name.
  std::ofstream(debugFolder() + "Profiler_20240102_030410.raw") << "the first capture";
  page.EnableBinaryLog(true);
  EXPECT_EQ(Profiler::captureFile(), debugFolder() + "Profiler_20240102_030410_2.raw");

  page.OnDisable();
  EXPECT_EQ(Profiler::captureFile(), "");
  EXPECT_TRUE(Profiler::captureOn()) << "the switch keeps its state";
}

TEST_F(SummaryProfiler, DeviceStatisticsInWholeKibibytesShowAsMegabytes) {
  // Whole numbers are kibibytes divided by 1024: 1536 gives 1.500. Text with a fraction, a space
  // or a unit comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"1024", "1.000 MB"},
      {"1536", "1.500 MB"},
      {"0", "0.000 MB"},
      {"12.5", "12.5"},
      {"abc", "abc"},
      {"", ""},
      {" 12", " 12"},
      {"12kB", "12kB"},
      // A half of the last digit rounds away from zero, as the shown format does.
      {"64", "0.063 MB"},
      {"-64", "-0.063 MB"},
  };
  for (auto [value, text] : cases)
    EXPECT_EQ(DebugSummaryProfilerPanel::MemoryStatText(value), text) << '"' << value << '"';
  EXPECT_EQ(DebugSummaryProfilerPanel::MBText(3 << 19), "1.500 MB");
  // This takes bytes: 65536 is exactly 0.0625 MB. Rounding halves to even would give 0.062, so
  // this case tells the two rules apart, while 0.1875 below gives 0.188 under both.
  EXPECT_EQ(DebugSummaryProfilerPanel::MBText(1 << 16), "0.063 MB");
  EXPECT_EQ(DebugSummaryProfilerPanel::MBText(3 << 16), "0.188 MB");
}

TEST_F(SummaryProfiler, TheLauncherIsTheRootOfThatNameFoundAtCreation) {
  engine::SceneObject* parent = engine::SceneObject::Create("Tools");
  engine::SceneObject::Create("UWA_Launcher", parent);  // not a root: not the launcher
  // Built while the name exists only on a child. The lookup happens in the constructor, so the
  // order of creation matters here.
  DebugSummaryProfilerPanel without;
  EXPECT_FALSE(without.launcher());
  engine::SceneObject* root = engine::SceneObject::Create("UWA_Launcher");
  DebugSummaryProfilerPanel with;
  EXPECT_EQ(with.launcher(), root);
}

}  // namespace
}  // namespace profilertest
