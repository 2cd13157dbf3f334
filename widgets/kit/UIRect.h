#pragma once

#include <array>
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace widgets::kit {

// Base of everything with a rectangle in the interface (widgets and panels): the four side
// anchors, alpha and corners.
class UIRect : public engine::Component {
 public:
  // One side's anchor: the side sits at `relative` across the target's extent on that axis
  // (0 = its left or bottom, 1 = its right or top) plus `absolute` units. A target without a
  // rectangle counts as a point at its position.
  struct AnchorPoint {
    engine::ObjectRef<engine::SceneObject> target;
    float relative = 0.0f;
    int absolute = 0;
    std::string targetPath;  // from a template: "../name" steps up, then down by name

    void Set(engine::SceneObject* t, float rel, int abs) {
      target = t;
      relative = rel;
      absolute = abs;
    }
  };

  AnchorPoint leftAnchor, rightAnchor, bottomAnchor, topAnchor;

  virtual bool isAnchoredHorizontally() const { return leftAnchor.target || rightAnchor.target; }
  virtual bool isAnchoredVertically() const { return bottomAnchor.target || topAnchor.target; }
  bool isAnchored() const {
    return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
  }

  virtual float alpha() const = 0;
  virtual void SetAlpha(float value) = 0;
  // Alpha times the alpha of the rectangles above it.
  virtual float CalculateFinalAlpha() const = 0;

  // Corners in the object's own space: bottom-left, top-left, top-right, bottom-right.
  virtual std::array<glm::vec3, 4> localCorners() const = 0;
  std::array<glm::vec3, 4> worldCorners() const;

  // Moves the anchored sides to their targets (OnAnchor does the moving).
  void UpdateAnchors();

  // The nearest rectangle above this one, or null.
  UIRect* parentRect() const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  // Sides already resolved in the parent's space (left, bottom, right, top); a side without a
  // target keeps its current value.
  virtual void OnAnchor(float /*left*/, float /*bottom*/, float /*right*/, float /*top*/) {}
  // The current sides in the parent's space (for sides that have no target).
  glm::vec4 SidesInParent() const;

 private:
  void ResolveTargetPaths();
  float ResolveSide(const AnchorPoint& a, bool horizontal, float fallback) const;
};

}  // namespace widgets::kit
