#pragma once

#include <any>
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/Delegate.h"
#include "widgets/kit/EventReceiver.h"

namespace widgets {

// Turns the event camera's named events on its object into callbacks. Clicks closer than
// ClickIntervalTime (scaled seconds) to the last delivered one are dropped.
class UIEventListener : public engine::Component, public widgets::kit::EventReceiver {
 public:
  using VoidDelegate = widgets::kit::Delegate<engine::SceneObject*>;
  using BoolDelegate = widgets::kit::Delegate<engine::SceneObject*, bool>;
  using FloatDelegate = widgets::kit::Delegate<engine::SceneObject*, float>;
  using VectorDelegate = widgets::kit::Delegate<engine::SceneObject*, glm::vec2>;
  using ObjectDelegate = widgets::kit::Delegate<engine::SceneObject*, engine::SceneObject*>;
  using KeyCodeDelegate = widgets::kit::Delegate<engine::SceneObject*, int>;

  std::any parameter;  // the caller's value; the listener never reads it
  VoidDelegate onSubmit;
  VoidDelegate onClick;
  VoidDelegate onDoubleClick;
  BoolDelegate onHover;
  BoolDelegate onPress;
  BoolDelegate onSelect;
  FloatDelegate onScroll;
  VoidDelegate onDragStart;
  VectorDelegate onDrag;
  VoidDelegate onDragOver;
  VoidDelegate onDragOut;
  VoidDelegate onDragEnd;
  ObjectDelegate onDrop;
  KeyCodeDelegate onKey;
  BoolDelegate onTooltip;
  float ClickIntervalTime = 0.3f;
  float mLastClickTime = 0.0f;

  // The listener on `go`, added when there is none. Throws std::invalid_argument for a missing
  // object.
  static UIEventListener* Get(engine::SceneObject* go);
  // The same, with `parameter` set to `obj` (also on a listener that was there).
  static UIEventListener* Get(engine::SceneObject* go, std::any obj);

  void OnSubmit() override;
  void OnClick() override;
  void OnDoubleClick() override;
  void OnHover(bool over) override;
  void OnPress(bool pressed) override;
  void OnSelect(bool selected) override;
  void OnScroll(float delta) override;
  void OnDragStart() override;
  void OnDrag(glm::vec2 delta) override;
  void OnDragOver(engine::SceneObject* dragged) override;
  void OnDragOut(engine::SceneObject* dragged) override;
  void OnDragEnd() override;
  void OnDrop(engine::SceneObject* dropped) override;
  void OnKey(int key) override;
  void OnTooltip(bool show) override;

 private:
  // Events other than the drags need an enabled collider on the object.
  bool ColliderEnabled() const;
};

}  // namespace widgets
