#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/Delegate.h"

namespace gfx {
class Camera;
}

namespace widgets::kit {

// The pointer events of the engine's own UI components.
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

struct BaseEventData {
  virtual ~BaseEventData() = default;
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  bool dragging = false;
  const gfx::Camera* pressEventCamera = nullptr;
  engine::ObjectRef<engine::SceneObject> pointerPress;
};

// Runs callbacks for the pointer events that reach its object, by event type.
class EventTrigger : public engine::Component {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    Delegate<BaseEventData*> callback;
  };
  // Absent until someone gives it a list.
  std::optional<std::vector<Entry>> triggers;

  // Calls every entry of that type, in list order.
  void Execute(EventTriggerType id, BaseEventData* data);
};

// The engine's UI event system: sends the pointer's down, begin-drag, drag, up, end-drag and
// click to the topmost event trigger under it (the last in the scene tree's order) whose
// object has a rectangle containing the point, through `eventCamera` (none: an overlay).
class PointerInput : public engine::Component {
 public:
  static constexpr float kDragThreshold = 10.0f;
  engine::ObjectRef<gfx::Camera> eventCamera;
  void OnUpdate() override;

 private:
  EventTrigger* Hit(glm::vec2 screen) const;
  engine::ObjectRef<EventTrigger> pressed_;
  PointerEventData data_;
};

}  // namespace widgets::kit
