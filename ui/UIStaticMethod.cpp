/*
 * Sets an object's own active flag, given the object or one of its components, skipping null,
 * dying and already matching ones.
 */
#include "ui/UIStaticMethod.h"

#include "platform/engine/SceneObject.h"

namespace ui {

void UIStaticMethod::CustomActive(engine::SceneObject* go, bool visible) {
  if (go && !go->IsDestroying() && go->activeSelf() != visible) go->SetActive(visible);
}

void UIStaticMethod::CustomActive(engine::Component* component, bool visible) {
  if (component && !component->IsDestroying()) CustomActive(component->sceneObject(), visible);
}

}  // namespace ui
