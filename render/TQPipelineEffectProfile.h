#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/engine/Object.h"
#include "platform/gfx/Types.h"

namespace render {

class ColorCurves;  // the grading curves, defined with the grading table

enum class SSAOType { Disabled = 0, HBAO = 2 };

// Every parameter of post-processing. The pipeline asset names the default one; a camera may
// name its own through CameraPostProcess. The pipeline only reads profiles.
class TQPipelineEffectProfile : public engine::Object {
 public:
  TQPipelineEffectProfile();
  ~TQPipelineEffectProfile() override;
  std::string_view TypeName() const override { return "TQPipelineEffectProfile"; }

  // Reads a profile file. Null with the reason when the file cannot be read; a bad field keeps
  // its default and is logged with the path.
  static std::unique_ptr<TQPipelineEffectProfile> LoadFromFile(const std::string& path,
                                                               std::string* error = nullptr);

  // Makes `colorCurves` from the stored value of the field (null: the defaults). Set by the
  // grading code, which owns the curve type; without it the field stays empty.
  using ColorCurvesFactory = std::function<std::shared_ptr<ColorCurves>(const nlohmann::json*)>;
  static ColorCurvesFactory& colorCurvesFactory();

  bool bloomEnable = true;
  float bloomThreshold = 0.9f;
  float bloomIntensity = 1.0f;
  glm::vec4 bloomWeights{1, 1, 1, 1};
  glm::vec4 bloomScale{0, 0, 0, 0};
  float bloomScatter = 1.0f;
  gfx::Color bloomTint{1, 1, 1, 1};
  bool blurEnable = false;
  float blurSize = 1.0f;
  int blurIterations = 2;
  bool blurType = true;
  int blurDownsample = 2;
  bool dofOn = false;
  float gaussianStart = 1.0f;
  float gaussianEnd = 1.0f;
  float gaussianMaxRadius = 1.0f;
  bool radialBlurOn = false;
  float radialAmount = 0.1f;
  glm::vec2 radialCenter{0.5f, 0.5f};
  int radialQuality = 8;
  bool sunShaftEnable = true;
  float sunShaftIntensity = 0.5f;
  float sunShaftSampleStep = 20.0f;
  int sunShaftDownSample = 2;
  gfx::Color sunShaftColor{1, 1, 1, 1};
  SSAOType ssaoType = SSAOType::Disabled;
  bool ssaoOnlyShowAO = false;
  float ssaoBlurRadius = 2.0f;
  float hbaoRadius = 0.5f;
  int hbaoMaxRadiusPixels = 32;
  int hbaoDownSample = 1;
  bool hbaoDownSampleOnlyBlur = true;
  float hbaoBias = 0.0f;
  float hbaoIntensity = 1.0f;
  gfx::Color hbaoColor{0, 0, 0, 1};
  float hbaoDistance = 25.0f;
  bool hbaoExcludePlayer = false;
  int hbaoSceneStencilRef = 128;
  bool colorGradingEnable = true;
  float exposure = 0.0f;
  glm::vec4 lift{0, 0, 0, 0};
  bool useLift = false;
  glm::vec4 gamma{0, 0, 0, 0};
  bool useGamma = false;
  glm::vec4 gain{0, 0, 0, 0};
  bool useGain = false;
  glm::vec4 offset{0, 0, 0, 0};
  bool useOffset = false;
  std::shared_ptr<ColorCurves> colorCurves;
  bool planeSSREnable = false;
  float planeHeightOfPSSR = 0.0f;
  gfx::Color bgColorOfPSSR{0, 0, 0, 1};
  float fadeOutEdgeSSR = 0.0f;
  bool fixZFight = true;
  bool isDebugMode = false;
};

// The same profile under the name older files use.
class PostProcessingAsset : public TQPipelineEffectProfile {
 public:
  std::string_view TypeName() const override { return "PostProcessingAsset"; }
};

}  // namespace render
