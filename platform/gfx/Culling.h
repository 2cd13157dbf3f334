#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/gfx/Types.h"

namespace gfx {

class Camera;
class Light;
class MeshRenderer;
enum class LightType;
struct CullingData;

struct ScriptableCullingParameters {
  Camera* camera = nullptr;
  int cullingMask = -1;
  bool isOrthographic = false;
  int maximumVisibleLights = 8;
  float shadowDistance = 0.0f;
  glm::vec3 cameraPosition{0.0f};
  glm::mat4 cullingMatrix{1.0f};             // projection * view
  std::array<glm::vec4, 6> cullingPlanes{};  // inward normals (xyz) and distance (w)
};

struct VisibleLight {
  LightType lightType;
  Color finalColor{0.0f};  // colour times intensity, linear
  Rect screenRect;
  glm::mat4 localToWorldMatrix{1.0f};
  float range = 0.0f;
  float spotAngle = 0.0f;
  Light* light = nullptr;  // the component; null when it is gone
};

struct ShadowSplitData {
  glm::vec4 cullingSphere{0.0f};  // centre and radius
  int cullingPlaneCount = 0;
  std::array<glm::vec4, 10> cullingPlanes{};
  float shadowCascadeBlendCullingFactor = 1.0f;
};

// What a camera sees: renderers inside the frustum, lights by their reach, and the helpers
// that lighting and shadows need. Valid until the render call ends.
class CullingResults {
 public:
  CullingResults() = default;
  bool valid() const { return data_ != nullptr; }

  const std::vector<VisibleLight>& visibleLights() const;
  int visibleRendererCount() const;
  // Of those, the renderers on a layer of `layerMask`.
  int visibleRendererCount(int layerMask) const;
  // Visible light index -> per-object light index (-1 leaves the light out of object lists).
  std::vector<int> GetLightIndexMap() const;
  // The same into `out`, whose storage is kept: the form a frame uses to allocate nothing.
  void GetLightIndexMap(std::vector<int>& out) const;
  void SetLightIndexMap(std::span<const int> map);

  // View and projection of a directional light's shadow cascade `splitIndex` of `splitCount`;
  // `splitRatio` holds the cascade ends as fractions of the shadow distance.
  bool ComputeDirectionalShadowMatricesAndCullingPrimitives(int activeLightIndex, int splitIndex,
                                                            int splitCount, glm::vec3 splitRatio,
                                                            int shadowResolution,
                                                            float shadowNearPlaneOffset,
                                                            glm::mat4* view, glm::mat4* projection,
                                                            ShadowSplitData* split) const;
  // Bounds of the shadow casters that light `lightIndex` reaches; false when there are none.
  bool GetShadowCasterBounds(int lightIndex, Bounds* bounds) const;

  // Internal.
  explicit CullingResults(CullingData* data) : data_(data) {}
  CullingData* data() const { return data_; }

 private:
  CullingData* data_ = nullptr;
};

struct ShadowDrawingSettings {
  CullingResults cullingResults;
  int lightIndex = 0;
  ShadowSplitData splitData;
  ShadowDrawingSettings() = default;
  ShadowDrawingSettings(const CullingResults& results, int light)
      : cullingResults(results), lightIndex(light) {}
};

}  // namespace gfx
