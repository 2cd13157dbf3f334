#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "widgets/kit/EventTrigger.h"
#include "widgets/kit/RectTransform.h"

namespace world {

// The on-screen stick: a touch on the object moves base and knob to the touch point, dragging
// moves the knob within 75 units of the base, releasing puts both home. Its users read the
// state through the getters. While one pointer drags the stick, other pointers are ignored.
class Joystick : public engine::Component {
 public:
  static constexpr float kRadius = 75.0f;

  engine::ObjectRef<engine::SceneObject> joystick;
  engine::ObjectRef<widgets::kit::RectTransform> trans_content;
  engine::ObjectRef<widgets::kit::RectTransform> trans_finger;
  engine::ObjectRef<widgets::kit::RectTransform> trans_bg;
  engine::ObjectRef<gfx::Camera> uiCamera;

  // The event trigger of `go` (added when missing) with `action` as its only entry for the
  // event type; other types are kept.
  widgets::kit::EventTrigger* SetTriggerEvent(
      engine::SceneObject* go, widgets::kit::EventTriggerType eventTriggerType,
      std::function<void(widgets::kit::PointerEventData*)> action);

  void OnBeginDrag(widgets::kit::PointerEventData* data);
  void OnDrag(widgets::kit::PointerEventData* data);
  void OnEndDrag(widgets::kit::PointerEventData* data);
  // The screen position in the base's space, kept within the radius, into the scratch point.
  void CorrectInputPos(glm::vec2 inputPos);

  // The stick's state.
  bool isDragging() const { return isDrag; }
  // The knob's offset from the base, at most kRadius long.
  glm::vec2 offset() const { return offPosition; }
  // Unit direction of the offset, (0, 0) at rest.
  glm::vec2 direction() const;
  // The offset's length as a fraction of the radius, 0 to 1.
  float magnitude() const;
  glm::vec2 inputPosition() const { return inputPos; }

  // Registers the pointer events (only with `joystick` set) and finds "UICamera" when no camera
  // is set; throws std::runtime_error when there is none (after registering).
  void OnStart() override;
  void ReadFields(const nlohmann::json& fields) override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  // True for the pointer that drags the stick, or any pointer while nobody does.
  bool Accepts(const widgets::kit::PointerEventData* data) const;

  glm::vec2 tempv2{0.0f};
  bool isDrag = false;
  glm::vec2 offPosition{0.0f};
  glm::vec2 inputPos{0.0f};
  int dragPointer = 0;
  std::string joystickPath, contentPath, fingerPath, bgPath, cameraPath;  // from a template
};

}  // namespace world
