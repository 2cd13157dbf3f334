#pragma once

#include <array>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Culling.h"
#include "platform/gfx/Types.h"
#include "render/ContextStatus.h"

namespace render {

// The lighting values the shaders read for one camera: the main light, the additional lights
// behind the per-object light index map, and the main light's shadow matrices and filter taps.
// Every array is made once, at construction; uploads go through the caller's command buffer.
class LightConstants {
 public:
  static constexpr int kMaxCascades = 4;
  // One matrix per cascade and one more that shaders read beyond the last cascade.
  static constexpr int kShadowMatrixSlots = kMaxCascades + 1;
  // The fade of a point or spot light starts at 80 % of its range (0.64 is 0.8 squared).
  static constexpr float kFadeStartSquared = 0.64f;
  static constexpr float kMinRangeSquared = 0.0001f;
  static constexpr float kMinSpotRange = 0.001f;
  // Inner cone of a spot light without a light object: 46/64 of the outer cone's tangent.
  static constexpr float kDefaultInnerSpotRatio = 46.0f / 64.0f;

  // The 19 property ids, in the order of the names.
  struct PropertyIds {
    int _MainLightPosition;
    int _MainLightColor;
    int _AdditionalLightsCount;
    int _AdditionalLightsPosition;
    int _AdditionalLightsColor;
    int _AdditionalLightsAttenuation;
    int _AdditionalLightsSpotDir;
    int _MainLightWorldToShadow;
    int _MainLightShadowParams;
    std::array<int, kMaxCascades> _CascadeShadowSplitSpheres;
    int _CascadeShadowSplitSphereRadii;
    std::array<int, 4> _MainLightShadowOffset;
    int _MainLightShadowmapSize;
  };
  static const PropertyIds& ids();

  // The values of one additional-light slot.
  struct AdditionalLight {
    glm::vec4 position{0.0f, 0.0f, 1.0f, 0.0f};
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 attenuation{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 spotDirection{0.0f, 0.0f, 1.0f, 0.0f};
  };

  explicit LightConstants(int maxVisibleLights);

  void SetupMainLight(gfx::CommandBuffer& commandBuffer, ContextStatus& status);
  void SetupAdditionalLight(gfx::CommandBuffer& commandBuffer, ContextStatus& status);
  int SetupPerObjectLightIndices(ContextStatus& status, int mainLightIndex);
  void SetupShadow(gfx::CommandBuffer& commandBuffer,
                   std::span<const gfx::ShadowSplitData, kMaxCascades> splitData);

  // Rewrites an engine index map (visible light -> per-object index) so that the additional
  // slots skip the main light and stop at `maxVisibleLights`; returns the lights kept.
  static int RewriteLightIndexMap(std::span<int> map, int mainLightIndex, int maxVisibleLights);
  // What a visible light puts into its additional-light slot.
  static AdditionalLight AdditionalLightValues(const gfx::VisibleLight& light);
  // The matrix of a shadow slot that no cascade fills: every point lands at depth 0 (1 on a
  // reversed-depth device), which the shaders read as "not shadowed".
  static glm::mat4 NoOpShadowMatrix();

  bool softShadow = true;
  bool useCascades = false;
  glm::vec4 lightDirection{0.0f};
  glm::vec4 shadowParam{0.0f};
  glm::vec4 shadowmapSize{0.0f};
  glm::vec4 mainLightPosition{0.0f, 0.0f, 1.0f, 0.0f};
  gfx::Color mainLightColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::array<glm::mat4, kShadowMatrixSlots> worldToShadow;
  std::vector<glm::vec4> additionalLightPositions;
  std::vector<glm::vec4> additionalLightColors;
  std::vector<glm::vec4> additionalLightAttenuations;
  std::vector<glm::vec4> additionalLightSpotDirs;
  int maxVisibleLights;

 private:
  void SetSlot(int slot, const AdditionalLight& values);
  std::vector<int> lightIndexMap_;  // rewritten every camera; kept so a frame allocates nothing
};

}  // namespace render
