#pragma once

#include "platform/gfx/Types.h"

namespace gfx {

class Material;

enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };

// Scene lighting environment: the sky box, ambient light and reflection terms.
class RenderSettings {
 public:
  static Material* skybox();
  static void SetSkybox(Material* material);

  static AmbientMode ambientMode;
  static Color ambientLight;  // flat colour; the sky colour of the trilight
  static Color ambientEquatorColor;
  static Color ambientGroundColor;
  static float ambientIntensity;
  static float reflectionIntensity;
  static Color subtractiveShadowColor;

  // Constant (L0) term of the ambient probe for each channel, linear.
  static glm::vec3 ambientProbeConstant();
  static void Reset();
};

}  // namespace gfx
