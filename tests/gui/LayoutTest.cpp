#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/engine/SceneObject.h"

namespace guitest {
namespace {

using gui::Gui;
using gui::Layout;
using Kind = gui::TraceItem::Kind;

class LayoutTest : public GuiTest {};

// A page drawn straight in OnGui, with no area or window around it.
TEST_F(LayoutTest, UnsizedScrollViewAtTopLevelTakesItsContentUpToTheRestOfTheScreen) {
  struct Case {
    int rows;
    bool fits;  // the content is shorter than the screen
  };
  for (const Case c : {Case{3, true}, Case{40, false}}) {
    SCOPED_TRACE(c.rows);
    std::string clicked;
    glm::vec2 scroll{0, 0};
    auto* probe = Probe([&] {
      Layout::Label("title");
      scroll = Layout::BeginScroll(scroll);
      for (int i = 0; i < c.rows; ++i)
        if (Layout::Button("row " + std::to_string(i))) clicked = "row " + std::to_string(i);
      Layout::EndScroll();
      if (Layout::Button("after", {Layout::Width(100), Layout::Height(30)})) clicked = "after";
    });
    Frames(2);
    const gui::TraceItem* title = Find(Kind::Label, "title");
    const gui::TraceItem* first = Find(Kind::Button, "row 0");
    const gui::TraceItem* after = Find(Kind::Button, "after");
    ASSERT_TRUE(title && first && after);
    EXPECT_GE(first->rect.y, title->rect.y + title->rect.height);
    // The control after the view is below it and on screen.
    EXPECT_LE(after->rect.y + after->rect.height, kHeight);
    if (c.fits) {
      const gui::TraceItem* last = Find(Kind::Button, "row " + std::to_string(c.rows - 1));
      ASSERT_NE(last, nullptr);
      EXPECT_GE(after->rect.y, last->rect.y + last->rect.height);
      EXPECT_LT(after->rect.y, last->rect.y + last->rect.height + 20);
    } else {
      EXPECT_GT(after->rect.y, kHeight / 2);
    }
    Click(Center(*after));
    EXPECT_EQ(clicked, "after");
    Click(Center(*first));
    EXPECT_EQ(clicked, "row 0");
    engine::Object::Destroy(probe->sceneObject());
    Frames();
  }
}

// The hierarchy page's rows: indented by depth, a name that stretches, a fixed button after it.
// Opening a node indents rows that were drawn unindented in the pass before; a name longer
// than the row still leaves room for the button.
TEST_F(LayoutTest, ExpandingLabelSharesWhatIndentAndFixedControlsLeave) {
  std::vector<int> depths{0, 0, 0};
  const std::string longName(100, 'W');
  auto name = [&](std::size_t i) { return i == 4 ? longName : "name " + std::to_string(i); };
  std::string clicked;
  Probe([&] {
    Gui::BeginRegion({0, 0, kWidth, kHeight});
    Layout::BeginColumn(Gui::skin().box);
    for (std::size_t i = 0; i < depths.size(); ++i) {
      const std::string n = std::to_string(i);
      Layout::BeginRow();
      Layout::Space(depths[i] * 20.0f);
      Layout::Label(name(i));
      if (Layout::Button("√" + n, {Layout::Width(30)})) clicked = n;
      Layout::EndRow();
    }
    Layout::EndColumn();
    Gui::EndRegion();
  });
  Frames(2);
  depths = {0, 1, 2, 3, 1};
  Frames(2);
  auto boxes = Traced(Kind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  const gui::TraceItem box = boxes[0];
  EXPECT_FLOAT_EQ(box.rect.width, kWidth);
  for (std::size_t i = 0; i < depths.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i);
    const gui::TraceItem* label = Find(Kind::Label, name(i));
    const gui::TraceItem* button = Find(Kind::Button, "√" + n);
    ASSERT_TRUE(label && button);
    EXPECT_NEAR(label->rect.x, box.rect.x + 4 + depths[i] * 20.0f, 0.5f);
    EXPECT_FLOAT_EQ(button->rect.width, 30);
    EXPECT_LT(label->rect.x + label->rect.width, button->rect.x);
    // The row ends at the box's padding, whatever the indent.
    EXPECT_NEAR(button->rect.x + button->rect.width, box.rect.x + box.rect.width - 4, 0.5f);
    Click(Center(*button));
    EXPECT_EQ(clicked, n);
  }
}

}  // namespace
}  // namespace guitest
