/*
 * Registers lights in a shared list as they are constructed and picks the active ones from it on
 * request.
 */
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
  // A copy must register too: it has its own address, which its destructor will remove.
  Lights::Add(this);
}
Light::~Light() {
  Lights::Remove(this);
}

const std::vector<Light*>& Light::allLights() {
  static auto* lights = new std::vector<Light*>();  // outlives static teardown, as Live does
  // Filtering happens at each call, so enabling or disabling a light needs no bookkeeping here.
  Lights::Where([](Light* l) { return l->isActiveAndEnabled(); }, *lights);
  return *lights;
}

}  // namespace gfx
