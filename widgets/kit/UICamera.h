#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/EventReceiver.h"

namespace gfx {
class Camera;
}

namespace widgets::kit {

class BoxCollider;

// The event camera: ray-casts the pointer through the camera on its object to the enabled box
// colliders on the layers it listens to, and sends the named events (press, release, click,
// double click, drag start, drag, drag over and out, drag end, drop, select) to the receivers on
// the object that was hit. Among several hits the one drawn on top wins (highest panel depth,
// then widget depth), then the nearest.
class UICamera : public engine::Component {
 public:
  struct Hit {
    engine::SceneObject* object = nullptr;
    BoxCollider* collider = nullptr;
    glm::vec3 point{0.0f};  // world space
    float distance = 0.0f;
    int depth = 0;
  };

  // Screen pixels the pointer must travel after a press before it counts as a drag.
  float dragThreshold = 4.0f;
  // Two clicks on one object within this many (unscaled) seconds make a double click.
  float doubleClickInterval = 0.25f;
  // Layers whose colliders receive events; -1 takes the camera's culling mask.
  int eventReceiverMask = -1;

  gfx::Camera* camera() const;
  // What a screen point (pixels, origin bottom-left) hits through this camera.
  std::optional<Hit> Raycast(glm::vec2 screen) const;
  // Through every event camera, the one drawn last first.
  static std::optional<Hit> RaycastAll(glm::vec2 screen);

  // Calls `fn` on every enabled receiver component of `go` (none for a missing object).
  static void Notify(engine::SceneObject* go, const std::function<void(EventReceiver&)>& fn);
  // Press, release and click on the object, as a tap on it would (tests, scripted input).
  static void ClickObject(engine::SceneObject* go);
  // The same for the active object at `path` ("UI Root/Window/ok"); false when there is none.
  static bool ClickObject(std::string_view path);

  // The pointer's screen position of the event being sent, and the object that was pressed.
  static glm::vec2 currentTouchPosition();
  static engine::SceneObject* pressedObject();
  static engine::SceneObject* selectedObject();
  // The event camera that handles input this frame (the first enabled one), or null.
  static UICamera* current();
  // Forgets the pointer state (a new scene, tests).
  static void ResetInput();

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;

 private:
  void ProcessPointer();
};

}  // namespace widgets::kit
