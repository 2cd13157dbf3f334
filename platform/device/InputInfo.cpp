/*
 * Derives mouse, key, text and touch facts from the engine's pointer and the current frame's
 * events, keeping no state of its own. Held keys are polled one by one, while key presses,
 * scrolling and typed text are gathered from the frame's events, so those answers hold for one
 * frame only. The engine's mobile-platform flag decides between mouse and touch, so the two are
 * never both reported.
 */
#include "platform/device/InputInfo.h"
#include "platform/engine/Utf8.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/gfx/Device.h"

namespace device {
namespace {

// Every key the engine knows.
constexpr engine::KeyCode kKeys[] = {
    engine::KeyCode::Backspace, engine::KeyCode::Tab,         engine::KeyCode::Return,
    engine::KeyCode::Escape,    engine::KeyCode::Space,       engine::KeyCode::A,
    engine::KeyCode::C,         engine::KeyCode::V,           engine::KeyCode::X,
    engine::KeyCode::Z,         engine::KeyCode::Delete,      engine::KeyCode::KeypadEnter,
    engine::KeyCode::UpArrow,   engine::KeyCode::DownArrow,   engine::KeyCode::RightArrow,
    engine::KeyCode::LeftArrow, engine::KeyCode::Home,        engine::KeyCode::End,
    engine::KeyCode::LeftShift, engine::KeyCode::LeftControl,
};

}  // namespace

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

// Several scroll events in one frame add up: 1 and 0.5 give y 1.5. x stays 0.
glm::vec2 InputInfo::mouseScrollDelta() {
  glm::vec2 delta(0);
  for (const engine::InputEvent& e : engine::Input::frameEvents())
    if (e.kind == engine::InputEvent::Kind::Scroll) delta.y += e.scroll;
  return delta;
}

// Only the keys in kKeys are asked, so a key added to the engine must be added there to count as
// held.
bool InputInfo::anyKey() {
  if (engine::Input::GetPointer()) return true;
  for (engine::KeyCode key : kKeys)
    if (engine::Input::GetKey(key)) return true;
  return false;
}

// Reads events instead of kKeys, so a KeyDown counts whichever key it is for.
bool InputInfo::anyKeyDown() {
  if (engine::Input::GetPointerDown()) return true;
  for (const engine::InputEvent& e : engine::Input::frameEvents())
    if (e.kind == engine::InputEvent::Kind::KeyDown) return true;
  return false;
}

std::string InputInfo::inputString() {
  std::string out;
  for (const engine::InputEvent& e : engine::Input::frameEvents())
    if (e.kind == engine::InputEvent::Kind::Text) engine::AppendUtf8(out, e.character);
  return out;
}

bool InputInfo::touchSupported() {
  return engine::Application::isMobilePlatform();
}

std::vector<Touch> InputInfo::touches() {
  using engine::Input;
  // The release frame still yields a touch although the pointer is no longer held; without
  // GetPointerUp here, callers would never see the Ended phase.
  if (!touchSupported() || !(Input::GetPointer() || Input::GetPointerUp())) return {};
  Touch t;
  t.fingerId = Input::pointerId();
  t.position = t.rawPosition = Input::pointerPosition();
  // On the frame of the press the delta stays 0, because the previous position does not belong to
  // this touch.
  if (!Input::GetPointerDown()) t.deltaPosition = t.position - Input::previousPointerPosition();
  t.pressure = 1;
  // The order matters: a press and release seen in the same frame report Began, and movement is
  // looked at only when neither happened. Canceled is never produced.
  t.phase = Input::GetPointerDown()           ? TouchPhase::Began
            : Input::GetPointerUp()           ? TouchPhase::Ended
            : t.deltaPosition != glm::vec2(0) ? TouchPhase::Moved
                                              : TouchPhase::Stationary;
  return {t};
}

}  // namespace device
