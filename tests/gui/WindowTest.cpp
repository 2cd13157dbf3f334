/*
 * Checks windows, tints, clicks, pass order, dragging and scaling against real frames. OnGui runs
 * several times a frame, so the tests record what happens in each pass or keep state outside the
 * drawing lambda. Positions come from the trace, which reports screen pixels, and colours from a
 * screen copy.
 */
#include <algorithm>

#include "GuiTestSupport.h"
#include "platform/engine/Input.h"
#include "platform/gfx/Device.h"

namespace guitest {
namespace {

using gui::EventType;
using gui::Gui;
using gui::Layout;
using Kind = gui::TraceItem::Kind;

class WindowTest : public GuiTest {};

TEST_F(WindowTest, WindowDrawsItsFrameAndTitleWhereItWasPlaced) {
  Probe([] {
    Gui::Window(
        0, {20, 30, 200, 120}, [](int) { Layout::Label("content"); }, "<b>TITLE</b>");
  });
  Frames(2);
  gfx::Image shot = Screen();
  // The frame is dark grey inside, the screen black outside.
  glm::ivec4 inside = At(shot, 200, 140);
  EXPECT_GT(inside.r, 20);
  EXPECT_LT(inside.r, 80);
  // The window covers x 20 to 219 and y 30 to 149, so these two points lie just beyond opposite
  // corners.
  EXPECT_EQ(At(shot, 10, 10), glm::ivec4(0, 0, 0, 255));
  EXPECT_EQ(At(shot, 230, 160), glm::ivec4(0, 0, 0, 255));
  // The title is bright text in the top strip, centred.
  auto bright = [](glm::ivec4 p) { return p.r > 150 && p.g > 150 && p.b > 150; };
  // The window's middle is x 120, and this strip spans 80 to 159 around it. The strip at the left
  // edge must stay free of bright pixels, which a left-aligned title would fail.
  EXPECT_GT(CountPixels(shot, {80, 30, 80, 22}, bright), 10);
  EXPECT_EQ(CountPixels(shot, {20, 30, 40, 22}, bright), 0);
  // The trace keeps the title as passed in, tags included, so the search needs them too.
  const gui::TraceItem* window = Find(Kind::Window, "<b>TITLE</b>");
  ASSERT_NE(window, nullptr);
  EXPECT_FLOAT_EQ(window->rect.x, 20);
  EXPECT_FLOAT_EQ(window->rect.y, 30);
  const gui::TraceItem* label = Find(Kind::Label, "content");
  ASSERT_NE(label, nullptr);
  EXPECT_GT(label->rect.y, 30 + 15);  // below the title strip
}

TEST_F(WindowTest, TintColoursBackgroundsAndText) {
  Probe([] {
    Gui::SetTint({1, 0, 0, 1});
    Gui::Window(
        0, {0, 0, 160, 100}, [](int) { Layout::Button("WWWWWW", {Layout::Height(40)}); }, "");
    // The general tint goes back to white so that the box shows the background tint alone.
    Gui::SetTint({1, 1, 1, 1});
    Gui::SetBackgroundTint({0, 1, 0, 1});
    Gui::Box({180, 10, 100, 60}, "");
  });
  Frames(2);
  gfx::Image shot = Screen();
  const gui::TraceItem* button = Find(Kind::Button, "WWWWWW");
  ASSERT_NE(button, nullptr);
  // Red tint: the button face and its text have no green or blue.
  glm::ivec4 face =
      At(shot, static_cast<int>(button->rect.x + 3), static_cast<int>(button->rect.y + 3));
  EXPECT_GT(face.r, 30);
  // A channel tinted by 0 is exactly 0, so green and blue are compared for equality, while red
  // only needs a lower bound.
  EXPECT_EQ(face.g, 0);
  EXPECT_EQ(face.b, 0);
  auto redText = [](glm::ivec4 p) { return p.r > 180 && p.g < 40 && p.b < 40; };
  EXPECT_GT(CountPixels(shot, button->rect, redText), 20);
  // Background colour tints the box only.
  glm::ivec4 box = At(shot, 230, 40);
  EXPECT_EQ(box.r, 0);
  EXPECT_GT(box.g, 5);
  EXPECT_EQ(box.b, 0);
}

TEST_F(WindowTest, ClickAnswersInExactlyOnePassTheRelease) {
  std::vector<std::pair<EventType, bool>> answers;
  Probe([&] {
    bool hit = Layout::Button("Hit", {Layout::Width(100), Layout::Height(40)});
    answers.push_back({gui::Event::current().type(), hit});
  });
  Frames();
  const gui::TraceItem* button = Find(Kind::Button, "Hit");
  ASSERT_NE(button, nullptr);
  // Drops the passes of the first frame, which only served to find the button.
  answers.clear();
  Click(Center(*button));
  // One more frame after the release would expose an answer given twice.
  Frames();
  auto hits = std::count_if(answers.begin(), answers.end(), [](auto& a) { return a.second; });
  EXPECT_EQ(hits, 1);
  auto it = std::find_if(answers.begin(), answers.end(), [](auto& a) { return a.second; });
  ASSERT_NE(it, answers.end());
  EXPECT_EQ(it->first, EventType::MouseUp);
  // A release outside the button is no click.
  answers.clear();
  // The press lands on the button but the release at (600, 300) is well outside its 100 by 40
  // area.
  PointerDown(Center(*button));
  PointerUp({600, 300});
  EXPECT_TRUE(std::none_of(answers.begin(), answers.end(), [](auto& a) { return a.second; }));
}

TEST_F(WindowTest, PassesRunLayoutEachEventThenRepaint) {
  // With an empty function the probe draws nothing but still records its passes.
  auto* probe = Probe({});
  Frames();
  EXPECT_EQ(probe->passes, (std::vector<EventType>{EventType::Layout, EventType::Repaint}));
  probe->passes.clear();
  engine::Input::QueuePointer({10, 10}, true);
  engine::Input::QueueKey(engine::KeyCode::Return, false);
  engine::Input::QueueScroll(1);
  Frames();
  // Three queued events make five passes: one Layout, one pass per event in queue order, one
  // Repaint. The key release counts although no press came before it.
  EXPECT_EQ(probe->passes,
            (std::vector<EventType>{EventType::Layout, EventType::MouseDown, EventType::KeyUp,
                                    EventType::ScrollWheel, EventType::Repaint}));
}

TEST_F(WindowTest, DragStripMovesTheWindowAndTheContentDoesNot) {
  gui::Rect rect{40, 40, 150, 100};
  Probe([&] {
    // The moved rectangle is returned, not kept for the caller. Without storing it and passing it
    // in again, the window would be placed at its old position on the next pass.
    rect = Gui::Window(
        0, rect,
        [](int) {
          // The width reaches far past the window, so the strip spans all of it. At the start its
          // 25 units cover rows 40 to 64.
          Gui::DragStrip({0, 0, 3.4028235e38f, 25});
        },
        "drag");
  });
  Frames();
  PointerDown({100, 50});
  // The button stays held while the pointer moves. Row 70 from the top is 360 - 1 - 70 = 289 from
  // the bottom. The move from (100, 50) to (130, 70) shifts the window by 30 and 20, from (40, 40)
  // to (70, 60).
  engine::Input::QueuePointer({130, kHeight - 1 - 70.f}, true);
  Frames();
  PointerUp({130, 70});
  EXPECT_FLOAT_EQ(rect.x, 70);
  EXPECT_FLOAT_EQ(rect.y, 60);
  EXPECT_FLOAT_EQ(rect.width, 150);
  // Below the strip a drag moves nothing.
  PointerDown({100, 130});
  engine::Input::QueuePointer({60, kHeight - 1 - 150.f}, true);
  Frames();
  PointerUp({60, 150});
  EXPECT_FLOAT_EQ(rect.x, 70);
  EXPECT_FLOAT_EQ(rect.y, 60);
}

TEST_F(WindowTest, ScaleMapsUnitsToPixels) {
  // A height of 1440 gives a scale of 1440 / 720 = 2, so each expected pixel value below is twice
  // the unit value.
  gfx::Device::SetScreenSize(400, 1440);
  Probe([] {
    Gui::SetScale(engine::Screen::height() / 720.0f);
    Gui::Label({10, 20, 100, 30}, "scaled");
    Layout::Label("first", {Layout::Width(50), Layout::Height(10)});
  });
  Frames();
  const gui::TraceItem* label = Find(Kind::Label, "scaled");
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->rect.x, 20);
  EXPECT_FLOAT_EQ(label->rect.y, 40);
  EXPECT_FLOAT_EQ(label->rect.width, 200);
  EXPECT_FLOAT_EQ(label->rect.height, 60);
  const gui::TraceItem* first = Find(Kind::Label, "first");
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->rect.width, 100);
  EXPECT_FLOAT_EQ(first->rect.height, 20);
  // A finite number times 0 is 0, while NaN or infinity gives NaN and fails. The check therefore
  // asks only for a finite position.
  EXPECT_FLOAT_EQ(gui::Event::current().mousePosition().x * 0, 0);
}

}  // namespace
}  // namespace guitest
