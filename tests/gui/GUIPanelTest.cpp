/*
 * Drives debug-window panels through the headless GUI and checks both what they draw and which
 * page callbacks they fire. Page writes its callbacks into a list held by the fixture, and Draw
 * wraps a row or a whole group in a screen-sized region. Tests then run frames, read the trace for
 * texts and rectangles, and send clicks or keys to the traced positions. Draw only hands the
 * callback to a probe, so a frame has to run before there is a trace to read.
 */
#include <filesystem>

#include "GuiTestSupport.h"
#include "debug/window/GUIPanel.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "support/TempDir.h"

namespace guitest {
namespace {

using RJFramework::GUIPanel;
using RJFramework::GUIPanelGroup;
using Kind = gui::TraceItem::Kind;

// The callbacks dereference calls without a check, so it must be set before the page is enabled or
// entered; MakePage does that.
struct Page : GUIPanel {
  std::vector<std::string>* calls = nullptr;
  void OnEnter() override { calls->push_back(panelName + ".OnEnter"); }
  void OnLeave() override { calls->push_back(panelName + ".OnLeave"); }
  void OnEnable() override { calls->push_back(panelName + ".OnEnable"); }
  void OnGUI() override { gui::Layout::Label("page " + panelName); }
};

class GUIPanelTest : public GuiTest {
 protected:
  std::vector<std::string> calls;
  std::unique_ptr<Page> MakePage() {
    auto p = std::make_unique<Page>();
    p->calls = &calls;
    return p;
  }
  // Draws `draw` in a 720x240 area and returns what the row drew.
  void Draw(std::function<void()> draw) {
    // The region is kWidth by kHeight, 640x360. The lambdas passed in mostly capture locals of the
    // test by reference, so those locals must live as long as frames still run the probe.
    Probe([draw] {
      gui::Gui::BeginRegion({0, 0, kWidth, kHeight});
      draw();
      gui::Gui::EndRegion();
    });
  }
};

TEST_F(GUIPanelTest, PathsAddAndFindPages) {
  GUIPanelGroup root;
  struct Case {
    std::string path;
    bool group;
    bool added;
  };
  // The cases run in order on one root, and later ones rely on earlier ones:
  // "Profiler/Memory/Texture" is refused in the third case and accepted in the fifth, once the
  // fourth has added "Profiler/Memory" as a group.
  const Case cases[] = {
      {"Console", false, true},
      {"Profiler", true, true},
      {"Profiler/Memory/Texture", false, false},  // its group does not exist yet
      {"Profiler/Memory", true, true},
      {"Profiler/Memory/Texture", false, true},
      {"Console/Extra", false, false},  // not a group
      {"Missing/Page", false, false},
      {"Profiler/Memory/Texture", false, true},  // names need not be unique
      {"", false, true},                         // a page named ""
      {"Profiler//Deep", false, false},          // "" is not a group
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that log[0] and the size of 1 below speak of this path alone.
    log.clear();
    std::unique_ptr<GUIPanel> page;
    if (c.group)
      page = std::make_unique<GUIPanelGroup>();
    else
      page = MakePage();
    // The group takes ownership of the page. A refused path gives null and one error line that
    // holds the whole path, not just the part that failed.
    GUIPanel* added = root.AddPanel(c.path, std::move(page));
    EXPECT_EQ(added != nullptr, c.added) << c.path;
    if (!c.added) {
      ASSERT_EQ(log.size(), 1u) << c.path;
      EXPECT_EQ(log[0].text, "add panel " + c.path + " failed!");
      EXPECT_EQ(log[0].type, engine::LogType::Error);
    }
  }
  // The empty path means the group itself, so the page named "" can't be reached this way; the
  // last check finds it through panels() instead.
  EXPECT_EQ(root.GetPanel(""), &root);
  EXPECT_EQ(root.GetPanel("Profiler/Memory"),
            root.GetPanel("Profiler")->isGroup()
                ? static_cast<GUIPanelGroup*>(root.GetPanel("Profiler"))->panels()[0].get()
                : nullptr);
  EXPECT_NE(root.GetPanel("Profiler/Memory/Texture"), nullptr);
  // A typed lookup gives null when the page exists but has another type.
  EXPECT_EQ(root.GetPanel<GUIPanelGroup>("Console"), nullptr);
  EXPECT_NE(root.GetPanel<Page>("Console"), nullptr);
  EXPECT_EQ(root.GetPanel("Console/x"), nullptr);
  EXPECT_EQ(root.GetPanel("Nothing"), nullptr);
  EXPECT_EQ(root.GetPanel("Profiler/Memory/Texture"),
            root.GetPanel<GUIPanelGroup>("Profiler/Memory")->panels()[0].get());  // first wins
  EXPECT_EQ(root.panels().back()->panelName, "");
}

TEST_F(GUIPanelTest, ToolbarShowsChildrenInOrderAndSwitchesPages) {
  GUIPanelGroup root;
  root.AddPanel("One", MakePage());
  root.AddPanel("Two", MakePage());
  // Enabling reaches both children, while entering reaches just the selected one, the first. The
  // expected calls at the end show this order.
  root.OnEnable();
  root.OnEnter();
  Draw([&] { root.OnGUI(); });
  Frames();
  auto bar = Traced(Kind::Toolbar).at(0);
  EXPECT_EQ(bar.text, "<b>One</b>|<b>Two</b>");
  EXPECT_FLOAT_EQ(bar.rect.height, 30);
  EXPECT_NE(Find(Kind::Label, "page One"), nullptr);
  root.AddPanel("Three", MakePage());  // the captions are made anew
  Frames();
  EXPECT_EQ(Traced(Kind::Toolbar).at(0).text, "<b>One</b>|<b>Two</b>|<b>Three</b>");
  // With three captions, half the width falls in the middle third, which is "Two", and 15 is half
  // the bar's height of 30. The rectangle was copied while the bar had two captions, so this
  // relies on the bar keeping its place and width.
  Click({bar.rect.x + bar.rect.width * 0.5f, bar.rect.y + 15});
  Frames();
  EXPECT_NE(Find(Kind::Label, "page Two"), nullptr);
  // "Three" is missing here because it was added after OnEnable ran and was never selected. The
  // old page is left before the new one is entered.
  EXPECT_EQ(calls, (std::vector<std::string>{"One.OnEnable", "Two.OnEnable", "One.OnEnter",
                                             "One.OnLeave", "Two.OnEnter"}));
}

TEST_F(GUIPanelTest, DrawPageShowsPageOfLast) {
  struct Case {
    int page, total, onePage;
    std::string label;
    int result;
  };
  // Pages count from 0 in arguments and results but from 1 in the label. 250 items at 100 a page
  // make 3 pages, so page 7 is clamped to 2 and shown as "3/3"; exactly 200 items make 2 pages
  // with no empty third. No items, or a page size of 0, still gives one page.
  const Case cases[] = {
      {0, 250, 100, "1/3", 0}, {0, 200, 100, "1/2", 0}, {0, 0, 100, "1/1", 0},
      {0, 50, 0, "1/1", 0},    {7, 250, 100, "3/3", 2}, {-2, 250, 100, "1/3", 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a match also proves that DrawPage ran.
    int result = -99;
    GUIPanel panel;
    Draw([&] { result = panel.DrawPage(c.page, c.total, c.onePage); });
    Frames();
    auto labels = Traced(Kind::Label);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, c.label) << c.total << "/" << c.onePage;
    EXPECT_FLOAT_EQ(labels[0].rect.width, 80);
    EXPECT_EQ(result, c.result);
    // The skin's label style is shared, so an alignment left changed by this row would show in
    // labels drawn after it.
    EXPECT_EQ(gui::Gui::skin().label.alignment, gui::Align::TopLeft);
    // Removes this case's probe. Otherwise it would go on drawing with references to result and
    // panel after they are gone, and the next case would trace two labels.
    engine::FrameLoop::ResetWorld();
  }
}

TEST_F(GUIPanelTest, DrawPageButtonsStepWithinTheRange) {
  int page = 0;
  GUIPanel panel;
  Draw([&] { page = panel.DrawPage(page, 250, 100); });
  Frames();
  // Copies, so that the positions stay usable whatever the frames run by Click do to the trace.
  const gui::TraceItem next = *Find(Kind::Button, ">");
  const gui::TraceItem prev = *Find(Kind::Button, "<");
  // Each pass feeds the returned page back in. The last of the 3 pages is 2, so four clicks give
  // 1, 2, 2, 2, and one step back then gives 1.
  for (int i = 0; i < 4; ++i) Click(Center(next));
  EXPECT_EQ(page, 2);
  Click(Center(prev));
  EXPECT_EQ(page, 1);
}

TEST_F(GUIPanelTest, IntSliderTakesTypedNumbersBeyondItsRange) {
  int value = 7;
  GUIPanel panel;
  Draw([&] { value = panel.IntSlider("Level", value, 0, 100); });
  Frames();
  auto field = Traced(Kind::TextField).at(0);
  EXPECT_EQ(field.text, "7");
  EXPECT_FLOAT_EQ(field.rect.width, 100);
  EXPECT_FLOAT_EQ(Find(Kind::Label, "Level")->rect.width, 240);
  // Three pixels inside the right edge puts the caret after the "7", so that Backspace removes it
  // before the new number is typed.
  Click({field.rect.x + field.rect.width - 3, field.rect.y + field.rect.height / 2});
  Key(engine::KeyCode::Backspace);
  Type("500");
  EXPECT_EQ(value, 500);  // beyond the slider's range
  Type("x");
  EXPECT_EQ(value, 500);  // not a number: the slider's, which holds the row's last value
  // The first Backspace removes the "x" and leaves "500", the second leaves "50", which is a
  // number again and is taken over.
  Key(engine::KeyCode::Backspace);
  Key(engine::KeyCode::Backspace);
  EXPECT_EQ(value, 50);
}

TEST_F(GUIPanelTest, RowsDrawTitleAndContent) {
  bool pressed = false, toggled = true;
  GUIPanel panel;
  Draw([&] {
    panel.DrawItem("Title:", "content");
    // The button reports true just in the pass that handles the click, so the result is gathered
    // with |=; a plain assignment would be overwritten by the next pass.
    pressed |= panel.DrawItemButton("Heap:", "1.00 MB", "GC", 100, 60);
    toggled = panel.DrawToggle("Switch", toggled);
  });
  Frames();
  EXPECT_FLOAT_EQ(Find(Kind::Label, "Title:")->rect.width, 240);
  EXPECT_NE(Find(Kind::Label, "content"), nullptr);
  EXPECT_FLOAT_EQ(Find(Kind::Button, "GC")->rect.width, 60);
  // The toggle is drawn as a button whose caption is the current value, so after the click it has
  // to be found as "False".
  const gui::TraceItem toggle = *Find(Kind::Button, "True");
  EXPECT_FLOAT_EQ(toggle.rect.width, 100);
  Click(Center(toggle));
  EXPECT_FALSE(toggled);
  EXPECT_NE(Find(Kind::Button, "False"), nullptr);
  Click(Center(*Find(Kind::Button, "GC")));
  EXPECT_TRUE(pressed);
}

TEST_F(GUIPanelTest, DebugDirIsCreatedUnderThePersistentFolder) {
  testing_support::TempDir dir;
  // All three folders point into the temporary directory, which keeps the test from writing
  // anywhere else.
  engine::Application::SetFolders(dir.str(), dir.str(), dir.str());
  std::string debug = GUIPanel::debugDir();
  EXPECT_EQ(debug, dir.str() + "/DebugTool/");
  EXPECT_TRUE(std::filesystem::is_directory(debug));
}

}  // namespace
}  // namespace guitest
