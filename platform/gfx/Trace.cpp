/*
 * Keeps one process-wide list of render events that Record appends to while the switch is on, and
 * that the readers filter, print or hand out by reference. Switching off stops recording but keeps
 * the events gathered so far, so a caller that wants a fresh list calls Clear itself.
 */
#include "platform/gfx/Trace.h"

namespace gfx {
namespace {
bool on = false;
// Built on the first call, so recording from another file's static initialiser still finds a
// constructed vector.
std::vector<TraceEvent>& list() {
  static std::vector<TraceEvent> v;
  return v;
}
const char* KindName(TraceKind k) {
  switch (k) {
    case TraceKind::SetupCamera:
      return "SetupCamera";
    case TraceKind::SetTarget:
      return "SetTarget";
    case TraceKind::Clear:
      return "Clear";
    case TraceKind::ExecuteBuffer:
      return "ExecuteBuffer";
    case TraceKind::Draw:
      return "Draw";
    case TraceKind::Blit:
      return "Blit";
    case TraceKind::Skybox:
      return "Skybox";
    case TraceKind::Shadows:
      return "Shadows";
    case TraceKind::GetTemporary:
      return "GetTemporary";
    case TraceKind::ReleaseTemporary:
      return "ReleaseTemporary";
    case TraceKind::Keyword:
      return "Keyword";
    case TraceKind::Sample:
      return "Sample";
    case TraceKind::Submit:
      return "Submit";
  }
  return "?";
}
}  // namespace

void Trace::Enable(bool enable) {
  on = enable;
}
bool Trace::enabled() {
  return on;
}
void Trace::Clear() {
  list().clear();
}
// This is the live list, not a snapshot: a later Record may move its storage, and Clear empties
// it.
const std::vector<TraceEvent>& Trace::events() {
  return list();
}

std::vector<TraceEvent> Trace::OfKind(TraceKind kind) {
  std::vector<TraceEvent> out;
  for (auto& e : list())
    if (e.kind == kind) out.push_back(e);
  return out;
}

std::string Trace::Dump() {
  std::string s;
  for (auto& e : list()) {
    s += KindName(e.kind);
    // With what "a/b" and detail "c" a Draw prints as "Draw a/b [c]"; an empty part drops out with
    // its separator.
    if (!e.what.empty()) s += " " + e.what;
    if (!e.detail.empty()) s += " [" + e.detail + "]";
    s += "\n";
  }
  return s;
}

void Trace::Record(TraceKind kind, std::string what, std::string detail) {
  if (on) list().push_back({kind, std::move(what), std::move(detail)});
}

}  // namespace gfx
