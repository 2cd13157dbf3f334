#include "GuiTestSupport.h"

namespace guitest {
namespace {

using gui::GUI;
using gui::GUILayout;
using Kind = gui::TraceItem::Kind;

class ControlsTest : public GuiTest {};

TEST_F(ControlsTest, ToggleToolbarGridAndSliderFollowClicks) {
  bool toggle = false;
  int tab = 0, cell = 0;
  float slider = 0.5f;
  Probe([&] {
    GUI::BeginArea({0, 0, 300, 240});
    toggle = GUILayout::Toggle(toggle, "switch");
    tab = GUILayout::Toolbar(tab, {"A", "B", "C"}, {GUILayout::Height(30)});
    cell = GUILayout::SelectionGrid(cell, {"g0", "g1", "g2", "g3"}, 2);
    slider = GUILayout::HorizontalSlider(slider, 0, 10, {GUILayout::Width(200)});
    GUI::EndArea();
  });
  Frames();
  ASSERT_EQ(Traced(Kind::Toggle).size(), 1u);
  EXPECT_FALSE(Traced(Kind::Toggle)[0].on);
  Click(Center(Traced(Kind::Toggle)[0]));
  Frames();
  EXPECT_TRUE(toggle);
  EXPECT_TRUE(Traced(Kind::Toggle)[0].on);

  auto bar = Traced(Kind::Toolbar).at(0);
  EXPECT_EQ(bar.text, "A|B|C");
  EXPECT_FLOAT_EQ(bar.rect.height, 30);
  Click({bar.rect.x + bar.rect.width * 5 / 6, bar.rect.y + 15});  // the third third
  Frames();
  EXPECT_EQ(tab, 2);
  EXPECT_EQ(Traced(Kind::Toolbar).at(0).selected, 2);

  auto grid = Traced(Kind::SelectionGrid).at(0);
  Click({grid.rect.x + grid.rect.width * 3 / 4, grid.rect.y + grid.rect.height * 3 / 4});
  Frames();
  EXPECT_EQ(cell, 3);

  auto track = Traced(Kind::Slider).at(0);
  EXPECT_FLOAT_EQ(track.value, 0.5f);  // an untouched slider returns its value
  Click({track.rect.x + track.rect.width - 1, track.rect.y + track.rect.height / 2});
  Frames();
  EXPECT_FLOAT_EQ(slider, 10);
}

// The console's pattern: Return in the named field sends and drops the focus; Return elsewhere
// focuses the field.
TEST_F(ControlsTest, FocusByNameAndTheReturnKey) {
  std::string input = "";
  std::vector<std::string> sent;
  Probe([&] {
    GUI::BeginArea({0, 0, 300, 200});
    GUI::SetNextControlName("Input");
    input = GUILayout::TextArea(input);
    GUI::EndArea();
    const gui::Event& e = gui::Event::current();
    if (e.type() == gui::EventType::KeyUp && e.keyCode() == gui::KeyCode::Return) {
      if (GUI::GetNameOfFocusedControl() == "Input") {
        sent.push_back(input);
        input.clear();
        GUI::FocusControl("");
      } else {
        GUI::FocusControl("Input");
      }
    }
  });
  Frames();
  EXPECT_EQ(GUI::GetNameOfFocusedControl(), "");
  Key(engine::KeyCode::Return);  // not focused: takes the focus
  Frames();
  EXPECT_EQ(GUI::GetNameOfFocusedControl(), "Input");
  Type("help");
  Key(engine::KeyCode::Return);
  Frames();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, 4), "help");
  EXPECT_EQ(GUI::GetNameOfFocusedControl(), "");
  EXPECT_EQ(Traced(Kind::TextArea).at(0).text, "");
}

TEST_F(ControlsTest, HorizontalRowSharesTheRestAmongExpandingControls) {
  Probe([] {
    GUI::BeginArea({0, 0, 300, 100});
    GUILayout::BeginHorizontal();
    GUILayout::Button("<");
    GUILayout::Label("mid", {GUILayout::Width(80)});
    GUILayout::Button(">");
    GUILayout::EndHorizontal();
    GUI::EndArea();
  });
  Frames(2);
  const gui::TraceItem* left = Find(Kind::Button, "<");
  const gui::TraceItem* mid = Find(Kind::Label, "mid");
  const gui::TraceItem* right = Find(Kind::Button, ">");
  ASSERT_TRUE(left && mid && right);
  EXPECT_FLOAT_EQ(mid->rect.width, 80);
  EXPECT_NEAR(left->rect.width, right->rect.width, 0.5f);
  EXPECT_NEAR(right->rect.x + right->rect.width, 300, 0.5f);
  EXPECT_GT(mid->rect.x, left->rect.x + left->rect.width);
}

TEST_F(ControlsTest, GetRectThenButtonInTheLabelStyle) {
  bool clicked = false;
  Probe([&] {
    GUI::BeginArea({0, 0, 300, 100});
    gui::Rect r = gui::GUILayoutUtility::GetRect("row", GUI::skin().label);
    if (GUI::Button(r, "row", &GUI::skin().label)) clicked = true;
    GUI::EndArea();
  });
  Frames();
  const gui::TraceItem* row = Find(Kind::Button, "row");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->style, "label");
  EXPECT_FLOAT_EQ(row->rect.width, 300);
  Click(Center(*row));
  EXPECT_TRUE(clicked);
}

TEST_F(ControlsTest, ClipboardKeepsText) {
  gui::GUIUtility::SetSystemCopyBuffer("copied 文字");
  EXPECT_EQ(gui::GUIUtility::systemCopyBuffer(), "copied 文字");
}

TEST_F(ControlsTest, AreaAtScreenPixelsWithoutScaling) {
  Probe([] {
    GUI::BeginArea({100, 100, 100, 100});
    GUILayout::Button("Snap");
    GUI::EndArea();
  });
  Frames();
  const gui::TraceItem* snap = Find(Kind::Button, "Snap");
  ASSERT_NE(snap, nullptr);
  EXPECT_FLOAT_EQ(snap->rect.x, 100);
  EXPECT_FLOAT_EQ(snap->rect.y, 100);
  EXPECT_LT(snap->rect.height, 40);
}

}  // namespace
}  // namespace guitest
