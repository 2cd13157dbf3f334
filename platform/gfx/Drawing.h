/*
 * Describes a request to draw a set of renderers: FilteringSettings says which objects qualify,
 * DrawingSettings which shader passes they use and what data each one receives, and the
 * SortingSettings inside it their order. These are plain values with usable defaults, so a caller
 * sets only what differs. The flag enums are combined with | and tested with HasFlag.
 */
#pragma once

#include <array>

#include "platform/gfx/Shader.h"
#include "platform/gfx/Types.h"

namespace gfx {

class Camera;
class Material;

enum class SortingCriteria : int {
  None = 0,
  SortingLayer = 1,
  RenderQueue = 2,
  BackToFront = 4,
  QuantizedFrontToBack = 8,
  OptimizeStateChanges = 16,
  CanvasOrder = 32,
  RendererPriority = 64,
  // The two presets differ in depth order and canvas order: opaque is 1 + 2 + 8 + 16 + 32 = 59,
  // transparent 1 + 2 + 4 + 16 = 23.
  CommonOpaque = 1 | 2 | 8 | 16 | 32,
  CommonTransparent = 1 | 2 | 4 | 16,
};
constexpr SortingCriteria operator|(SortingCriteria a, SortingCriteria b) {
  return static_cast<SortingCriteria>(static_cast<int>(a) | static_cast<int>(b));
}
// True when any bit is shared, not only when all are, so pass a single flag: CommonOpaque tested
// against CommonTransparent is true through bits 1, 2 and 16. None as the flag is always false.
constexpr bool HasFlag(SortingCriteria set, SortingCriteria flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

enum class PerObjectData : int {
  None = 0,
  LightProbe = 1,
  ReflectionProbes = 2,
  LightProbeProxyVolume = 4,
  Lightmaps = 8,
  LightData = 16,
  MotionVectors = 32,
  LightIndices = 64,
  ReflectionProbeData = 128,
  OcclusionProbe = 256,
  OcclusionProbeProxyVolume = 512,
  ShadowMask = 1024,
};
constexpr PerObjectData operator|(PerObjectData a, PerObjectData b) {
  return static_cast<PerObjectData>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(PerObjectData set, PerObjectData flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// How draw-renderers orders the objects it draws; distances are taken from `cameraPosition`.
struct SortingSettings {
  SortingCriteria criteria = SortingCriteria::None;
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};

  SortingSettings() = default;
  explicit SortingSettings(Camera* camera);
};

// Which passes draw-renderers draws (by light-mode tag, in order) and what each object gets.
struct DrawingSettings {
  static constexpr int kMaxShaderPasses = 16;
  std::array<ShaderTagId, kMaxShaderPasses> shaderPasses{};
  SortingSettings sortingSettings;
  PerObjectData perObjectData = PerObjectData::None;
  int mainLightIndex = -1;
  bool enableDynamicBatching = false;
  bool enableInstancing = true;
  // A plain pointer that is not owned, so the material must outlive the use of these settings.
  Material* overrideMaterial = nullptr;
  int overrideMaterialPassIndex = 0;

  DrawingSettings() = default;
  DrawingSettings(ShaderTagId firstPass, const SortingSettings& sorting)
      : sortingSettings(sorting) {
    // The other 15 slots keep a default tag until SetShaderPassName fills them.
    shaderPasses[0] = firstPass;
  }
  // The index must be from 0 to 15; it is used directly on the array.
  void SetShaderPassName(int index, ShaderTagId tag) { shaderPasses[index] = tag; }
  ShaderTagId GetShaderPassName(int index) const { return shaderPasses[index]; }
};

// Render-queue range, inclusive at both ends.
struct RenderQueueRange {
  int lowerBound = 0;
  int upperBound = 5000;
  static constexpr int kMinimumBound = 0;
  static constexpr int kMaximumBound = 5000;
  constexpr RenderQueueRange() = default;
  constexpr RenderQueueRange(int lo, int hi) : lowerBound(lo), upperBound(hi) {}
  static constexpr RenderQueueRange all() { return {0, 5000}; }
  static constexpr RenderQueueRange opaque() { return {0, 2500}; }
  // Starts one past the end of opaque(), so a queue from 0 to 5000 falls in exactly one of the
  // two: 2500 is opaque, 2501 transparent.
  static constexpr RenderQueueRange transparent() { return {2501, 5000}; }
  constexpr bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
};

struct FilteringSettings {
  RenderQueueRange renderQueueRange;
  // -1 has every bit set, so by default no layer is left out; the rendering layer mask below
  // starts full in the same way.
  int layerMask = -1;
  unsigned renderingLayerMask = 0xffffffffu;
  bool excludeMotionVectorObjects = false;

  FilteringSettings() = default;
  // Explicit, so a bare range is not silently turned into a full filter.
  explicit FilteringSettings(RenderQueueRange range, int layers = -1,
                             unsigned renderingLayers = 0xffffffffu, bool excludeMotion = false)
      : renderQueueRange(range),
        layerMask(layers),
        renderingLayerMask(renderingLayers),
        excludeMotionVectorObjects(excludeMotion) {}
};

}  // namespace gfx
