#pragma once

#include "platform/engine/Component.h"
#include "render/FlareAsset.h"

namespace render {

// Marks the flare source: it lies far behind the object along its forward axis, so the forward
// axis is the direction the light travels. While enabled it is the flare pass's target.
class FlareTarget : public engine::Component {
 public:
  // How far behind the object the source lies.
  static constexpr float kSourceDistance = 10000.0f;

  engine::ObjectRef<FlareAsset> assetModel;

  glm::vec3 SourcePosition() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "FlareTarget"; }
};

}  // namespace render
