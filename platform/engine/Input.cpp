#include "platform/engine/Input.h"

#include <deque>

namespace engine {
namespace {
struct PointerState {
  glm::vec2 position{0};
  bool down = false;
  int id = 0;
};
struct InputState {
  PointerState now, before;
  std::deque<PointerState> queue;
};
InputState& input() {
  static InputState* s = new InputState();
  return *s;
}
}  // namespace

glm::vec2 Input::pointerPosition() {
  return input().now.position;
}
bool Input::GetPointer() {
  return input().now.down;
}
bool Input::GetPointerDown() {
  return input().now.down && !input().before.down;
}
bool Input::GetPointerUp() {
  return !input().now.down && input().before.down;
}
int Input::pointerId() {
  return input().now.id;
}

void Input::QueuePointer(glm::vec2 position, bool down, int pointerId) {
  input().queue.push_back({position, down, pointerId});
}

bool Input::hasQueued() {
  return !input().queue.empty();
}

void Input::BeginFrame() {
  InputState& s = input();
  s.before = s.now;
  if (!s.queue.empty()) {
    s.now = s.queue.front();
    s.queue.pop_front();
  }
}

}  // namespace engine
