#pragma once

#include <glm/glm.hpp>

namespace engine {
class SceneObject;
}

namespace widgets::kit {

// The named events of the event camera. A component that implements this receives the events
// of its scene object; every method does nothing unless overridden.
class EventReceiver {
 public:
  virtual ~EventReceiver() = default;
  virtual void OnPress(bool /*pressed*/) {}
  virtual void OnClick() {}
  virtual void OnDoubleClick() {}
  virtual void OnHover(bool /*over*/) {}
  virtual void OnSelect(bool /*selected*/) {}
  virtual void OnScroll(float /*delta*/) {}
  virtual void OnDragStart() {}
  virtual void OnDrag(glm::vec2 /*delta*/) {}
  virtual void OnDragOver(engine::SceneObject* /*dragged*/) {}
  virtual void OnDragOut(engine::SceneObject* /*dragged*/) {}
  virtual void OnDragEnd() {}
  virtual void OnDrop(engine::SceneObject* /*dropped*/) {}
  virtual void OnKey(int /*key*/) {}
  virtual void OnSubmit() {}
  virtual void OnTooltip(bool /*show*/) {}
};

}  // namespace widgets::kit
