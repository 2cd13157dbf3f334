#pragma once

#include <string>
#include <vector>

namespace gfx {

// What the render context did, in order, while the trace is on (tests assert pass order and
// target use with it). Off by default: nothing is recorded and nothing allocated.
enum class TraceKind {
  SetupCamera,       // what: camera name
  SetTarget,         // what: colour target, detail: depth target
  Clear,             // what: "color", "depth" or "color+depth", detail: the colour
  ExecuteBuffer,     // what: buffer name
  Draw,              // what: "<shader>/<pass light mode or name>", detail: object or mesh name
  Blit,              // what: source, detail: destination (and material)
  Skybox,            // what: material name
  Shadows,           // what: light index
  GetTemporary,      // what: property name, detail: "WxH format"
  ReleaseTemporary,  // what: property name
  Keyword,           // what: "+KEY" or "-KEY"
  Sample,            // what: "begin NAME" or "end NAME"
  Submit,
};

struct TraceEvent {
  TraceKind kind;
  std::string what;
  std::string detail;
};

class Trace {
 public:
  static void Enable(bool on);
  static bool enabled();
  static void Clear();
  static const std::vector<TraceEvent>& events();
  static std::vector<TraceEvent> OfKind(TraceKind kind);
  // One line per event, for failure messages.
  static std::string Dump();
  static void Record(TraceKind kind, std::string what, std::string detail = {});
};

}  // namespace gfx
