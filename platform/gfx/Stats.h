#pragma once

namespace gfx {

// Counters of the draw path since the last Reset (profilers, benchmarks).
struct RenderStats {
  long draws = 0;
  long programChanges = 0;
  // With submit timing on: seconds spent issuing GL calls for draws (the driver's share of the
  // draw path; everything else on the calling thread is ours).
  double submitSeconds = 0.0;
};

class Stats {
 public:
  static RenderStats& current();
  static void Reset() { current() = RenderStats(); }
  static void EnableSubmitTiming(bool on);
  static bool submitTiming();
};

}  // namespace gfx
