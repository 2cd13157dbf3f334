/*
 * Positions a rectangle by anchoring its sides to other objects. Target paths are resolved on
 * creation and again at start, and the anchors are then evaluated at start and on each update.
 * UpdateAnchors measures the current sides in the parent's space, resolves each anchor in that
 * same space and passes the four results to OnAnchor, which applies them. Sides, targets and
 * offsets are thus compared in one coordinate system, whatever the target's place in the
 * hierarchy.
 */
#include "widgets/kit/UIRect.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "widgets/kit/Fields.h"
#include "widgets/kit/ObjectPath.h"

namespace widgets::kit {
namespace {
void ReadAnchor(const nlohmann::json& fields, const char* key, UIRect::AnchorPoint& a) {
  // A missing key leaves the anchor as it was, so partial field data is fine.
  if (!fields.is_object() || !fields.contains(key)) return;
  const auto& f = fields[key];
  ReadField(f, "target", a.targetPath);
  ReadField(f, "relative", a.relative);
  ReadField(f, "absolute", a.absolute);
}

glm::vec3 ToParentSpace(const engine::Transform& self, const glm::vec3& world) {
  const engine::Transform* p = self.parent();
  // A root object has no parent, so its parent space is world space.
  return p ? p->InverseTransformPoint(world) : world;
}
}  // namespace

std::array<glm::vec3, 4> UIRect::worldCorners() const {
  auto corners = localCorners();
  glm::mat4 m = transform().localToWorldMatrix();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
  return corners;
}

UIRect* UIRect::parentRect() const {
  // The search starts above this object and passes over ancestors that have no rect.
  for (engine::Transform* t = transform().parent(); t; t = t->parent())
    if (auto* r = t->sceneObject()->GetComponent<UIRect>()) return r;
  return nullptr;
}

void UIRect::OnCreate() {
  ResolveTargetPaths();
}

void UIRect::OnStart() {
  ResolveTargetPaths();  // a template sets its fields after the object was made
  if (isAnchored()) UpdateAnchors();
}

void UIRect::OnUpdate() {
  if (isAnchored()) UpdateAnchors();
}

void UIRect::ReadFields(const nlohmann::json& fields) {
  ReadAnchor(fields, "leftAnchor", leftAnchor);
  ReadAnchor(fields, "rightAnchor", rightAnchor);
  ReadAnchor(fields, "bottomAnchor", bottomAnchor);
  ReadAnchor(fields, "topAnchor", topAnchor);
}

void UIRect::RemapReferences(const engine::CloneMap& map) {
  for (AnchorPoint* a : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor})
    map.Remap(a->target);
}

void UIRect::ResolveTargetPaths() {
  for (AnchorPoint* a : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor})
    ResolveOnce(sceneObject(), a->target, a->targetPath);
}

glm::vec4 UIRect::SidesInParent() const {
  auto corners = localCorners();
  glm::mat4 m = transform().localMatrix();
  // The seeds lie far outside normal coordinates, so the first corner replaces them. Taking the
  // minimum and maximum over the corners keeps left at or below right even when the rect is
  // rotated or mirrored; a rotated rect yields its enclosing box.
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const auto& c : corners) {
    glm::vec2 p(m * glm::vec4(c, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x, hi.y};
}

float UIRect::ResolveSide(const AnchorPoint& a, bool horizontal, float fallback) const {
  engine::SceneObject* target = a.target.get();
  // Without a usable target the side keeps the fallback, which is its current position.
  if (!target || target->IsDestroying()) return fallback;
  int axis = horizontal ? 0 : 1;
  if (auto* rect = target->GetComponent<UIRect>()) {
    float lo = 1e30f, hi = -1e30f;
    for (const auto& c : rect->worldCorners()) {
      float v = ToParentSpace(transform(), c)[axis];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Relative picks a point across the target's extent and absolute adds an offset in parent
    // units. For a target from 100 to 300, relative 0.5 and absolute 10 give 210.
    return lo + (hi - lo) * a.relative + static_cast<float>(a.absolute);
  }
  // A target without a rect is a single point, so relative has no effect here.
  return ToParentSpace(transform(), target->transform().position())[axis] +
         static_cast<float>(a.absolute);
}

void UIRect::UpdateAnchors() {
  // Measured before anything moves, since these sides serve both as fallbacks and as the size to
  // preserve. For a rect from 0 to 100 with only its left side anchored, a left result of 20 puts
  // the right side at 120. With both sides anchored, the rect stretches between them.
  glm::vec4 s = SidesInParent();
  float l = ResolveSide(leftAnchor, true, s.x), r = ResolveSide(rightAnchor, true, s.z);
  float b = ResolveSide(bottomAnchor, false, s.y), t = ResolveSide(topAnchor, false, s.w);
  // A side without a target follows the anchored one, so that the size stays.
  if (!rightAnchor.target && leftAnchor.target) r = l + (s.z - s.x);
  if (!leftAnchor.target && rightAnchor.target) l = r - (s.z - s.x);
  if (!topAnchor.target && bottomAnchor.target) t = b + (s.w - s.y);
  if (!bottomAnchor.target && topAnchor.target) b = t - (s.w - s.y);
  OnAnchor(l, b, r, t);
}

}  // namespace widgets::kit
