/*
 * Switches recording on and off, reads it and clears it, all on the trace the shared GUI state
 * holds.
 */
#include "platform/gui/Trace.h"

#include "platform/gui/internal/GuiState.h"

namespace gui {

using detail::state;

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
