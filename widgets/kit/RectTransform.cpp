/*
 * Computes UI rectangles from anchors, pivot and size, and tests screen points against them.
 * Nothing is cached: rect() recurses up through the parents that have a RectTransform, so a change
 * to an ancestor's size shows at once. A hit test turns the screen point into a ray, then into a
 * point on the rectangle's plane, then into local coordinates to compare with rect().
 */
#include "widgets/kit/RectTransform.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "widgets/kit/Fields.h"

namespace widgets::kit {

WRENHOLD_COMPONENT(RectTransform);

// The point in the parent's space that anchored positions count from. Between split anchors the
// pivot picks the place: anchors 0 and 1 with pivot 0.25 give a quarter of the width. Without a
// parent rectangle it is the origin.
glm::vec2 RectTransform::AnchorReference() const {
  engine::SceneObject* parent = sceneObject()->parent();
  auto* pr = parent ? parent->GetComponent<RectTransform>() : nullptr;
  if (!pr) return glm::vec2(0.0f);
  engine::Rect r = pr->rect();
  glm::vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  return {r.x + r.width * anchor.x, r.y + r.height * anchor.y};
}

glm::vec2 RectTransform::anchoredPosition() const {
  return glm::vec2(transform().localPosition()) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  glm::vec2 at = AnchorReference() + p;
  transform().SetLocalPosition({at.x, at.y, transform().localPosition().z});
}

engine::Rect RectTransform::rect() const {
  glm::vec2 size = sizeDelta;
  engine::SceneObject* parent = sceneObject()->parent();
  if (auto* pr = parent ? parent->GetComponent<RectTransform>() : nullptr) {
    engine::Rect r = pr->rect();
    // sizeDelta is added to the anchors' span: in a parent 200 wide, anchors 0 and 1 with -20 give
    // 180.
    size += (anchorMax - anchorMin) * glm::vec2(r.width, r.height);
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "anchorMin", anchorMin);
  ReadField(fields, "anchorMax", anchorMax);
  ReadField(fields, "pivot", pivot);
  ReadField(fields, "sizeDelta", sizeDelta);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect,
                                                              glm::vec2 screen,
                                                              const gfx::Camera* camera,
                                                              glm::vec2* local) {
  if (!rect || !local) return false;
  glm::vec3 origin(screen, -1000.0f), dir(0, 0, 1);
  if (camera) camera->ScreenPointToRay(screen, &origin, &dir);
  const engine::Transform& t = rect->transform();
  glm::vec3 normal = t.rotation() * glm::vec3(0, 0, 1);
  float along = glm::dot(dir, normal);
  if (std::fabs(along) < 1e-9f) return false;
  // Ray against plane: for an overlay rectangle at z 0 facing the ray, (0 + 1000) / 1 = 1000 units
  // along.
  float dist = glm::dot(t.position() - origin, normal) / along;
  *local = glm::vec2(t.InverseTransformPoint(origin + dir * dist));
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screen,
                                                        const gfx::Camera* camera) {
  glm::vec2 p;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, &p)) return false;
  engine::Rect r = rect->rect();
  // Edges count as inside.
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace widgets::kit
