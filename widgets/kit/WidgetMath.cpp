#include "widgets/kit/WidgetMath.h"

#include <cmath>

#include "widgets/kit/UIWidget.h"

namespace widgets::kit {
namespace {
int Whole(float v) {
  return static_cast<int>(std::floor(v + 0.5f));
}

// When the sides would come closer than `minimum`, the sides that moved give way: one alone
// takes the whole shortfall, two share it.
void KeepMinimum(int size, int minimum, int& lo, int& hi) {
  int shortfall = minimum - (size + hi - lo);
  if (shortfall <= 0) return;
  if (lo != 0 && hi == 0) {
    lo -= shortfall;
  } else if (hi != 0 && lo == 0) {
    hi += shortfall;
  } else {
    lo -= shortfall / 2;
    hi += shortfall - shortfall / 2;
  }
}
}  // namespace

void WidgetMath::AdjustWidget(UIWidget* w, float left, float bottom, float right, float top) {
  if (!w) return;
  int l = Whole(left), b = Whole(bottom), r = Whole(right), t = Whole(top);
  KeepMinimum(w->width(), w->minWidth(), l, r);
  KeepMinimum(w->height(), w->minHeight(), b, t);
  if (l == 0 && b == 0 && r == 0 && t == 0) return;

  // The pivot point moves by the pivot's share of each side's movement.
  glm::vec2 piv = w->pivotOffset();
  glm::vec3 shift(l * (1.0f - piv.x) + r * piv.x, b * (1.0f - piv.y) + t * piv.y, 0.0f);
  engine::Transform& tr = w->transform();
  shift = tr.localRotation() * (tr.localScale() * shift);
  tr.SetLocalPosition(tr.localPosition() + shift);

  w->SetDimensions(w->width() + r - l, w->height() + t - b);

  if (w->leftAnchor.target) w->leftAnchor.absolute += l;
  if (w->rightAnchor.target) w->rightAnchor.absolute += r;
  if (w->bottomAnchor.target) w->bottomAnchor.absolute += b;
  if (w->topAnchor.target) w->topAnchor.absolute += t;
}

}  // namespace widgets::kit
