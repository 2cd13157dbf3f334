/*
 * Turns the culled lights of a camera into shader globals, recorded on the caller's command
 * buffer. The additional lights go through two steps that must agree: the per-object index map is
 * rewritten first, then the slot arrays are filled in the same order, skipping the same main
 * light. Shadow upload only passes on state, so the matrices, map size and soft and cascade flags
 * must be set before SetupShadow runs. The soft shadow flag also feeds the main light's
 * parameters, so it has to be settled before SetupMainLight too.
 */
#include "render/LightConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Shader.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"

namespace render {

using K = KeywordStrings;

namespace {

// glm indexes columns first, so column 2 is the light's z axis in world space and column 3, used
// by Position, its translation. The axis is not normalised here, so any scale in the matrix
// carries over.
glm::vec3 Forward(const gfx::VisibleLight& light) {
  return glm::vec3(light.localToWorldMatrix[2]);
}

glm::vec3 Position(const gfx::VisibleLight& light) {
  return glm::vec3(light.localToWorldMatrix[3]);
}

float Radians(float degrees) {
  return degrees * std::numbers::pi_v<float> / 180.0f;
}

}  // namespace

// The ids are looked up on the first call and shared by all instances; initialisation of a
// function-local static is thread safe.
const LightConstants::PropertyIds& LightConstants::ids() {
  static const PropertyIds ids = [] {
    using gfx::PropertyToID;
    PropertyIds p{};
    p._MainLightPosition = PropertyToID("_MainLightPosition");
    p._MainLightColor = PropertyToID("_MainLightColor");
    p._AdditionalLightsCount = PropertyToID("_AdditionalLightsCount");
    p._AdditionalLightsPosition = PropertyToID("_AdditionalLightsPosition");
    p._AdditionalLightsColor = PropertyToID("_AdditionalLightsColor");
    p._AdditionalLightsAttenuation = PropertyToID("_AdditionalLightsAttenuation");
    p._AdditionalLightsSpotDir = PropertyToID("_AdditionalLightsSpotDir");
    p._MainLightWorldToShadow = PropertyToID("_MainLightWorldToShadow");
    p._MainLightShadowParams = PropertyToID("_MainLightShadowParams");
    p._CascadeShadowSplitSpheres = {
        PropertyToID("_CascadeShadowSplitSpheres0"), PropertyToID("_CascadeShadowSplitSpheres1"),
        PropertyToID("_CascadeShadowSplitSpheres2"), PropertyToID("_CascadeShadowSplitSpheres3")};
    p._CascadeShadowSplitSphereRadii = PropertyToID("_CascadeShadowSplitSphereRadii");
    p._MainLightShadowOffset = {
        PropertyToID("_MainLightShadowOffset0"), PropertyToID("_MainLightShadowOffset1"),
        PropertyToID("_MainLightShadowOffset2"), PropertyToID("_MainLightShadowOffset3")};
    p._MainLightShadowmapSize = PropertyToID("_MainLightShadowmapSize");
    return p;
  }();
  return ids;
}

// A negative limit is treated as zero, giving empty arrays. The four arrays and maxVisibleLights
// must keep the same length, since SetSlot writes to all of them without a bounds check.
LightConstants::LightConstants(int maxLights)
    : additionalLightPositions(std::max(maxLights, 0), glm::vec4(0.0f)),
      additionalLightColors(std::max(maxLights, 0), glm::vec4(0.0f)),
      additionalLightAttenuations(std::max(maxLights, 0), glm::vec4(0.0f)),
      additionalLightSpotDirs(std::max(maxLights, 0), glm::vec4(0.0f)),
      maxVisibleLights(std::max(maxLights, 0)) {
  worldToShadow.fill(glm::mat4(0.0f));
}

glm::mat4 LightConstants::NoOpShadowMatrix() {
  glm::mat4 m(0.0f);
  m[2][2] = gfx::SystemInfo::usesReversedZBuffer() ? 1.0f : 0.0f;
  return m;
}

void LightConstants::SetupMainLight(gfx::CommandBuffer& commandBuffer, ContextStatus& status) {
  const auto& lights = status.cullingResults.visibleLights();
  // With no valid main light nothing is recorded, so the globals keep whatever was set before.
  if (status.mainLightIndex < 0 || status.mainLightIndex >= static_cast<int>(lights.size())) return;
  const gfx::VisibleLight& light = lights[status.mainLightIndex];
  if (light.lightType == gfx::LightType::Directional) {
    // The w component tells the two cases apart: 0 marks a direction, negated to point towards the
    // light, and 1 marks a world position.
    lightDirection = glm::vec4(-Forward(light), 0.0f);
    mainLightPosition = lightDirection;
  } else {
    mainLightPosition = glm::vec4(Position(light), 1.0f);
  }
  mainLightColor = light.finalColor;
  // A visible light without a light object gets strength 0.
  const float strength = light.light ? light.light->shadowStrength : 0.0f;
  shadowParam = glm::vec4(strength, softShadow ? 1.0f : 0.0f, 0.0f, 0.0f);

  const PropertyIds& p = ids();
  commandBuffer.SetGlobalVector(KeywordIds::Get()._LightDirectionId, lightDirection);
  commandBuffer.SetGlobalVector(p._MainLightPosition, mainLightPosition);
  commandBuffer.SetGlobalVector(p._MainLightColor, mainLightColor);
  commandBuffer.SetGlobalVector(p._MainLightShadowParams, shadowParam);
}

// With the map [0, 1, 2, 3], main light 1 and a limit of 2, the result is [0, -1, 1, -1] and the
// return value 2. A main light index of -1 matches no entry, so nothing is shifted. The
// subtraction works in place, so running it again over its own output would shift the indices
// twice.
int LightConstants::RewriteLightIndexMap(std::span<int> map, int mainLightIndex, int maxLights) {
  int removed = 0;
  int count = 0;
  // The main light does not count towards the limit, so the loop may pass over one entry more than
  // maxLights.
  for (std::size_t j = 0; j < map.size() && count < maxLights; ++j) {
    if (static_cast<int>(j) == mainLightIndex) {
      map[j] = -1;
      ++removed;
    } else {
      map[j] -= removed;
      ++count;
    }
  }
  // The sum is where the loop stopped. Everything from there on is beyond the limit and is cut
  // off, including a main light that was not reached.
  for (std::size_t j = static_cast<std::size_t>(removed + count); j < map.size(); ++j) map[j] = -1;
  return count;
}

// Reads the map, rewrites it and stores it back, and leaves the count in the status for later
// readers. SetupAdditionalLight calls this itself.
int LightConstants::SetupPerObjectLightIndices(ContextStatus& status, int mainLightIndex) {
  status.cullingResults.GetLightIndexMap(lightIndexMap_);
  const int count = RewriteLightIndexMap(lightIndexMap_, mainLightIndex, maxVisibleLights);
  status.cullingResults.SetLightIndexMap(lightIndexMap_);
  status.additionalLightsCount = count;
  return count;
}

LightConstants::AdditionalLight LightConstants::AdditionalLightValues(
    const gfx::VisibleLight& light) {
  // The defaults hold for a directional light: no distance term, and a cone ramp of 0 and 1 that
  // gives 1 at every angle.
  AdditionalLight slot;
  slot.color = light.finalColor;
  if (light.lightType == gfx::LightType::Directional) {
    slot.position = glm::vec4(-Forward(light), 0.0f);
  } else {
    slot.position = glm::vec4(Position(light), 1.0f);
    const float r2 = light.range * light.range;
    // A range of 10 gives 0.01. The floor keeps a range of 0 from dividing by zero and caps the
    // value at 10000.
    slot.attenuation.x = 1.0f / std::max(r2, kMinRangeSquared);
    // -r2 / (0.64 r2 - r2) for every range but 0, where that quotient is 0 / 0.
    slot.attenuation.y = 1.0f / (1.0f - kFadeStartSquared);
  }
  if (light.lightType == gfx::LightType::Spot) {
    slot.spotDirection = glm::vec4(Forward(light), 0.0f);
    // The angles are full cone angles in degrees, hence the halving before each cosine.
    const float outer = std::cos(Radians(light.spotAngle) * 0.5f);
    // Without a light object, a spot angle of 60 degrees gets an inner angle of about 45.1
    // degrees.
    const float innerAngle =
        light.light
            ? Radians(light.light->innerSpotAngle)
            : 2.0f * std::atan(std::tan(Radians(light.spotAngle) * 0.5f) * kDefaultInnerSpotRatio);
    const float inner = std::cos(innerAngle * 0.5f);
    // Builds a linear ramp, cosine * z + w, that is 0 at the outer edge and 1 at the inner one.
    // For cones of 60 and 30 degrees the cosines are 0.866 and 0.966, so z is about 10.01 and w
    // about -8.67. The floor limits z to 1000 when both cones coincide.
    const float d = 1.0f / std::max(inner - outer, kMinSpotRange);
    slot.attenuation.z = d;
    slot.attenuation.w = -outer * d;
  }
  return slot;
}

void LightConstants::SetSlot(int slot, const AdditionalLight& values) {
  additionalLightPositions[slot] = values.position;
  additionalLightColors[slot] = values.color;
  additionalLightAttenuations[slot] = values.attenuation;
  additionalLightSpotDirs[slot] = values.spotDirection;
}

void LightConstants::SetupAdditionalLight(gfx::CommandBuffer& commandBuffer,
                                          ContextStatus& status) {
  const PropertyIds& p = ids();
  const int count = SetupPerObjectLightIndices(status, status.mainLightIndex);
  // The arrays are not uploaded here; the zero count and the disabled keyword stand in for them.
  if (count < 1) {
    commandBuffer.SetGlobalFloat(p._AdditionalLightsCount, 0.0f);
    commandBuffer.DisableShaderKeyword(K::AdditionalLightsPixel);
    return;
  }
  // The slots follow the index map: the first `count` lights other than the main one, so that
  // every index an object is given names the light it was meant for.
  const auto& lights = status.cullingResults.visibleLights();
  // With four lights, main light 1 and a count of 2, light 0 takes slot 0 and light 2 takes slot
  // 1, matching the map [0, -1, 1, -1]. The count never exceeds maxVisibleLights, so each slot
  // exists.
  int j = 0;
  for (int i = 0; i < static_cast<int>(lights.size()) && j < count; ++i) {
    if (i == status.mainLightIndex) continue;
    SetSlot(j++, AdditionalLightValues(lights[i]));
  }
  // Slots behind the count hold no light of an earlier camera.
  for (; j < maxVisibleLights; ++j) SetSlot(j, AdditionalLight{});

  // The arrays go up at full length whatever the count, so their size stays the same from camera
  // to camera.
  commandBuffer.SetGlobalVectorArray(p._AdditionalLightsPosition, additionalLightPositions);
  commandBuffer.SetGlobalVectorArray(p._AdditionalLightsColor, additionalLightColors);
  commandBuffer.SetGlobalVectorArray(p._AdditionalLightsAttenuation, additionalLightAttenuations);
  commandBuffer.SetGlobalVectorArray(p._AdditionalLightsSpotDir, additionalLightSpotDirs);
  commandBuffer.SetGlobalFloat(p._AdditionalLightsCount, static_cast<float>(count));
  commandBuffer.EnableShaderKeyword(K::AdditionalLightsPixel);
}

void LightConstants::SetupShadow(gfx::CommandBuffer& commandBuffer,
                                 std::span<const gfx::ShadowSplitData, kMaxCascades> splitData) {
  const PropertyIds& p = ids();
  glm::vec4 radii(0.0f);
  for (int k = 0; k < kMaxCascades; ++k) {
    const glm::vec4& sphere = splitData[k].cullingSphere;
    commandBuffer.SetGlobalVector(p._CascadeShadowSplitSpheres[k], sphere);
    // Squared, so a squared distance can be compared directly without a root; a w of 10 is stored
    // as 100.
    radii[k] = sphere.w * sphere.w;
  }
  commandBuffer.SetGlobalVector(p._CascadeShadowSplitSphereRadii, radii);
  commandBuffer.SetGlobalMatrixArray(p._MainLightWorldToShadow, worldToShadow);
  commandBuffer.SetGlobalVector(p._MainLightShadowmapSize, shadowmapSize);
  if (softShadow) {
    // The four taps sit half of shadowmapSize.xy away on each axis, one per diagonal. They are
    // uploaded only for soft shadows.
    const float u = shadowmapSize.x * 0.5f;
    const float v = shadowmapSize.y * 0.5f;
    commandBuffer.SetGlobalVector(p._MainLightShadowOffset[0], glm::vec4(-u, -v, 0.0f, 0.0f));
    commandBuffer.SetGlobalVector(p._MainLightShadowOffset[1], glm::vec4(u, -v, 0.0f, 0.0f));
    commandBuffer.SetGlobalVector(p._MainLightShadowOffset[2], glm::vec4(-u, v, 0.0f, 0.0f));
    commandBuffer.SetGlobalVector(p._MainLightShadowOffset[3], glm::vec4(u, v, 0.0f, 0.0f));
  }
  commandBuffer.EnableShaderKeyword(K::MainLightShadows);
  if (useCascades) commandBuffer.EnableShaderKeyword(K::MainLightShadowCascades);
  CoreUtils::SetKeyword(commandBuffer, K::SoftShadows, softShadow);
}

}  // namespace render
