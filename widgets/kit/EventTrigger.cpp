/*
 * Turns pointer input into callbacks on scene objects. A press picks the topmost trigger under the
 * pointer, and that trigger keeps receiving the drag, up and click events until release, wherever
 * the pointer goes. One event record is reused for the whole gesture and passed by address, so
 * callbacks must copy what they want to keep.
 */
#include "widgets/kit/EventTrigger.h"

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/gfx/Camera.h"
#include "widgets/kit/RectTransform.h"

namespace widgets::kit {
namespace {
// Sibling indices from the root: later in this order is drawn later, so on top.
std::vector<int> TreeOrder(engine::SceneObject* o) {
  std::vector<int> path;
  for (engine::Transform* t = &o->transform(); t; t = t->parent())
    path.push_back(t->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
  return path;
}
}  // namespace

WRENHOLD_COMPONENT(EventTrigger);
WRENHOLD_COMPONENT(PointerInput);

void EventTrigger::Execute(EventTriggerType id, BaseEventData* data) {
  if (!triggers) return;
  std::vector<Delegate<BaseEventData*>> calls;  // an entry may change the list
  for (const Entry& e : *triggers)
    if (e.eventID == id) calls.push_back(e.callback);
  for (auto& c : calls) c(data);
}

EventTrigger* PointerInput::Hit(glm::vec2 screen) const {
  EventTrigger* best = nullptr;
  std::vector<int> bestOrder;
  for (EventTrigger* t : engine::Objects::OfType<EventTrigger>()) {
    if (!t->isActiveAndEnabled()) continue;
    auto* rect = t->sceneObject()->GetComponent<RectTransform>();
    if (!RectTransformUtility::RectangleContainsScreenPoint(rect, screen, eventCamera.get()))
      continue;
    std::vector<int> order = TreeOrder(t->sceneObject());
    // Vectors compare element by element, and a longer one wins over its own prefix, so a child
    // beats its parent: {0,2} < {0,2,0} < {0,3}.
    if (!best || order > bestOrder) {
      best = t;
      bestOrder = std::move(order);
    }
  }
  return best;
}

void PointerInput::OnUpdate() {
  glm::vec2 pos = engine::Input::pointerPosition();
  data_.delta = pos - data_.position;
  data_.position = pos;
  data_.pointerId = engine::Input::pointerId();
  data_.pressEventCamera = eventCamera.get();
  if (engine::Input::GetPointerDown()) {
    pressed_ = Hit(pos);
    data_.pressPosition = pos;
    // The jump from the pointer's last position to the press is not movement of this gesture.
    data_.delta = glm::vec2(0.0f);
    data_.dragging = false;
    data_.pointerPress = pressed_ ? pressed_->sceneObject() : nullptr;
    if (auto* t = pressed_.get()) t->Execute(EventTriggerType::PointerDown, &data_);
    return;
  }
  EventTrigger* t = pressed_.get();
  if (!t) return;
  if (engine::Input::GetPointer()) {
    // Measured from the press point, not per frame: a press at (100,100) begins a drag at
    // (106,108), exactly 10 away.
    if (!data_.dragging && glm::length(pos - data_.pressPosition) >= kDragThreshold) {
      data_.dragging = true;
      t->Execute(EventTriggerType::BeginDrag, &data_);
    }
    if (data_.dragging && data_.delta != glm::vec2(0.0f))
      t->Execute(EventTriggerType::Drag, &data_);
  }
  if (engine::Input::GetPointerUp()) {
    t->Execute(EventTriggerType::PointerUp, &data_);
    // A gesture that became a drag never clicks, and a click needs the release over the same
    // trigger.
    if (data_.dragging)
      t->Execute(EventTriggerType::EndDrag, &data_);
    else if (Hit(pos) == t)
      t->Execute(EventTriggerType::PointerClick, &data_);
    pressed_ = nullptr;
    data_.dragging = false;
  }
}

}  // namespace widgets::kit
