#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"

namespace gfx {
class Camera;
}

namespace widgets::kit {

// The rectangle of the engine's own UI components: anchors in the parent's rectangle (as
// fractions), a pivot and a size. The anchored position is the pivot's offset from the anchor
// point, so with both anchors at the parent's pivot it equals the local position.
class RectTransform : public engine::Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{100.0f};

  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  // The rectangle in its own space (x, y from the pivot).
  engine::Rect rect() const;

  void ReadFields(const nlohmann::json& fields) override;

 private:
  glm::vec2 AnchorReference() const;
};

class RectTransformUtility {
 public:
  // Where the screen point's ray through `camera` meets the rectangle's plane, in its local
  // space. Without a camera screen pixels are world units (an overlay). False when the ray
  // runs along the plane or there is no rectangle.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screen,
                                                 const gfx::Camera* camera, glm::vec2* local);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screen,
                                           const gfx::Camera* camera);
};

}  // namespace widgets::kit
