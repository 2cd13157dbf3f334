/*
 * Tests the GUI controls by drawing them and sending them simulated clicks and keys. Apart from
 * the clipboard test, each one hands Probe a closure that draws controls, runs frames, and finds
 * the controls again in the trace. Clicks are aimed at the traced rectangles, so the tests don't
 * depend on fixed layout positions. Values such as the chosen tab live in the test's locals,
 * because a control takes its current value and returns the new one.
 */
#include "GuiTestSupport.h"

namespace guitest {
namespace {

using gui::Gui;
using gui::Layout;
using Kind = gui::TraceItem::Kind;

class ControlsTest : public GuiTest {};

TEST_F(ControlsTest, ToggleToolbarGridAndSliderFollowClicks) {
  bool toggle = false;
  int tab = 0, cell = 0;
  float slider = 0.5f;
  Probe([&] {
    Gui::BeginRegion({0, 0, 300, 240});
    toggle = Layout::Toggle(toggle, "switch");
    tab = Layout::Toolbar(tab, {"A", "B", "C"}, {Layout::Height(30)});
    cell = Layout::Grid(cell, {"g0", "g1", "g2", "g3"}, 2);
    slider = Layout::Slider(slider, 0, 10, {Layout::Width(200)});
    Gui::EndRegion();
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
  // Each of the three tabs is 2/6 of the bar wide, so 5/6 is the middle of the last one.
  Click({bar.rect.x + bar.rect.width * 5 / 6, bar.rect.y + 15});  // the third third
  Frames();
  EXPECT_EQ(tab, 2);
  EXPECT_EQ(Traced(Kind::Toolbar).at(0).selected, 2);

  auto grid = Traced(Kind::Grid).at(0);
  // Four cells in two columns make two rows. The point at 3/4 both ways is in row 1, column 1,
  // which is cell 1 * 2 + 1 = 3.
  Click({grid.rect.x + grid.rect.width * 3 / 4, grid.rect.y + grid.rect.height * 3 / 4});
  Frames();
  EXPECT_EQ(cell, 3);

  auto track = Traced(Kind::Slider).at(0);
  EXPECT_FLOAT_EQ(track.value, 0.5f);  // an untouched slider returns its value
  // One pixel inside the right edge must already give the full 10, so the maximum can be reached
  // without hitting the very end.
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
    Gui::BeginRegion({0, 0, 300, 200});
    Gui::NameNextControl("Input");
    input = Layout::TextArea(input);
    Gui::EndRegion();
    // Read after the text area has been drawn, so `input` already holds what was typed when the
    // key is released.
    const gui::Event& e = gui::Event::current();
    if (e.type() == gui::EventType::KeyUp && e.keyCode() == gui::KeyCode::Return) {
      if (Gui::focusedControl() == "Input") {
        sent.push_back(input);
        input.clear();
        Gui::Focus("");
      } else {
        Gui::Focus("Input");
      }
    }
  });
  Frames();
  EXPECT_EQ(Gui::focusedControl(), "");
  Key(engine::KeyCode::Return);  // not focused: takes the focus
  Frames();
  EXPECT_EQ(Gui::focusedControl(), "Input");
  Type("help");
  Key(engine::KeyCode::Return);
  Frames();
  ASSERT_EQ(sent.size(), 1u);
  // Only the first four characters are compared, since the Return key may add a line break to the
  // text area before its release sends the text.
  EXPECT_EQ(sent[0].substr(0, 4), "help");
  EXPECT_EQ(Gui::focusedControl(), "");
  EXPECT_EQ(Traced(Kind::TextArea).at(0).text, "");
}

TEST_F(ControlsTest, HorizontalRowSharesTheRestAmongExpandingControls) {
  Probe([] {
    Gui::BeginRegion({0, 0, 300, 100});
    Layout::BeginRow();
    Layout::Button("<");
    Layout::Label("mid", {Layout::Width(80)});
    Layout::Button(">");
    Layout::EndRow();
    Gui::EndRegion();
  });
  Frames(2);
  const gui::TraceItem* left = Find(Kind::Button, "<");
  const gui::TraceItem* mid = Find(Kind::Label, "mid");
  const gui::TraceItem* right = Find(Kind::Button, ">");
  ASSERT_TRUE(left && mid && right);
  EXPECT_FLOAT_EQ(mid->rect.width, 80);
  EXPECT_NEAR(left->rect.width, right->rect.width, 0.5f);
  EXPECT_NEAR(right->rect.x + right->rect.width, 300, 0.5f);
  // Strictly greater, so a gap is expected between neighbours, and each button gets a little less
  // than (300 - 80) / 2 = 110.
  EXPECT_GT(mid->rect.x, left->rect.x + left->rect.width);
}

TEST_F(ControlsTest, GetRectThenButtonInTheLabelStyle) {
  bool clicked = false;
  Probe([&] {
    Gui::BeginRegion({0, 0, 300, 100});
    // Space is reserved with the same text and style that the button is then drawn with, so the
    // reserved size fits it.
    gui::Rect r = gui::Layout::ReserveRect("row", Gui::skin().label);
    if (Gui::Button(r, "row", &Gui::skin().label)) clicked = true;
    Gui::EndRegion();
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
  gui::Clipboard::Set("copied 文字");
  EXPECT_EQ(gui::Clipboard::Get(), "copied 文字");
}

TEST_F(ControlsTest, AreaAtScreenPixelsWithoutScaling) {
  Probe([] {
    Gui::BeginRegion({100, 100, 100, 100});
    Layout::Button("Snap");
    Gui::EndRegion();
  });
  Frames();
  const gui::TraceItem* snap = Find(Kind::Button, "Snap");
  ASSERT_NE(snap, nullptr);
  EXPECT_FLOAT_EQ(snap->rect.x, 100);
  EXPECT_FLOAT_EQ(snap->rect.y, 100);
  // The button keeps its natural height and isn't stretched to the region's 100.
  EXPECT_LT(snap->rect.height, 40);
}

}  // namespace
}  // namespace guitest
