#pragma once

namespace widgets::kit {

class UIWidget;

// Geometry helpers of the widget toolkit.
class WidgetMath {
 public:
  // Moves the widget's left, bottom, right and top sides by the given amounts (its local
  // units; positive is right or up), rounded to whole units. The widget keeps its minimum size
  // (the sides that moved give way) and its pivot; its position, size and the offsets of its
  // anchored sides follow.
  static void AdjustWidget(UIWidget* w, float left, float bottom, float right, float top);
};

}  // namespace widgets::kit
