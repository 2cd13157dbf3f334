#pragma once

#include <cstdint>

namespace gfx {

// GPU storage of the live graphics objects, in bytes, as the objects sized it when they made
// their GL storage (texel bytes of textures, colour, multisample and depth buffers of render
// textures, vertex and index buffers of meshes).
struct GpuMemory {
  std::int64_t textures = 0;        // every texture that is not a render texture
  std::int64_t renderTextures = 0;  // render targets, with their depth and multisample buffers
  std::int64_t meshBuffers = 0;
  std::int64_t total() const { return textures + renderTextures + meshBuffers; }
};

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
  // Walks the live engine objects now (profilers; not for every draw).
  static GpuMemory LiveGpuMemory();
};

}  // namespace gfx
