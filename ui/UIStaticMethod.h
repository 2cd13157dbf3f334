#pragma once

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace ui {

class UIStaticMethod {
 public:
  // Sets the object's own active flag when it differs; nothing for a missing or destroyed one.
  static void CustomActive(engine::SceneObject* go, bool visible);
  // The same on the object that carries the component.
  static void CustomActive(engine::Component* component, bool visible);
};

}  // namespace ui
