#pragma once

#include <memory>

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Culling.h"
#include "platform/gfx/Drawing.h"

namespace gfx {

class Camera;
class ContextQueue;

// The render pipeline's way to the device. Every call below is queued in order; Submit runs the
// queue (the frame entry also submits what is left at the end of the render call).
class RenderContext {
 public:
  RenderContext();
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;

  // The camera's view and projection, its viewport on its target, and the built-in camera
  // globals; the camera target of later commands is this camera's.
  void SetupCameraProperties(Camera* camera, bool stereoSetup = false);
  // Copies the buffer's commands now; they run at Submit.
  void ExecuteCommandBuffer(const CommandBuffer& buffer);
  // Runs at once: what the parameters' frustum and mask see.
  CullingResults Cull(const ScriptableCullingParameters& parameters);
  void DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                     const FilteringSettings& filtering);
  // The casters of the light, through their "ShadowCaster" pass, with the split's culling.
  void DrawShadows(const ShadowDrawingSettings& settings);
  void DrawSkybox(Camera* camera);
  void Submit();

  // Internal: the frame entry starts and ends a render call (culling data lives that long).
  void BeginRenderCall();
  void EndRenderCall();
  ContextQueue& queue() { return *queue_; }

 private:
  std::unique_ptr<ContextQueue> queue_;
};

}  // namespace gfx
