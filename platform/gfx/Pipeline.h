#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace gfx {

class Camera;
class RenderContext;
class RenderPipeline;

// A settings asset that makes the render pipeline. Owned by its maker; name it in
// GraphicsSettings for the frame entry to use it.
class RenderPipelineAsset : public engine::Object {
 public:
  using engine::Object::Object;
  ~RenderPipelineAsset() override;
  // The frame entry calls it when it needs a pipeline; it owns the result.
  virtual std::unique_ptr<RenderPipeline> CreatePipeline() = 0;
  // After an edit and when the asset goes away: the active pipeline is disposed (and made
  // anew at the next frame after a validation).
  virtual void OnValidate();
  virtual void OnDisable();
  std::string_view TypeName() const override { return "RenderPipelineAsset"; }
};

// The object that renders a frame: the frame entry calls Render with the context and the
// cameras to draw, sorted by depth.
class RenderPipeline {
 public:
  virtual ~RenderPipeline() = default;
  virtual void Render(RenderContext& context, std::vector<Camera*>& cameras) = 0;
  virtual void Dispose(bool /*disposing*/) { disposed_ = true; }
  bool disposed() const { return disposed_; }

  // The begin and end events; pipelines raise them around their work.
  static void BeginFrameRendering(RenderContext& context, std::vector<Camera*>& cameras);
  static void BeginCameraRendering(RenderContext& context, Camera* camera);
  static void EndCameraRendering(RenderContext& context, Camera* camera);
  static void EndFrameRendering(RenderContext& context, std::vector<Camera*>& cameras);

 private:
  bool disposed_ = false;
};

class GraphicsSettings {
 public:
  static RenderPipelineAsset* renderPipelineAsset();
  // Disposes the active pipeline when the asset changes.
  static void SetRenderPipelineAsset(RenderPipelineAsset* asset);
  static bool lightsUseLinearIntensity;
  static bool usePipelineBatching;
};

// Listeners of the pipeline's events (scene streaming, tools).
class RenderPipelineManager {
 public:
  static engine::Event<RenderContext&, std::vector<Camera*>&>& beginFrameRendering();
  static engine::Event<RenderContext&, Camera*>& beginCameraRendering();
  static engine::Event<RenderContext&, Camera*>& endCameraRendering();
  static engine::Event<RenderContext&, std::vector<Camera*>&>& endFrameRendering();
  static RenderPipeline* currentPipeline();
  static void DisposePipeline();
};

// One render call of the frame: the active cameras sorted by depth go to the pipeline of the
// asset in GraphicsSettings (or to the built-in forward renderer when none is set); then the
// queue is submitted, temporaries are aged and destroyed assets freed. The frame loop's render
// hook: engine::FrameLoop::SetRenderHook(gfx::RenderFrame). The screen is shown by
// Device::Present after the whole frame (the GUI pass draws after the render hook).
void RenderFrame();
// The same with the cameras given (tests, offscreen shots): `RenderCameras({&camera, 1})`.
void RenderCameras(std::span<Camera* const> cameras);
RenderContext& frameContext();

}  // namespace gfx
