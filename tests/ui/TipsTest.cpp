/*
 * Checks the short messages that pop up, stay for a while and fade, both directly through the view
 * pool and through the UITips calls that game code uses. A view moves between two lists per kind:
 * shown, where it hangs in the TopWindow layer, and idle, where it is hidden under the pool's
 * object. A full shown list either refuses the new tip or gives it the oldest view, depending on
 * the kind. Timed steps are driven with Seconds, so the order of calls and waits decides what each
 * check sees.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TipsTestSupport.h"
#include "ui/UITips.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/UIPanel.h"

namespace {

using ui::UITips;
using ui::UITipsViewBase;
using Kind = ui::UITipsViewPool::TipsViewType;

class TipsTest : public uitest::TipsTest {
 protected:
  float Alpha(UITipsViewBase* v) { return v->UIPanel()->alpha(); }
  // Relative to the layer object that the view hangs under, not to the screen.
  glm::vec3 Pos(UITipsViewBase* v) { return v->UIPrefab()->transform().localPosition(); }
};

TEST_F(TipsTest, AFullListDropsOrRecyclesByKind) {
  struct Case {
    Kind kind;
    int max;
    // Tells what a full list does: true hands out its oldest view again, false returns null and
    // leaves the list alone.
    bool recycles;
  } cases[] = {
      {Kind::Center, 5, true},          {Kind::LeftDown, 5, true},
      {Kind::Down, 5, false},           {Kind::MoveUp, 5, false},
      {Kind::MoveUpLingShi, 10, false}, {Kind::SeekTreasure, 5, false},
      {Kind::RightMoveUp, 5, true},
  };
  for (const Case& c : cases) {
    std::vector<UITipsViewBase*> views;
    for (int i = 0; i < c.max; ++i) {
      // The same view class serves for every kind here, as the limit and the list depend on the
      // `kind` argument.
      views.push_back(pool->PopUITipPanel<ui::UITipsViewCenter>(c.kind));
      ASSERT_TRUE(views.back()) << "kind " << int(c.kind) << " view " << i;
    }
    UITipsViewBase* extra = pool->PopUITipPanel<ui::UITipsViewCenter>(c.kind);
    auto& shown = pool->ShownTips(c.kind);
    EXPECT_EQ(static_cast<int>(shown.size()), c.max) << "kind " << int(c.kind);
    if (c.recycles) {
      EXPECT_EQ(extra, views.front()) << "the oldest takes the new tip, kind " << int(c.kind);
      EXPECT_EQ(shown.back().get(), views.front());
      // The reused view moved from the front to the back, so the second oldest is now next in
      // line.
      EXPECT_EQ(shown.front().get(), views[1]);
      EXPECT_EQ(extra->UIPrefab()->parent(), Layer(ui::UILayerType::TopWindow));
    } else {
      EXPECT_EQ(extra, nullptr) << "dropped, kind " << int(c.kind);
    }
  }
  // 7 and -1 match no kind in the table; such a value gives null.
  EXPECT_EQ(pool->PopUITipPanel<ui::UITipsViewCenter>(static_cast<Kind>(7)), nullptr);
  EXPECT_EQ(pool->PopUITipPanel<ui::UITipsViewCenter>(static_cast<Kind>(-1)), nullptr);
}

TEST_F(TipsTest, NewViewsArePlacedInTheTopWindowLayer) {
  auto* v = pool->PopUITipPanel<ui::UITipsViewDown>(Kind::Down);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->UIPrefab()->parent(), Layer(ui::UILayerType::TopWindow));
  // 680 is the value of the TopWindow layer, which a view's root panel takes when it is put there.
  EXPECT_EQ(v->UIPanel()->depth(), 680);
  EXPECT_TRUE(v->UIPrefab()->activeInHierarchy());
  ASSERT_TRUE(v->text() && v->background());
  EXPECT_FALSE(pool->mCacheObj->activeSelf()) << "the cached template is not drawn";
}

TEST_F(TipsTest, RedTipsStackUpwardsAndTheSixthIsDropped) {
  for (int i = 0; i < 6; ++i) UITips::ShowRedTips("失败 " + std::to_string(i));
  auto& shown = pool->ShownTips(Kind::Down);
  ASSERT_EQ(shown.size(), 5u);
  Seconds(0.25f);  // the glides take 0.2 s
  for (int i = 0; i < 5; ++i) {
    // The newest toast sits at 0 and each older one 50 higher, so toast 0 ends at 200 and toast 4
    // at 0. Read before the glides end, the positions would lie somewhere in between.
    EXPECT_EQ(Pos(shown[i].get()), glm::vec3(0, 50.0f * (4 - i), 0)) << "toast " << i;
    EXPECT_EQ(shown[i]->textGroup()->transform().localPosition(), glm::vec3(-1, -145, 0));
    EXPECT_EQ(shown[i]->text()->fontSize(), 20);
    EXPECT_EQ(shown[i]->text()->text(), "[ff0000]失败 " + std::to_string(i) + "[-]");
  }
}

TEST_F(TipsTest, DownTipsFadeAfterTheirTimeAndGoBackToThePool) {
  UITips::ShowDownTips("提示", 1.5f, 1, 20);
  // The pointer stays good through the whole test: the view is handed from the shown list to the
  // idle list and back, not destroyed and made again.
  UITipsViewBase* v = pool->ShownTips(Kind::Down).front().get();
  // The background fits the text (at the view's font size 16, before the caller's 20).
  EXPECT_EQ(v->background()->width(), 2 * 16 + 120);
  Seconds(1.25f);
  EXPECT_FLOAT_EQ(Alpha(v), 1.0f);
  Seconds(0.25f + 0.5f);  // 1.5 s up, then half of the 1 s fade
  EXPECT_NEAR(Alpha(v), 0.5f, 0.02f);
  // The other half of the fade, plus 2/64 s of slack so that the end does not hang on the exact
  // frame.
  Seconds(0.5f + 2.0f / 64);
  EXPECT_TRUE(pool->ShownTips(Kind::Down).empty());
  ASSERT_EQ(pool->mPoolTipsList[Kind::Down].size(), 1u);
  EXPECT_EQ(pool->mPoolTipsList[Kind::Down].front().get(), v);
  EXPECT_EQ(v->UIPrefab()->parent(), pool->sceneObject());
  EXPECT_FALSE(v->UIPrefab()->activeSelf()) << "idle views are not drawn";
  // The fade left the panel transparent; without this reset the next tip to use the view could not
  // be seen.
  EXPECT_FLOAT_EQ(Alpha(v), 1.0f) << "recycled";
  // The next tip reuses it.
  UITips::ShowDownTips("再来");
  EXPECT_EQ(pool->ShownTips(Kind::Down).front().get(), v);
  EXPECT_EQ(v->UIPrefab()->parent(), Layer(ui::UILayerType::TopWindow));
  EXPECT_TRUE(v->UIPrefab()->activeInHierarchy());
}

TEST_F(TipsTest, CentreTipsColourByTypeAndReuseTheOldest) {
  struct Case {
    int type;
    const char* want;
  } cases[] = {{1, "文字"}, {12, "[f5f5f5]文字[-]"}, {16, "[ff0000]文字[-]"}, {99, "文字[-]"}};
  for (const Case& c : cases) {
    UITips::ShowCenterInfo("文字", 1.5f, c.type);
    UITipsViewBase* v = pool->ShownTips(Kind::Center).back().get();
    EXPECT_EQ(v->text()->text(), c.want) << "type " << c.type;
    // Centre tips do not stack: each of the four goes to the same spot.
    EXPECT_EQ(Pos(v), glm::vec3(0, 200, 0));
    EXPECT_EQ(v->textGroup()->transform().localPosition(), glm::vec3(0, -205, 0));
    EXPECT_EQ(v->background()->width(), v->text()->width() + 240);
  }
  // Four tips are up from the loop, so this one fills the list to its limit of 5 and the next must
  // reuse the oldest.
  UITips::ShowCenterInfo("五");
  UITipsViewBase* oldest = pool->ShownTips(Kind::Center).front().get();
  UITips::ShowCenterInfo("第六");
  auto& shown = pool->ShownTips(Kind::Center);
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown.back().get(), oldest);
  EXPECT_EQ(oldest->text()->text(), "第六");
}

TEST_F(TipsTest, ColourCodesInTheCallersTextColourIt) {
  const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1);
  UITips::ShowRedTips("错误[00ff00]绿[-]");
  auto* tip = pool->ShownTips(Kind::Down).back()->text();
  UITips::ShowCenterInfo("[ff0000]AB[-]", 1.5f, 1);
  auto* centre = pool->ShownTips(Kind::Center).back()->text();
  // Lays out the labels at once, without running a frame, so that the glyphs below can be read.
  widgets::kit::UIPanel::UpdateAll();

  // The red tip's own code colours the text around the caller's green part.
  const auto& glyphs = tip->layout().glyphs;
  // Two characters of the message and one in the caller's green part; the codes themselves take up
  // no glyphs.
  ASSERT_EQ(glyphs.size(), 3u) << "no code shows as text";
  EXPECT_EQ(glyphs[0].color, red);
  EXPECT_EQ(glyphs[1].color, red);
  EXPECT_EQ(glyphs[2].color, green);

  // Type 1 adds no colour: the caller's code is the only one.
  EXPECT_EQ(centre->text(), "[ff0000]AB[-]");
  ASSERT_EQ(centre->layout().glyphs.size(), 2u);
  for (const auto& g : centre->layout().glyphs) {
    // Marks a glyph whose colour came from a code in the text, not from the label's own colour.
    EXPECT_TRUE(g.coded);
    EXPECT_EQ(g.color, red);
  }
}

TEST_F(TipsTest, WithoutThePoolTheFacadeThrows) {
  engine::Object::Destroy(pool->sceneObject());
  // Lets the destruction take effect, so that the calls below look for a pool that is gone.
  engine::FrameLoop::RunFrame();
  EXPECT_THROW(UITips::ShowRedTips("x"), std::runtime_error);
  EXPECT_THROW(UITips::ShowCenterInfo("x"), std::runtime_error);
}

TEST_F(TipsTest, WithoutATemplateNothingIsShown) {
  // With the pool alive but no template to build a view from, the calls return quietly, unlike in
  // the test above, where they throw.
  ui::UITipsViewPool::SetTemplateSource(nullptr);
  UITips::ShowDownTips("x");
  UITips::ShowCenterInfo("x");
  EXPECT_TRUE(pool->ShownTips(Kind::Down).empty());
  EXPECT_TRUE(pool->ShownTips(Kind::Center).empty());
}

}  // namespace
