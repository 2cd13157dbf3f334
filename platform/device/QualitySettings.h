#pragma once

// The player's quality levels: named sets of rendering, shadow and pacing values, one of them
// current. The levels come from the "quality" object of the player settings (defaults below
// for the demo); choosing a level tells the listeners of levelChanged, and the render pipeline
// is one of them (render/QualityBinding.h).
//
// The "quality" object: {"current": <index or name>, "levels": [{"name": "Low", ...}, ...]};
// a level names any of the fields of QualityLevel (enumerations by name), the others keep the
// defaults of QualityLevel.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Event.h"
#include "platform/gfx/Capabilities.h"

namespace device {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
enum class ShadowProjection { CloseFit = 0, StableFit = 1 };
enum class ShadowmaskMode { Shadowmask = 0, DistanceShadowmask = 1 };
enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };

std::string_view Name(ShadowQuality v);
std::string_view Name(ShadowResolution v);
std::string_view Name(ShadowProjection v);
std::string_view Name(ShadowmaskMode v);
std::string_view Name(AnisotropicFiltering v);

struct QualityLevel {
  std::string name = "Level";
  int pixelLightCount = 1;
  ShadowQuality shadows = ShadowQuality::All;
  ShadowResolution shadowResolution = ShadowResolution::Medium;
  ShadowProjection shadowProjection = ShadowProjection::StableFit;
  float shadowDistance = 40;
  float shadowNearPlaneOffset = 3;
  int shadowCascades = 2;
  float shadowCascade2Split = 1.0f / 3.0f;
  glm::vec3 shadowCascade4Split{0.0667f, 0.2f, 0.4667f};
  ShadowmaskMode shadowmaskMode = ShadowmaskMode::DistanceShadowmask;
  int masterTextureLimit = 0;  // how many of the largest mipmap levels every texture skips
  AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
  int antiAliasing = 0;  // multisample count: 0, 2, 4 or 8
  bool realtimeReflectionProbes = true;
  bool billboardsFaceCameraPosition = true;
  float resolutionScalingFixedDPIFactor = 1;
  float renderScale = 1;  // the pipeline's 3D resolution, a fraction of the screen's
  int vSyncCount = 1;     // frames per vertical blank; 0 leaves pacing to the frame rate
  float lodBias = 1;
  int maximumLODLevel = 0;
  int particleRaycastBudget = 256;
  int asyncUploadTimeSlice = 2;    // ms
  int asyncUploadBufferSize = 16;  // MB
  bool softParticles = false;
  bool softVegetation = true;
  int maxQueuedFrames = 2;
};

class QualitySettings {
 public:
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int GetQualityLevel();
  static const QualityLevel& current();
  // Makes `index` current and tells levelChanged; an index out of range is ignored.
  // `applyExpensiveChanges` is passed on: the listeners decide what it holds back.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  // (new level, applyExpensiveChanges)
  static engine::Event<int, bool>& levelChanged();

  // The colour space the build asks for (the device may give another).
  static gfx::ColorSpace desiredColorSpace();

  // Replaces the levels with the "quality" object. False with the field at fault; the levels
  // then stay as they were.
  static bool Load(const nlohmann::json& quality, std::string& error);
  // The demo's six levels, "Medium" current. Listeners stay.
  static void Reset();
  static std::vector<QualityLevel> DefaultLevels();
  static constexpr int kDefaultLevel = 2;
};

}  // namespace device
