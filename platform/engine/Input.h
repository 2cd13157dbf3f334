#pragma once

#include <glm/glm.hpp>

namespace engine {

// Pointer input in screen pixels, origin at the bottom left. Real input (a window) and tests
// queue pointer states; the frame loop applies one queued state per frame.
class Input {
 public:
  static glm::vec2 pointerPosition();
  static bool GetPointer();      // held
  static bool GetPointerDown();  // went down this frame
  static bool GetPointerUp();    // went up this frame
  static int pointerId();

  static void QueuePointer(glm::vec2 position, bool down, int pointerId = 0);
  static bool hasQueued();

 private:
  friend class FrameLoop;
  static void BeginFrame();
};

}  // namespace engine
