/*
 * Draws the profiler pages in a simulated window and checks the labels, buttons and toggles that
 * the GUI trace records. Show registers a page for drawing and runs frames; a case then looks
 * items up by their text, clicks at their centers, runs further frames and looks at the new trace.
 * The memory and object pages are checked for their row limits and page turning, and the summary
 * page for its figures, its Android rows and the effects of its buttons. Positions come from the
 * latest trace, so an item must have been drawn before it can be pressed.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ProfilerProbes.h"
#include "debug/profilers/DebugMemoryProfilerPanel.h"
#include "debug/profilers/DebugObjectProfilerPanel.h"
#include "debug/profilers/DebugSummaryProfilerPanel.h"
#include "debug/window/DebugToolUtil.h"
#include "platform/android/Bridge.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/profiler/Capture.h"
#include "platform/profiler/Profiler.h"

namespace profilertest {
namespace {

using gui::TraceItem;
using Kind = gui::TraceItem::Kind;

class PageDrawing : public guitest::GuiTest {
 protected:
  void SetUp() override {
    guitest::GuiTest::SetUp();
    // The same size as the window in Show, which the pointer position in ScrollContent also relies
    // on.
    gfx::Device::SetScreenSize(1280, 720);
    // Puts the application's folders inside the temporary directory of this fixture.
    engine::Application::SetFolders((dir / "persistent").string(), (dir / "cache").string(),
                                    (dir / "readonly").string());
  }
  // The page drawn by a component of its own in a window over the screen, as the debug window
  // draws its pages; one frame.
  template <class Page>
  void Show(Page& page) {
    // The drawing function holds the page by reference, so the page must live as long as frames
    // are run.
    Probe([&page] {
      gui::Gui::Window(
          0, {0, 0, 1280, 720}, [&page](int) { page.OnGUI(); }, "<b>DEBUG TOOL</b>");
    });
    Frames();
  }
  std::vector<std::string> Texts(Kind kind) const {
    std::vector<std::string> out;
    for (const TraceItem& item : Traced(kind)) out.push_back(item.text);
    return out;
  }
  // The label drawn right after the label `title` (a DrawItem row's content).
  std::string ItemText(const std::string& title) const {
    const auto labels = Texts(Kind::Label);
    // Comparing i + 1 with the size keeps the access to the next label in range and also copes
    // with an empty list.
    for (std::size_t i = 0; i + 1 < labels.size(); ++i)
      if (labels[i] == title) return labels[i + 1];
    // Returned as a text, so a failed comparison prints which row was not found.
    return "<no row " + title + ">";
  }
  void Press(const std::string& caption) {
    const TraceItem* button = Find(Kind::Button, caption);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(button) << caption;
    Click(Center(*button));
  }
  // 250 textures "t000" to "t249", each smaller than the one before, of about 1 MB: the
  // largest type of a snapshot.
  static std::vector<std::unique_ptr<ProbeTexture>> NumberedTextures() {
    std::vector<std::unique_ptr<ProbeTexture>> textures;
    for (int i = 0; i < 250; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "t%03d", i);
      // Sizes fall from 1048576 by one byte per texture, so sorting by size yields the order of
      // the numbers.
      textures.push_back(std::make_unique<ProbeTexture>(name, (1 << 20) - i));
    }
    return textures;
  }
  // The rows of those textures that the last pass drew.
  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    // Picks out the names by their shape, four characters starting with a small t, and so skips
    // headings, descriptions and sizes.
    for (const std::string& text : Texts(Kind::Label))
      if (text.size() == 4 && text[0] == 't') names.push_back(text);
    return names;
  }
  // Wheels the object page's content area (right of its 250 wide snapshot list).
  void ScrollContent(float steps) {
    // The pointer is moved first, so that the wheel acts on the area under it and not on the
    // snapshot list.
    engine::Input::QueuePointer({700, 360}, false);
    engine::Input::QueueScroll(steps);
    Frames(2);
  }
  testing_support::TempDir dir;
};

TEST_F(PageDrawing, AMemoryPageBeforeItsFirstSampleShowsOnlyTitleButtonAndHint) {
  RJFramework::DebugMemoryProfilerPanel<ProbeClip> page;
  Show(page);
  // The complete lists are compared, so a table header or an extra button would fail the case.
  EXPECT_EQ(Texts(Kind::Label),
            (std::vector<std::string>{"<b>ProbeClip Runtime Memory Information</b>",
                                      "<b>Please take sample for ProbeClip first.</b>"}));
  EXPECT_EQ(Texts(Kind::Button), std::vector<std::string>{"Take Sample for ProbeClip"});
}

TEST_F(PageDrawing, AMemoryPageCountsEveryObjectAndDrawsThreeHundredRows) {
  std::vector<std::unique_ptr<ProbeClip>> clips;
  // Sizes run from 2000 down to 1001 bytes. Together with the extra clip0 they sum to 1502500
  // bytes, the 1.43 MB of the summary, which covers all 1001 objects and not just the 300 drawn.
  for (int i = 0; i < 1000; ++i)
    clips.push_back(std::make_unique<ProbeClip>("clip" + std::to_string(i), 2000 - i));
  clips.push_back(std::make_unique<ProbeClip>("clip0", 2000));  // the same as the first
  RJFramework::DebugMemoryProfilerPanel<ProbeClip> page;
  page.wallClock = [] { return std::chrono::system_clock::from_time_t(1704164645); };
  Show(page);
  Press("Take Sample for ProbeClip");
  Frames();

  const auto labels = Texts(Kind::Label);
  ASSERT_GE(labels.size(), 2u);
  // Built with the same function and the same fixed clock, so the expected text need not assume a
  // time zone.
  const std::string when = RJFramework::SampleTimeText(page.wallClock());
  EXPECT_EQ(labels[1], "<b>1001 ProbeClips (1.43 MB) obtained at " + when +
                           ", while 1 ProbeClips (1.95 KB) might be duplicated.</b>");
  EXPECT_EQ(labels[2], "<b>ProbeClip Name</b>");
  EXPECT_EQ(labels.size(), 5u + 3 * 300) << "title, summary, header, then three labels a row";
  EXPECT_EQ(labels[5], "clip0");
  EXPECT_EQ(labels[8], "<color=yellow>clip0</color>");
  EXPECT_EQ(labels[9], "<color=yellow>ProbeClip</color>");
  // The two equal clip0 rows come first, so row 300 is clip298: 2000 - 298 = 1702 bytes.
  EXPECT_EQ(labels.back(), "1.66 KB") << "row 300: clip298 of 1702 bytes";
}

TEST_F(PageDrawing, TheObjectPageListsSnapshotsAndFiveRowsAType) {
  const auto textures = NumberedTextures();
  RJFramework::DebugObjectProfilerPanel page;
  page.startupClock = [] { return 7.5; };
  Show(page);
  EXPECT_EQ(Texts(Kind::Button), std::vector<std::string>{"Take Sample"}) << "no snapshot yet";
  Press("Take Sample");
  Frames();

  const auto& sample = *page.timeSamples().back();
  // Taken from the sample itself, because other live objects may add to the count and size. The
  // time 7.5 is shown as 8s.
  const std::string caption = std::to_string(sample.count) + " Objects (" +
                              RJFramework::DebugToolUtil::GetSizeString(sample.size) + ") at 8s";
  EXPECT_TRUE(Find(Kind::Button, caption)) << caption;
  const auto toggles = Traced(Kind::Toggle);
  ASSERT_EQ(toggles.size(), 1u);
  EXPECT_EQ(toggles[0].text, "<b>Compare With Previous Sample</b>");
  EXPECT_TRUE(toggles[0].on);
  EXPECT_TRUE(Find(Kind::Button, "Save"));
  // 250 times 1048576 less 31125 (the sum of 0 to 249) is 262112875 bytes, or 249.97 MB.
  EXPECT_TRUE(Find(Kind::Label, "<b>250 ProbeTexture (249.97 MB)</b>"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"t000", "t001", "t002", "t003", "t004"}));
  EXPECT_EQ(Traced(Kind::Button).size(), 3 + sample.typeSamples.size())
      << "the snapshot, Take Sample, Save and one Detail a type";
}

TEST_F(PageDrawing, AnOpenedTypeShowsPagesOfAHundredRows) {
  const auto textures = NumberedTextures();
  RJFramework::DebugObjectProfilerPanel page;
  Show(page);
  Press("Take Sample");
  Frames();
  const TraceItem* detail = Find(Kind::Button, "Detail");  // the first type: ours, the largest
  ASSERT_TRUE(detail);
  Click(Center(*detail));
  Frames();
  EXPECT_EQ(rows().size(), 100u);
  // The total excludes Detail buttons, which are no longer drawn once a type is open.
  EXPECT_EQ(Traced(Kind::Button).size(), 6u) << "snapshot, Take Sample, Save, All, <, >";
  EXPECT_TRUE(Find(Kind::Button, "All"));
  EXPECT_TRUE(Find(Kind::Label, "1/3"));
  ScrollContent(-1000);  // to the page bar below the rows
  Press(">");
  EXPECT_TRUE(Find(Kind::Label, "2/3"));
  Press(">");
  Frames();
  EXPECT_TRUE(Find(Kind::Label, "3/3"));
  const auto last = rows();
  // Pages hold 100 rows, so 250 textures make pages of 100, 100 and 50, and the last starts at
  // t200.
  ASSERT_EQ(last.size(), 50u);
  EXPECT_EQ(last.front(), "t200");
  EXPECT_EQ(last.back(), "t249");
  // Scrolls back up, since the All button is above the rows.
  ScrollContent(1000);
  Press("All");
  Frames();
  EXPECT_EQ(rows().size(), 5u) << "back to the overview";
}

TEST_F(PageDrawing, AnOpenedTypeMissingFromTheShownSampleLeavesOnlyTheToggleAndSave) {
  // One gigabyte makes this the largest type, so its Detail button is the first one found.
  ProbeTexture big("big", 1 << 30);
  RJFramework::DebugObjectProfilerPanel page;
  Show(page);
  Press("Take Sample");
  const TraceItem* detail = Find(Kind::Button, "Detail");
  ASSERT_TRUE(detail);
  Click(Center(*detail));
  Press("Take Sample");  // nothing changed: the difference has no entries
  Frames();
  EXPECT_EQ(Traced(Kind::Toggle).size(), 1u);
  EXPECT_TRUE(Find(Kind::Button, "Save"));
  EXPECT_FALSE(Find(Kind::Button, "All"));
  EXPECT_TRUE(Traced(Kind::Label).empty());

  const auto captions = Traced(Kind::Button);
  ASSERT_GE(captions.size(), 3u);
  // The page remembers the opened type while it has no entry. The first snapshot does contain it,
  // so its rows come back without another press on Detail.
  Click(Center(captions[1]));  // the first snapshot, below "Take Sample"
  Frames();
  EXPECT_TRUE(Find(Kind::Button, "All"));
  EXPECT_TRUE(Find(Kind::Label, "big"));
}

TEST_F(PageDrawing, TheSummaryRowsShowTheProfilersFiguresInMegabytes) {
  using profiler::Profiler;
  RJFramework::DebugSummaryProfilerPanel page;
  // Pairs a row's title with the function it should show and the values read just before and after
  // the drawing.
  struct Figure {
    const char* title;
    std::int64_t (*read)();
    std::int64_t before = 0, after = 0;
  };
  Figure figures[] = {
      {"Mono Used Size:", &Profiler::heapUsedBytes},
      {"Mono Heap Size:", &Profiler::heapReservedBytes},
      {"Used Heap Size:", &Profiler::usedHeapBytes},
      {"Total Allocated Memory:", &Profiler::allocatedBytes},
      {"Total Reserved Memory:", &Profiler::reservedBytes},
      {"Temp Allocator Size:", &Profiler::tempAllocatorBytes},
  };
  // Read around the drawing of the traced pass.
  Probe([&] {
    // The page function also runs for other events; reading only at the repaint keeps the two
    // values close to the figures drawn.
    const bool repaint = gui::Event::current().type() == gui::EventType::Repaint;
    if (repaint)
      for (Figure& f : figures) f.before = f.read();
    page.OnGUI();
    if (repaint)
      for (Figure& f : figures) f.after = f.read();
  });
  Frames();

  EXPECT_EQ(ItemText("Supported:"), Profiler::supported() ? "True" : "False");
  EXPECT_EQ(ItemText("Enabled:"), Profiler::enabled() ? "True" : "False");
  for (const Figure& f : figures) {
    const std::string text = ItemText(f.title);
    // Also stops the missing-row text, which ends in ">", before std::stod would throw on it.
    ASSERT_EQ(text.substr(text.size() - 3), " MB") << f.title << ": " << text;
    const double shown = std::stod(text);
    // The value may rise or fall between the readings, so the smaller one gives the lower bound.
    // The margin is half of the third decimal: a steady 1572864 bytes may be shown as anything
    // from 1.4995 to 1.5005.
    const double lo = std::min(f.before, f.after) / 1048576.0 - 0.0005;
    const double hi = std::max(f.before, f.after) / 1048576.0 + 0.0005;
    EXPECT_GE(shown, lo) << f.title << ": " << text;
    EXPECT_LE(shown, hi) << f.title << ": " << text;
  }
  EXPECT_TRUE(Find(Kind::Button, "GC Collect"));
  EXPECT_TRUE(Find(Kind::Button, "Clear Memory"));
  EXPECT_TRUE(Find(Kind::Label, "<b>Android</b>"));
}

// The "Android" box: each of this process's memory statistics through the bridge stand-in, in
// the platform's order, in megabytes.
TEST_F(PageDrawing, TheSummarysAndroidRowsAreThisProcesssMemoryStatisticsInMegabytes) {
  // Bridge and tool state outlive a single test, so both are reset here and again at the end.
  android::Bridge::Reset();
  RJFramework::DebugToolUtil::ResetForTests();
  android::ChannelSdkSimulator::Install({});
  RJFramework::DebugSummaryProfilerPanel page;
  Show(page);
  Frames();
  const auto stats = RJFramework::DebugToolUtil::memoryStats();  // what the pass read
  const auto labels = Texts(Kind::Label);
  auto at = std::find(labels.begin(), labels.end(), "<b>Android</b>");
  ASSERT_NE(at, labels.end());
  ASSERT_FALSE(stats.empty());
  // Takes everything after the heading, so the comparison also fails if another label is drawn
  // below the Android rows.
  std::vector<std::string> shown(at + 1, labels.end()), wanted;
  for (const auto& [key, value] : stats) {
    wanted.push_back(key);
    // Kilobytes to megabytes at three decimals, an exact half rounded away from zero.
    char mb[32];
    // Rounded before printing, because printf may take an exact half to the even digit. 64 KB is
    // 0.0625 MB: 64 * 1000 / 1024 is 62.5, which rounds to 63 and prints 0.063, where "%.3f" alone
    // can give 0.062.
    std::snprintf(mb, sizeof mb, "%.3f MB", std::round(std::stod(value) * 1000 / 1024) / 1000);
    wanted.push_back(mb);
  }
  EXPECT_EQ(shown, wanted);
  android::Bridge::Reset();
  RJFramework::DebugToolUtil::ResetForTests();
}

TEST_F(PageDrawing, TheUwaToggleSwitchesTheLauncherOffAndOn) {
  engine::ObjectRef<engine::SceneObject> launcher(engine::SceneObject::Create("UWA_Launcher"));
  RJFramework::DebugSummaryProfilerPanel page;
  Show(page);
  // Finds the button as the item traced right after its label and returns a copy, as the list is
  // local. It is called anew after each click to read the current caption.
  auto uwaButton = [this] {
    const auto items = gui::Trace::items();
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i].kind == Kind::Label && items[i].text == "UWA Enabled") return items[i + 1];
    ADD_FAILURE() << "no UWA row";
    return TraceItem{};
  };
  EXPECT_EQ(uwaButton().text, "True");
  Click(Center(uwaButton()));
  Frames();
  EXPECT_FALSE(launcher->activeSelf());
  EXPECT_EQ(uwaButton().text, "False");
  Click(Center(uwaButton()));
  Frames();
  EXPECT_TRUE(launcher->activeSelf());
}

// "GC Collect" unloads first and then gives the freed heap back; "Clear Memory" the other way
// round. The profiler's capture records the two steps of each press in the order they ran.
TEST_F(PageDrawing, GcCollectAndClearMemoryRunTheirTwoStepsInTheirOwnOrders) {
  using profiler::Profiler;
  RJFramework::DebugSummaryProfilerPanel page;
  Show(page);
  page.EnableBinaryLog(true);
  // Read while the log is on, since the capture file setting is changed again before the file is
  // opened for reading.
  const std::string path = Profiler::captureFile();
  Frames();
  Press("GC Collect");
  Frames(2);
  Press("Clear Memory");
  Frames(2);
  // Logging is ended before ReadCapture opens the file, so that the recording is complete by then.
  page.EnableBinaryLog(false);
  Profiler::SetEnabled(false);
  Profiler::SetCaptureFile("");

  // Gathers the names frame by frame and ignores other scopes, so the list holds the steps of both
  // presses in one sequence.
  std::vector<std::string> steps;
  for (const auto& frame : profiler::ReadCapture(path).frames)
    for (const auto& scope : frame.scopes)
      if (scope.name == "UnloadUnusedAssets" || scope.name == "ReleaseFreeHeap")
        steps.push_back(scope.name);
  EXPECT_EQ(steps, (std::vector<std::string>{"UnloadUnusedAssets", "ReleaseFreeHeap",
                                             "ReleaseFreeHeap", "UnloadUnusedAssets"}));
}

}  // namespace
}  // namespace profilertest
