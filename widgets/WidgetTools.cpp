/*
 * Hangs a scene object under a transform; the parent goes in first because the scale and position
 * set next are relative to it.
 */
#include "widgets/WidgetTools.h"

#include <stdexcept>

#include "platform/engine/SceneObject.h"

namespace widgets {

void WidgetTools::SetParent(engine::Transform* p, engine::SceneObject* c) {
  if (!c || c->IsDestroying())
    throw std::invalid_argument("WidgetTools::SetParent: the object to attach is missing");
  c->transform().SetParent(p);
  c->transform().SetLocalScale(glm::vec3(1.0f));
  c->transform().SetLocalPosition(glm::vec3(0.0f));
}

}  // namespace widgets
