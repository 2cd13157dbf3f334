#include "render/FlareTarget.h"

#include "platform/engine/Transform.h"
#include "render/LensFlarePass.h"

namespace render {

glm::vec3 FlareTarget::SourcePosition() const {
  return transform().position() - transform().forward() * kSourceDistance;
}

void FlareTarget::OnEnable() {
  LensFlarePass::activeTarget = this;
}

void FlareTarget::OnDisable() {
  // Whichever target was active: the last one enabled wins, any one disabled ends the flare.
  LensFlarePass::activeTarget = nullptr;
}

void FlareTarget::OnDestroy() {
  assetModel = nullptr;
}

}  // namespace render
