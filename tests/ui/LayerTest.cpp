/*
 * Checks the manager that hangs fixed layer objects under the UI root and moves windows into them,
 * numbering their panels so that layers stack in order. The calls build on each other: a root must
 * exist before LayerInit, and LayerInit must run before a layer can be looked up or used. The
 * manager is a singleton, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Singleton.h"
#include "ui/UILayerMgr.h"
#include "widgetkit/UiTestSupport.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UIRoot.h"

namespace {

using ui::UILayerMgr;
using ui::UILayerType;

class LayerTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Lets the test's first Instance() call start with no layers and no recorded depths.
    core::Singleton<UILayerMgr>::SetInstance(nullptr);
  }
  void TearDown() override {
    UiTest::TearDown();
    // Dropped after the world is torn down, as its layer table refers to objects of that world.
    core::Singleton<UILayerMgr>::SetInstance(nullptr);
  }
  engine::SceneObject* MakeRoot() { return widgets::kit::UIRoot::CreateHierarchy()->sceneObject(); }
  // An object with a panel of `depth` on itself and one per entry of `children`.
  engine::SceneObject* PanelGroup(const std::string& name, int depth, std::vector<int> children) {
    auto* o = engine::SceneObject::Create(name);
    o->AddComponent<widgets::kit::UIPanel>()->SetDepth(depth);
    // Children are added in list order, so GetChild(i) later finds the panel made from entry i.
    for (std::size_t i = 0; i < children.size(); ++i)
      engine::SceneObject::Create("p" + std::to_string(i), o)
          ->AddComponent<widgets::kit::UIPanel>()
          ->SetDepth(children[i]);
    return o;
  }
  static int Depth(engine::SceneObject* o) {
    return o->GetComponent<widgets::kit::UIPanel>()->depth();
  }
};

TEST_F(LayerTest, LayerInitMakesThirteenLayersUnderTheRoot) {
  auto* root = MakeRoot();
  int before = root->transform().childCount();  // the camera
  UILayerMgr::Instance().LayerInit();
  struct Want {
    const char* name;
    // The negative of the layer's value: Window has the value 90 and stands at z -90, Base has -30
    // and stands at 30. Panel depths are numbered from the same value.
    float z;
  } want[] = {{"Base", 30},          {"BottomWindow", 10}, {"Resident", 0},
              {"BattleWindow", -10}, {"Panel", -60},       {"Window", -90},
              {"HighWindow", -180},  {"Tips", -650},       {"TopWindow", -680},
              {"Hint", -710},        {"Guide", -740},      {"Connect", -770},
              {"LoadingPanel", -800}};
  ASSERT_EQ(root->transform().childCount(), before + 13);
  // The layers follow the children that were there already, in the order of the table, so `before`
  // is the index of the first one.
  for (int i = 0; i < 13; ++i) {
    engine::Transform* t = root->transform().GetChild(before + i);
    EXPECT_EQ(t->sceneObject()->name(), want[i].name);
    EXPECT_EQ(t->localPosition(), glm::vec3(0, 0, want[i].z)) << want[i].name;
    EXPECT_EQ(t->localScale(), glm::vec3(1.0f)) << want[i].name;
  }
  EXPECT_TRUE(root->keptAcrossLoads());
  UILayerMgr::Instance().LayerInit();
  EXPECT_EQ(root->transform().childCount(), before + 13) << "a second LayerInit adds nothing";
  EXPECT_EQ(UILayerMgr::Instance().GetParent(UILayerType::Window)->name(), "Window");
  EXPECT_EQ(UILayerMgr::Instance().GetParent(UILayerType::Window)->parent(), root);
}

TEST_F(LayerTest, SetLayerNumbersPanelDepthsFromTheLayerValue) {
  MakeRoot();
  UILayerMgr& m = UILayerMgr::Instance();
  m.LayerInit();
  // The root panel takes the layer value and each child the next number, so Window gives 90, 91
  // and 92. A depth of 1000 or more stays, but its panel still uses up a number: under
  // LoadingPanel the root keeps 1500 and its child gets 801, not 800.
  struct Case {
    UILayerType layer;
    int rootDepth;
    std::vector<int> children;
    std::vector<int> want;  // root first, then the children
    // The next free number after the group: 93 when Window's three panels took 90 to 92.
    int wantRecord;
  } cases[] = {
      {UILayerType::Window, 5, {7, 2}, {90, 91, 92}, 93},
      {UILayerType::LoadingPanel, 1500, {3}, {1500, 801}, 802},  // 1000 and more are kept
      {UILayerType::Base, 0, {1200, 0}, {-30, 1200, -28}, -27},  // a kept depth still counts
      {UILayerType::TopWindow, 2000, {}, {2000}, 681},
  };
  for (const Case& c : cases) {
    auto* o = PanelGroup("window", c.rootDepth, c.children);
    m.SetLayer(o, c.layer);
    EXPECT_EQ(o->parent(), m.GetParent(c.layer));
    EXPECT_EQ(Depth(o), c.want[0]) << ui::LayerName(c.layer);
    for (std::size_t i = 0; i < c.children.size(); ++i)
      EXPECT_EQ(Depth(o->transform().GetChild(static_cast<int>(i))->sceneObject()), c.want[i + 1])
          << ui::LayerName(c.layer) << " child " << i;
    // All cases use the name "window", so each one overwrites the record of the one before.
    EXPECT_EQ(m.parentPanelDepth.at("window"), c.wantRecord) << ui::LayerName(c.layer);
  }
}

TEST_F(LayerTest, SetLayerResetsPlacementAndRecordsByName) {
  MakeRoot();
  UILayerMgr& m = UILayerMgr::Instance();
  m.LayerInit();
  auto* plain = engine::SceneObject::Create("plain");
  plain->transform().SetLocalPosition({5, 5, 0});
  plain->transform().SetLocalScale(glm::vec3(2.0f));
  m.SetLayer(plain, UILayerType::Panel);
  EXPECT_EQ(plain->transform().localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(plain->transform().localScale(), glm::vec3(1.0f));
  EXPECT_EQ(m.parentPanelDepth.at("plain"), 60) << "no panel: the layer value";
  m.SetLayer(PanelGroup("same", 0, {}), UILayerType::Tips);
  m.SetLayer(PanelGroup("same", 0, {0}), UILayerType::Hint);
  // Two objects share a name and the later one wins: Hint starts at 710 and two panels make 712,
  // where Tips alone would have left 651.
  EXPECT_EQ(m.parentPanelDepth.at("same"), 712);
}

TEST_F(LayerTest, ErrorsAreThrownAndChangeNothing) {
  UILayerMgr& m = UILayerMgr::Instance();
  EXPECT_THROW(m.GetParent(UILayerType::Window), std::out_of_range) << "before LayerInit";
  auto* o = PanelGroup("o", 3, {});
  EXPECT_THROW(m.SetLayer(o, UILayerType::Window), std::out_of_range);
  // The layer is looked up before any depth is written, so a failed call leaves the panel as it
  // was.
  EXPECT_EQ(Depth(o), 3);
  EXPECT_THROW(m.LayerInit(), std::runtime_error) << "no UI Root";
  // The missing root is noticed before any layer is entered, so a later LayerInit can still do the
  // whole job.
  EXPECT_TRUE(m.mLayerDic.empty());
  MakeRoot();
  m.LayerInit();
  EXPECT_THROW(m.SetLayer(nullptr, UILayerType::Window), std::invalid_argument);
  // Neither failed SetLayer call left a record.
  EXPECT_TRUE(m.parentPanelDepth.empty());
}

}  // namespace
