/*
 * Checks three small interface helpers: switching objects on and off, a grid that clones, hides
 * and places cells, and a delayed call. The grid tests share a builder that sets up a template and
 * a count, then read the cells back in list order. Cells are placed when the grid rebuilds, so the
 * layout settings go in before the count changes or RebuildCells is called. The tables of cases
 * reset the world between rows, so each grid starts alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "ui/ScriptBinder.h"
#include "ui/UIGridContainer.h"
#include "ui/UIStaticMethod.h"
#include "widgetkit/UiTestSupport.h"
#include "widgets/kit/UIWidget.h"

namespace {

using ui::UIGridContainer;
using widgets::kit::Pivot;
using Arrangement = widgets::kit::UIGrid::Arrangement;

class HelpersTest : public uitest::UiTest {
 protected:
  // A grid with a cell template (a widget `cellWidth` wide) and `count` cells.
  UIGridContainer* Grid(int count, int cellWidth = 40) {
    auto* g = engine::SceneObject::Create("grid");
    auto* tmpl = engine::SceneObject::Create("cell", g);
    tmpl->AddComponent<widgets::kit::UIWidget>()->SetDimensions(cellWidth, 20);
    auto* grid = g->AddComponent<UIGridContainer>();
    // Must come before SetMaxCount, since a grid without a template makes no cells. With a count
    // of 0 the caller gets an empty grid and can set the layout before the first cell appears.
    grid->controlTemplate = tmpl;
    grid->SetMaxCount(count);
    return grid;
  }
  static std::vector<glm::vec2> Positions(UIGridContainer* g) {
    std::vector<glm::vec2> out;
    for (auto& c : g->controlList) out.emplace_back(c->transform().localPosition());
    return out;
  }
  // Searches the engine's whole object list by name instead of the grid's own lists, so a needless
  // clone is counted even when the grid no longer refers to it.
  static int Clones() {
    int n = 0;
    for (engine::Object* o : engine::Objects::All())
      if (auto* s = dynamic_cast<engine::SceneObject*>(o); s && s->name() == "cell(Clone)") ++n;
    return n;
  }
};

TEST_F(HelpersTest, CustomActiveLooksOnlyAtTheObjectsOwnFlag) {
  auto* parent = engine::SceneObject::Create("parent");
  auto* go = engine::SceneObject::Create("go", parent);
  parent->SetActive(false);
  ui::UIStaticMethod::CustomActive(go, true);
  // The parent is off, so the two flags differ: the object's own flag is on while it is still
  // inactive in the hierarchy.
  EXPECT_TRUE(go->activeSelf());
  EXPECT_FALSE(go->activeInHierarchy());
  ui::UIStaticMethod::CustomActive(go, false);
  EXPECT_FALSE(go->activeSelf());
  auto* widget = go->AddComponent<widgets::kit::UIWidget>();
  // Given a component, the helper switches the object that carries it.
  ui::UIStaticMethod::CustomActive(widget, true);
  EXPECT_TRUE(go->activeSelf());
  engine::Object::Destroy(go);
  ui::UIStaticMethod::CustomActive(go, false);  // destroyed: nothing
  // No frame has run since Destroy and the pointer is still read here. The flag is still true from
  // the call through the widget, which shows that the last call was ignored.
  EXPECT_TRUE(go->activeSelf());
  // The cast gives the null pointer a type, as the helper takes both objects and components. The
  // call only has to return.
  ui::UIStaticMethod::CustomActive(static_cast<engine::SceneObject*>(nullptr), true);
}

TEST_F(HelpersTest, MaxCountRebuildsOnlyOnAChange) {
  UIGridContainer* g = Grid(5);
  EXPECT_EQ(g->controlList.size(), 5u);
  EXPECT_FALSE(g->controlTemplate->activeSelf()) << "the template hides";
  std::vector<engine::SceneObject*> first;
  for (auto& c : g->controlList) first.push_back(c.get());

  g->SetMaxCount(3);
  EXPECT_EQ(g->controlList.size(), 3u);
  // Surplus cells are kept and hidden, not destroyed, so that a later growth can take them back.
  EXPECT_EQ(g->hiddenCells().size(), 2u);
  EXPECT_EQ(g->oldMaxCount, 5);
  for (auto& c : g->hiddenCells()) EXPECT_FALSE(c->activeSelf());

  // The hidden cells come back before anything is cloned, the first one hidden (the last
  // cell) first.
  g->SetMaxCount(5);
  // Still the five clones of the first build, so growing from 3 to 5 made no new ones.
  EXPECT_EQ(Clones(), 5);
  ASSERT_EQ(g->controlList.size(), 5u);
  EXPECT_EQ(g->controlList[3].get(), first[4]);
  EXPECT_EQ(g->controlList[4].get(), first[3]);
  for (auto& c : g->controlList) EXPECT_TRUE(c->activeSelf());

  // The same count does not rebuild, even after cells were changed by other means.
  g->controlList.pop_back();
  g->SetMaxCount(5);
  EXPECT_EQ(g->controlList.size(), 4u);
  // A real change of count fills up from the cells that are there: the list holds 4 after the pop,
  // so two are added, not one.
  g->SetMaxCount(6);
  EXPECT_EQ(g->controlList.size(), 6u);
}

TEST_F(HelpersTest, CellsGoOnTheRasterAtThePivot) {
  // The cells stand 200 apart, x to the right and y downwards, and 0 per line means a single line.
  // The pivot then shifts the whole block by its extent: three cells in a row span 400, so Center
  // moves them by -200 to -200, 0 and 200. Two per line span 200 both ways, so BottomRight moves
  // them by (-200, 200).
  struct Case {
    Arrangement arrangement;
    int perLine;
    Pivot pivot;
    std::vector<glm::vec2> want;
  } cases[] = {
      {Arrangement::Horizontal, 0, Pivot::TopLeft, {{0, 0}, {200, 0}, {400, 0}}},
      {Arrangement::Horizontal, 2, Pivot::TopLeft, {{0, 0}, {200, 0}, {0, -200}}},
      {Arrangement::Vertical, 2, Pivot::TopLeft, {{0, 0}, {0, -200}, {200, 0}}},
      {Arrangement::Horizontal, 0, Pivot::Center, {{-200, 0}, {0, 0}, {200, 0}}},
      {Arrangement::Horizontal, 2, Pivot::Center, {{-100, 100}, {100, 100}, {-100, -100}}},
      {Arrangement::Horizontal, 2, Pivot::BottomRight, {{-200, 200}, {0, 200}, {-200, 0}}},
      {Arrangement::Vertical, 0, Pivot::Bottom, {{0, 400}, {0, 200}, {0, 0}}},
      {Arrangement::Free, 2, Pivot::Center, {{0, 0}, {0, 0}, {0, 0}}},  // not placed
  };
  for (const Case& c : cases) {
    engine::FrameLoop::ResetWorld();
    UIGridContainer* g = Grid(0);
    g->arrangement = c.arrangement;
    g->maxPerLine = c.perLine;
    g->pivot = c.pivot;
    // Going from 0 to 3 is a change, so this call makes the cells and places them with the
    // settings above.
    g->SetMaxCount(3);
    EXPECT_EQ(Positions(g), c.want) << "arrangement " << int(c.arrangement) << " per line "
                                    << c.perLine << " pivot " << int(c.pivot);
  }
}

TEST_F(HelpersTest, WidthDependLengthLinesCellsUpByTheirWidths) {
  struct Case {
    // 0 sets no limit and keeps all cells on one row. Otherwise a cell wraps when its x plus half
    // its width reaches this: at 130 the third cell has 120 + 20 = 140 and wraps, at 150 it stays.
    float maxwidth;
    Pivot pivot;
    std::vector<glm::vec2> want;
  } cases[] = {
      {0, Pivot::TopLeft, {{0, 0}, {60, 0}, {120, 0}, {180, 0}}},       // 40 wide + 20 apart
      {130, Pivot::TopLeft, {{0, 0}, {60, 0}, {0, -200}, {60, -200}}},  // 120 + 20 reaches 130
      {150, Pivot::TopLeft, {{0, 0}, {60, 0}, {120, 0}, {0, -200}}},    // 180 + 20 reaches 150
      {130, Pivot::Center, {{-30, 100}, {30, 100}, {-30, -100}, {30, -100}}},
  };
  for (const Case& c : cases) {
    engine::FrameLoop::ResetWorld();
    UIGridContainer* g = Grid(0, 40);
    g->widthDependLength = true;
    g->maxwidth = c.maxwidth;
    g->pivot = c.pivot;
    g->SetMaxCount(4);
    EXPECT_EQ(Positions(g), c.want) << "maxwidth " << c.maxwidth << " pivot " << int(c.pivot);
  }
}

TEST_F(HelpersTest, AWideCellWrapsOntoARowOfItsOwnButNeverLeavesAnEmptyRow) {
  struct Case {
    // With a maxwidth of 100, the 300 wide cell at x 60 gives 60 + 150 = 210 and wraps. The cell
    // after it would start at 320 and wraps as well. As the first cell, at x 0, it gives 150 and
    // would wrap too, but that would leave row 0 empty.
    std::vector<int> widths;
    std::vector<glm::vec2> want;
  } cases[] = {
      // The first cell is wider than twice maxwidth: it stays on the first row.
      {{300, 40, 40}, {{0, 0}, {0, -200}, {60, -200}}},
      // A wide cell after others wraps, and so does the cell after it.
      {{40, 300, 40}, {{0, 0}, {0, -200}, {0, -400}}},
  };
  for (const Case& c : cases) {
    engine::FrameLoop::ResetWorld();
    UIGridContainer* g = Grid(static_cast<int>(c.widths.size()));
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      g->controlList[i]->GetComponent<widgets::kit::UIWidget>()->SetDimensions(c.widths[i], 20);
    g->widthDependLength = true;
    g->maxwidth = 100;
    // The count is already reached, so SetMaxCount would return without placing anything; the new
    // widths and limit need an explicit rebuild.
    g->RebuildCells();
    EXPECT_EQ(Positions(g), c.want) << "first width " << c.widths[0];
  }
}

TEST_F(HelpersTest, AGridWithoutTemplateDoesNothing) {
  auto* g = engine::SceneObject::Create("grid")->AddComponent<UIGridContainer>();
  g->SetMaxCount(3);
  EXPECT_TRUE(g->controlList.empty());
  // The count is stored even though no cell could be made.
  EXPECT_EQ(g->MaxCount(), 3);
}

TEST_F(HelpersTest, ScriptBinderRunsOnceAndAPendingCallOnlyChangesTheAction) {
  // Four frames make one second, so the delays below fall exactly on frame ends.
  engine::FrameLoop::UseFixedStep(0.25);
  auto* b = engine::SceneObject::Create("o")->AddComponent<ui::ScriptBinder>();
  std::vector<std::string> ran;
  b->Invoke(1.0f, [&] { ran.push_back("first"); });
  engine::FrameLoop::RunFrames(2);
  b->Invoke(5.0f, [&] { ran.push_back("second"); });  // pending: replaces the action only
  engine::FrameLoop::RunFrames(2);
  // 0.5 s before and 0.5 s after the second Invoke make up the first call's 1 s. The new action
  // ran at the old time, and its own 5 s were ignored.
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  engine::FrameLoop::RunFrames(8);
  // Two more seconds pass without a repeat.
  EXPECT_EQ(ran.size(), 1u);
  // Nothing is pending any more, so this delay counts: 0.5 s is two frames.
  b->Invoke(0.5f, [&] { ran.push_back("third"); });
  engine::FrameLoop::RunFrames(2);
  EXPECT_EQ(ran.back(), "third");
}

}  // namespace
