/*
 * Tests SetPanelDepth, which visits the panels under a group with parents before their children
 * and gives each one the start depth plus its index in that order. Depths of 1000 or more stay as
 * they are but still use up an index. The result is the start depth plus the number of panels, and
 * a null or destroyed group raises an exception.
 */
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"
#include "widgets/UtilityObj.h"
#include "widgets/kit/UIPanel.h"

namespace {
using engine::SceneObject;
using widgets::kit::UIPanel;

class PanelDepth : public worldtest::WorldTest {};

// group (panel 5)
//   a (panel 1200)      kept: 1000 or more
//     a1 (panel 0)      inactive
//   b                   no panel
//     b1 (panel 999)
//   c (panel 1000)      kept
TEST_F(PanelDepth, NumbersPanelsInChildOrderKeepingDepthsOf1000AndMore) {
  auto* group = SceneObject::Create("group");
  auto* a = SceneObject::Create("a", group);
  auto* a1 = SceneObject::Create("a1", a);
  // Has no panel and so takes no index, but the walk must still go through it to reach b1.
  auto* b = SceneObject::Create("b", group);
  auto* b1 = SceneObject::Create("b1", b);
  auto* c = SceneObject::Create("c", group);
  struct Case {
    SceneObject* object;
    int before;
    int expected;
  };
  // Listed in the order of the walk. The kept panel a uses up 101, so a1 gets 100 + 2 = 102; 999
  // lies just below the limit and is renumbered to 103.
  const Case cases[] = {
      {group, 5, 100},  // i = 0
      {a, 1200, 1200},  // i = 1, kept
      {a1, 0, 102},     // i = 2, inactive but counted
      {b1, 999, 103},   // i = 3
      {c, 1000, 1000},  // i = 4, kept
  };
  for (const auto& k : cases) k.object->AddComponent<UIPanel>()->SetDepth(k.before);
  a1->SetActive(false);
  // Five panels were visited, the two kept ones included: 100 + 5 = 105.
  EXPECT_EQ(widgets::UtilityObj::SetPanelDepth(group, 100), 105);
  for (const auto& k : cases)
    EXPECT_EQ(k.object->GetComponent<UIPanel>()->depth(), k.expected) << k.object->name();
}

TEST_F(PanelDepth, NoPanelsGivesTheDepthAndAMissingGroupFails) {
  auto* group = SceneObject::Create("group");
  SceneObject::Create("child", group);
  EXPECT_EQ(widgets::UtilityObj::SetPanelDepth(group, 40), 40);
  EXPECT_THROW(widgets::UtilityObj::SetPanelDepth(nullptr, 40), std::invalid_argument);
  engine::Object::Destroy(group);
  // The pointer is not null and no frame has run since Destroy, so the call has to notice the
  // pending destruction itself.
  EXPECT_THROW(widgets::UtilityObj::SetPanelDepth(group, 40), std::invalid_argument);
}

}  // namespace
