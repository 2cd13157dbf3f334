#pragma once

#include <glm/glm.hpp>
#include <span>

#include "platform/engine/Component.h"
#include "widgets/kit/Pivot.h"

namespace engine {
class Transform;
}

namespace widgets::kit {

// Lays its active children out on a raster of cells, line by line.
class UIGrid : public engine::Component {
 public:
  enum class Arrangement { Horizontal = 0, Vertical = 1, Free = 2 };

  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200.0f;
  float cellHeight = 200.0f;
  int maxPerLine = 0;  // cells per line; below 1 a single line
  Pivot pivot = Pivot::TopLeft;

  // Places the active children in child order.
  virtual void Reposition();

  void ReadFields(const nlohmann::json& fields) override;

 protected:
  // The k-th cell of a line at x = cellWidth * k, line r at y = -cellHeight * r (Vertical swaps
  // the roles); z stays. Nothing for Free.
  void PlaceOnRaster(std::span<engine::Transform* const> cells) const;
  // Shifts the cells so that the block they span (from the first cell's position to the
  // farthest one) sits at the pivot: x by -pivot.x * width, y by (1 - pivot.y) * height. A
  // cell with an enabled position spring has the spring's target shifted instead.
  void ShiftToPivot(std::span<engine::Transform* const> cells) const;
};

// Moves the object's local position toward `target`, faster with more strength, and stops
// (disabling itself) once there.
class SpringPosition : public engine::Component {
 public:
  glm::vec3 target{0.0f};
  float strength = 10.0f;

  static SpringPosition* Begin(engine::SceneObject* go, const glm::vec3& pos, float strength);
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;
};

}  // namespace widgets::kit
