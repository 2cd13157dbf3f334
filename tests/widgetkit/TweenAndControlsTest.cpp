/*
 * Drives tweens, the slider, the button and the grid through the frame loop and compares the state
 * they leave with values worked out beforehand. The tween tests turn seconds into a whole number
 * of fixed frames, so a time in a test is really a frame count. The slider tests ask the shared
 * fixture for a graphics device. The button and grid tests have no fixture, so they reset the
 * world themselves, before building their objects and again at the end.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "widgets/UISlider.h"
#include "widgets/UISprite.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/UIButton.h"
#include "widgets/kit/UIGrid.h"
#include "widgets/kit/UIRoot.h"
#include "widgets/kit/UITweener.h"

namespace {

using namespace widgets::kit;
using widgets::UISlider;

// Frames of 1/64 s: binary fractions keep the tween clock exact.
class TweenTest : public uitest::UiTest {
 protected:
  // The base set-up resets the engine, so the step is chosen after it.
  void SetUp() override {
    UiTest::SetUp();
    engine::FrameLoop::UseFixedStep(1.0 / 64);
  }
  // Counts unscaled frames: 0.25 s is 16 of them, whatever the time scale is. The cast drops a
  // part frame, so pass multiples of 1/64.
  static void Seconds(float s) { engine::FrameLoop::RunFrames(static_cast<int>(s * 64)); }
};

TEST_F(TweenTest, PositionMovesOverItsDurationAndStops) {
  auto* o = engine::SceneObject::Create("o");
  int finished = 0;
  auto* t = TweenPosition::Begin(o, 1.0f, {64, 0, 0});
  t->onFinished = [&] { ++finished; };
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 32.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 64.0f);
  EXPECT_FALSE(t->enabled());
  // Running on past the end shows that the finish is reported once and not again on later frames.
  Seconds(0.5f);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, DelayAndTimeScale) {
  auto* o = engine::SceneObject::Create("o");
  auto* t = TweenScale::Begin(o, 1.0f, glm::vec3(3.0f));
  t->delay = 0.25f;
  // These 16 frames use up the delay exactly, so the scale has not left 1 yet.
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
  engine::Time::SetTimeScale(0.5f);
  Seconds(1.0f);  // half a second of scaled time
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2.0f);
  // The time scale belongs to the engine and not to the tween, so the test puts it back.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, AlphaFadesThePanelAndResetStartsOver) {
  auto* o = MakePanel();
  auto* panel = o->GetComponent<UIPanel>();
  auto* t = TweenAlpha::Begin(o, 1.0f, 0.0f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(panel->alpha(), 0.75f);
  // Only the progress goes back; the range stays 1 to 0. Half a second later the alpha is
  // therefore 0.5, and not the 0.25 it would reach without the reset.
  t->ResetToBeginning();
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(panel->alpha(), 0.5f);
  // Begin again from where it stands; no duration jumps to the end.
  TweenAlpha::Begin(o, 0.0f, 1.0f);
  // No frame has run since Begin, so a zero duration applies the end value inside the call. That t
  // is now disabled shows the second Begin reused the same component.
  EXPECT_FLOAT_EQ(panel->alpha(), 1.0f);
  EXPECT_FALSE(t->enabled());
}

TEST_F(TweenTest, AFinishedCallbackMayRestartItsTween) {
  auto* o = engine::SceneObject::Create("o");
  int runs = 0;
  TweenPosition* t = TweenPosition::Begin(o, 0.25f, {1, 0, 0});
  // Set once, yet it runs three times: Begin keeps the callback when it restarts the tween from
  // inside that callback.
  t->onFinished = [&] {
    if (++runs < 3)
      TweenPosition::Begin(o, 0.25f, o->transform().localPosition() + glm::vec3(1, 0, 0));
  };
  // Three runs of 16 frames need about 48 of these 64; the rest would expose a fourth run.
  Seconds(1.0f);
  EXPECT_EQ(runs, 3);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 3.0f);
}

class SliderTest : public uitest::UiTest {
 protected:
  SliderTest() : UiTest(true) {}
};

TEST_F(SliderTest, ValueCropsTheForegroundOrFillsAFilledSprite) {
  auto* root = MakePanel();
  auto* slider = engine::SceneObject::Create("slider", root);
  auto* fg = MakeWidget<widgets::UISprite>(slider, "fg");
  auto* s = slider->AddComponent<UISlider>();
  s->foregroundWidget = fg->sceneObject();
  s->SetValue(0.5f);
  // The third component is the right edge as a share of the width, so 0.5 keeps the left half.
  EXPECT_EQ(fg->drawRegion, glm::vec4(0, 0, 0.5f, 1));
  s->SetValue(7.0f);
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
  fg->SetType(widgets::UISprite::Type::Filled);
  s->SetValue(0.25f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.25f);
  s->numberOfSteps = 5;
  s->SetValue(0.6f);
  // Five steps give the stops 0, 0.25, 0.5, 0.75 and 1; 0.6 is nearest to 0.5.
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
}

TEST_F(SliderTest, PressingSetsTheValueWhereThePointerIs) {
  auto* root = UIRoot::CreateHierarchy("UI Root", kScreen)->sceneObject();
  auto* slider = engine::SceneObject::Create("slider", root);
  auto* bg = slider->AddComponent<widgets::kit::UIWidget>();
  bg->SetDimensions(40, 10);  // x from -20 to 20
  slider->AddComponent<BoxCollider>();
  // The pointer finds the slider through its collider, so the collider is fitted after the size is
  // set.
  bg->ResizeCollider();
  auto* fg = MakeWidget<widgets::kit::UIWidget>(slider, "fg");
  auto* s = slider->AddComponent<UISlider>();
  s->backgroundWidget = slider;
  s->foregroundWidget = fg->sceneObject();
  int changes = 0;
  s->onChange = [&] { ++changes; };
  engine::FrameLoop::RunFrame();
  engine::Input::QueuePointer({32 + 10, 32}, true);  // a quarter from the right end
  engine::FrameLoop::RunFrame();
  // The slider is centred at 32 on the 64 unit screen, so the press is at local x 10: (10 + 20) /
  // 40 = 0.75.
  EXPECT_FLOAT_EQ(s->value(), 0.75f);
  EXPECT_EQ(fg->drawRegion.z, 0.75f);
  EXPECT_EQ(changes, 1);
}

TEST(UIButtonTest, PressTintsAndClickRunsOnlyWhileEnabled) {
  engine::FrameLoop::ResetWorld();
  auto* o = engine::SceneObject::Create("b");
  o->AddComponent<UIPanel>();
  auto* w = o->AddComponent<widgets::kit::UIWidget>();
  o->AddComponent<BoxCollider>();
  auto* b = o->AddComponent<UIButton>();
  int clicks = 0;
  b->onClick = [&] { ++clicks; };
  engine::FrameLoop::RunFrame();
  UICamera::Notify(o, [](EventReceiver& r) { r.OnPress(true); });
  EXPECT_EQ(w->color(), b->pressed);
  UICamera::Notify(o, [](EventReceiver& r) { r.OnPress(false); });
  EXPECT_EQ(w->color(), b->defaultColor);
  UICamera::ClickObject(o);
  EXPECT_EQ(clicks, 1);
  b->SetIsEnabled(false);
  EXPECT_EQ(w->color(), b->disabledColor);
  // The click is sent as before, but a disabled button does not pass it on, so the count stays at
  // 1.
  UICamera::ClickObject(o);
  EXPECT_EQ(clicks, 1);
  engine::FrameLoop::ResetWorld();
}

TEST(UIGridTest, ChildrenGoOnARasterAtThePivot) {
  struct Case {
    UIGrid::Arrangement arrangement;
    int maxPerLine;
    Pivot pivot;
    // Cells are 200 apart and y grows upwards, so later rows go negative. A line limit of 0 puts
    // the children on one line. The pivot shifts the whole raster: two by two cells span 200 each
    // way, so Center moves them by (-100, 100).
    glm::vec2 want[4];
  } cases[] = {
      {UIGrid::Arrangement::Horizontal, 0, Pivot::TopLeft, {{0, 0}, {200, 0}, {400, 0}, {600, 0}}},
      {UIGrid::Arrangement::Horizontal,
       2,
       Pivot::TopLeft,
       {{0, 0}, {200, 0}, {0, -200}, {200, -200}}},
      {UIGrid::Arrangement::Vertical, 3, Pivot::TopLeft, {{0, 0}, {0, -200}, {0, -400}, {200, 0}}},
      {UIGrid::Arrangement::Horizontal,
       2,
       Pivot::Center,
       {{-100, 100}, {100, 100}, {-100, -100}, {100, -100}}},
      {UIGrid::Arrangement::Horizontal,
       0,
       Pivot::BottomRight,
       {{-600, 0}, {-400, 0}, {-200, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    engine::FrameLoop::ResetWorld();
    auto* g = engine::SceneObject::Create("grid");
    for (int i = 0; i < 4; ++i) engine::SceneObject::Create("c" + std::to_string(i), g);
    // An inactive child takes no cell. If it did, the BottomRight row would span 800 instead of
    // 600 and start at -800.
    engine::SceneObject::Create("hidden", g)->SetActive(false);
    auto* grid = g->AddComponent<UIGrid>();
    grid->arrangement = c.arrangement;
    grid->maxPerLine = c.maxPerLine;
    grid->pivot = c.pivot;
    grid->Reposition();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(glm::vec2(g->transform().GetChild(i)->localPosition()), c.want[i])
          << "arrangement " << int(c.arrangement) << " per line " << c.maxPerLine << " pivot "
          << int(c.pivot) << " cell " << i;
  }
  engine::FrameLoop::ResetWorld();
}

}  // namespace
