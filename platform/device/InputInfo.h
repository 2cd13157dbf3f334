#pragma once

// Input facts beyond engine::Input's pointer: the mouse, keys and typed text, the input
// method, and touches. On a phone the pointer is the finger: it shows as one touch; a desktop
// has a mouse and no touch screen.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace device {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
enum class IMECompositionMode { Auto = 0, On = 1, Off = 2 };

std::string_view Name(TouchPhase v);
std::string_view Name(IMECompositionMode v);

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};  // since the last frame
  glm::vec2 rawPosition{0};
  float pressure = 0;
  TouchPhase phase = TouchPhase::Began;
};

class InputInfo {
 public:
  // The back key of a phone does not quit the game on its own.
  static bool backButtonLeavesApp() { return false; }
  static bool mousePresent();
  static glm::vec3 mousePosition();  // pixels, origin bottom left, z 0
  static glm::vec2 mouseScrollDelta();
  static bool anyKey();              // a key or button is held
  static bool anyKeyDown();          // one went down this frame
  static std::string inputString();  // typed this frame
  static bool imeIsSelected() { return false; }
  static IMECompositionMode imeCompositionMode() { return IMECompositionMode::Auto; }
  static glm::vec2 compositionCursorPos() { return glm::vec2(0); }
  static std::string compositionString() { return {}; }

  static bool touchSupported();
  static bool touchPressureSupported() { return false; }
  static bool stylusTouchSupported() { return false; }
  static bool simulateMouseWithTouches() { return true; }
  static bool multiTouchEnabled() { return false; }  // one pointer
  static std::vector<Touch> touches();
};

}  // namespace device
