/*
 * Keeps a widget's rectangle, colour and panel membership, and refills its geometry when flagged
 * as changed. A size request goes straight to SetDimensions or, on an anchored axis, through
 * WidgetMath, which moves the sides and then calls SetDimensions itself. Changes raise mChanged;
 * UpdateGeometry consumes it, fills in local space and transforms the result into the panel's
 * space. FindPanel and OnDisable change mPanel together with the panel's own list, so the two stay
 * in step.
 */
#include "widgets/kit/UIWidget.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/SceneObject.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/WidgetMath.h"

namespace widgets::kit {
namespace {
// Nearest integer, halves to the even neighbour.
int RoundHalfEven(float v) {
  // 2.5 stays at 2 and 3.5 becomes 4. For -2.5 the floor is -3 and fmod gives -1, hence the test
  // against zero rather than one; the result is -2.
  float f = std::floor(v);
  float rest = v - f;
  if (rest > 0.5f || (rest == 0.5f && std::fmod(f, 2.0f) != 0.0f)) f += 1.0f;
  return static_cast<int>(f);
}

bool IsLeftPivot(UIWidget::Pivot p) {
  return p == UIWidget::Pivot::TopLeft || p == UIWidget::Pivot::Left ||
         p == UIWidget::Pivot::BottomLeft;
}
bool IsRightPivot(UIWidget::Pivot p) {
  return p == UIWidget::Pivot::TopRight || p == UIWidget::Pivot::Right ||
         p == UIWidget::Pivot::BottomRight;
}
bool IsBottomPivot(UIWidget::Pivot p) {
  return p == UIWidget::Pivot::BottomLeft || p == UIWidget::Pivot::Bottom ||
         p == UIWidget::Pivot::BottomRight;
}
bool IsTopPivot(UIWidget::Pivot p) {
  return p == UIWidget::Pivot::TopLeft || p == UIWidget::Pivot::Top ||
         p == UIWidget::Pivot::TopRight;
}

// How far the low and high side of an axis move for a size change of `d`. Anchored on both
// sides, the pivot's side stays and a centred pivot moves both by half of `d` made even;
// anchored low only, the high side moves; otherwise the low side. False when nothing moves.
bool SidesToMove(int d, bool lowAnchored, bool highAnchored, bool pivotLow, bool pivotHigh,
                 float& lo, float& hi) {
  // Only one of lo and hi is written here, so callers must start both at 0. Growing by 10 with
  // both sides anchored and a left pivot gives hi = 10; with a right pivot, lo = -10.
  if (!lowAnchored || !highAnchored || pivotLow || pivotHigh) {
    bool moveHigh = lowAnchored && (!highAnchored || pivotLow);
    (moveHigh ? hi : lo) = static_cast<float>(moveHigh ? d : -d);
    return true;
  }
  // With a centred pivot a request from 100 to 101 therefore changes nothing, while 100 to 99 ends
  // at 98.
  int e = d & ~1;  // rounded down to even: 7 -> 6, -7 -> -8
  lo = static_cast<float>(-e / 2);
  hi = static_cast<float>(e / 2);
  return e != 0;
}

// Goes through children of any depth, including those below objects that have no widget; the
// starting object itself is not visited.
template <class F>
void ForEachWidgetBelow(engine::Transform& t, F&& f) {
  for (engine::Transform* c : t.children()) {
    if (auto* w = c->sceneObject()->GetComponent<UIWidget>()) f(w);
    ForEachWidgetBelow(*c, f);
  }
}
}  // namespace

WRENHOLD_COMPONENT(UIWidget);

void UIWidget::SetWidth(int value) {
  if (value < minWidth()) value = minWidth();
  // When the width is derived from the height, a direct request for it is ignored.
  if (value == mWidth || keepAspectRatio == AspectRatioSource::BasedOnHeight) return;
  if (!isAnchoredHorizontally()) return SetDimensions(value, mHeight);
  float left = 0, right = 0;
  if (SidesToMove(value - mWidth, static_cast<bool>(leftAnchor.target),
                  static_cast<bool>(rightAnchor.target), IsLeftPivot(mPivot), IsRightPivot(mPivot),
                  left, right))
    WidgetMath::AdjustWidget(this, left, 0, right, 0);
}

void UIWidget::SetHeight(int value) {
  if (value < minHeight()) value = minHeight();
  if (value == mHeight || keepAspectRatio == AspectRatioSource::BasedOnWidth) return;
  if (!isAnchoredVertically()) return SetDimensions(mWidth, value);
  float bottom = 0, top = 0;
  if (SidesToMove(value - mHeight, static_cast<bool>(bottomAnchor.target),
                  static_cast<bool>(topAnchor.target), IsBottomPivot(mPivot), IsTopPivot(mPivot),
                  bottom, top))
    WidgetMath::AdjustWidget(this, 0, bottom, 0, top);
}

void UIWidget::SetDimensions(int w, int h) {
  if (w == mWidth && h == mHeight) return;
  mWidth = w;
  mHeight = h;
  // Free records the new ratio; the other two modes keep the ratio and overwrite one requested
  // side. With a ratio of 2 based on width, a width of 101 gives 50.5, stored as a height of 50.
  if (keepAspectRatio == AspectRatioSource::Free) {
    // A zero height has no ratio: keep the last one rather than storing an infinity.
    if (h != 0) aspectRatio = static_cast<float>(w) / static_cast<float>(h);
  } else if (keepAspectRatio == AspectRatioSource::BasedOnWidth) {
    if (aspectRatio > 0) mHeight = RoundHalfEven(static_cast<float>(mWidth) / aspectRatio);
  } else if (keepAspectRatio == AspectRatioSource::BasedOnHeight) {
    mWidth = RoundHalfEven(static_cast<float>(mHeight) * aspectRatio);
  }
  // Runs after the aspect rule so that the collider gets the final size.
  if (autoResizeBoxCollider) ResizeCollider();
  MarkAsChanged();
}

void UIWidget::SetPivot(Pivot p) {
  if (p == mPivot) return;
  mPivot = p;
  if (autoResizeBoxCollider) ResizeCollider();
  MarkAsChanged();
}

void UIWidget::SetDepth(int depth) {
  if (depth == mDepth) return;
  mDepth = depth;
  if (mPanel.value) mPanel.value->SortWidgets();
}

void UIWidget::SetColor(const glm::vec4& c) {
  if (c == mColor) return;
  // Has to be compared before mColor is overwritten. A change of red, green or blue concerns this
  // widget alone, but alpha also reaches the widgets below.
  bool alphaChanged = c.a != mColor.a;
  mColor = c;
  if (alphaChanged) {
    SetAlpha(c.a);  // children follow
    return;
  }
  mChanged = true;
}

void UIWidget::SetAlpha(float value) {
  mColor.a = value;
  mChanged = true;
  // Widgets below bake the product of the alphas into their geometry when they fill, so each needs
  // a refill even though its own colour is the same.
  ForEachWidgetBelow(transform(), [](UIWidget* w) { w->mChanged = true; });
}

float UIWidget::CalculateFinalAlpha() const {
  // Recurses up to the topmost rectangle: 0.5 under a parent of 0.5 gives 0.25.
  UIRect* above = parentRect();
  return mColor.a * (above ? above->CalculateFinalAlpha() : 1.0f);
}

int UIWidget::raycastDepth() const {
  // Panel depth 2 and widget depth 15 give 2015. A widget depth of 1000 would tie with depth 0 of
  // the next panel.
  return mPanel.value ? mDepth + mPanel.value->depth() * 1000 : mDepth;
}

std::array<glm::vec3, 4> UIWidget::localCorners() const {
  // The pivot is the local origin: a 100 by 40 widget with offset (0.5, 0.5) runs from (-50, -20)
  // to (50, 20).
  glm::vec2 piv = pivotOffset();
  float x0 = -piv.x * mWidth, y0 = -piv.y * mHeight;
  float x1 = x0 + mWidth, y1 = y0 + mHeight;
  return {glm::vec3(x0, y0, 0), glm::vec3(x0, y1, 0), glm::vec3(x1, y1, 0), glm::vec3(x1, y0, 0)};
}

glm::vec4 UIWidget::drawingDimensions() const {
  glm::vec2 piv = pivotOffset();
  float x0 = -piv.x * mWidth, y0 = -piv.y * mHeight;
  float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
  return {x0 + drawRegion.x * w, y0 + drawRegion.y * h, x0 + drawRegion.z * w,
          y0 + drawRegion.w * h};
}

void UIWidget::MarkAsChanged() {
  mChanged = true;
}

void UIWidget::ResizeCollider() {
  if (!isActiveAndEnabled()) return;
  auto* box = sceneObject()->GetComponent<BoxCollider>();
  if (!box) return;
  auto c = localCorners();
  // Corners 0 and 2 are diagonal, so their midpoint is the centre whatever the pivot; the
  // collider's own z centre is kept.
  box->center = glm::vec3((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, box->center.z);
  box->size = glm::vec3(static_cast<float>(mWidth), static_cast<float>(mHeight), 0.0f);
}

void UIWidget::MakePixelPerfect() {
  glm::vec3 p = transform().localPosition();
  transform().SetLocalPosition({std::round(p.x), std::round(p.y), std::round(p.z)});
}

void UIWidget::InvalidateBatch() {
  mChanged = true;
  if (mPanel.value) mPanel.value->SortWidgets();
}

bool UIWidget::UpdateGeometry(const glm::mat4& panelWorldToLocal, unsigned /*panelVersion*/) {
  bool filled = false;
  if (mChanged) {
    mChanged = false;
    mGeometry->Clear();
    // Must come before OnFill, since drawingColor reads the stored alpha. A faded or empty widget
    // skips the fill but still counts as filled, so the panel learns that its old quads are gone.
    mFinalAlpha = CalculateFinalAlpha();
    if (mFinalAlpha.value > 0.001f && mWidth > 0 && mHeight > 0) OnFill(*mGeometry);
    filled = true;
    ++UIPanel::stats().widgetFills;
  }
  unsigned version = transform().version();
  // The version check avoids the matrix product when nothing moved. The matrix check below catches
  // a widget that moved along with its panel. A fresh fill passes both, because its local-space
  // quads still need transforming.
  if (!filled && version == mGeoVersion.value) return false;
  mGeoVersion = version;
  glm::mat4 m = panelWorldToLocal * transform().localToWorldMatrix();
  if (!filled && m == mLastMatrix.value) return false;
  mLastMatrix = m;
  mGeometry->ApplyTransform(m);
  return true;
}

void UIWidget::FindPanel() {
  UIPanel* p = UIPanel::Find(sceneObject());
  if (p == mPanel.value) return;
  // Leaves the old panel before joining the new one, so no two panels list the widget. With no
  // panel above, it just ends up without one.
  if (mPanel.value) mPanel.value->RemoveWidget(this);
  mPanel = p;
  mChanged = true;
  if (p) p->AddWidget(this);
}

void UIWidget::OnCreate() {
  UIRect::OnCreate();
  mChanged = true;
}

void UIWidget::OnEnable() {
  // Noting the version here spares the next update a second panel search if nothing has moved.
  mCheckedVersion = transform().version();
  mChanged = true;
  FindPanel();
}

void UIWidget::OnDisable() {
  if (mPanel.value) mPanel.value->RemoveWidget(this);
  mPanel = nullptr;
}

void UIWidget::OnUpdate() {
  UIRect::OnUpdate();
  // A move of this object or of one above it may have put it under another panel.
  unsigned version = transform().version();
  if (version != mCheckedVersion.value) {
    mCheckedVersion = version;
    FindPanel();
  }
}

void UIWidget::OnAnchor(float left, float bottom, float right, float top) {
  glm::vec2 piv = pivotOffset();
  glm::vec3 p = transform().localPosition();
  // Places the pivot between the sides: 10 and 110 with a pivot of 0.5 give x = 60 and width 100.
  // SetDimensions is called directly because SetWidth would shift the anchor offsets being
  // applied.
  glm::vec3 pos(left + (right - left) * piv.x, bottom + (top - bottom) * piv.y, p.z);
  if (pos != p) transform().SetLocalPosition(pos);
  SetDimensions(static_cast<int>(std::round(right - left)),
                static_cast<int>(std::round(top - bottom)));
}

void UIWidget::ReadFields(const nlohmann::json& fields) {
  UIRect::ReadFields(fields);
  // Values go straight into the members, so neither the minimum size nor the aspect rule is
  // applied on loading.
  ReadColor(fields, "color", mColor);
  ReadField(fields, "pivot", mPivot);
  ReadField(fields, "width", mWidth);
  ReadField(fields, "height", mHeight);
  ReadField(fields, "depth", mDepth);
  ReadEnum(fields, "keepAspectRatio", keepAspectRatio);
  ReadField(fields, "aspectRatio", aspectRatio);
  ReadField(fields, "autoResizeBoxCollider", autoResizeBoxCollider);
}

}  // namespace widgets::kit
