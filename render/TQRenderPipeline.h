#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "render/ContextStatus.h"
#include "render/ScriptableRender.h"

namespace render {

class TQRenderPipelineAsset;

// The pipeline object: probes the formats once, then draws the cameras of every render call
// through the one renderer.
class TQRenderPipeline : public gfx::RenderPipeline {
 public:
  static constexpr const char* kNoAssetError =
      "Error! No RenderPipelineAsset Find,Pipeline Creation failed!";
  static constexpr const char* kLowPrecisionError = "当前平台只支持低精度RT格式[R16]";
  static constexpr const char* kUnsupportedError =
      "This pipeline is NOT supported in Current Platform!";

  TQRenderPipeline();
  ~TQRenderPipeline() override;

  void Render(gfx::RenderContext& context, std::vector<gfx::Camera*>& cameras) override;
  void Dispose(bool disposing) override;

  // The settings in use; set by the constructor.
  static inline TQRenderPipelineAsset* asset = nullptr;

  std::unique_ptr<ScriptableRender> renderer;
  bool rtCameraRendered = false;

 private:
  void SetupFormats();
  void RenderCamera(gfx::RenderContext& context, gfx::Camera* camera);
  void BuildContextStatus(gfx::Camera* camera, ContextStatus& status);
  void UpdatePerCameraConstants(gfx::Camera* camera, gfx::RenderContext& context,
                                ContextStatus& status);

  // Held here, zeroed and refilled for each camera, so that no camera allocates one.
  ContextStatus status_;
};

}  // namespace render
