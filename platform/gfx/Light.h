#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/gfx/Types.h"

namespace gfx {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// A light source; directional lights shine along the transform's forward axis.
class Light : public engine::Component {
 public:
  Light();
  Light(const Light& other);
  ~Light() override;

  LightType type = LightType::Directional;
  Color color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;       // full outer angle, degrees
  float innerSpotAngle = 21.8f;  // full inner angle, degrees
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1.0f;
  float shadowBias = 0.05f;
  float shadowNormalBias = 0.4f;
  float shadowNearPlane = 0.2f;
  int cullingMask = -1;

  // Active and enabled lights in creation order. The list is one buffer, filled anew by each
  // call (so a frame asks without allocating): copy it to keep it past the next call.
  static const std::vector<Light*>& allLights();

  std::string_view TypeName() const override { return "Light"; }
};

}  // namespace gfx
