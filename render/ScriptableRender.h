#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Camera.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/RenderContext.h"
#include "render/ContextStatus.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

// What the full-screen blit after the 3D-scene blur needs of the blur service; the blur code
// installs it (ScriptableRender::sceneBlur).
struct SceneBlurService {
  // The shared result texture (made on demand), or null.
  std::function<gfx::RenderTexture*()> resultTexture;
  // Blurs `source` into `target`, recorded into `cmd` without submitting it.
  std::function<void(const RenderTargetHandle& source, const RenderTargetHandle& target,
                     int sourceWidth, int sourceHeight, gfx::CommandBuffer& cmd,
                     gfx::RenderTextureFormat format, int downScale, float blurRadius,
                     int iteration)>
      blur;
  // The number of further blurs requested.
  std::function<int()> countDown;
};

// The one renderer: four ordered pass lists, the camera targets, and the operations the
// passes share.
class ScriptableRender {
 public:
  ScriptableRender();
  ~ScriptableRender();
  ScriptableRender(const ScriptableRender&) = delete;
  ScriptableRender& operator=(const ScriptableRender&) = delete;

  // The pass names of each list, in order. A name without a registered factory is skipped.
  static const std::vector<const char*>& RTPassNames();
  static const std::vector<const char*>& PrePassNames();
  static const std::vector<const char*>& MainPassNames();
  static const std::vector<const char*>& UIPassNames();

  void RenderingSingleCamera(gfx::Camera* camera, gfx::RenderContext& context,
                             ContextStatus& status);
  void EndFrameRendering(bool renderToRTEnd);
  void Dispose();
  void CommitCommandBuffer(gfx::CommandBuffer& command, bool isClear);

  RenderTargetHandle colorTarget() const { return colorTargets[0]; }
  void SetupMatrices(ContextStatus& status);
  void SetupRenderTarget(ContextStatus& status);

  void ReSetRenderTarget(gfx::RenderBufferLoadAction loadAction,
                         gfx::RenderBufferStoreAction storeAction, bool clearDepth,
                         bool clearColor);
  void FullScreenBlit(ContextStatus& status, gfx::Material* material, int pass,
                      gfx::RenderBufferLoadAction loadAction,
                      gfx::RenderBufferStoreAction storeAction);
  void FullScreenBlitAfter3DSceneBlur(ContextStatus& status, gfx::Material* material, int pass,
                                      gfx::RenderBufferLoadAction loadAction,
                                      gfx::RenderBufferStoreAction storeAction);
  void FullScreenBlitDrawMesh(ContextStatus& status, gfx::Material* material, int pass,
                              bool useBackBuffer, gfx::RenderBufferLoadAction colorLoadAction,
                              bool resetDepthBuffer, gfx::RenderBufferLoadAction depthLoadAction);
  void DrawFullScreenMesh(gfx::Material* material, int pass);
  RenderTargetHandle GetUberToUIRT(ContextStatus& status);

  // A blit by a pass into the camera's own target puts this call's image there already.
  void NoteCameraTargetWritten(const gfx::RenderTargetIdentifier& destination);
  // After a failure inside a camera: runs what the buffers still hold (so that the handles'
  // allocation states stay true) and empties them, so that the frame end can release it all.
  void FlushAfterFailure();

  static SceneBlurService& sceneBlur();

  gfx::CommandBuffer* commandBuffer = nullptr;
  gfx::Camera* camera = nullptr;
  std::vector<gfx::Camera*>* cameras = nullptr;
  int mainLightIndex = 0;
  gfx::RenderContext* context = nullptr;
  RenderTargetHandle depthTarget;
  RenderTargetHandle uiTarget;
  RenderTargetHandle uiDepthTarget;
  RenderTargetHandle backupTarget;
  std::array<RenderTargetHandle, 1> colorTargets;
  std::array<gfx::RenderTargetIdentifier, 1> colorTargetIds;
  std::vector<std::unique_ptr<ScriptablePass>> PrePasses, MainPasses, UIPasses, RTPasses;
  bool SupportMRT = false;
  bool SupportFrameBufferFetch = false;
  bool SupportMSAA = false;
  bool currentColorTargetIsFrameBuffer = false;
  bool UseFrameBufferFetch = false;
  bool UseARGBHALF = false;
  bool needResetFrameBuffer = false;

 private:
  void CreatePasses();
  bool CullCamera(ContextStatus& status);
  void ResetTargetHandles();
  void Swap();
  void ReleaseCameraTargets(gfx::CommandBuffer& command);
  // After culling: whether the camera sees anything but its background outside the UI layer.
  bool Sees3DContent(const ContextStatus& status) const;
  // Whether a base camera must draw into targets of its own rather than straight into the
  // camera's target: something of the call reads or reshapes the image before it is shown.
  bool NeedsOwnTargets(const ContextStatus& status) const;
  void BlitPendingImageToCameraTarget();
  void EndScreenFrame();

  // A camera that does not render into its texture ran since the last frame end.
  bool screenCameraRendered_ = false;
  // The colour target holds this call's image and nothing has put it on the camera target yet.
  bool pendingSceneImage_ = false;
  // The camera whose targets hold the pending image.
  gfx::Camera* pendingCamera_ = nullptr;
};

}  // namespace render
