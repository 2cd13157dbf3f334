#pragma once

#include <glm/glm.hpp>
#include <string_view>

namespace widgets::kit {

// Where a rectangle's origin lies inside it.
enum class Pivot {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Left = 3,
  Center = 4,
  Right = 5,
  BottomLeft = 6,
  Bottom = 7,
  BottomRight = 8,
};

// Fractions of the rectangle from its bottom-left corner: x 0 (left) to 1 (right), y 0 (bottom)
// to 1 (top).
inline glm::vec2 PivotOffset(Pivot p) {
  int i = static_cast<int>(p);
  return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

// "TopLeft", "Center", ... or the number; Center for anything else.
Pivot PivotFromName(std::string_view name);

}  // namespace widgets::kit
