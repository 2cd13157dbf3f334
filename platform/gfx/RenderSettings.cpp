/*
 * Keeps the scene's lighting values as static data shared by the whole process. The defaults are
 * written twice, at the definitions and in Reset, so both places must change together or Reset
 * restores different values from those at startup.
 */
#include "platform/gfx/RenderSettings.h"

#include "platform/engine/Object.h"
#include "platform/gfx/Material.h"

namespace gfx {
namespace {
engine::ObjectRef<Material> sky;
}

AmbientMode RenderSettings::ambientMode = AmbientMode::Flat;
Color RenderSettings::ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
Color RenderSettings::ambientEquatorColor{0.11f, 0.13f, 0.13f, 1.0f};
Color RenderSettings::ambientGroundColor{0.05f, 0.04f, 0.03f, 1.0f};
float RenderSettings::ambientIntensity = 1.0f;
float RenderSettings::reflectionIntensity = 1.0f;
Color RenderSettings::subtractiveShadowColor{0.42f, 0.48f, 0.63f, 1.0f};

Material* RenderSettings::skybox() {
  return sky.get();
}
void RenderSettings::SetSkybox(Material* m) {
  sky = m;
}

// Trilight averages the three colours; the other modes use ambientLight alone. With the defaults,
// Trilight red is (0.21 + 0.11 + 0.05) / 3, about 0.123, before the intensity is applied.
glm::vec3 RenderSettings::ambientProbeConstant() {
  glm::vec3 c(ambientLight);
  if (ambientMode == AmbientMode::Trilight)
    c = (glm::vec3(ambientLight) + glm::vec3(ambientEquatorColor) + glm::vec3(ambientGroundColor)) /
        3.0f;
  return c * ambientIntensity;
}

void RenderSettings::Reset() {
  sky.reset();
  ambientMode = AmbientMode::Flat;
  ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
  ambientEquatorColor = {0.11f, 0.13f, 0.13f, 1.0f};
  ambientGroundColor = {0.05f, 0.04f, 0.03f, 1.0f};
  ambientIntensity = 1.0f;
  reflectionIntensity = 1.0f;
  subtractiveShadowColor = {0.42f, 0.48f, 0.63f, 1.0f};
}

}  // namespace gfx
