/*
 * Drives the hierarchy page with simulated clicks and checks what it then draws. Every test starts
 * from the same small object tree, shows the page, and finds an object's buttons by their place
 * beside its label in the GUI trace. A press changes either the page's expanded rows or the
 * object's active state, and the next lookup reads the trace afresh. The grey tint is not looked
 * up in the trace, so it is judged from the pixels of the screen.
 */
#include <cmath>

#include "PageTestSupport.h"
#include "debug/pages/DebugHierarchyPanel.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/SceneObject.h"

namespace {

using engine::SceneObject;
using Kind = gui::TraceItem::Kind;

class HierarchyPage : public infotest::PageTest {
 protected:
  // A (B (C), D) and E, roots of the current scene; F kept across loads.
  void SetUp() override {
    PageTest::SetUp();
    // Replaces the default of kHeight / 720, so one GUI unit becomes one pixel. It has to be set
    // before Show draws the page.
    scale = 1;  // text large enough to tell its tint
    a = SceneObject::Create("A");
    b = SceneObject::Create("B", a);
    c = SceneObject::Create("C", b);
    SceneObject::Create("D", a);
    SceneObject::Create("E");
  }
  const gui::TraceItem* Label(const std::string& name) const { return Find(Kind::Label, name); }
  // The button on the row of `name`'s label: its switch (right of it) or its expand button.
  const gui::TraceItem* RowButton(const std::string& name, bool expandButton) const {
    const gui::TraceItem* label = Label(name);
    if (!label) return nullptr;
    // A button belongs to the row if its top is less than 4 pixels from the label's. For a label
    // at (40, 100), a button at (10, 102) is the expand button and one at (300, 102) the switch,
    // while one at y 104 is already another row. The first match in drawing order wins, and null
    // means that there is no such button.
    for (const auto& item : gui::Trace::items())
      if (item.kind == Kind::Button && std::abs(item.rect.y - label->rect.y) < 4 &&
          (expandButton ? item.rect.x < label->rect.x : item.rect.x > label->rect.x))
        return &item;
    return nullptr;
  }
  void Press(const std::string& name, bool expandButton) {
    const gui::TraceItem* button = RowButton(name, expandButton);
    // A fatal assertion leaves only this helper: the calling test goes on, with the failure
    // recorded.
    ASSERT_NE(button, nullptr) << name;
    Click(Center(*button));
  }
  // Pixels of the label's text at full white, and at the grey tint.
  int White(const std::string& name) const {
    // The label is dereferenced unchecked, so its row must be drawn at the time of the call. A
    // count of 0 means that no pixel of the text is brighter than 200 in both red and green, which
    // is how the tests recognise grey.
    return guitest::CountPixels(Screen(), Label(name)->rect,
                                [](glm::ivec4 p) { return p.r > 200 && p.g > 200; });
  }

  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  SceneObject* c = nullptr;
};

TEST_F(HierarchyPage, ScenesInOrderWithTheKeptSceneLastEvenWhenEmpty) {
  Show<RJFramework::DebugHierarchyPanel>();
  std::vector<std::string> headings;
  for (const std::string& l : Labels())
    if (l.rfind("<b>Scene ", 0) == 0) headings.push_back(l);
  // Stops the test here on a wrong count, because front() and back() below need a non-empty list.
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings.back(), "<b>Scene KeepAcrossLoads</b>");
  EXPECT_EQ(Labels().back(), "<b>Scene KeepAcrossLoads</b>") << "no \"Temp\" left in it";
  EXPECT_EQ(NotInOrder({headings.front(), "A", "E", headings.back()}), std::vector<std::string>{});

  // The object moves to the kept scene, whose heading comes last, so its name becomes the very
  // last label.
  SceneObject::Create("F")->KeepAcrossLoads();
  Frames();
  EXPECT_EQ(Labels().back(), "F");
}

TEST_F(HierarchyPage, PlusExpandsFromTheNextPassAndChildlessObjectsHaveNone) {
  Show<RJFramework::DebugHierarchyPanel>();
  // Children of a collapsed object are not drawn at all, so a missing label stands for "collapsed"
  // throughout these tests.
  EXPECT_EQ(Label("B"), nullptr);
  ASSERT_NE(RowButton("A", true), nullptr);
  EXPECT_EQ(RowButton("A", true)->text, "+");
  EXPECT_EQ(RowButton("E", true), nullptr) << "no expand button without children";
  EXPECT_GT(Label("E")->rect.x, Label("A")->rect.x) << "one button width further right";

  Press("A", true);
  EXPECT_EQ(RowButton("A", true)->text, "-");
  EXPECT_EQ(NotInOrder({"A", "B", "D", "E"}), std::vector<std::string>{});
  EXPECT_EQ(Label("C"), nullptr) << "B itself is still collapsed";
  EXPECT_GT(Label("B")->rect.x, Label("A")->rect.x);

  Press("A", true);
  EXPECT_EQ(Label("B"), nullptr) << "collapsed again";
}

TEST_F(HierarchyPage, SwitchingOffTintsTheObjectAndWhatIsBelowIt) {
  Show<RJFramework::DebugHierarchyPanel>();
  Press("A", true);
  // B has a row to press only once A is expanded, so the order of these two presses matters.
  Press("B", true);
  ASSERT_NE(Label("C"), nullptr);
  // Shows that white text is counted at all; without it the zero counts below would prove nothing.
  EXPECT_GT(White("B"), 0);

  Press("B", false);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(RowButton("B", false)->text, "×");
  EXPECT_EQ(RowButton("C", false)->text, "√") << "its own switch is still on";
  EXPECT_EQ(RowButton("A", false)->text, "√");
  EXPECT_EQ(White("B"), 0) << "grey";
  EXPECT_EQ(White("C"), 0) << "grey below a switched-off parent";
  EXPECT_GT(White("A"), 0);
  EXPECT_GT(White("D"), 0) << "the tint is reset after each name";

  // C turns white again although its own switch was never touched: the tint follows the state
  // inherited from B.
  Press("B", false);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_GT(White("C"), 0);
}

TEST_F(HierarchyPage, ADestroyedExpandedObjectIsForgotten) {
  Show<RJFramework::DebugHierarchyPanel>();
  Press("A", true);
  ASSERT_NE(Label("B"), nullptr);
  engine::Object::Destroy(a);
  Frames(2);
  EXPECT_EQ(Label("A"), nullptr);
  EXPECT_EQ(Label("B"), nullptr);

  // Takes the destroyed object's name on purpose: a page that remembered expanded rows by name
  // would show this one as "-".
  SceneObject* again = SceneObject::Create("A");
  SceneObject::Create("child", again);
  Frames();
  ASSERT_NE(RowButton("A", true), nullptr);
  EXPECT_EQ(RowButton("A", true)->text, "+") << "a new object starts collapsed";
  EXPECT_EQ(Label("child"), nullptr);
}

TEST_F(HierarchyPage, TheWindowsOwnObjectAndThoseAboveItStayOn) {
  SceneObject* holder = SceneObject::Create("Holder");
  SceneObject* window = SceneObject::Create("Window", holder);
  // This component is what makes the object count as the window's own; the names "Window" and
  // "Holder" play no part in it.
  window->AddComponent<RJFramework::DebugTool>();
  SceneObject* inner = SceneObject::Create("Inner", window);
  Show<RJFramework::DebugHierarchyPanel>();
  Press("Holder", true);
  for (const char* name : {"Window", "Holder"}) {
    // Emptied for each press, so that the count of one below covers this press alone.
    log.clear();
    Press(name, false);
    EXPECT_EQ(RowButton(name, false)->text, "√") << name;
    ASSERT_EQ(log.size(), 1u) << name;
    EXPECT_EQ(log[0].type, engine::LogType::Warning);
    EXPECT_NE(log[0].text.find(std::string("\"") + name + "\" holds the debug window"),
              std::string::npos)
        << log[0].text;
  }
  EXPECT_TRUE(window->activeInHierarchy());
  // Only the object with the window and its ancestors are held. Inner lies below the window and A
  // in another branch, so both give false.
  EXPECT_FALSE(RJFramework::DebugHierarchyPanel::HoldsTheWindow(inner)) << "what it holds can go";
  EXPECT_FALSE(RJFramework::DebugHierarchyPanel::HoldsTheWindow(a));
}

}  // namespace
