#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// The keys the shell reads (the immediate GUI's editing keys among them).
enum class KeyCode {
  None,
  Backspace,
  Tab,
  Return,
  Escape,
  Space,
  A,
  C,
  V,
  X,
  Z,
  Delete,
  KeypadEnter,
  UpArrow,
  DownArrow,
  RightArrow,
  LeftArrow,
  Home,
  End,
  LeftShift,
  LeftControl,
};

// A key, text or scroll event of this frame.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Text, Scroll };
  Kind kind = Kind::KeyDown;
  KeyCode key = KeyCode::None;  // KeyDown, KeyUp
  char32_t character = 0;       // Text: one code point
  float scroll = 0;             // Scroll: wheel steps, positive = rolled away from the user
};

// Input in screen pixels, origin at the bottom left. Real input (a window) and tests queue it.
// The frame loop applies one queued pointer state per frame, and hands every key, text and
// scroll event queued before the frame to that frame (frameEvents), in queue order.
class Input {
 public:
  static glm::vec2 pointerPosition();
  static bool GetPointer();      // held
  static bool GetPointerDown();  // went down this frame
  static bool GetPointerUp();    // went up this frame
  static int pointerId();
  // The pointer's previous frame state (where a drag came from).
  static glm::vec2 previousPointerPosition();

  static void QueuePointer(glm::vec2 position, bool down, int pointerId = 0);
  static bool hasQueued();

  static void QueueKey(KeyCode key, bool down);
  // Every code point of the UTF-8 text becomes one Text event.
  static void QueueText(std::string_view utf8);
  static void QueueScroll(float steps);

  static const std::vector<InputEvent>& frameEvents();
  static bool GetKey(KeyCode key);      // held
  static bool GetKeyDown(KeyCode key);  // went down this frame
  static bool GetKeyUp(KeyCode key);    // went up this frame

  // Drops queued and current input: tests start from a released pointer and no keys.
  static void Reset();

 private:
  friend class FrameLoop;
  static void BeginFrame();
};

}  // namespace engine
