/*
 * Turns queued input into a state that stays fixed for a frame. The Queue functions only store;
 * BeginFrame moves one pointer state and all waiting key, text and scroll events into view, and
 * the queries read only what it left there. Nothing is locked, so queueing and frames share a
 * thread.
 */
#include "platform/engine/Input.h"

#include <algorithm>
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
  std::vector<InputEvent> queuedEvents;
  std::vector<InputEvent> frameEvents;
  std::vector<KeyCode> held;
};
InputState& input() {
  static InputState* s = new InputState();
  return *s;
}

bool Held(KeyCode key) {
  const auto& h = input().held;
  return std::find(h.begin(), h.end(), key) != h.end();
}

bool InFrame(InputEvent::Kind kind, KeyCode key) {
  for (const InputEvent& e : input().frameEvents)
    if (e.kind == kind && e.key == key) return true;
  return false;
}

// Decodes one UTF-8 sequence at `i`; a broken byte stands for itself (Latin-1).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // `i` is already past the lead byte. ASCII, stray continuation bytes and sequences cut off by
  // the end of the text return the single byte.
  if (extra == 0 || i + extra > s.size()) return b;
  // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
  // 0xE9.
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    auto n = static_cast<unsigned char>(s[i + k]);
    // `i` has not moved beyond the lead byte, so the next call decodes from the byte after it.
    if ((n & 0xC0) != 0x80) return b;
    c = (c << 6) | (n & 0x3F);
  }
  i += extra;
  return c;
}
}  // namespace

glm::vec2 Input::pointerPosition() {
  return input().now.position;
}
glm::vec2 Input::previousPointerPosition() {
  return input().before.position;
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
  return !input().queue.empty() || !input().queuedEvents.empty();
}

void Input::QueueKey(KeyCode key, bool down) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.key = key;
  input().queuedEvents.push_back(e);
}

void Input::QueueText(std::string_view utf8) {
  // No increment here: NextCodePoint moves `i` on by at least one byte.
  for (std::size_t i = 0; i < utf8.size();) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.character = NextCodePoint(utf8, i);
    input().queuedEvents.push_back(e);
  }
}

void Input::QueueScroll(float steps) {
  InputEvent e;
  e.kind = InputEvent::Kind::Scroll;
  e.scroll = steps;
  input().queuedEvents.push_back(e);
}

const std::vector<InputEvent>& Input::frameEvents() {
  // Refers to the live list, whose contents BeginFrame replaces.
  return input().frameEvents;
}
bool Input::GetKey(KeyCode key) {
  return Held(key);
}
bool Input::GetKeyDown(KeyCode key) {
  // Reads events, not the held list, so a key pressed and released within one frame still reports
  // both, though GetKey is false.
  return InFrame(InputEvent::Kind::KeyDown, key);
}
bool Input::GetKeyUp(KeyCode key) {
  return InFrame(InputEvent::Kind::KeyUp, key);
}

void Input::Reset() {
  InputState& s = input();
  s.now = s.before = {};
  s.queue.clear();
  s.queuedEvents.clear();
  s.frameEvents.clear();
  s.held.clear();
}

void Input::BeginFrame() {
  InputState& s = input();
  // Copied even when nothing is queued; otherwise a press would be reported as new in every
  // following frame.
  s.before = s.now;
  if (!s.queue.empty()) {
    // Takes one state per frame, so a press and release queued together fall into two frames and
    // neither edge is lost.
    s.now = s.queue.front();
    s.queue.pop_front();
  }
  // Swap keeps both vectors' capacity: no allocation once warm.
  s.frameEvents.clear();
  // The old frame list becomes the new queue, so it must be cleared first or its events would come
  // round again.
  std::swap(s.frameEvents, s.queuedEvents);
  for (const InputEvent& e : s.frameEvents) {
    if (e.kind == InputEvent::Kind::KeyDown && !Held(e.key)) s.held.push_back(e.key);
    if (e.kind == InputEvent::Kind::KeyUp) std::erase(s.held, e.key);
  }
}

}  // namespace engine
