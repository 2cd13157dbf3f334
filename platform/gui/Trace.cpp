/*
 * Records drawn controls in the shared GUI state: TraceAdd appends while the trace is on,
 * BeginPass empties the list as a Repaint pass starts, and Trace gives tests the switch and the
 * list.
 */
#include "platform/gui/Trace.h"

#include "platform/gui/internal/Controls.h"

namespace gui {
namespace detail {

void TraceAdd(TraceItem::Kind kind, std::string_view text, const ImRect& r, const Style* style,
              bool on, int selected, float value) {
  State& s = state();
  if (!s.traceOn || !Repaint()) return;
  TraceItem item;
  item.kind = kind;
  item.text = std::string(text);
  item.rect = Rect{r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()};
  item.on = on;
  item.selected = selected;
  item.value = value;
  item.style = style ? style->name : std::string();
  s.trace.push_back(std::move(item));
}

}  // namespace detail

using detail::state;

// Switching off keeps what was recorded until the next Repaint pass or Clear.
void Trace::SetEnabled(bool on) {
  state().traceOn = on;
}
bool Trace::enabled() {
  return state().traceOn;
}
const std::vector<TraceItem>& Trace::items() {
  return state().trace;
}
void Trace::Clear() {
  state().trace.clear();
}

}  // namespace gui
