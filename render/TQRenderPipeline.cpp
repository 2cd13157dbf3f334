/*
 * Picks render texture formats the platform supports, then draws each frame's cameras through one
 * ScriptableRender. The constructor takes the active settings asset, stores the formats in
 * CoreUtils and builds the renderer; without an asset there is no renderer and Render returns at
 * once. Render sorts the cameras and, for each one, refills the shared status_, sends the
 * per-camera constants and calls the renderer, so cameras must be drawn one after another. An
 * exception from one camera is logged and the loop goes on.
 */
#include "render/TQRenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Shader.h"
#include "render/CameraPostProcess.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"
#include "render/PipelineConstants.h"
#include "render/PostProcessManager.h"
#include "render/PostProcessSupport.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using F = gfx::RenderTextureFormat;

TQRenderPipeline::TQRenderPipeline() {
  // The cast gives null both when no asset is set and when the asset is of another type. `asset`
  // is static, so building a pipeline replaces the settings for every pipeline object.
  // SetupFormats dereferences it and must stay behind the check.
  asset = dynamic_cast<TQRenderPipelineAsset*>(gfx::GraphicsSettings::renderPipelineAsset());
  if (!asset) {
    engine::EngineLog::Error(kNoAssetError);
    return;
  }
  SetupFormats();
  renderer = std::make_unique<ScriptableRender>();
}

TQRenderPipeline::~TQRenderPipeline() {
  if (renderer) renderer->Dispose();
  // The back pointer is cleared only while it still names this pipeline; another one may have
  // taken its place.
  if (asset && asset->currentActivePipeline == this) asset->currentActivePipeline = nullptr;
}

void TQRenderPipeline::SetupFormats() {
  gfx::GraphicsSettings::lightsUseLinearIntensity = asset->lightsUseLinearIntensity;
  gfx::GraphicsSettings::usePipelineBatching = asset->supportsDynamicBatching;

  CoreUtils::colorFormat = CoreUtils::SupportsRenderTextureFormat(asset->renderTargetFormat)
                               ? asset->renderTargetFormat
                               : F::ARGB32;

  if (CoreUtils::SupportsRenderTextureFormat(F::RFloat)) {
    CoreUtils::depthFormat = F::RFloat;
  } else if (CoreUtils::SupportsRenderTextureFormat(F::RHalf)) {
    CoreUtils::depthFormat = F::RHalf;
  } else if (CoreUtils::SupportsRenderTextureFormat(F::R16)) {
    CoreUtils::depthFormat = F::R16;
    engine::EngineLog::Error(kLowPrecisionError);
    // This writes to the asset itself, so the setting outlasts this pipeline object.
    asset->noPostEffect = true;
    gfx::Shader::EnableKeyword(KeywordStrings::LOW_PRECISION_RT);
  } else {
    CoreUtils::depthFormat = F::ARGB32;
  }

  // The last fallback reuses depthFormat, so the depth choice above has to come first.
  if (CoreUtils::SupportsRenderTextureFormat(F::Shadowmap))
    CoreUtils::shadowFormat = F::Shadowmap;
  else if (CoreUtils::SupportsRenderTextureFormat(F::Depth))
    CoreUtils::shadowFormat = F::Depth;
  else
    CoreUtils::shadowFormat = CoreUtils::depthFormat;

  if (!CoreUtils::SupportsRenderTextureFormat(F::Depth)) {
    engine::EngineLog::Error(kUnsupportedError);
    return;
  }
  engine::EngineLog::Info(
      "Set colorFormat: " + std::string(gfx::FormatName(CoreUtils::colorFormat)) +
      "\nSet depthFormat: " + std::string(gfx::FormatName(CoreUtils::depthFormat)) +
      "\nSet shadowFormat: " + std::string(gfx::FormatName(CoreUtils::shadowFormat)));
  // The player is always playing: there is no edit mode outside the editor.
  const auto device = gfx::SystemInfo::graphicsDeviceType();
  // On other devices the configured limit is overwritten: a stored 8 becomes 4.
  if (device != gfx::GraphicsDeviceType::Direct3D11 &&
      device != gfx::GraphicsDeviceType::Direct3D12)
    asset->additionalLightsPerObjectLimit = 4;
}

void TQRenderPipeline::Dispose(bool disposing) {
  gfx::RenderPipeline::Dispose(disposing);
  if (renderer) renderer->Dispose();
  // With the renderer gone, a later Render returns at its first check and the destructor does not
  // dispose it again.
  renderer.reset();
}

void TQRenderPipeline::Render(gfx::RenderContext& context, std::vector<gfx::Camera*>& cameras) {
  if (cameras.empty() || !renderer || !asset) return;
  renderer->context = &context;
  BeginFrameRendering(context, cameras);
  rtCameraRendered = false;
  // BuildContextStatus looks at the front of this list, so the sort below must finish before the
  // first camera is drawn. The sort reorders the caller's own vector.
  renderer->cameras = &cameras;
  PerFrameConstants::Update();
  if (cameras.size() > 1) {
    // By depth truncated to a whole number; equal depths keep no particular order.
    static const auto byDepth = [](const gfx::Camera* a, const gfx::Camera* b) {
      // Depths 1.2 and 1.9 both become 1 and count as equal; -0.5 and 0.5 both become 0.
      return std::trunc(a->depth()) < std::trunc(b->depth());
    };
    std::sort(cameras.begin(), cameras.end(), byDepth);
  }
  for (gfx::Camera* camera : cameras) RenderCamera(context, camera);
  renderer->EndFrameRendering(rtCameraRendered);
  context.Submit();
  EndFrameRendering(context, cameras);
}

void TQRenderPipeline::RenderCamera(gfx::RenderContext& context, gfx::Camera* camera) {
  BeginCameraRendering(context, camera);
  try {
    BuildContextStatus(camera, status_);
    UpdatePerCameraConstants(camera, context, status_);
    renderer->RenderingSingleCamera(camera, context, status_);
    if (status_.renderToRt) rtCameraRendered = true;
  } catch (const std::exception& e) {
    // One broken camera must not cost the frame: what it allocated is still released by the
    // frame end, and the other cameras still draw.
    engine::EngineLog::Error("Rendering camera \"" + camera->sceneObject()->name() +
                             "\" failed: " + e.what());
    renderer->FlushAfterFailure();
    if (status_.renderToRt) rtCameraRendered = true;
  } catch (...) {
    engine::EngineLog::Error("Rendering camera \"" + camera->sceneObject()->name() + "\" failed");
    renderer->FlushAfterFailure();
    if (status_.renderToRt) rtCameraRendered = true;
  }
  EndCameraRendering(context, camera);
}

void TQRenderPipeline::BuildContextStatus(gfx::Camera* camera, ContextStatus& status) {
  // Resetting before anything else keeps the previous camera's renderToRt from reaching the
  // handlers in RenderCamera if a later line here throws.
  status = ContextStatus{};
  const KeywordIds& ids = KeywordIds::Get();

  status.renderToRt = camera->targetTexture() != nullptr &&
                      camera->cameraType() == gfx::CameraType::Game && camera->hideFlags() == 0;
  status.differentRTForUI = asset->renderScaleWithOutUI && asset->renderScale < 1.0f;
  const auto clear = camera->clearFlags();
  // The front camera has the lowest truncated depth after the sort and is a base camera whatever
  // it clears. Any other camera counts as one only if it clears to a skybox or a solid colour.
  status.isBaseCamera =
      (renderer->cameras && !renderer->cameras->empty() && renderer->cameras->front() == camera) ||
      clear == gfx::CameraClearFlags::Skybox || clear == gfx::CameraClearFlags::SolidColor;
  status.rendering3DScene = (camera->cullingMask() & ids.exceptUILayer) != 0;
  status.mainCamera = gfx::Camera::main();
  status.renderingUI = (camera->cullingMask() & ids.uiLayer) != 0;
  status.pixelRect = camera->pixelRect();
  status.mainLightIndex = 0;
  status.additionalLightsCount = 0;
  status.viewMatrix = camera->worldToCameraMatrix();
  status.projectionMatrix = camera->projectionMatrix();
  status.effectSetting = CameraProfile(camera);
  status.useBuildinCameraTarget =
      asset->HasColorCorrectionForUIAndScene ? false : !asset->noPostEffect;
  // Never a 0 x 0 target: a tiny viewport or render scale still gets one pixel.
  const int width = std::max(1, static_cast<int>(status.pixelRect.width * asset->renderScale));
  const int height = std::max(1, static_cast<int>(status.pixelRect.height * asset->renderScale));
  // A 1920 x 1080 viewport at scale 0.75 gives 1440 x 810. The casts drop fractions, so a height
  // of 1 at 0.75 is cut to 0 and then raised to 1. MsaaQuality values are passed as plain numbers:
  // _4x as 4, Disabled as 1.
  status.targetDescriptor = CoreUtils::CreateRenderTextureDescriptor(
      width, height, 0, static_cast<int>(asset->msaaQuality), false, false, false,
      gfx::RenderTextureMemoryless::None);
}

void TQRenderPipeline::UpdatePerCameraConstants(gfx::Camera* camera, gfx::RenderContext&,
                                                ContextStatus& status) {
  // A camera that draws only UI layers leaves the per-camera constants as they were.
  if (!status.rendering3DScene) return;
  PerCameraConstants::Update(camera, status, *renderer->commandBuffer);
  renderer->CommitCommandBuffer(*renderer->commandBuffer, true);
}

}  // namespace render
