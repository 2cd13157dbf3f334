#include "platform/gfx/Light.h"

#include "platform/gfx/internal/Live.h"

namespace gfx {

using Lights = detail::Live<Light>;

Light::Light() {
  Lights::Add(this);
}
Light::Light(const Light& o)
    : engine::Component(o),
      type(o.type),
      color(o.color),
      intensity(o.intensity),
      range(o.range),
      spotAngle(o.spotAngle),
      innerSpotAngle(o.innerSpotAngle),
      shadows(o.shadows),
      shadowStrength(o.shadowStrength),
      shadowBias(o.shadowBias),
      shadowNormalBias(o.shadowNormalBias),
      shadowNearPlane(o.shadowNearPlane),
      cullingMask(o.cullingMask) {
  Lights::Add(this);
}
Light::~Light() {
  Lights::Remove(this);
}

std::vector<Light*> Light::allLights() {
  return Lights::Where([](Light* l) { return l->isActiveAndEnabled(); });
}

}  // namespace gfx
