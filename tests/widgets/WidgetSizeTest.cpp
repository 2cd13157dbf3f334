/*
 * Checks how a widget's size, sides, pivot and collider change together, mostly with tables of a
 * starting state, one call and the expected numbers. Sizes change in three ways here: through the
 * setters, through AdjustWidget, which moves single sides, and through anchors that follow a
 * target. The first two take effect within the call, while anchors need a frame to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "widgetkit/UiTestSupport.h"
#include "widgets/WidgetTools.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/UIWidget.h"
#include "widgets/kit/WidgetMath.h"

namespace {

using widgets::kit::UIWidget;
using Aspect = UIWidget::AspectRatioSource;
using Pivot = UIWidget::Pivot;

// A widget that allows nothing under 10 units, like a sliced sprite with wide borders.
class WideWidget : public UIWidget {
 public:
  // With both limits at 10, a 20 unit widget whose side is pulled in by 30 must stop at 10 and not
  // at -10.
  int minWidth() const override { return 10; }
  int minHeight() const override { return 10; }
};

class WidgetSizeTest : public uitest::UiTest {
 protected:
  // Writes the fields directly, so the starting state does not pass through the setters under
  // test.
  UIWidget* Widget(int w = 100, int h = 100, Pivot pivot = Pivot::Center) {
    auto* widget = MakeWidget<UIWidget>(MakePanel());
    widget->mWidth = w;
    widget->mHeight = h;
    widget->mPivot = pivot;
    return widget;
  }
  // Left and right anchored to a target object at the origin.
  void AnchorHorizontally(UIWidget* w, bool left, bool right) {
    // Offsets of -50 and 50 are the sides of a centred widget 100 wide. A side that is not
    // anchored keeps an offset of 0.
    auto* target = engine::SceneObject::Create("target");
    if (left) w->leftAnchor.Set(target, 0, -50);
    if (right) w->rightAnchor.Set(target, 0, 50);
  }
};

TEST_F(WidgetSizeTest, SetDimensionsFollowsTheAspectRule) {
  struct Case {
    Aspect rule;
    float ratio;
    int w, h;
    int wantW, wantH;
    float wantRatio;
  } cases[] = {
      {Aspect::Free, 1.0f, 100, 50, 100, 50, 2.0f},
      {Aspect::Free, 1.0f, 30, 40, 30, 40, 0.75f},
      {Aspect::Free, 3.0f, 100, 0, 100, 0, 3.0f},           // no infinite ratio from a zero height
      {Aspect::BasedOnWidth, 2.0f, 101, 7, 101, 50, 2.0f},  // 50.5 rounds to even 50
      {Aspect::BasedOnWidth, 2.0f, 103, 7, 103, 52, 2.0f},  // 51.5 rounds to even 52
      {Aspect::BasedOnWidth, 2.0f, 100, 7, 100, 50, 2.0f},
      {Aspect::BasedOnHeight, 1.5f, 9, 3, 4, 3, 1.5f},     // 4.5 -> 4
      {Aspect::BasedOnHeight, 1.5f, 9, 5, 8, 5, 1.5f},     // 7.5 -> 8
      {Aspect::BasedOnHeight, 0.5f, 1, 21, 10, 21, 0.5f},  // 10.5 -> 10
  };
  // Under Free the ratio is taken from the new size, 100 / 50 = 2. Under the other rules the ratio
  // stays and one side is worked out from it: 101 / 2 = 50.5 gives a height of 50, and 3 x 1.5 =
  // 4.5 a width of 4. A tie goes to the even number.
  for (const Case& c : cases) {
    // 64 x 64 is none of the sizes in the table, so each call is a real change.
    UIWidget* w = Widget(64, 64);
    w->keepAspectRatio = c.rule;
    w->aspectRatio = c.ratio;
    w->SetDimensions(c.w, c.h);
    EXPECT_EQ(w->width(), c.wantW) << "rule " << int(c.rule) << " size " << c.w << "x" << c.h;
    EXPECT_EQ(w->height(), c.wantH) << "rule " << int(c.rule) << " size " << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(w->aspectRatio, c.wantRatio) << "rule " << int(c.rule);
    EXPECT_TRUE(std::isfinite(w->aspectRatio));
  }
}

TEST_F(WidgetSizeTest, SetDimensionsWithTheSameSizeChangesNothing) {
  UIWidget* w = Widget(40, 20);
  engine::FrameLoop::RunFrame();  // the panel fills it once
  ASSERT_FALSE(w->hasChanges());
  w->SetDimensions(40, 20);
  EXPECT_FALSE(w->hasChanges());
  // One unit on one side is enough to mark the widget as changed.
  w->SetDimensions(40, 21);
  EXPECT_TRUE(w->hasChanges());
}

TEST_F(WidgetSizeTest, SetDimensionsFitsTheColliderWhenAsked) {
  UIWidget* w = Widget(40, 20, Pivot::BottomLeft);
  auto* box = w->sceneObject()->AddComponent<widgets::kit::BoxCollider>();
  w->autoResizeBoxCollider = true;
  w->SetDimensions(60, 30);
  EXPECT_EQ(box->size, glm::vec3(60, 30, 0));
  // The centre is measured from the pivot, so a 60 x 30 widget with its pivot at the bottom left
  // has it at (30, 15).
  EXPECT_EQ(box->center, glm::vec3(30, 15, 0));
  w->autoResizeBoxCollider = false;
  w->SetDimensions(80, 30);
  EXPECT_EQ(box->size, glm::vec3(60, 30, 0));
}

TEST_F(WidgetSizeTest, WidthIsRaisedToTheMinimum) {
  auto* w = MakeWidget<WideWidget>(MakePanel());
  w->SetWidth(5);
  EXPECT_EQ(w->width(), 10);
  // A negative size is raised to the minimum as well.
  w->SetHeight(-3);
  EXPECT_EQ(w->height(), 10);
}

TEST_F(WidgetSizeTest, TheKeptSideOfTheAspectRuleIgnoresItsSetter) {
  UIWidget* w = Widget(100, 50);
  w->keepAspectRatio = Aspect::BasedOnHeight;
  // Under BasedOnHeight the width is derived from the height, so setting it has no effect;
  // BasedOnWidth below is the mirror case.
  w->SetWidth(80);
  EXPECT_EQ(w->width(), 100);
  w->keepAspectRatio = Aspect::BasedOnWidth;
  w->SetHeight(80);
  EXPECT_EQ(w->height(), 50);
}

// Width 100 -> value on widgets anchored on the given sides: which sides move, seen through
// the anchors' offsets (left starts at -50, right at 50, 0 when not anchored) and the pivot
// point's x.
TEST_F(WidgetSizeTest, WidthOfAnAnchoredWidgetMovesTheRightSides) {
  // d is the change asked for and e the even number at or below it, so that a centred pivot can
  // move both sides by e / 2. From 100 to 93, d is -7 and e is -8: each side comes in by 4, to -46
  // and 46, and the width is 92. A pivot on the left or right holds that side still, so the other
  // takes the full, possibly odd, change.
  struct Case {
    bool left, right;
    Pivot pivot;
    int value;
    int wantWidth;
    int wantLeftOffset, wantRightOffset;
    float wantX;
  } cases[] = {
      {true, true, Pivot::Center, 107, 106, -53, 53, 0.0f},  // e = 6, 3 each way
      {true, true, Pivot::Center, 93, 92, -46, 46, 0.0f},    // d -7 -> e -8
      {true, true, Pivot::Center, 101, 100, -50, 50, 0.0f},  // e = 0: nothing
      {true, true, Pivot::Top, 104, 104, -52, 52, 0.0f},
      {true, true, Pivot::Left, 107, 107, -50, 57, 0.0f},  // the left side stays
      {true, true, Pivot::BottomLeft, 90, 90, -50, 40, 0.0f},
      {true, true, Pivot::Right, 107, 107, -57, 50, 0.0f},  // the right side stays
      {true, true, Pivot::TopRight, 95, 95, -45, 50, 0.0f},
      {true, false, Pivot::Center, 110, 110, -50, 0, 5.0f},  // left only: the right side moves
      {false, true, Pivot::Center, 110, 110, 0, 50, -5.0f},  // right only: the left side moves
      {false, true, Pivot::Left, 110, 110, 0, 50, -10.0f},
      {false, false, Pivot::Left, 110, 110, 0, 0, 0.0f},  // not anchored: size only
  };
  for (const Case& c : cases) {
    UIWidget* w = Widget(100, 40, c.pivot);
    AnchorHorizontally(w, c.left, c.right);
    // No frame runs after this call, so the offsets and position below come from SetWidth itself
    // and not from an anchor update.
    w->SetWidth(c.value);
    std::string what = "anchors " + std::to_string(c.left) + std::to_string(c.right) + " pivot " +
                       std::to_string(int(c.pivot)) + " value " + std::to_string(c.value);
    EXPECT_EQ(w->width(), c.wantWidth) << what;
    EXPECT_EQ(w->leftAnchor.absolute, c.wantLeftOffset) << what;
    EXPECT_EQ(w->rightAnchor.absolute, c.wantRightOffset) << what;
    // The pivot point moves with the sides. With just the left side anchored, ten more units go to
    // the right and a centred pivot shifts by 5. With just the right side anchored, a pivot on the
    // left goes the full 10 the other way.
    EXPECT_FLOAT_EQ(w->transform().localPosition().x, c.wantX) << what;
  }
}

TEST_F(WidgetSizeTest, HeightOfAnAnchoredWidgetMovesTheRightSides) {
  struct Case {
    Pivot pivot;
    int value;
    int wantHeight;
    int wantBottom, wantTop;
  } cases[] = {
      {Pivot::Bottom, 47, 47, -20, 27},   // the bottom side stays
      {Pivot::TopLeft, 47, 47, -27, 20},  // the top side stays
      {Pivot::Center, 47, 46, -23, 23},
      {Pivot::Right, 41, 40, -20, 20},  // e = 0
  };
  for (const Case& c : cases) {
    UIWidget* w = Widget(100, 40, c.pivot);
    auto* target = engine::SceneObject::Create("target");
    w->bottomAnchor.Set(target, 0, -20);
    w->topAnchor.Set(target, 0, 20);
    w->SetHeight(c.value);
    EXPECT_EQ(w->height(), c.wantHeight) << "pivot " << int(c.pivot) << " value " << c.value;
    EXPECT_EQ(w->bottomAnchor.absolute, c.wantBottom) << "pivot " << int(c.pivot);
    EXPECT_EQ(w->topAnchor.absolute, c.wantTop) << "pivot " << int(c.pivot);
  }
}

TEST_F(WidgetSizeTest, AdjustWidgetKeepsTheMinimumSizeAndThePivot) {
  struct Case {
    Pivot pivot;
    // How far each side moves, with right and up positive, so the new width is 20 + right - left.
    // For Center with right at -30 that is -10, raised to 10: the left side stays at -10, the
    // right ends at 0 and the pivot lands at -5. With 15 and -15 the 20 missing units are shared,
    // which leaves the pivot at 0.
    float left, bottom, right, top;
    int wantW, wantH;
    glm::vec2 wantPos;
  } cases[] = {
      {Pivot::BottomLeft, 0, 0, 12.4f, 0, 32, 20, {0, 0}},  // whole units
      {Pivot::BottomLeft, 5, 0, 0, 0, 15, 20, {5, 0}},
      {Pivot::Center, -4, -2, 4, 2, 28, 24, {0, 0}},
      {Pivot::Center, 0, 0, -30, 0, 10, 20, {-5, 0}},     // only the right side gives way
      {Pivot::TopRight, 0, 0, 0, -30, 20, 10, {0, -10}},  // the top side gives way
      {Pivot::Center, 15, 0, -15, 0, 10, 20, {0, 0}},     // both give way equally
  };
  for (const Case& c : cases) {
    auto* w = MakeWidget<WideWidget>(MakePanel());
    w->mWidth = 20;
    w->mHeight = 20;
    w->mPivot = c.pivot;
    widgets::kit::WidgetMath::AdjustWidget(w, c.left, c.bottom, c.right, c.top);
    std::string what = "pivot " + std::to_string(int(c.pivot)) + " sides " +
                       std::to_string(c.left) + "," + std::to_string(c.bottom) + "," +
                       std::to_string(c.right) + "," + std::to_string(c.top);
    EXPECT_EQ(w->width(), c.wantW) << what;
    EXPECT_EQ(w->height(), c.wantH) << what;
    EXPECT_EQ(glm::vec2(w->transform().localPosition()), c.wantPos) << what;
    EXPECT_EQ(w->pivot(), c.pivot) << what;
  }
}

TEST_F(WidgetSizeTest, AdjustWidgetFollowsTheWidgetsScale) {
  UIWidget* w = Widget(20, 20, Pivot::BottomLeft);
  w->transform().SetLocalScale(glm::vec3(2.0f));
  // The amount is in the widget's own units, so the width falls by 5 whatever the scale. The pivot
  // is on the moved side, so the position takes the whole shift.
  widgets::kit::WidgetMath::AdjustWidget(w, 5, 0, 0, 0);
  EXPECT_EQ(w->width(), 15);
  EXPECT_FLOAT_EQ(w->transform().localPosition().x, 10.0f);  // 5 local units are 10 outside
}

TEST_F(WidgetSizeTest, AnchorsKeepTheWidgetOnItsTarget) {
  auto* panel = MakePanel();
  auto* bg = MakeWidget<UIWidget>(panel, "bg");
  bg->mPivot = Pivot::BottomLeft;
  bg->mWidth = 200;
  bg->mHeight = 100;
  // A sibling of bg and not its child, so nothing but the anchors can carry it along.
  auto* inner = MakeWidget<UIWidget>(panel, "inner");
  inner->mPivot = Pivot::Center;
  inner->leftAnchor.Set(bg->sceneObject(), 0, 10);
  // Relative 1 is the target's far side: 200 - 10 = 190. With the left side at 10 the width is 180
  // and the centre 100; vertically, 20 and 80 give 60 and 50.
  inner->rightAnchor.Set(bg->sceneObject(), 1, -10);
  inner->bottomAnchor.Set(bg->sceneObject(), 0, 20);
  inner->topAnchor.Set(bg->sceneObject(), 1, -20);
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(inner->width(), 180);
  EXPECT_EQ(inner->height(), 60);
  EXPECT_EQ(glm::vec2(inner->transform().localPosition()), glm::vec2(100, 50));
  bg->transform().SetLocalPosition({30, 0, 0});
  // The anchors are applied again in this frame and bring inner along by the same 30 units.
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(glm::vec2(inner->transform().localPosition()), glm::vec2(130, 50));
}

TEST_F(WidgetSizeTest, SetParentResetsScaleAndPosition) {
  auto* layer = engine::SceneObject::Create("layer");
  auto* panel = engine::SceneObject::Create("panel");
  panel->transform().SetLocalPosition({5, 5, 0});
  panel->transform().SetLocalScale(glm::vec3(2.0f));
  panel->transform().SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 0, 1)));
  widgets::WidgetTools::SetParent(&layer->transform(), panel);
  EXPECT_EQ(panel->parent(), layer);
  EXPECT_EQ(panel->transform().localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(panel->transform().localScale(), glm::vec3(1.0f));
  // The rotation, unlike position and scale, is kept. It is compared with a tolerance because the
  // angle is worked back from a quaternion.
  EXPECT_NEAR(glm::angle(panel->transform().localRotation()), 0.5f, 1e-5f);

  // A null parent is allowed and puts the object at the top of the scene; a null child throws.
  widgets::WidgetTools::SetParent(nullptr, panel);
  EXPECT_EQ(panel->parent(), nullptr);
  EXPECT_THROW(widgets::WidgetTools::SetParent(&layer->transform(), nullptr),
               std::invalid_argument);
}

}  // namespace
