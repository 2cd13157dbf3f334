#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"

namespace widgets::kit {

// A box in the object's own space that the event camera's rays hit. A box of zero depth is a
// rectangle in the plane z = center.z.
class BoxCollider : public engine::Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};

  // Distance along the world ray to the hit, or nothing.
  std::optional<float> Raycast(const glm::vec3& origin, const glm::vec3& direction) const;

  // Enabled colliders on active objects, in the order they were enabled.
  static const std::vector<BoxCollider*>& active();

  void OnEnable() override;
  void OnDisable() override;
  void ReadFields(const nlohmann::json& fields) override;
};

}  // namespace widgets::kit
