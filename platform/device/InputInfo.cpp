#include "platform/device/InputInfo.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/gfx/Device.h"

namespace device {

std::string_view Name(TouchPhase v) {
  switch (v) {
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
    default:
      return "Began";
  }
}

std::string_view Name(IMECompositionMode v) {
  switch (v) {
    case IMECompositionMode::On:
      return "On";
    case IMECompositionMode::Off:
      return "Off";
    default:
      return "Auto";
  }
}

bool InputInfo::mousePresent() {
  return gfx::Device::windowed() && !engine::Application::isMobilePlatform();
}

glm::vec3 InputInfo::mousePosition() {
  return glm::vec3(engine::Input::pointerPosition(), 0);
}

glm::vec2 InputInfo::mouseScrollDelta() {
  return glm::vec2(0);
}

bool InputInfo::anyKey() {
  return engine::Input::GetPointer();
}

bool InputInfo::anyKeyDown() {
  return engine::Input::GetPointerDown();
}

std::string InputInfo::inputString() {
  return {};
}

bool InputInfo::touchSupported() {
  return engine::Application::isMobilePlatform();
}

std::vector<Touch> InputInfo::touches() {
  using engine::Input;
  if (!touchSupported() || !(Input::GetPointer() || Input::GetPointerUp())) return {};
  Touch t;
  t.fingerId = Input::pointerId();
  t.position = t.rawPosition = Input::pointerPosition();
  t.pressure = 1;
  t.phase = Input::GetPointerDown() ? TouchPhase::Began
            : Input::GetPointerUp() ? TouchPhase::Ended
                                    : TouchPhase::Stationary;
  return {t};
}

}  // namespace device
