/*
 * Checks how panels turn widgets into draw calls: how quads are batched, what a change rebuilds,
 * and in which space and queue they end up. The tests make sprites from two one-colour atlases, so
 * a change of atlas stands for a change of texture. They then call UIPanel::UpdateAll for a bare
 * update, or run a frame where the rest of the engine matters, and read the panel's draw calls
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UiTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/MeshRenderer.h"
#include "widgets/UISprite.h"

namespace {

using widgets::UISprite;
using widgets::kit::UIPanel;

class PanelTest : public uitest::UiTest {
 protected:
  PanelTest() : UiTest(/*withDevice=*/true) {}
  void SetUp() override {
    UiTest::SetUp();
    a = uitest::SolidAtlas("a", 8, {255, 0, 0, 255});
    b = uitest::SolidAtlas("b", 8, {0, 255, 0, 255});
  }
  UISprite* Sprite(engine::SceneObject* panel, std::shared_ptr<widgets::UIAtlas> atlas, int depth,
                   const std::string& name = "s") {
    auto* s = MakeWidget<UISprite>(panel, name);
    s->SetAtlas(atlas);
    s->SetSpriteName("s");
    s->SetDepth(depth);
    s->SetDimensions(10, 10);
    return s;
  }
  std::shared_ptr<widgets::UIAtlas> a, b;
};

TEST_F(PanelTest, BatchesFollowDepthThenTexture) {
  struct Case {
    const char* atlases;  // one letter per widget, its depth is its index
    int wantBatches;
  } cases[] = {
      {"a", 1}, {"aa", 1}, {"ab", 2}, {"aba", 3}, {"aabb", 2}, {"abab", 4},
  };
  for (const Case& c : cases) {
    // Clears the panels of the previous case. The atlases survive, as the fixture shares ownership
    // of them.
    engine::FrameLoop::ResetWorld();
    auto* panel = MakePanel();
    for (int i = 0; c.atlases[i]; ++i) Sprite(panel, c.atlases[i] == 'a' ? a : b, i);
    UIPanel::UpdateAll();
    auto* p = panel->GetComponent<UIPanel>();
    EXPECT_EQ(static_cast<int>(p->drawCalls().size()), c.wantBatches) << c.atlases;
    int quads = 0;
    for (auto& dc : p->drawCalls()) quads += dc->quadCount();
    // Every widget must still have its quad, so a low batch count cannot come from dropped
    // widgets.
    EXPECT_EQ(quads, static_cast<int>(std::strlen(c.atlases))) << c.atlases;
  }
}

TEST_F(PanelTest, EqualDepthsBatchByTexture) {
  auto* panel = MakePanel();
  Sprite(panel, a, 0, "a1");
  Sprite(panel, b, 0, "b1");
  Sprite(panel, a, 0, "a2");
  UIPanel::UpdateAll();
  // With equal depths nothing fixes the order of a and b, so a1 and a2 may join across b1. The
  // same three sprites at rising depths would take 3 batches, like "aba" above.
  EXPECT_EQ(panel->GetComponent<UIPanel>()->drawCalls().size(), 2u);
}

TEST_F(PanelTest, AFrameWithoutChangesBuildsNothing) {
  auto* panel = MakePanel();
  UISprite* s1 = Sprite(panel, a, 0, "s1");
  Sprite(panel, a, 1, "s2");
  Sprite(panel, b, 2, "s3");
  engine::FrameLoop::RunFrame();
  // A reference to the live counters: assigning {} to it restarts the counting itself.
  auto& st = UIPanel::stats();
  EXPECT_EQ(st.widgetFills, 3);
  st = {};
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(st.widgetFills, 0);
  EXPECT_EQ(st.drawCallFills, 0);
  EXPECT_EQ(st.batchRebuilds, 0);

  // Moving a widget re-places its quads without filling it again; only its batch merges again.
  s1->transform().SetLocalPosition({5, 0, 0});
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(st.widgetFills, 0);
  // s1 and s2 share the batch of atlas a, which merges once. The batch of s3 uses b and is left
  // alone.
  EXPECT_EQ(st.drawCallFills, 1);
  // Moving the panel moves its batches' renderers, not the quads.
  st = {};
  panel->transform().SetLocalPosition({0, 7, 0});
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(st.drawCallFills, 0);
  auto& dc = panel->GetComponent<UIPanel>()->drawCalls().front();
  ASSERT_TRUE(dc->rendererObject());
  EXPECT_EQ(dc->rendererObject()->transform().position(), glm::vec3(0, 7, 0));
  // A colour change fills that widget again.
  s1->SetColor({1, 1, 1, 0.5f});
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(st.widgetFills, 1);
}

TEST_F(PanelTest, QuadsAreInThePanelsSpace) {
  auto* panel = MakePanel();
  panel->transform().SetLocalPosition({100, 0, 0});
  auto* group = engine::SceneObject::Create("group", panel);
  group->transform().SetLocalPosition({10, 20, 0});
  group->transform().SetLocalScale(glm::vec3(2.0f));
  UISprite* s = Sprite(group, a, 0);
  s->mPivot = widgets::kit::UIWidget::Pivot::BottomLeft;
  UIPanel::UpdateAll();
  const auto& dc = panel->GetComponent<UIPanel>()->drawCalls().front();
  ASSERT_EQ(dc->verts().size(), 4u);
  // The group sits at (10, 20) in the panel and doubles sizes, so a 10 unit side ends at 10 + 20 =
  // 30 and 20 + 20 = 40. The panel's own offset of 100 must not appear in these numbers.
  EXPECT_EQ(dc->verts()[0], glm::vec3(10, 20, 0));  // bottom-left
  EXPECT_EQ(dc->verts()[2], glm::vec3(30, 40, 0));  // top-right: 10 units at scale 2
}

TEST_F(PanelTest, RenderQueuesRiseWithPanelDepth) {
  auto* high = MakePanel("high", 5);
  auto* low = MakePanel("low", 2);
  Sprite(high, a, 0);
  Sprite(low, a, 0);
  Sprite(low, b, 1);
  UIPanel::UpdateAll();
  // References to the panels' own lists, so the checks after later updates see the new queues
  // without fetching them again.
  auto& lowCalls = low->GetComponent<UIPanel>()->drawCalls();
  auto& highCalls = high->GetComponent<UIPanel>()->drawCalls();
  // Queues count up from 3000 by one per draw call, across panels in depth order. The low panel
  // has two textures and takes 3000 and 3001, which leaves 3002 for the high one.
  EXPECT_EQ(lowCalls[0]->renderQueue(), 3000);
  EXPECT_EQ(lowCalls[1]->renderQueue(), 3001);
  EXPECT_EQ(highCalls[0]->renderQueue(), 3002);
  high->GetComponent<UIPanel>()->SetDepth(1);
  UIPanel::UpdateAll();
  // At depth 1 the panel called "high" now goes before the one at 2, and the other panel's calls
  // move up by one.
  EXPECT_EQ(highCalls[0]->renderQueue(), 3000);
  EXPECT_EQ(lowCalls[0]->renderQueue(), 3001);
  // The sorting order comes before the depth.
  high->GetComponent<UIPanel>()->SetSortingOrder(1);
  UIPanel::UpdateAll();
  EXPECT_EQ(highCalls[0]->renderQueue(), 3002);
}

TEST_F(PanelTest, AlphaOfPanelsAndWidgetsMultiplies) {
  auto* outer = MakePanel("outer");
  auto* inner = engine::SceneObject::Create("inner", outer);
  inner->AddComponent<UIPanel>();
  UISprite* parent = Sprite(inner, a, 0, "parent");
  // Parented to the other sprite rather than to the panel, so it inherits that sprite's alpha as
  // well.
  UISprite* child = Sprite(parent->sceneObject(), a, 1, "child");
  parent->SetAlpha(0.5f);
  child->SetAlpha(0.5f);
  outer->GetComponent<UIPanel>()->SetAlpha(0.5f);
  UIPanel::UpdateAll();
  const auto& dc = inner->GetComponent<UIPanel>()->drawCalls().front();
  // Two quads of four vertices in one batch. Depth puts the parent first, so the child's colours
  // start at index 4.
  ASSERT_EQ(dc->cols().size(), 8u);
  EXPECT_FLOAT_EQ(dc->cols()[0].a, 0.25f);   // parent: 0.5 x panels 0.5
  EXPECT_FLOAT_EQ(dc->cols()[4].a, 0.125f);  // child: 0.5 x parent 0.5 x panels 0.5
  // A panel at alpha 0 draws nothing.
  outer->GetComponent<UIPanel>()->SetAlpha(0.0f);
  UIPanel::UpdateAll();
  EXPECT_EQ(dc->quadCount(), 0);
}

TEST_F(PanelTest, AWidgetMovedUnderAnotherPanelIsDrawnThere) {
  auto* first = MakePanel("first");
  auto* second = MakePanel("second");
  UISprite* s = Sprite(first, a, 0);
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(s->panel(), first->GetComponent<UIPanel>());
  // Only the transform changes here. The next frame has to notice it and hand the widget over.
  s->transform().SetParent(&second->transform());
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(s->panel(), second->GetComponent<UIPanel>());
  EXPECT_TRUE(first->GetComponent<UIPanel>()->widgets().empty());
  EXPECT_EQ(second->GetComponent<UIPanel>()->drawCalls().front()->quadCount(), 1);
}

TEST_F(PanelTest, BatchRenderersGoWithThePanel) {
  auto* panel = MakePanel();
  panel->SetLayer(5);
  Sprite(panel, a, 0);
  engine::FrameLoop::RunFrame();
  engine::SceneObject* r = panel->GetComponent<UIPanel>()->drawCalls().front()->rendererObject();
  ASSERT_TRUE(r);
  // The reference turns false once its object is destroyed, whereas the raw pointer r would
  // dangle.
  engine::ObjectRef<engine::SceneObject> ref(r);
  EXPECT_EQ(r->layer(), 5);
  EXPECT_TRUE(r->GetComponent<gfx::MeshRenderer>()->enabled());
  panel->SetActive(false);
  // No frame runs in between, so deactivating the panel has to switch the renderer off at once.
  EXPECT_FALSE(r->GetComponent<gfx::MeshRenderer>()->enabled());
  engine::Object::Destroy(panel);
  // Destroy takes effect by the end of a frame, so one must run before the reference is checked.
  engine::FrameLoop::RunFrame();
  EXPECT_FALSE(ref);
}

}  // namespace
