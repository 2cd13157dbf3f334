/*
 * Drives the debug window through whole frames and checks its pages, icon, stored settings and
 * ways of being created. Most tests call Show, run a frame so that the window draws, then look up
 * what was drawn in the GUI trace or tap it, which leads to the next state. Icon place and
 * switches live in StoredSettings, so tests that need other values store them before the window is
 * made, and tests of saving call Crash before they read a value back. The window is a singleton,
 * so tables that need a new one reset the world between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "DebugToolTestSupport.h"
#include "debug/pages/DebugAccelerationInputInfomationPanel.h"
#include "debug/pages/DebugAgreementPanel.h"
#include "debug/pages/DebugAssetsDownloadPanel.h"
#include "debug/pages/DebugCompassInputInfomationPanel.h"
#include "debug/pages/DebugConsolePanel.h"
#include "debug/pages/DebugEnvironmentInfomationPanel.h"
#include "debug/pages/DebugGraphicsInfomationPanel.h"
#include "debug/pages/DebugGyroscopeInputInfomationPanel.h"
#include "debug/pages/DebugHierarchyPanel.h"
#include "debug/pages/DebugLocationInputInfomationPanel.h"
#include "debug/pages/DebugPathInfomationPanel.h"
#include "debug/pages/DebugQualityInfomationPanel.h"
#include "debug/pages/DebugSceneInfomationPanel.h"
#include "debug/pages/DebugScreenInfomationPanel.h"
#include "debug/pages/DebugSettingPanel.h"
#include "debug/pages/DebugSummaryInputInfomationPanel.h"
#include "debug/pages/DebugSystemInfomationPanel.h"
#include "debug/pages/DebugTimeInfomationPanel.h"
#include "debug/pages/DebugTouchInputInfomationPanel.h"
#include "debug/profilers/DebugMemoryProfilerPanel.h"
#include "debug/profilers/DebugObjectProfilerPanel.h"
#include "debug/profilers/DebugSummaryProfilerPanel.h"
#include "debug/window/CSDebug.h"
#include "debug/window/CSDebug_Online.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/BuildInfo.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/StoredSettings.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"
#include "resources/AssetObjects.h"
#include "widgets/kit/DynamicFont.h"

namespace debugwindowtest {
namespace {
using engine::FrameLoop;
using engine::Screen;
using engine::StoredSettings;
using gui::TraceItem;
using RJFramework::CSDebug;
using RJFramework::CSDebug_Online;
using RJFramework::DebugConsolePanel;
using RJFramework::DebugTool;
using RJFramework::GUIPanel;
using RJFramework::GUIPanelGroup;

// Every call a page gets but OnGUI, in order.
class RecordingPage : public GUIPanel {
 public:
  // The list is not owned and must outlive the page, which still records calls while the window is
  // being disabled.
  explicit RecordingPage(std::vector<std::string>* calls) : calls_(calls) {}
  void OnEnable() override { calls_->push_back("OnEnable"); }
  void OnDisable() override { calls_->push_back("OnDisable"); }
  void OnEnter() override { calls_->push_back("OnEnter"); }
  void OnLeave() override { calls_->push_back("OnLeave"); }
  // Draws the "recording" label that the tests search for to see that this page is the one shown.
  void OnGUI() override { DrawItem("recording", "page"); }

 private:
  std::vector<std::string>* calls_;
};

std::vector<std::string> TakeCalls(std::vector<std::string>& calls) {
  // Empties the list as it hands it over, so each check sees only the calls made since the check
  // before.
  return std::exchange(calls, {});
}

using Calls = std::vector<std::string>;

class PageCalls : public DebugToolTest {
 protected:
  std::vector<std::string> calls;  // outlives the window, which the world's reset disables
};

TEST_F(PageCalls, PagesEnterAndLeaveAcrossOpenCloseAndVisible) {
  DebugTool* hidden = DebugTool::instance();
  DebugTool::SetVisible(false);  // a debug build shows a new window at once
  // Added while the window is hidden, so the first call the page records comes from Show.
  hidden->AddPanel("Rec", std::make_unique<RecordingPage>(&calls));
  Show();
  FrameLoop::RunFrame();
  // Enabled but not entered: the window is still an icon, and a page is entered only when it is on
  // view.
  EXPECT_EQ(TakeCalls(calls), Calls{"OnEnable"});
  EXPECT_TRUE(uiCamera->enabled()) << "the icon leaves the game its input";

  Tap(Find(TraceItem::Kind::Button, tool->GetIconText()));
  ASSERT_TRUE(DebugTool::isOpen());
  EXPECT_FALSE(uiCamera->enabled()) << "the full window takes the input";
  TapToolbar("<b>Rec</b>");
  EXPECT_EQ(TakeCalls(calls), Calls{"OnEnter"});
  Find(TraceItem::Kind::Label, "recording");

  TapToolbar("<b>Close</b>");
  // Close in the toolbar shrinks the window to its icon and does not hide it, so the page gets
  // OnLeave but no OnDisable.
  EXPECT_TRUE(tool->minimize());
  EXPECT_TRUE(uiCamera->enabled());
  EXPECT_EQ(TakeCalls(calls), Calls{"OnLeave"});

  Tap(Find(TraceItem::Kind::Button, tool->GetIconText()));
  EXPECT_EQ(TakeCalls(calls), Calls{"OnEnter"}) << "the page selected before comes back";
  Find(TraceItem::Kind::Label, "recording");

  DebugTool::SetVisible(false);
  // Hiding an open window disables the page and then leaves it; showing it again enables and then
  // enters it. The open state and the selected page survive in between.
  EXPECT_EQ(TakeCalls(calls), (Calls{"OnDisable", "OnLeave"}));
  EXPECT_TRUE(uiCamera->enabled()) << "a hidden window gives the input back";
  FrameLoop::RunFrame();
  EXPECT_TRUE(Items(TraceItem::Kind::Window).empty());

  DebugTool::SetVisible(true);
  EXPECT_EQ(TakeCalls(calls), (Calls{"OnEnable", "OnEnter"}));
  EXPECT_FALSE(uiCamera->enabled());
  FrameLoop::RunFrame();
  Find(TraceItem::Kind::Label, "recording");
}

TEST_F(DebugToolTest, PagesAddedBeforeTheFirstEnablingFollowTheWindowsOwnInCallOrder) {
  // Made hidden, as a scene object's fields can ask; its creation step runs on activation.
  auto* object = engine::SceneObject::Create("Window");
  object->SetActive(false);
  DebugTool* early = object->AddComponent<DebugTool>();
  // Has to be set before the activation below, since the creation step reads it to decide whether
  // the window starts enabled.
  early->show = DebugTool::ShowType::Hide;
  object->SetActive(true);
  EXPECT_FALSE(early->enabled());
  EXPECT_EQ(DebugTool::instance(), early);
  early->ResetSize();  // nothing to move yet
  early->AddPanel("A", std::make_unique<GUIPanel>());
  early->AddPanel("B", std::make_unique<RJFramework::GUIPanelGroup>());
  // The part before the slash names the group, so B is added first and Inner goes into it.
  early->AddPanel("B/Inner", std::make_unique<GUIPanel>());
  // The tree is built at the first enabling. Until then added pages are only kept aside, in the
  // order of the calls.
  EXPECT_EQ(early->root(), nullptr);
  Show();
  tool->AddPanel("C", std::make_unique<GUIPanel>());
  tool->SetMinimize(false);
  FrameLoop::RunFrame();
  // The first toolbar drawn is the root's; groups may draw toolbars of their own after it.
  auto toolbars = Items(TraceItem::Kind::Toolbar);
  ASSERT_FALSE(toolbars.empty());
  // The window's seven pages come first, then A and B from before the enabling, then C. Close
  // stays last although C was added later.
  EXPECT_EQ(toolbars.front().text,
            "<b>Console</b>|<b>MessageLog</b>|<b>Hierarchy</b>|<b>Assets</b>|<b>Profiler</b>|"
            "<b>Infomation</b>|<b>Setting</b>|<b>A</b>|<b>B</b>|<b>C</b>|<b>Close</b>");
  EXPECT_NE(tool->root()->GetPanel("B/Inner"), nullptr);
}

// The window's own tree: every registered path resolves to a page of its kind, in the
// toolbar order of each group.
TEST_F(DebugToolTest, TheWindowRegistersEveryPageUnderItsPath) {
  Show();
  GUIPanelGroup* root = tool->root();
  ASSERT_NE(root, nullptr);
  // Whole lists are compared, so a missing, extra or moved page fails. Adding a page to the window
  // means adding it here and to the table of kinds below.
  const struct {
    const char* group;
    std::vector<std::string> children;
  } cases[] = {
      {"", {"Console", "MessageLog", "Hierarchy", "Assets", "Profiler", "Infomation", "Setting"}},
      {"Assets", {"DownloadRes"}},
      {"Profiler", {"Summary", "Memory", "Object"}},
      {"Profiler/Memory",
       {"All", "Texture", "Mesh", "Material", "Shader", "AnimationClip", "AudioClip", "Font",
        "SceneObject", "Component"}},
      {"Infomation", {"System", "Environment", "Screen", "Graphics", "Quality", "Input", "Other"}},
      {"Infomation/Input",
       {"Summary", "Touch", "Location", "Acceleration", "Gyroscope", "Compass"}},
      {"Infomation/Other", {"Scene", "Path", "Time"}},
  };
  for (const auto& c : cases) {
    auto* group = root->GetPanel<GUIPanelGroup>(c.group);
    // Stops the test here, as the loop below would go through a null group.
    ASSERT_NE(group, nullptr) << c.group;
    std::vector<std::string> names;
    for (const auto& p : group->panels()) names.push_back(p->panelName);
    EXPECT_EQ(names, c.children) << c.group;
  }
  // Each page is of its own kind: a page registered under another's path shows the wrong page.
  using namespace RJFramework;
  const std::pair<const char*, std::type_index> kinds[] = {
      {"Console", typeid(DebugConsolePanel)},
      {"MessageLog", typeid(Message::Agreement::DebugAgreementPanel)},
      {"Hierarchy", typeid(DebugHierarchyPanel)},
      {"Assets", typeid(GUIPanelGroup)},
      {"Assets/DownloadRes", typeid(DebugAssetsDownloadPanel)},
      {"Profiler", typeid(GUIPanelGroup)},
      {"Profiler/Summary", typeid(DebugSummaryProfilerPanel)},
      {"Profiler/Memory", typeid(GUIPanelGroup)},
      {"Profiler/Memory/All", typeid(DebugMemoryProfilerPanel<engine::Object>)},
      {"Profiler/Memory/Texture", typeid(DebugMemoryProfilerPanel<gfx::Texture>)},
      {"Profiler/Memory/Mesh", typeid(DebugMemoryProfilerPanel<gfx::Mesh>)},
      {"Profiler/Memory/Material", typeid(DebugMemoryProfilerPanel<gfx::Material>)},
      {"Profiler/Memory/Shader", typeid(DebugMemoryProfilerPanel<gfx::Shader>)},
      {"Profiler/Memory/AnimationClip", typeid(DebugMemoryProfilerPanel<engine::AnimationClip>)},
      {"Profiler/Memory/AudioClip", typeid(DebugMemoryProfilerPanel<engine::AudioClip>)},
      {"Profiler/Memory/Font", typeid(DebugMemoryProfilerPanel<widgets::kit::DynamicFont>)},
      {"Profiler/Memory/SceneObject", typeid(DebugMemoryProfilerPanel<engine::SceneObject>)},
      {"Profiler/Memory/Component", typeid(DebugMemoryProfilerPanel<engine::Component>)},
      {"Profiler/Object", typeid(DebugObjectProfilerPanel)},
      {"Infomation", typeid(GUIPanelGroup)},
      {"Infomation/System", typeid(DebugSystemInfomationPanel)},
      {"Infomation/Environment", typeid(DebugEnvironmentInfomationPanel)},
      {"Infomation/Screen", typeid(DebugScreenInfomationPanel)},
      {"Infomation/Graphics", typeid(DebugGraphicsInfomationPanel)},
      {"Infomation/Quality", typeid(DebugQualityInfomationPanel)},
      {"Infomation/Input", typeid(GUIPanelGroup)},
      {"Infomation/Input/Summary", typeid(DebugSummaryInputInfomationPanel)},
      {"Infomation/Input/Touch", typeid(DebugTouchInputInfomationPanel)},
      {"Infomation/Input/Location", typeid(DebugLocationInputInfomationPanel)},
      {"Infomation/Input/Acceleration", typeid(DebugAccelerationInputInfomationPanel)},
      {"Infomation/Input/Gyroscope", typeid(DebugGyroscopeInputInfomationPanel)},
      {"Infomation/Input/Compass", typeid(DebugCompassInputInfomationPanel)},
      {"Infomation/Other", typeid(GUIPanelGroup)},
      {"Infomation/Other/Scene", typeid(DebugSceneInfomationPanel)},
      {"Infomation/Other/Path", typeid(DebugPathInfomationPanel)},
      {"Infomation/Other/Time", typeid(DebugTimeInfomationPanel)},
      {"Setting", typeid(DebugSettingPanel)},
  };
  for (const auto& [path, kind] : kinds) {
    GUIPanel* page = root->GetPanel(path);
    ASSERT_NE(page, nullptr) << path;
    // typeid on the dereferenced pointer gives the page's real class, and the match is exact: a
    // class derived from the expected one would fail too.
    EXPECT_EQ(std::type_index(typeid(*page)), kind) << path;
  }
}

TEST_F(DebugToolTest, IconSizeAndScaleFollowTheScreenHeight) {
  struct Case {
    int width, height;
    bool open;
    engine::Rect pixels;  // the window drawn
  };
  // The scale is the height divided by 720: 1440 gives 2 and 1080 gives 1.5. Rects are in pixels,
  // so the default icon at 10, 10 with 150 x 75 units becomes 20, 20 with 300 x 150 at scale 2.
  // Open, the window covers the screen: 2400 / 1.5 = 1600 units wide.
  const Case cases[] = {
      // 1440 high: everything scaled by 2; the default icon has the frame-rate line.
      {2560, 1440, false, {20, 20, 300, 150}},
      {2560, 1440, true, {0, 0, 2560, 1440}},
      // 2400 x 1080: scale 1.5, the full window is 1600 x 720 units.
      {2400, 1080, true, {0, 0, 1600 * 1.5f, 720 * 1.5f}},
      {1280, 720, false, {10, 10, 150, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.open ? " open" : " icon"));
    // The same window serves all cases, so the new size must be set before the frame that draws
    // it.
    Screen::SetSize(c.width, c.height);
    Show()->SetMinimize(!c.open);
    FrameLoop::RunFrame();
    auto windows = Items(TraceItem::Kind::Window);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].text, "<b>DEBUG TOOL</b>");
    EXPECT_NEAR(windows[0].rect.x, c.pixels.x, 0.5f);
    EXPECT_NEAR(windows[0].rect.y, c.pixels.y, 0.5f);
    EXPECT_NEAR(windows[0].rect.width, c.pixels.width, 0.5f);
    EXPECT_NEAR(windows[0].rect.height, c.pixels.height, 0.5f);
    EXPECT_EQ(gui::Gui::scale(), 1.0f) << "the GUI scale is restored after the pass";
    // The skin is shared like the scale, so a font size changed while drawing would show up here.
    EXPECT_EQ(gui::Gui::skin().label.fontSize, 18);
    // Back to the icon, so that no case begins with the window left open by the one before.
    tool->SetMinimize(true);
  }
}

TEST_F(DebugToolTest, AllIconLinesOffGiveA150By55IconWithAnEmptyCaption) {
  // Stored before Show, because the window takes its switches from the settings when it is made.
  StoredSettings::SetInt("DebugWindow.showFPS", 0);
  Screen::SetSize(1280, 720);
  Show();
  FrameLoop::RunFrame();
  // The button is 20 high without any line and grows by 20 for each line switched on. Without the
  // frame-rate line the icon is therefore 75 - 20 = 55 high.
  EXPECT_EQ(tool->iconButtonHeight(), 20);
  auto windows = Items(TraceItem::Kind::Window);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FLOAT_EQ(windows[0].rect.width, 150);
  EXPECT_FLOAT_EQ(windows[0].rect.height, 55);
  Find(TraceItem::Kind::Button, "");
}

TEST_F(DebugToolTest, AnIconOffTheScreenInPixelsGoesBackTo10By10AndIsSaved) {
  struct Case {
    int width, height;
    float x, y;  // stored, virtual units
    bool reset;
  };
  // Stored units are multiplied by height / 720 before the test. At 750 high, 1200 units become
  // 1250 px, inside the limit of 1334 - 10 = 1324, while 715 units become about 745 px, past 750 -
  // 10 = 740. At x = -200 the icon, 150 wide, ends at -50 and nothing of it is visible.
  const Case cases[] = {
      {1334, 750, 1200, 300, false},   // 1250 px: on the 1334 px screen
      {1334, 750, 1300, 300, true},    // 1354 px: off, though 1300 units are below 1324
      {1334, 750, 300, 700, false},    // top at 729 px
      {1334, 750, 300, 715, true},     // top at 745 px, below the last 10
      {1334, 750, -200, 300, true},    // right edge left of the screen
      {2560, 1440, 1250, 300, false},  // scale 2: 2500 px
      {2560, 1440, 1300, 300, true},   // 2600 px
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, icon at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    // The world goes first, then the stored values, so that neither the old window nor its
    // settings reach the next case.
    FrameLoop::ResetWorld();
    StoredValueState::Reset();
    StoredSettings::SetFloat("DebugWindow.iconX", c.x);
    StoredSettings::SetFloat("DebugWindow.iconY", c.y);
    // Saved before the window is made, so the case starts from a place that is truly stored, and
    // the check after Crash has something to differ from.
    ASSERT_TRUE(StoredSettings::Save());
    Screen::SetSize(c.width, c.height);
    Show();
    EXPECT_FLOAT_EQ(*tool->iconX, c.reset ? 10 : c.x);
    EXPECT_FLOAT_EQ(*tool->iconY, c.reset ? 10 : c.y);
    Crash();
    // Also checked where nothing was reset: a place that is still on the screen must stay in the
    // store as it was.
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("DebugWindow.iconX"), c.reset ? 10 : c.x);
  }
}

// A drag by the icon's title strip moves it; the new place is written back and stored at once.
TEST_F(DebugToolTest, DraggingTheIconMovesItAndTheNewPlaceIsStored) {
  Screen::SetSize(1280, 720);  // one unit a pixel
  Show();
  FrameLoop::RunFrame();
  auto windows = Items(TraceItem::Kind::Window);
  ASSERT_EQ(windows.size(), 1u);
  // 60 units in and 8 down lies on the title strip, clear of the icon's button below it, so the
  // press starts a drag and not a click.
  const glm::vec2 from(windows[0].rect.x + 60, windows[0].rect.y + 8);
  const glm::vec2 by(300, 200);
  // GUI rects count y from the top and the input counts it from the bottom, hence the flip: at
  // height 720, y = 18 is queued as 702. One frame runs for each event, so the window sees each
  // step by itself.
  auto pointer = [](glm::vec2 p, bool down) {
    engine::Input::QueuePointer({p.x, static_cast<float>(Screen::height()) - p.y}, down);
    FrameLoop::RunFrame();
  };
  pointer(from, true);
  // Four moves of 75, 50 with the button held down. The cast matters: 1 / 4 in integers is 0, and
  // the pointer would stay in place until the last step.
  for (int step = 1; step <= 4; ++step) pointer(from + by * (static_cast<float>(step) / 4), true);
  pointer(from + by, false);
  // One more frame after the release, so that the trace read below shows the window at its final
  // place.
  FrameLoop::RunFrame();

  // The default place is 10, 10, so the icon should end near 310, 210; the tolerance of 1 leaves
  // room for rounding.
  EXPECT_NEAR(*tool->iconX, DebugTool::DEFAULT_ICON_X + by.x, 1);
  EXPECT_NEAR(*tool->iconY, DebugTool::DEFAULT_ICON_Y + by.y, 1);
  windows = Items(TraceItem::Kind::Window);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_NEAR(windows[0].rect.x, DebugTool::DEFAULT_ICON_X + by.x, 1);
  Crash();
  EXPECT_NEAR(StoredSettings::GetFloat("DebugWindow.iconX"), DebugTool::DEFAULT_ICON_X + by.x, 1);
  EXPECT_NEAR(StoredSettings::GetFloat("DebugWindow.iconY"), DebugTool::DEFAULT_ICON_Y + by.y, 1);
}

TEST_F(DebugToolTest, TheSettingPageShowsEachSwitchAndAClickSavesIt) {
  Show()->SetMinimize(false);
  FrameLoop::RunFrame();
  TapToolbar("<b>Setting</b>");
  std::vector<std::string> rows;
  bool inPage = false;
  // The trace covers the whole frame, so rows are collected only from the Minimize button's label
  // onwards, which leaves out what was drawn ahead of the page.
  for (const auto& item : gui::Trace::items()) {
    if (item.kind == TraceItem::Kind::Label && item.text == "<b>Minimize</b>") inPage = true;
    if (inPage && (item.kind == TraceItem::Kind::Label || item.kind == TraceItem::Kind::Button))
      rows.push_back(item.text);
  }
  // Each switch is a label followed by a button with its value. Only ShowFPS is on by default,
  // which is why the icon starts with one line.
  EXPECT_EQ(rows, (std::vector<std::string>{"<b>Minimize</b>", "ShowFPS", "True", "ShowMono",
                                            "False", "ShowNative", "False", "ShowLua", "False",
                                            "ShowPSS", "False"}));
  ASSERT_EQ(Items(TraceItem::Kind::Box).empty(), false) << "the rows stand in a box";

  // The fourth "False" is ShowLua's.
  std::vector<TraceItem> falses;
  for (const auto& item : Items(TraceItem::Kind::Button))
    if (item.text == "False") falses.push_back(item);
  // Fatal, because the index below is valid only if all four switches that start off were found.
  ASSERT_EQ(falses.size(), 4u);
  Tap(falses[2]);
  EXPECT_TRUE(*tool->showLua);
  // 20 for the bare button and 20 each for the frame-rate and Lua lines: the icon follows the
  // switch at once, without a new window.
  EXPECT_EQ(tool->iconButtonHeight(), 60);
  Crash();
  EXPECT_EQ(StoredSettings::GetInt("DebugWindow.showLua"), 1) << "saved at once";
}

TEST_F(DebugToolTest, TheIconIsTintedByTheConsolesErrorsThenWarnings) {
  std::vector<glm::vec4> tints;
  // Runs while the icon is being drawn and notes the tint in force at that moment; after the pass
  // the tint is already back to white.
  Show()->customDrawIconFunc = [&] { tints.push_back(gui::Gui::tint()); };
  const glm::vec4 white{1, 1, 1, 1}, red{1, 0, 0, 1}, yellow{1, 235 / 255.f, 4 / 255.f, 1};
  // Clears the list first, so the result belongs to this frame alone. The zero colour stands in
  // when nothing was drawn, because back() on an empty vector is undefined, and it matches none of
  // the expected tints.
  auto tintNow = [&] {
    tints.clear();
    FrameLoop::RunFrame();
    EXPECT_FALSE(tints.empty()) << "the custom content draws in place of the button";
    return tints.empty() ? glm::vec4(0) : tints.back();
  };
  EXPECT_EQ(tintNow(), white);
  engine::EngineLog::Info("信息");
  EXPECT_EQ(tintNow(), white);
  engine::EngineLog::Warning("警告");
  EXPECT_EQ(tintNow(), yellow);
  engine::EngineLog::Exception("异常");
  EXPECT_EQ(tintNow(), red) << "an error outranks the warnings";
  // The tint depends on what the console holds now, so clearing it brings back white without any
  // other reset.
  tool->console()->Clear();
  EXPECT_EQ(tintNow(), white);
  EXPECT_EQ(gui::Gui::tint(), white) << "the tint does not outlive the icon";
  EXPECT_TRUE(Items(TraceItem::Kind::Button).empty());
}

TEST_F(DebugToolTest, OpenDebugToolGUIWithoutTheBridgeDoesNothing) {
  CSDebug_Online::OpenDebugToolGUI();
  EXPECT_FALSE(DebugTool::hasInstance());
  // Looks through all live objects as well, since a window could exist without being registered as
  // the instance.
  EXPECT_TRUE(engine::Objects::OfType<DebugTool>().empty());
}

TEST_F(DebugToolTest, OpenDebugToolGUIShowsTheWindowOnTheBridgeAndASecondCallChangesNothing) {
  // Asking for the instance makes the bridge, and that is the one step this test does beyond the
  // test above.
  engine::ObjectRef<CSDebug> bridge = CSDebug::instance();
  EXPECT_EQ(bridge->sceneObject()->name(), "CSDebug");
  EXPECT_TRUE(bridge->sceneObject()->keptAcrossLoads());

  CSDebug_Online::OpenDebugToolGUI();
  ASSERT_TRUE(DebugTool::hasInstance());
  // Set by hand because the window came from OpenDebugToolGUI and not from Show; the frames below
  // draw this one.
  tool = DebugTool::instance();
  EXPECT_EQ(tool->sceneObject(), bridge->sceneObject());
  EXPECT_EQ(tool->show, DebugTool::ShowType::Show);
  EXPECT_TRUE(DebugTool::visible()) << "shown whatever the build";
  EXPECT_TRUE(tool->minimize());
  // Opened in full first, so that a second call that put the window back to its starting state
  // would be noticed.
  tool->SetMinimize(false);

  CSDebug_Online::OpenDebugToolGUI();
  // The second call adds another window component to the same object, so the message carries that
  // object's name and not the type's.
  EXPECT_TRUE(Logged("Instance of CSDebug already exist, this destroyed!"));
  // The surplus component is removed when a frame runs; counted before this, there could still be
  // two.
  FrameLoop::RunFrame();
  EXPECT_EQ(bridge->sceneObject()->GetComponents<DebugTool>().size(), 1u);
  EXPECT_EQ(DebugTool::instance(), tool.get());
  EXPECT_TRUE(DebugTool::isOpen()) << "the first window is not changed";
  EXPECT_EQ(Items(TraceItem::Kind::Window).size(), 1u);
}

// A window placed in a template takes its show mode from the template's fields.
TEST_F(DebugToolTest, ATemplatesShowFieldDecidesWhetherTheWindowStartsEnabled) {
  struct Case {
    const char* fields;
    bool enabled;
  };
  // A field that is left out keeps its default, so the empty set follows the build just as a
  // window made by instance() does.
  const Case cases[] = {
      {R"({"show": 2})", false},  // Hide
      {R"({"show": 1})", true},   // Show, whatever the build
      {R"({})", engine::BuildInfo::isDebugBuild()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // A window left from the case before would be the instance, and the new one would be destroyed
    // as a duplicate.
    FrameLoop::ResetWorld();
    StoredValueState::Reset();
    std::string error;
    // The text is put together around the fields, giving for the first case a component of type
    // DebugTool with "fields": {"show": 2}.
    auto asset = resources::TemplateAsset::Parse(
        "Window",
        std::string(R"({"name": "Window", "components": [{"type": "DebugTool", "fields": )") +
            c.fields + "}]}",
        "Window.json", &error);
    ASSERT_TRUE(asset) << error;
    engine::SceneObject* object = asset->Instantiate(nullptr);
    ASSERT_NE(object, nullptr);
    tool = object->GetComponent<DebugTool>();
    ASSERT_TRUE(tool);
    // Read straight after Instantiate with no frame between, so the mode must already be applied
    // when the object is created.
    EXPECT_EQ(tool->enabled(), c.enabled);
    EXPECT_EQ(DebugTool::visible(), c.enabled);
  }
}

TEST_F(DebugToolTest, AutoShowsOnlyInADebugBuild) {
  // Made without touching show, so the default mode decides. The expected value is asked from the
  // build, which lets the test hold in debug and release builds alike.
  DebugTool* automatic = DebugTool::instance();
  EXPECT_EQ(automatic->enabled(), engine::BuildInfo::isDebugBuild());
  EXPECT_EQ(automatic->sceneObject()->name(), "DebugTool");
  EXPECT_TRUE(automatic->sceneObject()->keptAcrossLoads());
}

}  // namespace
}  // namespace debugwindowtest
