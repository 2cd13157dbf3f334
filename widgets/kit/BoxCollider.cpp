/*
 * Keeps the list of enabled box colliders and intersects world rays with them. OnEnable and
 * OnDisable maintain the list that active() exposes, while Raycast takes the ray into the object's
 * space and clips it against the box's three pairs of faces.
 */
#include "widgets/kit/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "widgets/kit/Fields.h"

namespace widgets::kit {
namespace {
std::vector<BoxCollider*>& registry() {
  static auto* list = new std::vector<BoxCollider*>();
  return *list;
}
}  // namespace

WRENHOLD_COMPONENT(BoxCollider);

// This is the live list, not a copy: enabling or disabling a collider while iterating over it
// invalidates the iterators.
const std::vector<BoxCollider*>& BoxCollider::active() {
  return registry();
}

void BoxCollider::OnEnable() {
  registry().push_back(this);
}

void BoxCollider::OnDisable() {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void BoxCollider::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "center", center);
  ReadField(fields, "size", size);
}

std::optional<float> BoxCollider::Raycast(const glm::vec3& origin,
                                          const glm::vec3& direction) const {
  glm::mat4 toLocal = transform().worldToLocalMatrix();
  glm::vec3 o(toLocal * glm::vec4(origin, 1.0f));
  // With w = 0 the direction ignores translation. It is not normalised, so t means the same on the
  // local and the world ray: at scale 2, a world z of -10 becomes -5 and a step of 1 becomes 0.5,
  // and both reach z = 0 at t = 10.
  glm::vec3 d(toLocal * glm::vec4(direction, 0.0f));
  glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tNear = -INFINITY, tFar = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(d[axis]) < 1e-12f) {
      // Parallel to this pair of faces: inside the slab or no hit (a flat box counts its plane).
      if (o[axis] < lo[axis] - 1e-4f || o[axis] > hi[axis] + 1e-4f) return std::nullopt;
      continue;
    }
    float t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar + 1e-6f) return std::nullopt;
  }
  // The box lies wholly behind the origin. An origin inside it has a negative tNear, which the
  // clamp below turns into distance 0.
  if (tFar < 0) return std::nullopt;
  // Distances are measured in world units along the world ray.
  float t = std::max(tNear, 0.0f);
  glm::vec3 hitWorld(transform().localToWorldMatrix() * glm::vec4(o + d * t, 1.0f));
  return glm::length(hitWorld - origin);
}

}  // namespace widgets::kit
