// The plumbing of the GUI passes: each event's pass starts clean, each component's OnGui starts
// with no open group, and what a pass leaves open is closed.
#include "platform/gui/internal/Controls.h"

namespace gui {
namespace detail {

void BeginPass(EventType type) {
  State& s = state();
  s.event.type_ = type;
  s.event.keyCode_ = KeyCode::None;
  s.groups.clear();
  s.component = 0;
  s.areaCounter = 0;
  if (type == EventType::Repaint) s.trace.clear();
}

void UnwindAll() {
  State& s = state();
  while (!s.groups.empty()) {
    Group g = s.groups.back();
    s.groups.pop_back();
    // The screen is measured like a window, so that what expands shares the rest of it.
    if (g.kind == Group::Kind::Screen) Remember(g);
    CloseImGuiOf(g);
  }
}

void BeginComponent() {
  State& s = state();
  UnwindAll();
  s.color = s.backgroundColor = glm::vec4(1, 1, 1, 1);
  s.scale = 1;
  s.event.mousePosition_ = glm::vec2(s.pointer.x, s.pointer.y);
  s.nextControlName.clear();
  ++s.component;
}

void EndPass() {
  UnwindAll();
  state().nextControlName.clear();
}

}  // namespace detail

using detail::state;

const Event& Event::current() {
  return state().event;
}

void Event::Use() const {
  state().event.type_ = EventType::Used;
}

}  // namespace gui
