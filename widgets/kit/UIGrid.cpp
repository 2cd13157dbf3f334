/*
 * Places a grid's active children on a raster, shifts the block to its pivot, and eases single
 * objects toward a target position. The shift measures the block from the cells' current
 * positions, so Reposition writes the raster first. The spring runs from its own update, moving by
 * a fraction of the remaining gap until it is close enough to snap and disable itself.
 */
#include "widgets/kit/UIGrid.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "widgets/kit/Fields.h"

namespace widgets::kit {

WRENHOLD_COMPONENT(UIGrid);
WRENHOLD_COMPONENT(SpringPosition);

void UIGrid::Reposition() {
  std::vector<engine::Transform*> cells;
  for (engine::Transform* c : transform().children())
    if (c->sceneObject()->activeSelf()) cells.push_back(c);
  PlaceOnRaster(cells);
  if (arrangement != Arrangement::Free) ShiftToPivot(cells);
}

void UIGrid::ReadFields(const nlohmann::json& fields) {
  ReadEnum(fields, "arrangement", arrangement);
  ReadField(fields, "cellWidth", cellWidth);
  ReadField(fields, "cellHeight", cellHeight);
  ReadField(fields, "maxPerLine", maxPerLine);
  ReadField(fields, "pivot", pivot);
}

void UIGrid::PlaceOnRaster(std::span<engine::Transform* const> cells) const {
  if (arrangement == Arrangement::Free) return;
  int x = 0, y = 0;
  for (engine::Transform* t : cells) {
    float z = t->localPosition().z;
    glm::vec3 p = arrangement == Arrangement::Horizontal
                      ? glm::vec3(cellWidth * x, -cellHeight * y, z)
                      : glm::vec3(cellWidth * y, -cellHeight * x, z);
    t->SetLocalPosition(p);
    // With maxPerLine 3 the fifth cell has x = 1 and y = 1. A value of 0 or less never wraps, so y
    // stays 0.
    if (++x >= maxPerLine && maxPerLine > 0) {
      x = 0;
      ++y;
    }
  }
}

void UIGrid::ShiftToPivot(std::span<engine::Transform* const> cells) const {
  if (pivot == Pivot::TopLeft || cells.empty()) return;
  // The block runs right and down from the first cell.
  float width = 0, height = 0;
  // Extents run between cell positions and leave out the size of the last cell: three columns 200
  // apart give a width of 400, and a pivot offset of 0.5 then shifts x by -200. A single cell has
  // no extent and stays put.
  glm::vec3 origin = cells.front()->localPosition();
  for (engine::Transform* t : cells) {
    glm::vec3 p = t->localPosition();
    width = std::max(width, p.x - origin.x);
    height = std::max(height, origin.y - p.y);
  }
  glm::vec2 po = PivotOffset(pivot);
  glm::vec3 shift(-po.x * width, height * (1.0f - po.y), 0.0f);
  for (engine::Transform* t : cells) {
    auto* spring = t->sceneObject()->GetComponent<SpringPosition>();
    if (spring && spring->enabled())
      spring->target += shift;
    else
      t->SetLocalPosition(t->localPosition() + shift);
  }
}

SpringPosition* SpringPosition::Begin(engine::SceneObject* go, const glm::vec3& pos,
                                      float strength) {
  auto* s = go->GetComponent<SpringPosition>();
  // An existing spring is reused, so a second call redirects the motion from wherever the object
  // is now.
  if (!s) s = go->AddComponent<SpringPosition>();
  s->target = pos;
  s->strength = strength;
  s->SetEnabled(true);
  return s;
}

void SpringPosition::OnUpdate() {
  glm::vec3 p = transform().localPosition();
  // Exponential decay makes the motion independent of frame rate. Strength 10 over 0.1 seconds
  // closes about 63 percent of the gap, whether in one step or several, and with nonnegative
  // strength the step cannot overshoot.
  float k = 1.0f - std::exp(-strength * engine::Time::deltaTime());
  glm::vec3 next = p + (target - p) * k;
  // The decay only approaches the target, so the last hundredth of a unit is snapped; otherwise
  // the spring would keep running.
  if (glm::length(target - next) < 0.01f) {
    next = target;
    SetEnabled(false);
  }
  transform().SetLocalPosition(next);
}

void SpringPosition::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "target", target);
  ReadField(fields, "strength", strength);
}

}  // namespace widgets::kit
